// Test tool of the end-to-end suite: writes a packing slip of a customer with a shipping method
// whose carrier is GLS into an administration of a working folder on the embedded store,
// through the record layer, and gives the customer a street address the carrier can deliver
// to. The shipment scenario registers that slip's parcels.
//
//   ovrim_seed_slip <working folder> <administration> <slip> <customer> <parcels> <weight>
//
// The shipping method is number 9, "GLS pakket" (made when missing); the slip is dated today.
// Exit 0 when everything was written.

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovrim/tests/seed/seed_tool.h"
#include "runtime/core/date.h"
#include "runtime/data/file_manager.h"

namespace {

constexpr int shipping = 9;

int seed(int, char** argv) {
  for (rt::FileManager* file : {Access::VERZENDWIJZE, Access::RELATIE, Access::VERKOOPPAKBON})
    if (file->open() != rt::Severity::Benign) {
      std::cerr << file->label() << " cannot be opened\n";
      return 1;
    }
  int status = 0;
  VZW.clear();
  VZW.NUMMER = shipping;
  if (Access::VERZENDWIJZE->try_fetch(VZW.NummerKey) != rt::data::Status::Ok) {
    VZW.clear();
    VZW.NUMMER = shipping;
    VZW.OMSCHRIJVING = "GLS pakket";
    VZW.VERVOERDER = 3;
    if (Access::VERZENDWIJZE->try_insert_unchecked() != rt::data::Status::Ok) {
      std::cerr << "the shipping method not written: " << Access::VERZENDWIJZE->refused_text() << "\n";
      status = 1;
    }
  }
  REL.clear();
  REL.NUMMER = std::atoi(argv[4]);
  if (status == 0 && Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) {
    std::cerr << "no customer " << argv[4] << "\n";
    status = 1;
  }
  if (status == 0) {
    REL.ADRES = "Hoofdweg";
    REL.HUISNUMMER = 12;
    REL.POSTCODE = "6711 AB";
    REL.PLAATS = "Ede";
    REL.LAND = "NL";
    if (Access::RELATIE->try_update() != rt::data::Status::Ok) {
      std::cerr << "the customer's address not written: " << Access::RELATIE->refused_text() << "\n";
      status = 1;
    }
  }
  if (status == 0) {
    VKP.clear();
    VKP.NUMMER = std::atoi(argv[3]);
    VKP.RELATIE = REL.NUMMER.value();
    VKP.DATUM = rt::today();
    VKP.LEVERDATUM = rt::today();
    VKP.VERZENDWIJZE = shipping;
    VKP.REFERENTIE = "e2e zending";
    VKP.COLLI = static_cast<std::int16_t>(std::atoi(argv[5]));
    VKP.GEWICHT = std::atoi(argv[6]);
    if (Access::VERKOOPPAKBON->try_insert_unchecked() != rt::data::Status::Ok) {
      std::cerr << "the packing slip not written: " << Access::VERKOOPPAKBON->refused_text() << "\n";
      status = 1;
    }
  }
  for (rt::FileManager* file : {Access::VERZENDWIJZE, Access::RELATIE, Access::VERKOOPPAKBON}) file->close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return seed_tool::run(argc, argv, 7, "<working folder> <administration> <slip> <customer> <parcels> <weight>", seed);
}
