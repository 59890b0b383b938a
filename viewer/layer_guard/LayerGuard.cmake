# orvanta_layer_guard(<target> [NO_GL] [NO_WX])
# Makes an include of OpenGL or wxWidgets headers in <target> fail the build
# (headers of those names that stop the compiler come first on its include
# path), and registers a test that proves it: a probe that includes the
# forbidden header with the target's own include path must not compile.
set(_orvanta_guard_dir ${CMAKE_CURRENT_LIST_DIR})
function(orvanta_layer_guard target)
  cmake_parse_arguments(G "NO_GL;NO_WX" "" "" ${ARGN})
  foreach(kind GL WX)
    if(NOT G_NO_${kind})
      continue()
    endif()
    string(TOLOWER ${kind} lower)
    target_include_directories(${target} BEFORE PRIVATE ${_orvanta_guard_dir}/no_${lower})
    set(probe ${target}_probe_${lower})
    add_library(${probe} OBJECT EXCLUDE_FROM_ALL ${_orvanta_guard_dir}/probe_${lower}.cpp)
    target_include_directories(${probe} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    if(QUELVO_BUILD_TESTS)
      add_test(NAME layer_${target}_has_no_${lower}
        COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${probe})
      # Passes only when the compiler stopped at the guard; probes build one
      # at a time, the build tree being shared.
      set_tests_properties(layer_${target}_has_no_${lower} PROPERTIES
        PASS_REGULAR_EXPRESSION "included in a layer without it" LABELS layers RESOURCE_LOCK build_tree)
    endif()
  endforeach()
endfunction()
