# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT

# The program's own code is built with the protections of the OpenSSF
# compiler hardening guide that the toolchain takes; each flag is tried, so a
# platform gets what it supports and no more.  The linker decides any CET
# marking from the objects it gets, the C library's start files included.
include(CheckCXXCompilerFlag)
set(hardening_flags -Wformat=2 -Wconversion -Wimplicit-fallthrough -Werror=format-security)
# WebAssembly keeps return addresses on the engine's own stack, out of reach
# of any store to memory, so a canary would guard nothing (and WASI's C
# library has none).
if(NOT WASI)
  list(APPEND hardening_flags -fstack-protector-strong)
endif()
# Windows probes every page of a large frame already (__chkstk), and MinGW's
# g++ 12 fails with an internal error on -fstack-clash-protection.
if(NOT WIN32)
  list(APPEND hardening_flags -fstack-clash-protection)
endif()
if(NOT WIN32 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  list(APPEND hardening_flags -fcf-protection=full)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  list(APPEND hardening_flags -mbranch-protection=standard)
endif()
set(hardening_options "")
foreach(flag ${hardening_flags})
  string(MAKE_C_IDENTIFIER "STAR_MATRIX_CAN${flag}" can)
  # With the flags taken so far: -Werror=format-security needs -Wformat.
  string(JOIN " " tried ${hardening_options} ${flag} -Werror)
  check_cxx_compiler_flag("${tried}" ${can})
  if(${can})
    list(APPEND hardening_options ${flag})
  endif()
endforeach()
# Fortification needs an optimised build to see object sizes.
list(APPEND hardening_options -D_GLIBCXX_ASSERTIONS
     $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3>)
foreach(target star_matrix_core star_matrix_os star-matrix ${checker_programs})
  target_compile_options(${target} PRIVATE ${hardening_options})
endforeach()
if(checker_programs)
  target_compile_options(star_matrix_check_core PRIVATE ${hardening_options})
endif()
if(MINGW)
  # MinGW keeps the canary and the checked copies in GCC's libssp.
  target_link_libraries(star_matrix_core PUBLIC ssp)
elseif(NOT WASI)
  foreach(program star-matrix ${checker_programs})
    target_link_options(${program} PRIVATE LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
  endforeach()
endif()
