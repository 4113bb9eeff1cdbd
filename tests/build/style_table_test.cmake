# The layering table of CODING_STYLE.md against the one the build uses (run with
# cmake -P; DOC names the page, TABLE a file of the rows the build's table gives).
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${TABLE} expected)
file(STRINGS ${DOC} lines REGEX "^\\| `[a-z]+/` \\|")
if(NOT lines STREQUAL expected)
  string(REPLACE ";" "\n" want "${expected}")
  message(FATAL_ERROR "The layering table of ${DOC} is not the build's. It should read:\n${want}")
endif()
