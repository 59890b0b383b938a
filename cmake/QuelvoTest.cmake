# quelvo_add_test(name SOURCES a.cpp b.cpp LIBS x y LABELS l1 l2)
# Every test binary is a GoogleTest program registered case by case, with
# the main of tests/support/test_main.cpp (a fault's signal prints the stack).
# Label "tsan": also run in the ThreadSanitizer build.
# Label "gui": needs an X display of its own (the test runner provides Xvfb);
# a toolkit assert fails the test (not in the "robot" ones, which draw with
# GL alone and never load the toolkit).
#
# A GUI test moves the pointer, takes the keyboard focus and owns the
# clipboard, so no two may share a display. Each asks CTest for one slot of
# the "displays" resource and starts through own_display.sh, which points it
# at the display of that slot: scripts/test.sh starts several displays and
# runs as many GUI tests side by side; a plain ctest run has one slot, the
# display it was given, and runs them one at a time.
set(CTEST_RESOURCE_SPEC_FILE "${CMAKE_SOURCE_DIR}/cmake/one_display.json" CACHE FILEPATH
  "CTest resources when ctest is given none: one display, the caller's")
# Test code is compiled for a quick build rather than speed or a debugger:
# one translation unit per test program (a file that cannot share one sets
# SKIP_UNITY_BUILD_INCLUSION), light optimisation, line tables only. Set
# QUELVO_TEST_COMPILE_OPTIONS empty for the build type's own flags.
set(QUELVO_TEST_COMPILE_OPTIONS "-O1;-g1" CACHE STRING "Extra compile options of the test programs")
set(QUELVO_TEST_LABEL "" CACHE STRING "Build and register only the test programs carrying this label (empty: all)")
option(QUELVO_TEST_UNITY "Compile each test program as one translation unit" ON)
function(quelvo_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(QUELVO_TEST_LABEL AND NOT QUELVO_TEST_LABEL IN_LIST T_LABELS)
    # Left out of the build, yet a target, for what the area says of it.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    target_link_libraries(${name} PRIVATE ${T_LIBS} quelvo_test_support GTest::gtest quelvo_test_main Threads::Threads)
    return()
  endif()
  if("gui" IN_LIST T_LABELS)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
      sh "${CMAKE_SOURCE_DIR}/tests/support/own_display.sh")
  endif()
  target_compile_options(${name} PRIVATE ${QUELVO_TEST_COMPILE_OPTIONS})
  # A test fixture in an unnamed namespace is a base of the test classes
  # beside it; as part of a unity file that would read as a header's doing.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${QUELVO_TEST_UNITY} UNITY_BUILD_BATCH_SIZE 0)
  target_link_libraries(${name} PRIVATE ${T_LIBS} quelvo_test_support GTest::gtest quelvo_test_main Threads::Threads)
  if("gui" IN_LIST T_LABELS AND NOT "robot" IN_LIST T_LABELS)
    target_link_libraries(${name} PRIVATE quelvo_test_wx_asserts)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
    PROPERTIES TIMEOUT ${T_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
  # Labels are a list, which does not survive the discovery's property
  # passing (a second label became a property name): set them on the
  # discovered tests afterwards.
  set(_props "LABELS [==[${T_LABELS}]==]")
  if("gui" IN_LIST T_LABELS)
    # Mesa's software renderer without worker threads or its shader-cache
    # thread: a GUI test (and every program it starts) then ends with no
    # renderer thread alive or half torn down when the leak checker stops
    # the process's threads at exit. Left to itself, the renderer starts
    # one thread per core, and on a two-core machine the checker's tracer
    # crashed beside them. The cache would also write into $HOME.
    string(APPEND _props " RESOURCE_GROUPS displays:1 ENVIRONMENT [==[LP_NUM_THREADS=0;MESA_SHADER_CACHE_DISABLE=true]==]")
  endif()
  set(_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${_file}" "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ${_props})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_file}")
endfunction()
