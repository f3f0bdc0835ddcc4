# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT

# Cross-builds the Linux program for another architecture with Debian's
# cross compilers, and runs what it builds, tests included, under qemu-user.
# The target is the GNU triplet in STAR_MATRIX_TRIPLET, such as
# aarch64-linux-gnu; its C library lives in /usr/<triplet>.
if(NOT STAR_MATRIX_TRIPLET)
  message(FATAL_ERROR "Set STAR_MATRIX_TRIPLET to the target's GNU triplet")
endif()
# The checks that CMake builds while configuring read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STAR_MATRIX_TRIPLET)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" STAR_MATRIX_CPU "${STAR_MATRIX_TRIPLET}")
set(CMAKE_SYSTEM_PROCESSOR ${STAR_MATRIX_CPU})
set(CMAKE_C_COMPILER ${STAR_MATRIX_TRIPLET}-gcc-12)
set(CMAKE_CXX_COMPILER ${STAR_MATRIX_TRIPLET}-g++-12)

set(CMAKE_FIND_ROOT_PATH /usr/${STAR_MATRIX_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu names some processors apart from the triplet.
set(qemu_cpu ${STAR_MATRIX_CPU})
if(qemu_cpu MATCHES "^i[3-6]86$")
  set(qemu_cpu i386)
elseif(qemu_cpu STREQUAL "powerpc64le")
  set(qemu_cpu ppc64le)
endif()
# A full path, as the end-to-end tests exec it.  -L: where a dynamically
# linked program finds its loader.  Its libraries must come from the same
# place: the loader also reads this machine's /etc/ld.so.cache, which on an
# x86-64 host lists 32-bit libraries of its own in /lib32, and a C library of
# another build than the loader's hangs in the first pthread_create.
find_program(STAR_MATRIX_QEMU qemu-${qemu_cpu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${STAR_MATRIX_QEMU} -L /usr/${STAR_MATRIX_TRIPLET}
    -E LD_LIBRARY_PATH=/usr/${STAR_MATRIX_TRIPLET}/lib)
