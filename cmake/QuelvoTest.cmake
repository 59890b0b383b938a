# quelvo_add_test(name SOURCES a.cpp b.cpp LIBS x y LABELS l1 l2)
# Every test binary is a GoogleTest program registered case by case.
# Label "tsan": also run in the ThreadSanitizer build.
# Label "gui": needs an X display (the test runner provides Xvfb).
function(quelvo_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # gtest_discover_tests flattens a list-valued property, so the labels travel
  # as one word ("link_tsan"); ctest -L takes a regular expression, so
  # "-L tsan" still selects them.
  string(REPLACE ";" "_" _labels "${T_LABELS}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${_labels}" TIMEOUT ${T_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()
