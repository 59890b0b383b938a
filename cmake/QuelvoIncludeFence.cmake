# The include check over the whole project (QuelvoIncludeCheck.cmake):
# every source of every folder of the project that holds a build
# (comms/, sim/, qaux/, viewer/, the grid, tests/, fuzz/, bench/) is
# checked for an include that climbs out of its folder, before anything
# is compiled.
#
# quelvo_include_check_target() makes the target quelvo_include_check;
# quelvo_include_check_before_all() makes every target of the project that
# compiles wait for it, so a build of any one of them stops at a climb.

function(quelvo_include_check_target)
  file(GLOB _entries LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/*)
  set(_folders "")
  set(_sources "")
  foreach(_entry ${_entries})
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${_entry} AND EXISTS ${PROJECT_SOURCE_DIR}/${_entry}/CMakeLists.txt)
      list(APPEND _folders ${_entry})
      file(GLOB_RECURSE _found CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${_entry}/*.h ${PROJECT_SOURCE_DIR}/${_entry}/*.hpp
        ${PROJECT_SOURCE_DIR}/${_entry}/*.c ${PROJECT_SOURCE_DIR}/${_entry}/*.cc
        ${PROJECT_SOURCE_DIR}/${_entry}/*.cpp ${PROJECT_SOURCE_DIR}/${_entry}/*.inc)
      list(APPEND _sources ${_found})
    endif()
  endforeach()
  list(JOIN _folders "," _folder_arg)
  # The check's own fixtures climb on purpose.
  set(_skip tests/layers/include_check)
  set(_stamp ${PROJECT_BINARY_DIR}/include_check.stamp)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DQUELVO_CHECK_BASE=${PROJECT_SOURCE_DIR} -DQUELVO_CHECK_FOLDERS=${_folder_arg}
      -DQUELVO_CHECK_SKIP=${_skip} -DQUELVO_CHECK_STAMP=${_stamp}
      -P ${PROJECT_SOURCE_DIR}/cmake/QuelvoIncludeCheck.cmake
    DEPENDS ${_sources} ${PROJECT_SOURCE_DIR}/cmake/QuelvoIncludeCheck.cmake
    COMMENT "Checking that no include climbs out of its folder" VERBATIM)
  add_custom_target(quelvo_include_check ALL DEPENDS ${_stamp})
endfunction()

function(quelvo_include_check_before_all)
  _quelvo_include_check_before(${PROJECT_SOURCE_DIR})
endfunction()

function(_quelvo_include_check_before dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target ${_targets})
    get_target_property(_type ${_target} TYPE)
    if(_type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      add_dependencies(${_target} quelvo_include_check)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdir ${_subdirs})
    _quelvo_include_check_before(${_subdir})
  endforeach()
endfunction()
