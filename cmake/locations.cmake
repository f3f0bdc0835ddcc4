# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT

# On WebAssembly a report's location names the check's file by the top half
# of the FNV-1a hash of its path as the compiler gives it (console/os-wasi.cc);
# star-matrix.locations lists each source's, to turn a report into a line.
if(WASI)
  file(GLOB_RECURSE sources RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/app/*.cc ${CMAKE_SOURCE_DIR}/console/*.cc ${CMAKE_SOURCE_DIR}/matrix/*.cc
       ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/console/*.h ${CMAKE_SOURCE_DIR}/matrix/*.h)
  set(locations "")
  foreach(source ${sources})
    string(HEX "./${source}" bytes)
    string(LENGTH "${bytes}" length)
    set(hash 2166136261)
    foreach(at RANGE 0 ${length} 2)
      if(at LESS length)
        string(SUBSTRING "${bytes}" ${at} 2 byte)
        math(EXPR hash "((${hash} ^ 0x${byte}) * 16777619) & 0xFFFFFFFF")
      endif()
    endforeach()
    math(EXPR id "(${hash} >> 16) + 0x10000" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${id}" 3 4 id)  # 0x1ABCD: the four digits after the 1
    string(TOUPPER "${id}" id)
    string(APPEND locations "${id} ./${source}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/star-matrix.locations "${locations}")
endif()
