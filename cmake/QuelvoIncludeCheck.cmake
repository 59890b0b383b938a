# Refuses an include that climbs out of its folder ("../x.h") in the
# library's sources: each layer reaches another only as "layer/header.h",
# through the include path its target gives it, so that the build's
# arrows between layers hold. A relative climb would sidestep them.
#
#   cmake -DQUELVO_CHECK_ROOT=<folder> [-DQUELVO_CHECK_STAMP=<file>] -P QuelvoIncludeCheck.cmake
#
# Fails naming every offending file and line; on success touches the stamp.
cmake_minimum_required(VERSION 3.20)
if(NOT QUELVO_CHECK_ROOT)
  message(FATAL_ERROR "QuelvoIncludeCheck: QUELVO_CHECK_ROOT not set")
endif()
file(GLOB_RECURSE _files LIST_DIRECTORIES false "${QUELVO_CHECK_ROOT}/*.h" "${QUELVO_CHECK_ROOT}/*.cpp")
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
    file(RELATIVE_PATH _shown "${QUELVO_CHECK_ROOT}" "${_file}")
    string(APPEND _faults "  ${_shown}:${_number}: ${_found}\n")
    string(LENGTH "${_found}" _length)
    math(EXPR _offset "${_at} + ${_length}")
  endwhile()
endforeach()
if(_faults)
  message(FATAL_ERROR "An include climbs out of its folder in ${QUELVO_CHECK_ROOT} "
    "(name another layer's header as \"layer/header.h\"):\n${_faults}")
endif()
if(QUELVO_CHECK_STAMP)
  file(TOUCH "${QUELVO_CHECK_STAMP}")
endif()
