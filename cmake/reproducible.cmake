# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT

# Reproducible builds: no build folder in the objects, and every time stamp
# the time of the source.  That is SOURCE_DATE_EPOCH when the environment
# sets it, else the last commit's time, else (outside a git checkout) the
# time CMakeLists.txt was last changed.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(STAR_MATRIX_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE STAR_MATRIX_SOURCE_DATE_EPOCH
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_failed)
  if(git_failed OR NOT STAR_MATRIX_SOURCE_DATE_EPOCH)
    file(TIMESTAMP ${CMAKE_SOURCE_DIR}/CMakeLists.txt STAR_MATRIX_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
set(STAR_MATRIX_SOURCE_DATE_EPOCH ${STAR_MATRIX_SOURCE_DATE_EPOCH} CACHE INTERNAL
  "The time of the source, for the archives' members")
