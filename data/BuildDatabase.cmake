# cmake -DSQLITE3=... -DSOURCE_DIR=... -DOUTPUT=... -P BuildDatabase.cmake
# Applies SOURCE_DIR/*.sql in file-name order to a fresh database and moves
# it to OUTPUT when all of them applied without error.

foreach(_v SQLITE3 SOURCE_DIR OUTPUT)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "BuildDatabase.cmake: ${_v} is not set")
  endif()
endforeach()

file(GLOB _sources ${SOURCE_DIR}/*.sql)
list(SORT _sources)
if(NOT _sources)
  message(FATAL_ERROR "BuildDatabase.cmake: no .sql files in ${SOURCE_DIR}")
endif()

get_filename_component(_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${_dir})
set(_tmp ${OUTPUT}.tmp)
set(_script ${OUTPUT}.build.sql)
file(REMOVE ${_tmp} ${_tmp}-journal ${_script})

# The temporary file needs no journal and no syncing: it is thrown away when
# anything fails. Every source runs with .bail on, so the first error stops
# the build.
set(_text ".bail on\nPRAGMA journal_mode=OFF;\nPRAGMA synchronous=OFF;\n")
foreach(_s IN LISTS _sources)
  string(REPLACE "\"" "\\\"" _q "${_s}")
  string(APPEND _text ".read \"${_q}\"\n")
endforeach()
string(APPEND _text "PRAGMA journal_mode=DELETE;\n")
file(WRITE ${_script} "${_text}")

execute_process(
  COMMAND ${SQLITE3} -batch -bail ${_tmp}
  INPUT_FILE ${_script}
  RESULT_VARIABLE _rc
  OUTPUT_VARIABLE _out
  ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0 OR NOT _err STREQUAL "")
  file(REMOVE ${_tmp} ${_tmp}-journal ${_script})
  message(FATAL_ERROR "Building ${OUTPUT} failed (${_rc}):\n${_err}")
endif()

execute_process(
  COMMAND ${SQLITE3} -batch -readonly ${_tmp} "PRAGMA integrity_check;"
  RESULT_VARIABLE _rc
  OUTPUT_VARIABLE _out
  ERROR_VARIABLE _err
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _rc EQUAL 0 OR NOT _out STREQUAL "ok")
  file(REMOVE ${_tmp} ${_script})
  message(FATAL_ERROR "Built database ${_tmp} fails its integrity check: ${_out}${_err}")
endif()

file(REMOVE ${_script})
file(RENAME ${_tmp} ${OUTPUT})
