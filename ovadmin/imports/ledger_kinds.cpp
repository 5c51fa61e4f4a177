// The ledger chart and the groups from a file: accounts with the sections they name, and groups
// added or, when asked, replaced whole.
#include <memory>
#include <string>

#include "ovadmin/imports/import_kind.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "runtime/data/file_manager.h"

namespace ovadmin::imports {

using rt::data::Status;

std::unique_ptr<ImportKind> chart_kind() {
  auto k = std::make_unique<ImportKind>();
  k->code = "R";
  k->word = "rekeningschema";
  using R = Rule;
  k->targets = {
      {"Nummer", &SCH.NUMMER, R::Whole},          {"Naam", &SCH.NAAM, R::Text},
      {"Soort", &SCH.SOORT, R::Text},             {"Omzetbelasting", &SCH.OB, R::Text},
      {"Rubrieknummer", &SCH.RUBRIEK, R::Whole},  {"Rubrieknaam", &RUB.NAAM, R::Text},
      {"Cel-naam", &RUB.CELNAAM, R::Text},        {"Cel-saldo", &RUB.CELSALDO, R::Text},
      {"Cel-saldo-vorigboekjaar", &RUB.CELVORIGBOEKJAAR, R::Text},
  };
  k->tables = {Access::SCHEMA, Access::RUBRIEK};
  k->clear = [] {
    SCH.clear();
    RUB.clear();
  };
  k->store = [](const ImportOptions&) {
    const std::int64_t account = SCH.NUMMER.value();
    if (account == 0) return Stored::refused("Het rekeningnummer ontbreekt.");
    {
      const auto line = SCH.clone();
      if (Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok)
        return Stored::refused("Rekening " + std::to_string(account) + " bestaat al.");
      SCH.copy_from(*line);
    }
    if (Access::SCHEMA->try_insert() != Status::Ok) return write_refused(*Access::SCHEMA);
    if (SCH.RUBRIEK.value() != 0) {
      // A section is added by the first account that names it and left as it is after.
      const auto line = RUB.clone();
      RUB.NUMMER = SCH.RUBRIEK.value();
      if (Access::RUBRIEK->try_fetch(RUB.NummerKey) != Status::Ok) {
        RUB.copy_from(*line);
        RUB.NUMMER = SCH.RUBRIEK.value();
        if (Access::RUBRIEK->try_insert() != Status::Ok) return Stored::failed(write_failure(*Access::RUBRIEK));
      }
    }
    return Stored::added();
  };
  return k;
}

std::unique_ptr<ImportKind> group_kind() {
  auto k = std::make_unique<ImportKind>();
  k->code = "G";
  k->word = "groepen";
  k->options = "groepen";
  using R = Rule;
  k->targets = {
      {"Nummer", &GRP.NUMMER, R::Whole},
      {"Naam", &GRP.NAAM, R::Text},
      {"Soort", &GRP.SOORT, R::Upper},
      {"Subrekening", &GRP.REKENING, R::Whole},
      {"Opbrengstrekening", &GRP.REKENINGOPBRENGST, R::Whole},
      {"Kostenrekening", &GRP.REKENINGKOSTEN, R::Whole},
      {"BTW-code (verkoop)", &GRP.BTWCODE, R::Whole},
      {"BTW-code (inkoop)", &GRP.BTWCODEINKOOP, R::Whole},
      {"Staffelafspraak", &GRP.AFSPRAAKSTAFFEL, R::Whole},
      {"Kortingsafspraak", &GRP.AFSPRAAKKORTING, R::Decimal},
  };
  k->tables = {Access::GROEP};
  k->clear = [] { GRP.clear(); };
  k->store = [](const ImportOptions& o) {
    const auto line = GRP.clone();
    const std::string taken = "Groepnummer " + std::to_string(GRP.NUMMER.value()) +
                              " bestaat al en kan niet worden ge\xC3\xAFmporteerd.";
    if (Access::GROEP->try_fetch(GRP.NummerKey) != Status::Ok) {
      GRP.copy_from(*line);
      if (Access::GROEP->try_insert() != Status::Ok) return write_refused(*Access::GROEP);
      return Stored::added();
    }
    if (o.overwrite_groups == 0 || GRP.SOORT.str() != static_cast<const GROEP&>(*line).SOORT.str())
      return Stored::refused(taken);
    // Replaced whole: what the file does not give becomes empty.
    GRP.copy_from(*line);
    if (Access::GROEP->try_update() != Status::Ok) return write_refused(*Access::GROEP);
    return Stored::changed();
  };
  return k;
}

}  // namespace ovadmin::imports
