// Test tool of the end-to-end suite: readies an administration of a working folder on the
// embedded store for reading a bank statement, through the record layer: the bank journal
// given its IBAN, a debtor given the IBAN it pays from, and the suspense account and import
// folder of the statement import set as its settings tab would keep them.
//
//   ovrim_seed_bank <working folder> <administration> <journal> <journal IBAN> <debtor>
//                   <debtor IBAN> <suspense account> <import folder>
//
// Exit 0 when everything was written.

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/settings.h"
#include "ovrim/tests/seed/seed_tool.h"
#include "runtime/data/file_manager.h"

namespace {

bool changed(rt::FileManager* file, rt::data::Status found, std::string_view what) {
  if (found != rt::data::Status::Ok) {
    std::cerr << what << " not found\n";
    return false;
  }
  if (file->try_update() == rt::data::Status::Ok) return true;
  std::cerr << what << " not written: " << file->refused_text() << "\n";
  return false;
}

int seed(int, char** argv) {
  rt::FileManager* files[] = {Access::DAGBOEK, Access::RELATIE};
  for (rt::FileManager* file : files)
    if (file->open() != rt::Severity::Benign) {
      std::cerr << file->label() << " cannot be opened\n";
      return 1;
    }
  DGB.clear();
  DGB.NUMMER = static_cast<std::uint8_t>(std::atoi(argv[3]));
  const rt::data::Status journal = Access::DAGBOEK->try_fetch(DGB.NummerKey);
  DGB.IBAN = argv[4];
  bool ok = changed(Access::DAGBOEK, journal, "the journal");
  if (ok) {
    REL.clear();
    REL.NUMMER = std::atoi(argv[5]);
    const rt::data::Status debtor = Access::RELATIE->try_fetch(REL.NummerKey);
    REL.IBAN = argv[6];
    ok = changed(Access::RELATIE, debtor, "the debtor");
  }
  for (rt::FileManager* file : files) file->close();
  if (!ok) return 1;
  const auto admin = static_cast<std::int16_t>(std::atoi(argv[2]));
  Ovlogic::PUTBASISVAR(admin, "RekeningVraagposten", argv[7]);
  Ovlogic::PUTBASISVAR(admin, "SepaFolderImport", argv[8]);
  return Ovlogic::GETBASISVAR(admin, "RekeningVraagposten") == argv[7] ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return seed_tool::run(argc, argv, 9,
                        "<working folder> <administration> <journal> <journal IBAN> <debtor> <debtor IBAN> "
                        "<suspense account> <import folder>",
                        seed);
}
