/*
 * Pins the session tables to literal figures, from file name and field count to related tables and
 * storage. The tables are registered and the one variable file name is filled in first; then the
 * rows go one by one through table_checks::expect_figures.
 */
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;
using table_checks::KeyCount;

TEST(SessionTables, EveryTableHasTheFiguresOfTheCatalogue) {
  register_session_tables();
  // The IPHOLD row expects this name as its file, so the variable has to be filled before the
  // checks run. The test leaves it set.
  BST::IPHOLD = std::string("IPHOLD.001");
  using S = rt::Storage;
  // The file name is a figure of its own and need not equal the label: CONFIGURATIE lives in
  // Config and BASISJAAR in BASISJAA. USERSTMP and IPHOLD are expected in Server storage, the
  // other nine in Local.
  const Figures figures[] = {
      {BASIS::definition(), "BASIS", "BAS", "Basis", "BASIS", 7, 0, 199, KeyCount{1, "NummerKey", {}}, 3, 1, {},
       S::Local},
      {BASISJAAR::definition(), "BASISJAAR", "BAJ", "BasisJaar", "BASISJAA", 3, 0, 17, KeyCount{1, "", {}}, 0, 2,
       {"BASIS"}, S::Local},
      // The values of these two are wide enough for a sealed secret.
      {BASISVAR::definition(), "BASISVAR", "BAV", "BasisVar", "BASISVAR", 3, 0, 155, KeyCount{1, "NummerKey", {}}, 0,
       0, {"BASIS"}, S::Local},
      {CONFIGURATIE::definition(), "CONFIGURATIE", "CFG", "Configuratie", "Config", 2, 0, 109,
       KeyCount{1, "SleutelKey", {}}, 0, 0, {}, S::Local},
      {USERS::definition(), "USERS", "USR", "Users", "USERS", 8, 0, 333, KeyCount{2, "CodeKey", {}}, 5, 0, {},
       S::Local},
      {USERSACT::definition(), "USERSACT", "USA", "UsersAct", "USERSACT", 1, 0, 8, KeyCount{1, "Codekey", {}}, 1, 0,
       {"USERS"}, S::Local},
      {USERSBEV::definition(), "USERSBEV", "USB", "UsersBev", "USERSBEV", 3, 0, 11, KeyCount{1, "UserKey", {}}, 0, 1,
       {"USERS"}, S::Local},
      {USERSBLK::definition(), "USERSBLK", "USK", "UsersBlk", "USERSBLK", 2, 0, 10, KeyCount{2, "", {}}, 0, 2,
       {"USERS", "BASIS"}, S::Local},
      {USERSAGN::definition(), "USERSAGN", "USG", "UsersAgn", "USERSAGN", 3, 0, 17, KeyCount{2, "UserKey", {}}, 0, 3,
       {"USERS", "USERSACT"}, S::Local},
      {USERSTMP::definition(), "USERSTMP", "UST", "UsersTmp", "USERSTMP", 2, 0, 259, KeyCount{1, "", {}}, 0, 0, {},
       S::Server},
      {IPHOLD::definition(), "IPHOLD", "IPH", "IPhold", "IPHOLD.001", 2, 0, 7, KeyCount{1, "IDkey", {}}, 0, 0, {},
       S::Server},
  };
  for (const Figures& f : figures) table_checks::expect_figures(f);
}

}  // namespace
