// The ledger chart and the groups from a file: accounts with the sections they name, and groups
// added or, when asked, replaced whole.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovadmin/imports/import_kind.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/periods.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"

namespace ovadmin::imports {

using rt::data::Status;

// Builds the import kinds for the ledger chart, the groups and the opening balance. Each kind ties
// column names to fields of shared record buffers and supplies the callbacks that empty those
// buffers and take in a line. The chart and the groups write to their tables line by line; a key
// lookup fills the same buffer that holds the line, so the line is set aside first and put back
// before the write. The opening balance writes nothing per line: it gathers the lines in memory
// and books them as one journal entry at the end.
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
  // Both buffers are emptied, since a section name left behind in RUB would otherwise be stored
  // with the section of a later line.
  k->clear = [] {
    SCH.clear();
    RUB.clear();
  };
  k->store = [](const ImportOptions&) {
    const std::int64_t account = SCH.NUMMER.value();
    if (account == 0) return Stored::refused("Het rekeningnummer ontbreekt.");
    {
      // The clone keeps the file's values while SCH serves the lookup; without copy_from the
      // insert would write whatever the fetch left in the buffer.
      const auto line = SCH.clone();
      if (Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok)
        return Stored::refused("Rekening " + std::to_string(account) + " bestaat al.");
      SCH.copy_from(*line);
    }
    if (Access::SCHEMA->try_insert() != Status::Ok) return write_refused(*Access::SCHEMA);
    // Section number 0 means the line names no section, and the account is stored alone.
    if (SCH.RUBRIEK.value() != 0) {
      // A section is added by the first account that names it and left as it is after.
      const auto line = RUB.clone();
      RUB.NUMMER = SCH.RUBRIEK.value();
      if (Access::RUBRIEK->try_fetch(RUB.NummerKey) != Status::Ok) {
        RUB.copy_from(*line);
        // Set again because the clone was taken before RUB.NUMMER was filled, so copy_from has
        // just undone the number.
        RUB.NUMMER = SCH.RUBRIEK.value();
        // The account is already inserted here, so this ends in failed, where the earlier checks
        // end in refused.
        if (Access::RUBRIEK->try_insert() != Status::Ok) return Stored::failed(write_failure(*Access::RUBRIEK));
      }
    }
    return Stored::added();
  };
  return k;
}

// Adds a group whose number is new. For a number already present, overwrite_groups and the stored
// SOORT decide between refusing the line and replacing the group.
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
    // After the fetch GRP holds the stored group and the clone holds the file's line. Replacing
    // needs both the option and an equal SOORT: a stored A against a B in the file is refused even
    // with the option on. The cast gives access to the GROEP fields of the clone.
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

