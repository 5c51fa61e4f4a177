#include "ovbase/dictionary/ledger_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::named_by;

thread_local SCHEMA SCH;
thread_local RUBRIEK RUB;
thread_local REFERENTIEGROOTBOEKSCHEMA RGS;
thread_local DAGBOEK DGB;
thread_local DAGBOEKJOURNAAL DBJ;
thread_local GROOTBOEKJOURNAAL GBJ;
thread_local BOEKINGSREGEL BKR;
thread_local BTWCODE BTW;
thread_local KOSTENPLAATS KST;

namespace {

constexpr auto Cascade = RelationMode::Cascade;
constexpr auto Clear = RelationMode::Clear;
constexpr auto Restrict = RelationMode::Restrict;

// Every child of an account is linked by the account number alone; renumbering an account
// carries the new number into each of them.
rt::RelationDef account_child(std::string_view child, std::string_view child_key, std::string_view field,
                              RelationMode on_delete) {
  return {.child = child, .child_key = child_key, .links = {{"NUMMER", field}},
          .on_update = Cascade, .on_delete = on_delete};
}

// An account field that only a lookup follows (no key of the child finds it).
rt::RelationDef account_lookup(std::string_view child, std::string_view field) {
  return {.child = child, .links = {{"NUMMER", field}}};
}

rt::RelationDef vat_code_child(std::string_view child, std::string_view child_key, std::string_view field,
                               RelationMode on_delete) {
  return {.child = child, .child_key = child_key, .links = {{"CODE", field}},
          .on_update = Cascade, .on_delete = on_delete};
}

}  // namespace

rt::TableInfo SCHEMA::info() {
  // An account that anything was booked on stays; what only points at it (a relation's
  // default account, a goods-received row) lets go, and its own rules go with it.
  return {
      .label = "SCHEMA",
      .prefix = "SCH",
      .display_name = "Schema",
      .noun = "grootboekrekening",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::SCHEMA),
      .has_owner = true,
      .relations =
          {
              account_child("BOEKINGSREGEL", "RekeningKey", "REKENINGVAN", Cascade),
              account_child("VERZENDWIJZE", "RekeningKey", "REKENING", Restrict),
              account_child("VERKOOPFACTUURBTW", "RekeningfKey", "REKENING", Restrict),
              account_child("REGEL", "RekeningKey", "REKENING", Restrict),
              account_child("DAGBOEKJOURNAAL", "RekeningKey", "REKENING", Restrict),
              account_child("GROOTBOEKJOURNAAL", "RekeningKey", "REKENING", Restrict),
              account_child("RELATIE", "RekeningKey", "REKENING", Clear),
              account_child("GROEP", "RekeningKey", "REKENING", Restrict),
              account_child("BTWCODE", "RekeningKey", "REKENING", Restrict),
              account_child("DAGBOEK", "RekeningKey", "REKENING", Restrict),
              account_child("BOEKINGSVOORSTEL", "RekeningKey", "REKENING", Cascade),
              account_child("TEONTVANGENFACTUREN", "RekeningKey", "REKENING", Clear),
          },
      .lookups =
          {
              account_lookup("GROEP", "REKENINGOPBRENGST"),
              account_lookup("GROEP", "REKENINGKOSTEN"),
              account_lookup("GROEP", "REKENINGVOORSCHOTNOTA"),
              account_lookup("BTWCODE", "REKENINGKORTING"),
              account_lookup("BTWCODE", "FICTIEFREKENINGAFDRACHT"),
              account_lookup("BTWCODE", "FICTIEFREKENINGVORDERING"),
          },
      .parents = {"VALUTA", "RUBRIEK", "REFERENTIEGROOTBOEKSCHEMA"},
      .rules =
          {
              {.field = "SOORT", .kind = RuleKind::InList, .codes = {"B", "V", "W"},
               .field_text = "Bepaal of het een balans, verlies- of winstrekening is",
               .message = "'Balans','Verlies','Winst'"},
              {.field = "OB", .kind = RuleKind::InList,
               .codes = {"1a", "1b", "1c", "1d", "1e", "2a", "3a", "3b", "3c", "4a", "4b", "5b", "5d", "5e", "5f"},
               .blank_allowed = true, .field_text = "Koppeling formulier omzetbelasting",
               .message = "'','1a','1b','1c','1d','1e','2a','3a','3b','3c','4a','4b','5b','5d','5e','5f'"},
          },
  };
}

