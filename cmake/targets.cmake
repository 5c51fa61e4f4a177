# Helpers that keep every library's CMakeLists short.
include(GoogleTest)

# ovrim_library(<target> SOURCES ... [LINK ...])
function(ovrim_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  if(NOT ARG_SOURCES)
    # A library whose code is still to come: its users link it already.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LINK})
    return()
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LINK} PRIVATE ovrim_options)
  ovrim_reuse_pch(${target} ovrim_pch)
endfunction()

# The precompiled headers are made once per kind of target (cmake/pch.cmake), as GCC takes
# one only where it was made with the same position-independence: libraries (-fPIC), test
# programs (-fPIE), and test programs on Qt, which asks for -fPIC.
function(ovrim_reuse_pch target host)
  if(OVRIM_PCH)
    target_precompile_headers(${target} REUSE_FROM ${host})
  endif()
endfunction()

# ovrim_tests(<target> SOURCES ... [LINK ...]): one GoogleTest program per library,
# registered with CTest test by test, with the shared test support (tests/).
function(ovrim_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINK} ovrim_test_support GTest::gtest GTest::gmock GTest::gtest_main ovrim_options)
  if("rt_qt" IN_LIST ARG_LINK)
    ovrim_reuse_pch(${target} ovrim_test_pch_qt)
  else()
    ovrim_reuse_pch(${target} ovrim_test_pch)
  endif()
  gtest_discover_tests(${target}
    PROPERTIES ENVIRONMENT "TZ=Europe/Amsterdam;LC_ALL=C.UTF-8"
    DISCOVERY_TIMEOUT 60)
endfunction()
