# varnel_windows_resources(<target> <description>): gives a Windows program
# its version information and the program icon.
function(varnel_windows_resources target description)
  set(VARNEL_RC_NAME ${target})
  set(VARNEL_RC_FILE_NAME ${target}.exe)
  set(VARNEL_RC_DESCRIPTION "${description}")
  set(VARNEL_RC_ICON "1 ICON \"${PROJECT_SOURCE_DIR}/assets/varnel.ico\"")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres does not see the icon as a dependency of the resource.
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/assets/varnel.ico)
endfunction()
