# Runs the project's include check over fixture trees: one it must refuse,
# naming each climbing include by file and line, one it must pass, and the
# refusing one again with its folder left out.
function(run_check folders skip result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DQUELVO_CHECK_BASE=${FIXTURES} -DQUELVO_CHECK_FOLDERS=${folders}
      -DQUELVO_CHECK_SKIP=${skip} -P ${CHECK_SCRIPT}
    RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  set(${result} ${_result} PARENT_SCOPE)
  set(${output} "${_out}" PARENT_SCOPE)
endfunction()

run_check(stays,climbs "" result out)
if(result EQUAL 0)
  message(FATAL_ERROR "the check let a climbing include through:\n${out}")
endif()
foreach(expected "climbs/core/uses_pack.cpp:5: #include \"../pack/qsecure.h\"" "climbs/core/nested.h:2: #  include <base/../link/conn_table.h>")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check's refusal does not name '${expected}':\n${out}")
  endif()
endforeach()
if(out MATCHES "conn_table.h\"|stays/")
  message(FATAL_ERROR "the check refused a plain include:\n${out}")
endif()

run_check(stays "" result out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the check refused a tree without climbing includes:\n${out}")
endif()

run_check(stays,climbs climbs/core result out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the check looked into a folder it was told to leave out:\n${out}")
endif()
