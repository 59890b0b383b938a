# Refuses an include that climbs out of its folder ("../x.h") in the
# project's sources: a library layer reaches another only as
# "layer/header.h", and a program or library outside comms/ only what its
# target's include path gives it, so that the build's arrows hold. A
# relative climb would sidestep them.
#
#   cmake -DQUELVO_CHECK_BASE=<folder> -DQUELVO_CHECK_FOLDERS=<a,b/c,...>
#         [-DQUELVO_CHECK_SKIP=<x/y,...>] [-DQUELVO_CHECK_STAMP=<file>] -P QuelvoIncludeCheck.cmake
#
# Checks every source under the named folders of <base> (comma-separated,
# relative to it) but those under a SKIP folder. Fails naming every
# offending file and line (relative to <base>); on success touches the stamp.
cmake_minimum_required(VERSION 3.20)
if(NOT QUELVO_CHECK_BASE OR NOT QUELVO_CHECK_FOLDERS)
  message(FATAL_ERROR "QuelvoIncludeCheck: QUELVO_CHECK_BASE and QUELVO_CHECK_FOLDERS must be set")
endif()
string(REPLACE "," ";" _folders "${QUELVO_CHECK_FOLDERS}")
string(REPLACE "," ";" _skip "${QUELVO_CHECK_SKIP}")
set(_files "")
foreach(_folder IN LISTS _folders)
  set(_root "${QUELVO_CHECK_BASE}/${_folder}")
  if(NOT IS_DIRECTORY "${_root}")
    message(FATAL_ERROR "QuelvoIncludeCheck: no folder ${_root}")
  endif()
  file(GLOB_RECURSE _found LIST_DIRECTORIES false
    "${_root}/*.h" "${_root}/*.hpp" "${_root}/*.c" "${_root}/*.cc" "${_root}/*.cpp" "${_root}/*.inc")
  list(APPEND _files ${_found})
endforeach()
foreach(_folder IN LISTS _skip)
  set(_kept "")
  foreach(_file IN LISTS _files)
    string(FIND "${_file}" "${QUELVO_CHECK_BASE}/${_folder}/" _at)
    if(NOT _at EQUAL 0)
      list(APPEND _kept "${_file}")
    endif()
  endforeach()
  set(_files ${_kept})
endforeach()
list(REMOVE_DUPLICATES _files)
list(SORT _files)
set(_faults "")
# A line's number is counted from the text before it: a source's lines may
# hold ';' or brackets, which a CMake list would not keep apart.
set(_climb "#[ \t]*include[ \t]*[\"<]([^\">\n]*/)?\\.\\./[^\">\n]*[\">]")
foreach(_file IN LISTS _files)
  file(READ "${_file}" _text)
  set(_offset 0)
  while(TRUE)
    string(SUBSTRING "${_text}" ${_offset} -1 _rest)
    string(REGEX MATCH "${_climb}" _found "${_rest}")
    if(NOT _found)
      break()
    endif()
    string(FIND "${_rest}" "${_found}" _at)
    math(EXPR _at "${_offset} + ${_at}")
    string(SUBSTRING "${_text}" 0 ${_at} _before)
    string(REGEX MATCHALL "\n" _breaks "${_before}")
    list(LENGTH _breaks _number)
    math(EXPR _number "${_number} + 1")
    file(RELATIVE_PATH _shown "${QUELVO_CHECK_BASE}" "${_file}")
    string(APPEND _faults "  ${_shown}:${_number}: ${_found}\n")
    string(LENGTH "${_found}" _length)
    math(EXPR _offset "${_at} + ${_length}")
  endwhile()
endforeach()
if(_faults)
  message(FATAL_ERROR "An include climbs out of its folder (name a library layer's header as "
    "\"layer/header.h\" from a layer that may use it; outside comms/, include what the "
    "target's include path gives):\n${_faults}")
endif()
if(QUELVO_CHECK_STAMP)
  file(TOUCH "${QUELVO_CHECK_STAMP}")
endif()
