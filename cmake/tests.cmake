# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT

include(CTest)
if(BUILD_TESTING AND NOT STAR_MATRIX_FUZZ)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    # A cross build has no GoogleTest for its target: build it from source.
    set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
    set(BUILD_GMOCK OFF CACHE BOOL "")
    set(INSTALL_GTEST OFF CACHE BOOL "")
    if(WASI)
      # WASI has no threads, and this toolchain no exceptions.
      set(gtest_disable_pthreads ON CACHE BOOL "")
    endif()
    add_subdirectory(${GOOGLETEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL SYSTEM)
    set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
    if(WASI)
      # No exceptions, and no dup() for capturing standard output.
      target_compile_options(gtest PRIVATE -fno-exceptions)
      target_compile_options(gtest_main PRIVATE -fno-exceptions)
      target_compile_definitions(gtest PUBLIC GTEST_HAS_EXCEPTIONS=0
                                 GTEST_HAS_STREAM_REDIRECTION=0)
    endif()
  endif()
  include(GoogleTest)
  # Under an emulator, tests are listed when they run, not when they build;
  # the first listing may have to set up Wine's prefix, which takes seconds.
  set(discovery POST_BUILD)
  if(CMAKE_CROSSCOMPILING)
    set(discovery PRE_TEST DISCOVERY_TIMEOUT 120)
  endif()

  # The program over a fake operating system: short writes, failures on the
  # Nth call and input in chunks on demand.
  add_executable(unit_tests
    console/input_test.cc
    console/output_test.cc
    console/number_format_test.cc
    console/report_test.cc
    matrix/matrix_test.cc
    app/read_size_test.cc
    app/program_test.cc
  )
  target_link_libraries(unit_tests PRIVATE star_matrix_fake GTest::gtest_main)
  gtest_discover_tests(unit_tests DISCOVERY_MODE ${discovery})

  # The seam itself over real descriptors, and the built executable end to end.
  add_executable(system_tests)
  if(WASI)
    # A WebAssembly test cannot start a process: the end-to-end tests run the
    # program from Python through the Node.js launcher.
    target_sources(system_tests PRIVATE console/os-wasi_test.cc)
  elseif(WIN32)
    target_sources(system_tests PRIVATE console/os-win32_test.cc app/star_matrix-win32_test.cc)
    target_link_libraries(system_tests PRIVATE version)
  else()
    target_sources(system_tests PRIVATE console/os-posix_test.cc app/star_matrix-posix_test.cc)
    target_link_libraries(system_tests PRIVATE util)
  endif()
  target_link_libraries(system_tests PRIVATE star_matrix_os GTest::gtest_main)
  # A program for another Linux architecture runs under the same emulator as
  # the tests.
  set(launcher "")
  if(CMAKE_CROSSCOMPILING AND NOT WIN32)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " launcher)
  endif()
  set(STAR_MATRIX_LAUNCHER "${launcher}" CACHE STRING
    "Command the end-to-end tests run the program under, such as valgrind")
  target_compile_definitions(system_tests PRIVATE
    STAR_MATRIX_PATH="$<TARGET_FILE:star-matrix>"
    STAR_MATRIX_LAUNCHER="${STAR_MATRIX_LAUNCHER}"
    STAR_MATRIX_ADDR2LINE="${CMAKE_ADDR2LINE}"
    STAR_MATRIX_NM="${CMAKE_NM}"
    STAR_MATRIX_VERSION="${PROJECT_VERSION}")
  add_dependencies(system_tests star-matrix)
  gtest_discover_tests(system_tests DISCOVERY_MODE ${discovery})

  # The checker: its parts, and on this machine's own POSIX system the built
  # checker over star-matrix and a pupil's program one fault away from right.
  if(checker_programs)
    add_executable(checker_tests checker/judge/model_test.cc checker/judge/verdict_test.cc checker/tell/words_test.cc
                                 checker/tell/report_test.cc checker/tell/json_test.cc checker/tell/collate_test.cc
                                 checker/judge/screen_test.cc)
    target_link_libraries(checker_tests PRIVATE star_matrix_check_core GTest::gtest_main)
    if(WIN32 OR NOT CMAKE_CROSSCOMPILING)
      add_executable(pupil_test_support checker/pupil_test_support.cc)
      # A pupil's program as a pupil builds it, whatever this build checks.
      target_compile_options(pupil_test_support PRIVATE -fno-sanitize=all)
      target_link_options(pupil_test_support PRIVATE -fno-sanitize=all)
      if(WIN32)
        target_compile_definitions(pupil_test_support PRIVATE [[STAR_MATRIX_PUPIL_CR_LF="\n"]])
      else()
        target_compile_definitions(pupil_test_support PRIVATE [[STAR_MATRIX_PUPIL_CR_LF="\r\n"]])
      endif()
    endif()
    if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
      target_sources(checker_tests PRIVATE checker/star_matrix_check-posix_test.cc)
      if(CMAKE_SYSTEM_NAME STREQUAL Linux)
        # Hostile pupils, each refused by its case's cell.
        add_executable(hostile_pupil_test_support checker/hostile_pupil_test_support.cc)
        target_compile_options(hostile_pupil_test_support PRIVATE -fno-sanitize=all)
        target_link_options(hostile_pupil_test_support PRIVATE -fno-sanitize=all)
        target_sources(checker_tests PRIVATE checker/run/confine-linux_test.cc)
        target_compile_definitions(checker_tests PRIVATE
          STAR_MATRIX_HOSTILE_PATH="$<TARGET_FILE:hostile_pupil_test_support>"
          STAR_MATRIX_CHECK_MEMORY=${STAR_MATRIX_CHECK_MEMORY}ULL)
        add_dependencies(checker_tests hostile_pupil_test_support)
      endif()
      target_compile_definitions(checker_tests PRIVATE
        STAR_MATRIX_CHECK_PATH="$<TARGET_FILE:star-matrix-check>"
        STAR_MATRIX_PATH="$<TARGET_FILE:star-matrix>"
        STAR_MATRIX_PUPIL_PATH="$<TARGET_FILE:pupil_test_support>"
        STAR_MATRIX_PUPIL_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/checker/pupil_test_support.sh")
      add_dependencies(checker_tests star-matrix star-matrix-check pupil_test_support)
    endif()
    gtest_discover_tests(checker_tests DISCOVERY_MODE ${discovery})
  endif()

  # Under Wine, the Windows program seen from the Linux side: each write to
  # NUL is a system call that strace can count, and a pseudo-terminal gives
  # it a real console.
  find_program(STRACE strace)
  if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR AND STRACE)
    add_test(NAME StarMatrixExeTest.NulGetsAWritePerStatement
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/star_matrix-wine_nul_test.sh
              $<TARGET_FILE:star-matrix> ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  find_program(PYTHON3 python3)
  # On WebAssembly, the npm package's command run with real descriptors.
  if(WASI)
    foreach(case dialogue_to_a_file_and_to_a_pipe_is_byte_exact
                 failures_are_reported_with_status_one
                 report_location_leads_to_the_source_line_of_the_check
                 files_and_pipes_get_whole_blocks_and_a_terminal_each_statement
                 a_terminal_shows_the_prompt_before_anything_is_typed
                 closed_output_is_reported)
      add_test(NAME StarMatrixWasiTest.${case}
        COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/app/star_matrix-wasi_test.py
                ${STAR_MATRIX_NODE} ${CMAKE_BINARY_DIR}/npm ${CMAKE_BINARY_DIR}/star-matrix.locations
                ${CMAKE_CURRENT_SOURCE_DIR} StarMatrixWasiTest.test_${case})
      # unittest says so when it skips a case, and exits with 0.
      set_tests_properties(StarMatrixWasiTest.${case} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped '")
    endforeach()
  endif()
  if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR AND PYTHON3)
    add_test(NAME StarMatrixCheckWineTest
      COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/checker/star_matrix_check-wine_test.py
              $<TARGET_FILE:star-matrix-check> $<TARGET_FILE:star-matrix> $<TARGET_FILE:pupil_test_support>
              ${CMAKE_CROSSCOMPILING_EMULATOR})
    foreach(case dialogue ctrl-z disk-full)
      add_test(NAME StarMatrixWineTest.${case}
        COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/app/star_matrix-wine_test.py ${case}
                $<TARGET_FILE:star-matrix> ${CMAKE_CROSSCOMPILING_EMULATOR})
    endforeach()
  endif()
endif()
