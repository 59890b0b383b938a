# quelvo_export_gate_files(<public header> <output folder>)
# Every QMC_ export enters the library through the export gate
# (comms/exports/export_gate.S). From the declarations of the public header
# this writes into the folder:
#   export_list.inc   one line "quelvo_export NAME, WORDS" per export, WORDS
#                     being how many of its arguments the caller passes on
#                     the stack (x86-64 System V: past six integer or
#                     pointer arguments and past eight float ones);
#   export_bodies.h   "#define NAME quelvo_body_NAME" per export, included
#                     first by every source of the exports layer, so that the
#                     C++ definitions become the bodies the gate calls.
# A declaration whose arguments it cannot place stops the configure step.
# The files are rewritten only when they change.
function(quelvo_export_gate_files header out_dir)
  file(READ ${header} text)
  # Names that stand for pointers: "typedef struct X *NAME;" and function
  # pointer types "typedef R (*NAME)(...)".
  string(REGEX MATCHALL "typedef[^;(]*\\*[ ]*[A-Za-z_][A-Za-z0-9_]*;" ptr_typedefs "${text}")
  string(REGEX MATCHALL "typedef[^;]*\\([ ]*\\*[ ]*[A-Za-z_][A-Za-z0-9_]*[ ]*\\)" fn_typedefs "${text}")
  set(pointer_names "")
  foreach(t ${ptr_typedefs} ${fn_typedefs})  # a ';' ends a list item: the name ends each
    if(t MATCHES "\\*[ ]*([A-Za-z_][A-Za-z0-9_]*)[ ]*\\)?$")
      list(APPEND pointer_names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(integer_types "u?int(8|16|32|64)_t|char|short|int|long|unsigned|signed|size_t")

  string(REGEX MATCHALL "\nQMC_API [^;]*" decls "${text}")  # declarations start their line
  set(list_text "/* Generated from quelvo.h by cmake/QuelvoExportGate.cmake. */\n")
  set(bodies_text "// Generated from quelvo.h by cmake/QuelvoExportGate.cmake: every export's\n")
  string(APPEND bodies_text "// definition is the body its gate calls (exports/export_gate.S).\n#pragma once\n")
  set(count 0)
  foreach(decl ${decls})
    string(REGEX REPLACE "[ \t\r\n]+" " " decl "${decl}")
    string(STRIP "${decl}" decl)
    if(NOT decl MATCHES "^QMC_API (.*[ *])([A-Za-z_][A-Za-z0-9_]*) ?\\((.*)\\) ?$")
      message(FATAL_ERROR "export gate: cannot read the declaration '${decl}'")
    endif()
    set(name ${CMAKE_MATCH_2})
    set(params "${CMAKE_MATCH_3}")
    if(NOT name MATCHES "^QMC_")
      continue()  # the text helpers: they never wait
    endif()
    set(ints 0)
    set(floats 0)
    string(STRIP "${params}" params)
    if(NOT params STREQUAL "void" AND NOT params STREQUAL "")
      string(REPLACE "," ";" params "${params}")
      foreach(p ${params})
        string(STRIP "${p}" p)
        string(REGEX REPLACE "^const " "" bare "${p}")
        string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" type "${bare}")
        if(p MATCHES "\\*" OR type IN_LIST pointer_names OR type MATCHES "^(${integer_types})$")
          math(EXPR ints "${ints} + 1")
        elseif(type MATCHES "^(float|double)$")
          math(EXPR floats "${floats} + 1")
        else()
          message(FATAL_ERROR "export gate: cannot place the argument '${p}' of ${name}")
        endif()
      endforeach()
    endif()
    set(words 0)
    if(ints GREATER 6)
      math(EXPR words "${words} + ${ints} - 6")
    endif()
    if(floats GREATER 8)
      math(EXPR words "${words} + ${floats} - 8")
    endif()
    if(words GREATER 2)
      message(FATAL_ERROR "export gate: ${name} passes ${words} arguments on the stack; the gates take 2")
    endif()
    string(APPEND list_text "\tquelvo_export ${name}, ${words}\n")
    string(APPEND bodies_text "#define ${name} quelvo_body_${name}\n")
    math(EXPR count "${count} + 1")
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "export gate: no export found in ${header}")
  endif()
  file(MAKE_DIRECTORY ${out_dir})
  foreach(pair "export_list.inc|list_text" "export_bodies.h|bodies_text")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 file)
    list(GET pair 1 var)
    file(WRITE ${out_dir}/${file}.new "${${var}}")
    configure_file(${out_dir}/${file}.new ${out_dir}/${file} COPYONLY)
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
endfunction()
