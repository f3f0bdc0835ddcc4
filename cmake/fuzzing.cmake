# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT

# The fuzz targets: with libFuzzer in the fuzz build; elsewhere on Linux
# (every architecture) with a main that replays their seed corpus.
if(STAR_MATRIX_FUZZ OR (BUILD_TESTING AND NOT WIN32))
  foreach(target reader_fuzzer dialogue_fuzzer)
    add_executable(${target} fuzz/${target}.cc)
    target_link_libraries(${target} PRIVATE star_matrix_fake)
    if(STAR_MATRIX_FUZZ)
      # The library is built with -fsanitize=fuzzer-no-link by the preset;
      # only the targets take libFuzzer's main.
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    else()
      target_sources(${target} PRIVATE fuzz/replay_main.cc)
    endif()
    if(BUILD_TESTING)
      # Given files instead of a directory, a fuzzer runs each once and stops.
      file(GLOB corpus CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${target}/*)
      add_test(NAME ${target}_corpus COMMAND ${target} ${corpus})
    endif()
  endforeach()
endif()
