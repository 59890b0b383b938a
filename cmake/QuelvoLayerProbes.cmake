# The library's layers as the build enforces them, probed at every configure
# against the order stated below on its own (not read back from the
# targets): for every pair of layers, a source of the one finds every
# header of the other on its include path when it may use it, and none
# when it may not. Outside comms/, a program or library finds the public
# header and no header of a layer; the simulator finds exactly the headers
# it shares (quelvo_shared_with_sim); the tests' door finds them all.
#
# A probe is one unit of __has_include tests, compiled (syntax only) with
# the include path the target gives its own sources and those that link
# it; it #errors on each pair that holds otherwise, and any error stops the
# configure. Whether a header found this way also compiles there is the
# build's business (quelvo_<layer>_headers, comms/CMakeLists.txt).

# Which layers each layer may use.
set(QUELVO_LAYER_ORDER base link core pack transfer exports)
set(QUELVO_LAYER_USES_base "")
set(QUELVO_LAYER_USES_link base)
set(QUELVO_LAYER_USES_core base link)
set(QUELVO_LAYER_USES_pack base link core)
set(QUELVO_LAYER_USES_transfer base link core)
set(QUELVO_LAYER_USES_exports base link core pack transfer)

# The include folders a source of <target> sees, and a source that links
# it: its own and those its links give, through the targets they link in
# turn (a build's paths only; imported targets bring system folders).
function(_quelvo_probe_include_dirs target out)
  set(_dirs "")
  set(_pending "")
  foreach(_property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(_inc ${target} ${_property})
    if(_inc)
      list(APPEND _dirs ${_inc})
    endif()
  endforeach()
  foreach(_property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(_links ${target} ${_property})
    if(_links)
      list(APPEND _pending ${_links})
    endif()
  endforeach()
  set(_seen ${target})
  while(_pending)
    list(POP_FRONT _pending _t)
    if(NOT TARGET ${_t} OR _t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_imported ${_t} IMPORTED)
    if(_imported)
      continue()
    endif()
    get_target_property(_inc ${_t} INTERFACE_INCLUDE_DIRECTORIES)
    if(_inc)
      list(APPEND _dirs ${_inc})
    endif()
    get_target_property(_links ${_t} INTERFACE_LINK_LIBRARIES)
    if(_links)
      list(APPEND _pending ${_links})
    endif()
  endwhile()
  string(REGEX REPLACE "\\$<BUILD_INTERFACE:([^>]*)>" "\\1" _dirs "${_dirs}")
  string(REGEX REPLACE "\\$<INSTALL_INTERFACE:[^>]*>" "" _dirs "${_dirs}")
  list(REMOVE_DUPLICATES _dirs)
  set(${out} ${_dirs} PARENT_SCOPE)
endfunction()

# "layer/header.h" for every header of a layer.
function(_quelvo_layer_headers layer out)
  file(GLOB _headers RELATIVE ${PROJECT_SOURCE_DIR}/comms ${PROJECT_SOURCE_DIR}/comms/${layer}/*.h)
  list(SORT _headers)
  set(${out} ${_headers} PARENT_SCOPE)
endfunction()

# A preprocessor test that <headers> are all found (ALL) or any is (ANY).
function(_quelvo_found how headers out)
  set(_terms "")
  foreach(_h ${headers})
    list(APPEND _terms "__has_include(\"${_h}\")")
  endforeach()
  if(how STREQUAL "ALL")
    list(JOIN _terms " && \\\n    " _test)
  else()
    list(JOIN _terms " || \\\n    " _test)
  endif()
  set(${out} "${_test}" PARENT_SCOPE)
endfunction()

# Lines of a probe: an #error <message> when <headers> are not all found
# (MUST) or when any is (MUST_NOT).
function(_quelvo_expect how headers message out)
  if(how STREQUAL "MUST")
    _quelvo_found(ALL "${headers}" _test)
    set(${out} "#if !(${_test})\n#error \"${message}\"\n#endif\n" PARENT_SCOPE)
  else()
    _quelvo_found(ANY "${headers}" _test)
    set(${out} "#if ${_test}\n#error \"${message}\"\n#endif\n" PARENT_SCOPE)
  endif()
endfunction()

# The compiler's options to find includes as a source of <target> does.
function(_quelvo_probe_flags target out)
  _quelvo_probe_include_dirs(${target} _dirs)
  set(_flags "")
  foreach(_d ${_dirs})
    list(APPEND _flags "-I${_d}")
  endforeach()
  set(${out} ${_flags} PARENT_SCOPE)
endfunction()

# Writes the probe <name> holding <text>, to be compiled with the include
# folders of all <targets> together: a header none may reach is reached by
# none of them exactly when the probe finds it nowhere.
function(_quelvo_probe name targets text)
  set(_flags "")
  foreach(_target ${targets})
    _quelvo_probe_flags(${_target} _more)
    list(APPEND _flags ${_more})
  endforeach()
  list(REMOVE_DUPLICATES _flags)
  set(_src ${PROJECT_BINARY_DIR}/layer_probes/${name}.cpp)
  list(JOIN targets ", " _shown)
  file(CONFIGURE OUTPUT ${_src} CONTENT "// What ${_shown} may include.\n${text}int ${name}_probe;\n" @ONLY)
  set_property(GLOBAL APPEND PROPERTY QUELVO_LAYER_PROBES ${name})
  set_property(GLOBAL PROPERTY QUELVO_LAYER_PROBE_${name} "${targets}")
  set_property(GLOBAL APPEND PROPERTY QUELVO_LAYER_PROBE_COMMANDS
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++${CMAKE_CXX_STANDARD} -fsyntax-only ${_flags} ${_src})
endfunction()

# Compiles every probe written, side by side (a pipeline of compilers that
# print nothing on success). A fault stops the configure with the words of
# the compiler, which compiles the failed probe again for each of its
# targets on its own to name the one at fault.
function(_quelvo_run_probes)
  get_property(_names GLOBAL PROPERTY QUELVO_LAYER_PROBES)
  get_property(_commands GLOBAL PROPERTY QUELVO_LAYER_PROBE_COMMANDS)
  execute_process(${_commands} RESULTS_VARIABLE _results OUTPUT_QUIET ERROR_QUIET)
  set(_i 0)
  foreach(_name IN LISTS _names)
    list(GET _results ${_i} _result)
    math(EXPR _i "${_i} + 1")
    if(_result EQUAL 0)
      continue()
    endif()
    get_property(_targets GLOBAL PROPERTY QUELVO_LAYER_PROBE_${_name})
    foreach(_target ${_targets})
      _quelvo_probe_flags(${_target} _flags)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -std=c++${CMAKE_CXX_STANDARD} -fsyntax-only ${_flags}
          ${PROJECT_BINARY_DIR}/layer_probes/${_name}.cpp
        RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
      if(NOT _result EQUAL 0)
        message(SEND_ERROR "Layer probe ${_name}: ${_target} holds otherwise than the layer order:\n${_out}")
      endif()
    endforeach()
  endforeach()
endfunction()

# A probe per layer over every other layer, then the probes of what lies
# outside the library.
function(quelvo_layer_probes)
  set(_all "")
  foreach(_layer ${QUELVO_LAYER_ORDER})
    _quelvo_layer_headers(${_layer} _headers_${_layer})
    list(APPEND _all ${_headers_${_layer}})
  endforeach()
  foreach(_layer ${QUELVO_LAYER_ORDER})
    set(_text "")
    foreach(_other ${QUELVO_LAYER_ORDER})
      if(_other STREQUAL _layer)
        continue()
      elseif(_other IN_LIST QUELVO_LAYER_USES_${_layer})
        _quelvo_expect(MUST "${_headers_${_other}}"
          "${_layer} may use ${_other}, yet not every header of ${_other}/ is on its include path" _lines)
      else()
        _quelvo_expect(MUST_NOT "${_headers_${_other}}"
          "${_layer} reaches headers of ${_other}/, which it may not use" _lines)
      endif()
      string(APPEND _text "${_lines}")
    endforeach()
    _quelvo_probe(layer_${_layer} quelvo_${_layer}_layer "${_text}")
  endforeach()

  # The door for tests, fuzz harnesses and benchmarks opens every layer.
  _quelvo_expect(MUST "${_all}" "the tests' door does not reach every layer's headers" _text)
  _quelvo_probe(internals_for_tests quelvo_internals_for_tests "${_text}")

  # Every target outside comms/ that ships sees the public header and, the
  # simulator's aside, no header of a layer.
  get_target_property(_shared quelvo_shared_with_sim QUELVO_HEADERS)
  set(_others ${_all})
  list(REMOVE_ITEM _others ${_shared})
  _quelvo_expect(MUST "${_shared}" "the simulator does not reach every header it shares" _sim_text)
  _quelvo_expect(MUST_NOT "${_others}" "the simulator reaches headers of the library beyond those it shares" _lines)
  string(APPEND _sim_text "${_lines}")
  _quelvo_probe(shared_with_sim quelvo_shared_with_sim "${_sim_text}")
  _quelvo_expect(MUST quelvo.h "the public header is not on the include path of a program linking the library" _text)
  _quelvo_expect(MUST_NOT "${_all}" "a program linking the library reaches headers of its layers" _lines)
  string(APPEND _text "${_lines}")
  _quelvo_probe(program quelvo "${_text}")

  _quelvo_expect(MUST_NOT "${_all}" "a target outside the library reaches headers of its layers" _outside_text)
  _quelvo_shipped_targets(${PROJECT_SOURCE_DIR} _targets)
  set(_sim_targets "")
  set(_outside_targets "")
  foreach(_target ${_targets})
    get_target_property(_dir ${_target} SOURCE_DIR)
    file(RELATIVE_PATH _dir ${PROJECT_SOURCE_DIR} ${_dir})
    if(_dir MATCHES "^sim(/|$)")
      list(APPEND _sim_targets ${_target})
    else()
      list(APPEND _outside_targets ${_target})
    endif()
  endforeach()
  _quelvo_probe(simulator "${_sim_targets}" "${_sim_text}")
  _quelvo_probe(outside_library "${_outside_targets}" "${_outside_text}")
  _quelvo_run_probes()
endfunction()

# The targets that compile in every build, in every folder of the project
# but comms/ and those of tests, fuzz harnesses and benchmarks.
function(_quelvo_shipped_targets dir out)
  set(_found "")
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${dir})
  if(NOT _rel MATCHES "^(comms|tests|fuzz|bench)(/|$)")
    get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target ${_targets})
      get_target_property(_type ${_target} TYPE)
      get_target_property(_aside ${_target} EXCLUDE_FROM_ALL)
      if(_type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" AND NOT _aside)
        list(APPEND _found ${_target})
      endif()
    endforeach()
  endif()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdir ${_subdirs})
    _quelvo_shipped_targets(${_subdir} _more)
    list(APPEND _found ${_more})
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()
