# The precompiled headers, one per kind of target (ovrim_reuse_pch in targets.cmake says which
# takes which), made before the libraries that share them. Each is made by a target of its own
# from an empty source, with the flags of its users. They hold what most files include; the
# project's own headers stay out, as they change. A larger header costs more to load than it
# saves: the test programs' is GoogleTest alone (which brings most of the standard library).
if(OVRIM_PCH)
  set(OVRIM_PCH_HEADERS <algorithm> <chrono> <filesystem> <functional> <map> <memory> <mutex>
      <optional> <string> <string_view> <vector>)

  add_library(ovrim_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
  target_link_libraries(ovrim_pch PRIVATE ovrim_options)
  target_precompile_headers(ovrim_pch PRIVATE ${OVRIM_PCH_HEADERS})

  # A test program is position-independent as an executable is.
  add_library(ovrim_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
  set_target_properties(ovrim_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(ovrim_test_pch PRIVATE -fPIE)
  target_link_libraries(ovrim_test_pch PRIVATE GTest::gtest ovrim_options)
  target_precompile_headers(ovrim_test_pch PRIVATE <gtest/gtest.h>)

  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_library(ovrim_test_pch_qt OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
  set_target_properties(ovrim_test_pch_qt PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(ovrim_test_pch_qt PRIVATE -fPIE)
  target_link_libraries(ovrim_test_pch_qt PRIVATE GTest::gtest Qt6::Widgets ovrim_options)
  target_precompile_headers(ovrim_test_pch_qt PRIVATE <gtest/gtest.h>)
endif()
