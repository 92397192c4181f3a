# varnel_windows_resources(<target> <description> [MANIFEST]): gives a
# Windows program its version information and the program icon; with
# MANIFEST also an application manifest that lets the system's file
# functions take paths over 260 characters (a program with a manifest of
# its own, the launcher, names longPathAware there).
function(varnel_windows_resources target description)
  set(VARNEL_RC_NAME ${target})
  set(VARNEL_RC_FILE_NAME ${target}.exe)
  set(VARNEL_RC_DESCRIPTION "${description}")
  set(VARNEL_RC_ICON "1 ICON \"${PROJECT_SOURCE_DIR}/assets/varnel.ico\"")
  set(VARNEL_RC_MANIFEST "")
  set(manifest "")
  if("MANIFEST" IN_LIST ARGN)
    set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/program.manifest.in ${manifest} @ONLY)
    # 1 is the manifest a process starts with, 24 the manifest resource type.
    set(VARNEL_RC_MANIFEST "1 24 \"${manifest}\"")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres does not see the icon and the manifest as dependencies of the resource.
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/assets/varnel.ico ${manifest})
endfunction()
