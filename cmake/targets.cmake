# Helpers that keep every library's CMakeLists short.
include(GoogleTest)

# ovrim_unity(<target> <sources>...): with OVRIM_UNITY the target's files are compiled in
# batches, but for those in ovrim_unity_alone.
function(ovrim_unity target)
  if(NOT OVRIM_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
    if(path IN_LIST ovrim_unity_alone)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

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
  ovrim_unity(${target} ${ARG_SOURCES})
endfunction()

# Compiled on their own in a unity build: their private helpers share a name with a
# neighbour's, or their hidden implementation holds types of an anonymous namespace (which g++
# warns about once the file is included in another).
set(ovrim_unity_alone
  runtime/core/ini.cpp runtime/core/picture.cpp
  runtime/qt/application.cpp runtime/qt/desktop.cpp runtime/qt/dialogs.cpp runtime/qt/report_paint.cpp
  runtime/qt/report_pdf.cpp runtime/qt/report_preview.cpp
  runtime/report/renderer.cpp
  ovlogic/work_files.cpp ovpick/referentie_schema_uitwisseling_xml.cpp ovledger/receivables/camt/camt.cpp
  ovmaster/articles/artikel_dupliceren.cpp ovmaster/articles/artikel_lijsten.cpp
  ovmaster/articles/gerelateerd_vervang.cpp ovmaster/articles/artikel_prijsinkoop.cpp
  ovmaster/articles/artikel_taal.cpp ovmaster/relations/relatie_lijsten.cpp
  ovmaster/relations/relatie_print.cpp
  ovadmin/session/password.cpp ovadmin/session/users_windows.cpp
  ovtrade/purchasing/purchase_list.cpp ovbase/connectors/web_producers.cpp
  ovbase/connectors/queue.cpp ovbase/connectors/soap_post.cpp ovbase/connectors/test_mail.cpp
  ovbase/connectors/payment_request.cpp ovbase/connectors/payment_service.cpp
  ovbase/connectors/wc_producers.cpp runtime/office/xlsx_reader.cpp ovbase/dictionary/relation_tables.cpp
  ovcontact/crm/main_crm.cpp ovcontact/activities/activiteit_form.cpp
  ovrepair/repairs/repair_rules.cpp ovrepair/repairs/repair_form.cpp ovrepair/repairs/repair_list.cpp
  # tests
  runtime/data/tests/test_word_index.cpp runtime/office/tests/test_templates_libreoffice.cpp
  runtime/ui/kit/tests/test_form_decl.cpp runtime/ui/kit/tests/test_list_decl.cpp
  runtime/ui/kit/tests/test_list_extra_tabs.cpp
  ovlogic/tests/test_numbering.cpp ovpick/tests/test_relatie.cpp
  ovmaster/tests/test_relatie_browse.cpp ovmaster/tests/test_relatie_acties.cpp
  ovmaster/tests/test_relatie_acties_screens.cpp ovmaster/tests/test_persoon_report.cpp
  ovmaster/tests/test_persoon_screens.cpp ovmaster/tests/test_persoon_form_screens.cpp
  ovmaster/tests/test_producten_report.cpp ovmaster/tests/test_product_report.cpp
  ovadmin/session/tests/test_prefs_administration.cpp ovadmin/session/tests/test_password.cpp
  ovbase/connectors/tests/test_queue.cpp ovbase/connectors/tests/test_web_sender.cpp
  ovbase/connectors/tests/test_test_mail.cpp ovbase/connectors/tests/test_payment_service.cpp
  ovcontact/tests/test_activiteit_vervolg.cpp ovcontact/tests/test_activiteit_form.cpp
  ovcontact/tests/test_activiteit_document.cpp ovcontact/tests/test_agenda.cpp)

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
  ovrim_unity(${target} ${ARG_SOURCES})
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
