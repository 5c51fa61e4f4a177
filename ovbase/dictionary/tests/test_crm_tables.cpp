/*
 * Checks the customer-relations tables in three ways. Their definitions are compared with literal
 * figures through the shared expect_declared check, after registration. The file name of DOSSIER
 * is then read from two threads to show that each sees its own setting, and a TRAJECT record is
 * primed to show its starting values.
 */
#include "ovbase/dictionary/crm_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;

TEST(CrmTables, DeclarationsMatchTheCatalogue) {
  register_crm_tables();
  const Figures cases[] = {
      {ACTIVITEIT::definition(), "ACTIVITEIT", "ACT", "Activiteit", &BST::ACTIVITEIT, 18, 1, 91,
       "NummerKey:PNOA BindingKey:DNO TrajectKey:DNO GebruikerKey:DNO RelatieKey:DNO PersoonKey:DNO "
       "SoortKey:DNO DatumKey:DNO HerinneringKey:DNO"},
      {ACTIVITEITSOORT::definition(), "ACTIVITEITSOORT", "ASR", "ActiviteitSoort", &BST::ACTIVITEITSOORT, 2, 0,
       31, "NummerKey:PNOA"},
      {TRAJECT::definition(), "TRAJECT", "TRJ", "Traject", &BST::TRAJECT, 9, 0, 61,
       "NummerKey:PNOA RelatieKey:DNO RayonKey:DNO"},
      {PROJECT::definition(), "PROJECT", "PRJ", "Project", &BST::PROJECT, 7, 0, 58,
       "DossierKey:NOA ProjectKey:NOA RelatieKey:DNO NaamKey:DO"},
      {DOSSIERINDEX::definition(), "DOSSIERINDEX", "DSI", "DossierIndex", &BST::DOSSIERINDEX, 8, 0, 105,
       "DossierKey:DO DocumentKey:OA"},
      // Named per thread: see below.
      {DOSSIER::definition(), "DOSSIER", "DSS", "Dossier", nullptr, 2, 1, 4, "DocumentKey:O"},
  };
  for (const auto& c : cases) table_checks::expect_declared(c);
  // Validation reaches fields by number, and the memo takes its place in the numbering.
  EXPECT_EQ(ACTIVITEIT::definition().find_field("MARKER")->number, 16);
  EXPECT_EQ(ACTIVITEIT::definition().find_field("KANS")->number, 17);
}

TEST(CrmTables, EachThreadOpensItsOwnDossierFile) {
  // Refers to the naming function, not to a finished name, so each call below reads the setting of
  // the thread that makes it.
  const auto& name = DOSSIER::definition().info.file_name;
  BST::DOSSIER = "\\001\\DOS00012";
  std::string on_other_thread;
  // The lambda writes to a local of the test; join() makes sure that write is finished before the
  // string is compared.
  std::thread([&] {
    BST::DOSSIER = "\\001\\DOS00034";
    on_other_thread = name();
  }).join();
  EXPECT_EQ(on_other_thread, "\\001\\DOS00034");
  EXPECT_EQ(name(), "\\001\\DOS00012");
  // Leaves no file name behind on this thread for tests that run later.
  BST::DOSSIER.clear();
}

TEST(CrmTables, NewTrajectoryIsASalesTrajectory) {
  TRAJECT trajectory;
  TRAJECT::definition().info.prime(trajectory);
  EXPECT_EQ(trajectory.SOORT.str(), "V");
  EXPECT_EQ(trajectory.STATUS, 0);
}

}  // namespace
