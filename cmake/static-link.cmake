# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT

# The linker's map says which libraries' members the program took in, for
# the notices that go with a static program (tools/make/notices).
foreach(program star-matrix ${checker_programs})
  target_link_options(${program} PRIVATE LINKER:-Map=$<TARGET_FILE:${program}>.map)
endforeach()
# Linked statically, the program starts without the dynamic loader's symbol
# lookups and relocations (doc/performance.md gives what they cost).
# A static-pie where the C library has its start file (rcrt1.o), else a plain
# static program, else a dynamic one; each is tried, not assumed.  Sanitizer
# builds need their runtimes shared.  The flag goes with the libraries so that
# it follows CMake's -pie, which it overrides.
set(STAR_MATRIX_LINK dynamic)
if(STAR_MATRIX_STATIC AND NOT WIN32 AND NOT WASI)
  include(CheckCXXSourceCompiles)
  foreach(link static-pie static)
    set(CMAKE_REQUIRED_LINK_OPTIONS -${link})
    check_cxx_source_compiles("int main() { return 0; }" STAR_MATRIX_CAN_LINK_${link})
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(STAR_MATRIX_CAN_LINK_${link})
      set(STAR_MATRIX_LINK ${link})
      foreach(program star-matrix ${checker_programs})
        target_link_libraries(${program} PRIVATE -${link})
      endforeach()
      break()
    endif()
  endforeach()
endif()
if(NOT WIN32 AND NOT WASI)  # a WebAssembly module is always one whole
  message(STATUS "star-matrix is linked: ${STAR_MATRIX_LINK}")
endif()
set(STAR_MATRIX_LINK ${STAR_MATRIX_LINK} CACHE INTERNAL "How the program is linked")