rt::TableInfo RUBRIEK::info() {
  return {
      .label = "RUBRIEK",
      .prefix = "RUB",
      .display_name = "Rubriek",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::RUBRIEK),
      .has_owner = true,
      .relations =
          {
              {.child = "SCHEMA", .child_key = "RubriekKey", .links = {{"NUMMER", "RUBRIEK"}},
               .on_update = Cascade, .on_delete = Restrict},
          },
  };
}

rt::TableInfo REFERENTIEGROOTBOEKSCHEMA::info() {
  return {
      .label = "REFERENTIEGROOTBOEKSCHEMA",
      .prefix = "RGS",
      .display_name = "ReferentieGrootboekSchema",
      .noun = "referentierekening",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::REFERENTIEGROOTBOEKSCHEMA),
      .has_owner = true,
      .relations =
          {
              {.child = "SCHEMA", .child_key = "RGSkey", .links = {{"CODE", "RGS"}},
               .on_update = Cascade, .on_delete = Clear},
          },
      .rules =
          {
              {.field = "DC", .kind = RuleKind::InList, .codes = {"D", "C"},
               .field_text = "Kies debet of credit", .message = "'Debet','Credit'"},
              {.field = "NIVEAU", .kind = RuleKind::Range, .low = 1, .high = 5,
               .field_text = "Niveau grootboekrekening", .message = "1 .. 5"},
          },
  };
}

rt::TableInfo DAGBOEK::info() {
  return {
      .label = "DAGBOEK",
      .prefix = "DGB",
      .display_name = "Dagboek",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::DAGBOEK),
      .has_owner = true,
      .relations =
          {
              {.child = "DAGBOEKJOURNAAL", .child_key = "DagboekKey", .links = {{"NUMMER", "DAGBOEK"}},
               .on_update = Cascade, .on_delete = Restrict},
          },
      .parents = {"SCHEMA"},
      .rules =
          {
              {.field = "NUMMER", .kind = RuleKind::Range, .low = 1, .high = 99,
               .field_text = "Geef hier het unieke dagboeknummer op", .message = "1 .. 99"},
              {.field = "SOORT", .kind = RuleKind::InList, .codes = {"K", "B", "I", "V", "M", "O", "T"},
               .field_text = "Selecteer het type dagboek",
               .message = "'Kas','Bank','Inkoop','Verkoop','Memoriaal','Balans','Telebankieren'"},
          },
  };
}

rt::TableInfo DAGBOEKJOURNAAL::info() {
  // The entry's ID is numbered and never changed, so its lines need no update rule; they
  // must be removed before the entry can be.
  return {
      .label = "DAGBOEKJOURNAAL",
      .prefix = "DBJ",
      .display_name = "Dagboekjournaal",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::DAGBOEKJOURNAAL),
      .has_owner = true,
      .relations =
          {
              {.child = "GROOTBOEKJOURNAAL", .child_key = "IDkey", .links = {{"ID", "ID"}},
               .on_update = RelationMode::None, .on_delete = Restrict},
          },
      .parents = {"DAGBOEK", "SCHEMA", "VALUTA", "RELATIE", "BETALINGSCONDITIE", "PROJECT"},
      .rules =
          {
              {.field = "STUKNUMMER", .kind = RuleKind::Range, .low = 1, .high = 99999999,
               .field_text = "Geef hier het boekstuknummer op", .message = "1 .. 99999999"},
          },
  };
}

rt::TableInfo GROOTBOEKJOURNAAL::info() {
  return {
      .label = "GROOTBOEKJOURNAAL",
      .prefix = "GBJ",
      .display_name = "GrootboekJournaal",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::GROOTBOEKJOURNAAL),
      .has_owner = true,
      .relations =
          {
              {.child = "TEONTVANGENFACTUREN", .child_key = "BoekstukKey",
               .links = {{"ID", "BOEKSTUK"}, {"REGEL", "REGEL"}}, .on_update = Cascade, .on_delete = Clear},
          },
      .parents = {"BTWCODE", "SCHEMA", "RELATIE", "KOSTENPLAATS", "DAGBOEKJOURNAAL"},
      .rules =
          {
              {.field = "REGEL", .kind = RuleKind::Range, .low = 0, .high = 9999,
               .field_text = "Geef hier het volgnummer van de journaalregel op", .message = "0 .. 9999"},
              {.field = "PERIODE", .kind = RuleKind::Range, .low = 0, .high = 13,
               .field_text = "Geef hier de boekingsperiode op", .message = "0 .. 13"},
              {.field = "REKENING", .kind = RuleKind::MustExist, .table = "SCHEMA", .key = "NummerKey",
               .field_text = "Geef hier een geldige grootboekrekening op", .message = "Schema"},
          },
      .sorts =
          {
              // The cost-centre card: a cost centre's lines of one year, the year leading, so
              // that the card's list with the year fixed pages through it too.
              {.fields = {"BOEKJAAR", "KOSTENPLAATS"}, .since = 1},
              // The ledger card's header sort by date: the account's lines of the year in date
              // order, not every line of the account sorted anew for each page.
              {.fields = {"BOEKJAAR", "REKENING", "DATUM"}, .since = 1},
          },
      // The ledger card and the chart of accounts sum an account's lines of a year (debit and
      // credit apart, in the own or the foreign currency), the cost-centre card a centre's:
      // with the amounts in the key's index the store sums the index alone.
      .carried =
          {
              {.key = "BoekjaarRekeningKey", .fields = {"BEDRAG", "BEDRAGVV"}, .since = 1},
              {.key = rt::sort_name({"BOEKJAAR", "KOSTENPLAATS"}), .fields = {"BEDRAG"}, .since = 1},
          },
  };
}

