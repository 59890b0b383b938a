# quelvo_add_test(name SOURCES a.cpp b.cpp LIBS x y LABELS l1 l2)
# Every test binary is a GoogleTest program registered case by case.
# Label "tsan": also run in the ThreadSanitizer build.
# Label "gui": needs an X display (the test runner provides Xvfb); a
# toolkit assert fails the test (not in the "robot" ones, which draw with
# GL alone and never load the toolkit).
function(quelvo_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quelvo_test_support GTest::gtest GTest::gtest_main Threads::Threads)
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
  # discovered tests afterwards. GUI tests share one display, its pointer
  # and its focus, so they run one at a time.
  set(_props "LABELS [==[${T_LABELS}]==]")
  if("gui" IN_LIST T_LABELS)
    string(APPEND _props " RESOURCE_LOCK x_display")
  endif()
  set(_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${_file}" "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ${_props})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_file}")
endfunction()
