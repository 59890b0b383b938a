# cmake -DPROGRAM=<program> -DSYMBOLS="a|b|..." -P check_linked_symbols.cmake
# Fails unless the program defines each symbol named: a name matches a
# demangled symbol that starts with it (nm -C).
execute_process(COMMAND nm -C --defined-only ${PROGRAM} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PROGRAM}")
endif()
string(REPLACE "|" ";" wanted "${SYMBOLS}")
set(missing "")
foreach(name ${wanted})
  string(FIND "${out}" " ${name}" at)
  if(at EQUAL -1)
    list(APPEND missing "${name}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${PROGRAM} lacks: ${missing}")
endif()
