/*
 * Describes payment conditions, shipping methods and currencies to the runtime's dictionary, and
 * holds each thread's record buffer for them. Most of the text is relations: for each table that
 * refers to one of these records, they state what a changed code and a deletion do there. A
 * changed code is passed on by cascade, with one exception under BETALINGSCONDITIE, while deletion
 * is decided child by child. Rules limit what a field accepts, and prime functions fill in the
 * starting values of a new record. register_terms_tables() adds all three definitions.
 */
#include "ovbase/dictionary/terms_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::named_by;

// The buffers are per thread, so a condition loaded into BTC on one thread leaves the BTC of the
// others as it was.
thread_local BETALINGSCONDITIE BTC;
thread_local VERZENDWIJZE VZW;
thread_local VALUTA VAL;

rt::TableInfo BETALINGSCONDITIE::info() {
  return {
      .label = "BETALINGSCONDITIE",
      .prefix = "BTC",
      .display_name = "Betalingsconditie",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::BETALINGSCONDITIE),
      .has_owner = true,
      .relations =
          {
              {.child = "REPARATIE", .child_key = "BetalingsconditieKey",
               .links = {{"CODE", "BETALINGSCONDITIE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "INKOOPORDER", .child_key = "BetalingsconditieKey",
               .links = {{"CODE", "BETALINGSCONDITIE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "VERKOOPORDER", .child_key = "BetalingsconditieKey",
               .links = {{"CODE", "BETALINGSCONDITIE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "VERKOOPFACTUUR", .child_key = "BetalingsconditieKey",
               .links = {{"CODE", "BETALINGSCONDITIE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "RELATIE", .child_key = "BetalingsconditieKey",
               .links = {{"CODE", "BETALINGSCONDITIE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              // The open-items work file is rebuilt per run; it is never touched from here.
              {.child = "OPENPOSTEN", .child_key = "BetalingsconditieKey",
               .links = {{"CODE", "BETALINGSCONDITIE"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::None},
              {.child = "BETAALMODULE", .child_key = "BetalingsconditieKey",
               .links = {{"CODE", "BETALINGSCONDITIE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              // A booked document keeps the terms it was booked with.
              {.child = "DAGBOEKJOURNAAL", .child_key = "BetalingsconditieKey",
               .links = {{"CODE", "BETALINGSCONDITIE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "VERKOOPAFROEPCONTRACT", .child_key = "BetalingsconditieKey",
               .links = {{"CODE", "BETALINGSCONDITIE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
          },
      .rules =
          {
              {.field = "CODE", .kind = RuleKind::Range, .low = 1, .high = 99,
               .field_text = "Geef hier een unieke code op", .message = "1 .. 99"},
              {.field = "TERMIJN", .kind = RuleKind::Range, .low = 0, .high = 240,
               .field_text = "Geef hier de betalingstermijn in dagen op", .message = "0 .. 240"},
              {.field = "BETAALWIJZE", .kind = RuleKind::InList,
               .codes = {"R", "I", "C", "P", "B", "D", "M"},
               .field_text = "Geef hier de wijze van betaling op",
               .message = "'Rekening','Incasso','Contant','Pin','Rembours','iDEAL','Mollie'"},
              {.field = "KORTING", .kind = RuleKind::Range, .low = 0, .high = 100,
               .field_text = "Geef hier het percentage op wat u aan betalingskorting wilt geven",
               .message = "0 .. 100"},
          },
      // A new condition is valid for purchase and sales alike.
      .prime =
          [](rt::Record& r) {
            // The cast is unchecked and holds only for a record of this table, so this function
            // cannot be reused for another one.
            auto& t = static_cast<BETALINGSCONDITIE&>(r);
            t.INKOOP = 1;
            t.VERKOOP = 1;
          },
  };
}

// Only VERKOOPFACTUUR blocks a deletion; the other six children keep their rows and have the field
// emptied. If method 5 is used by ten orders and no invoice, it can go and the ten orders are left
// without a method; one invoice with method 5 keeps it. NUMMER starts at 1, so an emptied field,
// being 0, cannot match an existing method. The child key is not named alike everywhere:
// VERKOOPPAKBON uses VerzendKey.
rt::TableInfo VERZENDWIJZE::info() {
  return {
      .label = "VERZENDWIJZE",
      .prefix = "VZW",
      .display_name = "Verzendwijze",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VERZENDWIJZE),
      .has_owner = true,
      .relations =
          {
              {.child = "REPARATIE", .child_key = "VerzendwijzeKey", .links = {{"NUMMER", "VERZENDWIJZE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              // A finalised invoice keeps the method it was sent with: the method stays too.
              {.child = "VERKOOPFACTUUR", .child_key = "VerzendwijzeKey", .links = {{"NUMMER", "VERZENDWIJZE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "INKOOPORDER", .child_key = "VerzendwijzeKey", .links = {{"NUMMER", "VERZENDWIJZE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "VERKOOPPAKBON", .child_key = "VerzendKey", .links = {{"NUMMER", "VERZENDWIJZE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "VERKOOPORDER", .child_key = "VerzendwijzeKey", .links = {{"NUMMER", "VERZENDWIJZE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "RELATIE", .child_key = "VerzendwijzeKey", .links = {{"NUMMER", "VERZENDWIJZE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "VERKOOPAFROEPCONTRACT", .child_key = "VerendwijzeKey",
               .links = {{"NUMMER", "VERZENDWIJZE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
          },
      .parents = {"SCHEMA", "BTWCODE"},
      .rules =
          {
              {.field = "NUMMER", .kind = RuleKind::Range, .low = 1, .high = 99,
               .field_text = "Geef hier een uniek nummer op", .message = "1 .. 99"},
          },
  };
}

// Deletion has three outcomes. The price tables PRIJSAFSPRAAK, PRIJSVERKOOP and PRIJSINKOOP lose
// their rows in the currency, RELATIE keeps its row without a currency, and the other seven
// children block the deletion while a row uses the code. So a currency with only prices disappears
// together with those prices, while a single VERKOOPORDER in it is enough to keep it. Take care
// when moving a child to Cascade, as its rows are then deleted along with the currency.
rt::TableInfo VALUTA::info() {
  return {
      .label = "VALUTA",
      .prefix = "VAL",
      .display_name = "Valuta",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VALUTA),
      .has_owner = true,
      .relations =
          {
              {.child = "SCHEMA", .child_key = "ValutaKey", .links = {{"CODE", "VALUTA"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "REPARATIE", .child_key = "ValutaKey", .links = {{"CODE", "VALUTA"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "PRIJSAFSPRAAK", .child_key = "ValutaKey", .links = {{"CODE", "VALUTA"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "INKOOPORDER", .child_key = "ValutaKey", .links = {{"CODE", "VALUTA"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "VERKOOPORDER", .child_key = "ValutaKey", .links = {{"CODE", "VALUTA"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "VERKOOPFACTUUR", .child_key = "ValutaKey", .links = {{"CODE", "VALUTA"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "PRIJSVERKOOP", .child_key = "ValutaKey", .links = {{"CODE", "VALUTA"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "PRIJSINKOOP", .child_key = "ValutaKey", .links = {{"CODE", "VALUTA"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "DAGBOEKJOURNAAL", .child_key = "ValutaKey", .links = {{"CODE", "VALUTA"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "RELATIE", .child_key = "ValutaKey", .links = {{"CODE", "VALUTA"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "VERKOOPAFROEPCONTRACT", .child_key = "ValutaKey", .links = {{"CODE", "VALUTA"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
          },
      .prime =
          [](rt::Record& r) {
            auto& t = static_cast<VALUTA&>(r);
            // The first argument is the value without its point and the second the number of
            // decimals: (1, 2) is 1/100 and (5, 2) would be 0.05. This keeps the amount exact,
            // which a binary floating-point 0.01 is not. It also fits the two decimals of
            // AFRONDING.
            t.AFRONDING = rt::Decimal::from_scaled(1, 2);  // 0.01
          },
  };
}

// The relations name their children as text, so this function needs no knowledge of the types
// behind RELATIE or VERKOOPORDER.
void register_terms_tables() {
  auto& d = rt::Dictionary::instance();
  d.add(BETALINGSCONDITIE::definition());
  d.add(VERZENDWIJZE::definition());
  d.add(VALUTA::definition());
}
