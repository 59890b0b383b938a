# Project-wide warning set; third-party headers come in as SYSTEM includes.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(QUELVO_WERROR)
  add_compile_options(-Werror)
endif()