namespace ovadmin::imports {

namespace {

// State of one run, gathered by store and read by finish. The lines stay in file order and are
// numbered from 1.
struct Opening {
  std::vector<ovlogic::LedgerLine> lines;
  std::int32_t remembered = 0;  // the relation of the line before, for an empty cell
};

// Adds a zero of scale 2 before rounding, so that the result is meant to carry two decimals even
// for a whole amount.
rt::Decimal cents(const rt::Decimal& d) { return (d + rt::Decimal::from_scaled(0, 2)).round(2); }

// Writes an amount for a Dutch message, with a comma for the decimal point: 12.50 becomes 12,50.
std::string amount_text(const rt::Decimal& d) {
  std::string s = cents(d).to_string();
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

}  // namespace

// The lambdas hold the entry and the relation cell through shared pointers, so both outlive this
// function and every callback sees the same state.
std::unique_ptr<ImportKind> opening_balance_kind() {
  auto k = std::make_unique<ImportKind>();
  k->code = "B";
  k->word = "openingsbalans";
  k->options = "openingsbalans";
  k->counted = "regels";
  // The relation column has no record field as its target; its raw text lands here and store
  // parses it.
  auto relation = std::make_shared<std::string>();
  using R = Rule;
  k->targets = {
      {"Grootboekrekening", &GBJ.REKENING, R::Whole},
      {"Debiteur/crediteur", nullptr, R::Text, relation, 12},
      {"Factuurnummer", &GBJ.FACTUUR, R::Whole},
      {"Datum", &GBJ.DATUM, R::Date},
      {"Bedrag", &GBJ.BEDRAG, R::Decimal},
      {"BedragVV", &GBJ.BEDRAGVV, R::Decimal},
  };
  k->tables = {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL};
  auto entry = std::make_shared<Opening>();
  k->pre_check = [](const ImportOptions& o) -> std::optional<ImportKind::Refusal> {
    if (ovlogic::journal_kind(o.journal) != 'O')
      return ImportKind::Refusal{"Kies een dagboek van de soort openingsbalans.", "?LOC:Dagboek"};
    if (o.date == 0) return ImportKind::Refusal{"Geef de datum van de openingsbalans op.", "?LOC:Datum"};
    // The year is the session's book year, not the year of the date given. Period 0 is checked
    // because finish books the entry in period 0.
    const auto year = static_cast<std::int16_t>(GLO::BOEKJAAR.load());
    if (Ovlogic::CHECKBOEKINGSPERIODE(year, 0) != 0)
      return ImportKind::Refusal{"De openingsbalans van boekjaar " + std::to_string(year) + " is gesloten.", "?LOC:Dagboek"};
    return std::nullopt;
  };
  // Starts with an empty list and no remembered relation, so lines of an earlier run are not
  // booked again.
  k->before = [entry](const ImportOptions&) {
    *entry = {};
    return std::string();
  };
  k->clear = [relation] {
    GBJ.clear();
    relation->clear();
  };
  k->store = [entry, relation](const ImportOptions&) {
    std::int32_t from = entry->remembered;
    if (!relation->empty()) {
      const std::optional<rt::Decimal> n = read_number(*relation, Numbers::Dutch);
      // Only whole numbers that fit 32 bits pass: 12,5 differs from its truncation 12 and is
      // refused, and so is 3000000000.
      if (!n || *n != n->truncate(0) || n->abs() > rt::Decimal(2147483647))
        return Stored::refused("Geen geldig relatienummer: " + *relation + ".");
      from = static_cast<std::int32_t>(n->to_int());
    }
    // Remembered before the account is checked, so a line refused below still passes its relation
    // on to a next line with an empty cell. A cell holding 0 ends the carry-over.
    entry->remembered = from;
    std::int32_t account = static_cast<std::int32_t>(GBJ.REKENING.value());
    // A line of a relation without an account of its own goes on the account of its group.
    if (account == 0 && from != 0) {
      // These two tables are not among the kind's own, so the guard opens them for this lookup. If
      // the relation or its group is not found, account stays 0 and the line is refused below.
      const rt::OpenGuard use({Access::RELATIE, Access::GROEP}, {.report = false, .keep_position = true});
      REL.clear();
      REL.NUMMER = from;
      if (Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok) {
        GRP.clear();
        GRP.NUMMER = REL.GROEP.value();
        if (Access::GROEP->try_fetch(GRP.NummerKey) == Status::Ok) account = static_cast<std::int32_t>(GRP.REKENING.value());
      }
    }
    if (account == 0) return Stored::refused("De grootboekrekening ontbreekt.");
    if (std::string why = ovlogic::account_refusal(account); !why.empty()) return Stored::refused(why);
    // Checked before the line is added, so numbers run from 1 to 9999; number 0 stays free for the
    // difference booked in finish.
    if (entry->lines.size() >= 9999) return Stored::refused("Een boekstuk kan niet meer dan 9999 regels bevatten.");
    entry->lines.push_back({.number = rt::Decimal(static_cast<long long>(entry->lines.size() + 1)),
                            .account = account,
                            .amount = GBJ.BEDRAG.value(),
                            .foreign = GBJ.BEDRAGVV.value(),
                            .relation = from,
                            .invoice = static_cast<std::int32_t>(GBJ.FACTUUR.value()),
                            .date = static_cast<std::int32_t>(GBJ.DATUM)});
    return Stored::added();
  };
  k->finish = [entry](const ImportOptions& o, std::vector<std::string>& notes) {
    // An empty file books no entry.
    if (entry->lines.empty()) return Stored::added();
    rt::Decimal sum(0);
    for (const ovlogic::LedgerLine& l : entry->lines) sum += l.amount;
    // A copy, so that the balancing line does not end up in the gathered list.
    std::vector<ovlogic::LedgerLine> lines = entry->lines;
    // The entry's header goes into the DBJ buffer before post_journal_entry, whose arguments carry
    // only the lines and the messages.
    DBJ.clear();
    DBJ.BOEKJAAR = GLO::BOEKJAAR.load();
    DBJ.DAGBOEK = o.journal;
    DBJ.STUKNUMMER = 0;
    DBJ.VALUTA = GLO::ADMINVALUTA.get();
    DBJ.KOERS = rt::Decimal(1);
    DBJ.DATUM = o.date;
    DBJ.PERIODE = 0;
    DBJ.OMSCHRIJVING = o.description;
    if (!sum.is_zero()) {
      // The difference goes to line 0, on the closing account, as the entry form books it.
      const ovlogic::Outcome<std::int32_t> closing = ovlogic::counter_account('O', o.journal, 0);
      if (!closing) return Stored::failed(closing.message);
      DBJ.REKENING = *closing;
      lines.push_back({.number = rt::Decimal(0), .account = *closing, .amount = -sum});
      notes.push_back("De regels sluiten niet: het verschil van " + amount_text(sum.abs()) + " wordt geboekt op rekening " +
                      std::to_string(*closing) + ".");
    }
    const ovlogic::Outcome<std::int32_t> posted = ovlogic::post_journal_entry(
        lines, {.document = "Er kan geen boekstuk worden aangemaakt, probeer opnieuw.",
                .line = "De journaalregel kan niet worden aangemaakt."});
    if (!posted) return Stored::failed(posted.message);
    return Stored::added();
  };
  return k;
}

}  // namespace ovadmin::imports