rt::TableInfo BOEKINGSREGEL::info() {
  // Only the source account is a relation; the target account is free.
  return {
      .label = "BOEKINGSREGEL",
      .prefix = "BKR",
      .display_name = "Boekingsregel",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::BOEKINGSREGEL),
      .has_owner = true,
      .parents = {"SCHEMA"},
      .rules =
          {
              {.field = "REKENINGVAN", .kind = RuleKind::MustExist, .table = "SCHEMA", .key = "NummerKey",
               .field_text = "Geef hier aan van welke grootboekrekening het saldo moet worden geboekt",
               .message = "Schema"},
          },
  };
}

rt::TableInfo BTWCODE::info() {
  // Posted ledger lines, invoice lines and invoice VAT rows are booked history: clearing their
  // VAT code would rewrite what was declared, so a code still used on any of them stays.
  // A posting suggestion is only a default and lets go of the code.
  return {
      .label = "BTWCODE",
      .prefix = "BTW",
      .display_name = "BtwCode",
      .noun = "btw-code",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::BTWCODE),
      .has_owner = true,
      .relations =
          {
              vat_code_child("VERZENDWIJZE", "BtwCodeKey", "BTWCODE", Restrict),
              vat_code_child("VERKOOPFACTUURBTW", "BtwKey", "BTWCODE", Restrict),
              vat_code_child("REGEL", "BtwCodeKey", "BTWCODE", Restrict),
              vat_code_child("GROOTBOEKJOURNAAL", "BtwKey", "BTWCODE", Restrict),
              vat_code_child("GROEP", "BtwKey", "BTWCODE", Restrict),
              vat_code_child("BOEKINGSVOORSTEL", "BtwKey", "BTWCODE", Clear),
          },
      .lookups = {{.child = "GROEP", .links = {{"CODE", "BTWCODEINKOOP"}}}},
      .parents = {"SCHEMA"},
      .rules =
          {
              {.field = "CODE", .kind = RuleKind::Range, .low = 1, .high = 99,
               .field_text = "Geef hier de unieke BTW-code op", .message = "1 .. 99"},
              {.field = "SOORT", .kind = RuleKind::InList, .codes = {"I", "V"},
               .field_text = "Selecteer de BTW soort", .message = "'Inkoop','Verkoop'"},
              {.field = "VERLEGDPERCENTAGE", .kind = RuleKind::Range, .low = 0, .high = 100,
               .field_text = "Geef hier het percentage aan wat naar de G-rekening dient worden overgemaakt",
               .message = "0 .. 100"},
          },
  };
}

rt::TableInfo KOSTENPLAATS::info() {
  return {
      .label = "KOSTENPLAATS",
      .prefix = "KST",
      .display_name = "Kostenplaats",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::KOSTENPLAATS),
      .has_owner = true,
      .relations =
          {
              {.child = "GROOTBOEKJOURNAAL", .child_key = "KostenplaatsKey", .links = {{"NUMMER", "KOSTENPLAATS"}},
               .on_update = Cascade, .on_delete = Restrict},
          },
  };
}

void register_ledger_tables() {
  auto& dictionary = rt::Dictionary::instance();
  dictionary.add(SCHEMA::definition());
  dictionary.add(RUBRIEK::definition());
  dictionary.add(REFERENTIEGROOTBOEKSCHEMA::definition());
  dictionary.add(DAGBOEK::definition());
  dictionary.add(DAGBOEKJOURNAAL::definition());
  dictionary.add(GROOTBOEKJOURNAAL::definition());
  dictionary.add(BOEKINGSREGEL::definition());
  dictionary.add(BTWCODE::definition());
  dictionary.add(KOSTENPLAATS::definition());
}
