# A module's unit tests: one program, made and registered in the module's
# own CMakeLists.txt.
#
#   varnel_unit_tests(MODULE SOURCES file... [LIBRARIES target...] [PROPERTIES key value...])
#
# makes varnel_MODULE_tests from the sources, linked with the shared test
# support (tests/: the in-memory platform, the test texts) and GoogleTest's
# main. On Linux ctest runs it case by case; no case may make a sound, so
# ALSA gets a device that swallows it. Under Wine the program runs whole as
# the one test windows.MODULE_unit: each Wine start costs a good fraction of
# a second. PROPERTIES are added to every test made.
function(varnel_unit_tests module)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;PROPERTIES")
  set(target varnel_${module}_tests)
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} varnel_test_support GTest::gtest_main varnel_warnings)
  if(WIN32)
    add_test(NAME windows.${module}_unit COMMAND ${target})
    set_tests_properties(windows.${module}_unit PROPERTIES
      FIXTURES_REQUIRED wine ENVIRONMENT VARNEL_WINE_DIR=${CMAKE_BINARY_DIR}/wine ${arg_PROPERTIES})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "ALSA_CONFIG_PATH=${PROJECT_SOURCE_DIR}/tests/alsa/null.conf" ${arg_PROPERTIES})
  endif()
endfunction()
