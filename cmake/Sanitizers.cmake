# Sanitizer builds compile everything at -O1 with line tables only: the
# sanitizers' own advice, and about half the compile time of -O2 -g with
# reports that still name every function, file and line.
if(QUELVO_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
elseif(QUELVO_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=thread)
elseif(NOT QUELVO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QUELVO_SANITIZE must be empty, 'address' or 'thread'")
endif()
