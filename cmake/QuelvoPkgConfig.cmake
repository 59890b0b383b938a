# quelvo_install_pc(<name>): configures cmake/<name>.pc.in and installs it.
# The files name the install prefix relative to their own folder
# (${pcfiledir}), so an install moved or made with `cmake --install
# --prefix` is found where it lies.
function(quelvo_install_pc name)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(QUELVO_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  else()
    string(REGEX REPLACE "[^/]+" ".." _up "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
    set(QUELVO_PC_PREFIX "\${pcfiledir}/${_up}")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${name}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
