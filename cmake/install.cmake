# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT

# Installed as commands with their manual pages and the README; a page's
# footer carries the version, from project() like the package's.
# The manual page is dated as its version is in CHANGELOG.md.
file(STRINGS CHANGELOG.md release_heading REGEX "^## ${PROJECT_VERSION} - [0-9]+-[0-9]+-[0-9]+$")
string(REGEX REPLACE "^## [^ ]+ - " "" STAR_MATRIX_RELEASE_DATE "${release_heading}")
if(NOT STAR_MATRIX_RELEASE_DATE MATCHES "^[0-9]+-[0-9]+-[0-9]+$")
  message(FATAL_ERROR "CHANGELOG.md has no section \"## ${PROJECT_VERSION} - YYYY-MM-DD\"")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS CHANGELOG.md)
include(GNUInstallDirs)
# The manual pages: star-matrix's, and the checker's where it is built.
set(pages star-matrix)
if(checker_programs)
  list(APPEND pages star-matrix-check)
endif()
foreach(page ${pages})
  configure_file(doc/${page}.1.in ${page}.1 @ONLY)
endforeach()
# The README's documents for users go with it into a folder to unpack, in
# doc/ beside it, so that its links resolve there too.  (Debian's tools find
# a doc/ folder in /usr/share/doc/star-matrix/ a repeated path, so the
# package has the README alone.)
set(user_docs doc/behaviour.md doc/confinement.md doc/page.md doc/platforms.md doc/releasing.md doc/performance.md
              doc/teachers.md)
set(page_files "")
if(WIN32)
  # A folder to unpack anywhere: the programs, the README, and the manual
  # pages as plain text, as Windows has no man.
  find_program(GROFF groff REQUIRED)
  foreach(page ${pages})
    add_custom_command(OUTPUT ${page}.txt
      COMMAND ${GROFF} -man -Tascii -P-cbou ${page}.1 > ${page}.txt
      DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${page}.1)
    list(APPEND page_files ${CMAKE_CURRENT_BINARY_DIR}/${page}.txt)
  endforeach()
  add_custom_target(manual_page ALL DEPENDS ${page_files})
  install(TARGETS star-matrix ${checker_programs} RUNTIME DESTINATION .)
  install(FILES README.md ${page_files} DESTINATION .)
  install(FILES ${user_docs} DESTINATION doc)
else()
  install(TARGETS star-matrix ${checker_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # -n leaves out the time stamp, so the same page gives the same file.
  foreach(page ${pages})
    add_custom_command(OUTPUT ${page}.1.gz
      COMMAND gzip -9nkf ${page}.1
      DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${page}.1)
    list(APPEND page_files ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz)
  endforeach()
  add_custom_target(manual_page ALL DEPENDS ${page_files})
  install(FILES ${page_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
