# quelvo_install_program(<target>): installs a program into bin/ so that it
# runs from the install as it is: its run path names the install's lib
# folder relative to the program ($ORIGIN), so an install made with
# `cmake --install --prefix` or moved afterwards still finds the libraries.
function(quelvo_install_program target)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(_rpath "${CMAKE_INSTALL_LIBDIR}")
  else()
    file(RELATIVE_PATH _rel "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
    set(_rpath "\$ORIGIN/${_rel}")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${_rpath}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
