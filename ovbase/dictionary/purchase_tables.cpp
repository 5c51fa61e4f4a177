/*
 * Describes the call-off contract, contract line, purchase order and repair tables for the data
 * dictionary, one info() per record type, and registers them with rt::Dictionary::instance(). The
 * relations decide what happens to child rows when a parent is renumbered or deleted, the rules
 * check single fields, and the sorts add orders beside the keys declared in the header. Field and
 * key names in them are plain text that must match the names given in the header.
 */
#include "ovbase/dictionary/purchase_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::named_by;

// One buffer per table and thread: code on another thread works on a different record, even though
// it uses the same name.
thread_local VERKOOPAFROEPCONTRACT VAC;
thread_local VERKOOPAFROEPREGEL VAR;
thread_local INKOOPORDER IKO;
thread_local REPARATIE REP;

// Renumbering contract 12 to 15 carries through to CONTACT in its lines, while a contract that
// still has lines cannot be deleted; remove the lines first. The STATUS codes pair with the labels
// in the message by position, not by value: 0 'In voorbereiding', 1 'Wacht op accoord', 2
// 'Actief', and 9 goes with the fourth label, 'Gesloten'. Currency, relation and payment terms
// must exist in their tables; the other parents have no such rule.
rt::TableInfo VERKOOPAFROEPCONTRACT::info() {
  return {
      .label = "VERKOOPAFROEPCONTRACT",
      .prefix = "VAC",
      .display_name = "VerkoopAfroepContract",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VERKOOPAFROEPCONTRACT),
      .has_owner = true,
      .relations =
          {
              {.child = "VERKOOPAFROEPREGEL", .child_key = "ContractKey", .links = {{"NUMMER", "CONTACT"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
          },
      .parents = {"RELATIE", "AFLEVERADRES", "PERSOON", "VALUTA", "BETALINGSCONDITIE", "VERZENDWIJZE", "RAYON"},
      .rules =
          {
              {.field = "VALUTA", .kind = RuleKind::MustExist, .table = "VALUTA", .key = "CodeKey",
               .field_text = "VAC:Valuta", .message = "Valuta"},
              {.field = "RELATIE", .kind = RuleKind::MustExist, .table = "RELATIE", .key = "NummerKey",
               .field_text = "Geef hier een geldige klant op", .message = "Relatie"},
              {.field = "BETALINGSCONDITIE", .kind = RuleKind::MustExist, .table = "BETALINGSCONDITIE",
               .key = "CodeKey", .field_text = "Geef hier een geldige betalingsconditie op",
               .message = "Betalingsconditie"},
              {.field = "STATUS", .kind = RuleKind::InList, .codes = {"0", "1", "2", "9"},
               .field_text = "Selecteer hier de status van het afroepcontact",
               .message = "'In voorbereiding','Wacht op accoord','Actief','Gesloten'"},
          },
  };
}

// The AFROEPCONTRACT field of a REGEL row holds the ID of a contract line, not the number of the
// contract, as the link shows. The prime function sets EENHEIDPRIJS to 1; its static_cast is
// unchecked and valid only for a record that really is a VERKOOPAFROEPREGEL, so it must not be
// copied to another table unchanged. In the sort a minus sign means descending: contracts 11 and
// 12 with two lines each come out as 12/1, 12/2, 11/1, 11/2.
rt::TableInfo VERKOOPAFROEPREGEL::info() {
  return {
      .label = "VERKOOPAFROEPREGEL",
      .prefix = "VAR",
      .display_name = "VerkoopAfroepRegel",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VERKOOPAFROEPREGEL),
      .has_owner = true,
      // A contract line that an order line calls off keeps its ID and cannot be deleted.
      .relations =
          {
              {.child = "REGEL", .child_key = "AfroepKey", .links = {{"ID", "AFROEPCONTRACT"}},
               .on_update = RelationMode::Restrict, .on_delete = RelationMode::Restrict},
          },
      .parents = {"ARTIKEL", "VERKOOPAFROEPCONTRACT", "MAGAZIJN"},
      .rules =
          {
              {.field = "ARTIKEL", .kind = RuleKind::MustExist, .table = "ARTIKEL", .key = "CodeKey",
               .field_text = "Geef hier een artikelcode op", .message = "Artikel"},
              {.field = "KORTING", .kind = RuleKind::Range, .low = 0, .high = 100,
               .field_text = "Geef hier de korting op", .message = "0 .. 100"},
          },
      .prime = [](rt::Record& r) { static_cast<VERKOOPAFROEPREGEL&>(r).EENHEIDPRIJS = 1; },
      .sorts =
          {
              // The remaining-quantities report: the newest contract first, each contract's lines in order.
              {.fields = {"-CONTACT", "POSITIE"}, .since = 1},
          },
  };
}

// Both child tables link to ID, not to NUMMER, so the visible order number can change without
// touching them. A changed ID is passed on to TEONTVANGENFACTUREN but not to REGEL, whose mode is
// None; leave the ID of an order with lines alone. Rows in either table block deletion. The sorts
// complement the keys: StatusKey runs through NUMMER downwards within a status, so the upward
// order needs its own entry, STATUS with NUMMER. Where ID comes last it settles ties, as between
// two orders of one supplier on the same date.
rt::TableInfo INKOOPORDER::info() {
  return {
      .label = "INKOOPORDER",
      .prefix = "IKO",
      .display_name = "InkoopOrder",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::INKOOPORDER),
      .has_owner = true,
      .relations =
          {
              {.child = "REGEL", .child_key = "InkoopKey", .links = {{"ID", "INKOOPID"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::Restrict},
              {.child = "TEONTVANGENFACTUREN", .child_key = "InkoopKey", .links = {{"ID", "INKOOPORDER"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
          },
      // The delivery address is the direct-delivery customer's, not the supplier's.
      .parents = {"AFLEVERADRES", "RELATIE", "VALUTA", "BETALINGSCONDITIE", "VERZENDWIJZE", "PROJECT", "PERSOON"},
      .rules =
          {
              {.field = "RELATIE", .kind = RuleKind::MustExist, .table = "RELATIE", .key = "NummerKey",
               .field_text = "Geef hier een geldig leveranciernummer op", .message = "Relatie"},
              {.field = "VALUTA", .kind = RuleKind::MustExist, .table = "VALUTA", .key = "CodeKey",
               .field_text = "Geef hier een geldige valutasoort op", .message = "Valuta"},
          },
      .sorts =
          {
              // The purchase list's column sorts that no key of the record holds, and the orders due on one
              // day in the delivery-date tab's own order.
              {.fields = {"MARKER", "RELATIE", "-ID"}, .since = 1},
              {.fields = {"DATUM", "RELATIE", "ID"}, .since = 1},
              {.fields = {"LEVERDATUM", "RELATIE", "ID"}, .since = 1},
              {.fields = {"RELATIE", "ID"}, .since = 1},
              {.fields = {"STATUS", "DATUM", "RELATIE"}, .since = 1},
              {.fields = {"STATUS", "LEVERDATUM", "RELATIE"}, .since = 1},
              {.fields = {"STATUS", "RELATIE", "ID"}, .since = 1},
              {.fields = {"STATUS", "MARKER", "RELATIE"}, .since = 1},
              {.fields = {"STATUS", "NUMMER"}, .since = 1},
              {.fields = {"LEVERDATUM", "STATUS", "-NUMMER"}, .since = 1},
          },
  };
}

// Order lines point to a repair by its NUMMER. They block its deletion, and because the update
// mode is None they do not follow a changed number, so a repair with lines should keep its number.
// Payment terms are checked here as in the call-off contract, whereas INKOOPORDER::info() has no
// rule for them.
rt::TableInfo REPARATIE::info() {
  return {
      .label = "REPARATIE",
      .prefix = "REP",
      .display_name = "Reparatie",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::REPARATIE),
      .has_owner = true,
      .relations =
          {
              {.child = "REGEL", .child_key = "ReparatieKey", .links = {{"NUMMER", "REPARATIE"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::Restrict},
          },
      // Shipments of a repair are found through ZND:REPARATIE, without a relation.
      .parents = {"AFLEVERADRES", "RELATIE", "VALUTA", "BETALINGSCONDITIE", "VERZENDWIJZE", "ARTIKEL",
                  "REPARATIESTATUS", "PERSOON", "PROJECT"},
      .rules =
          {
              {.field = "RELATIE", .kind = RuleKind::MustExist, .table = "RELATIE", .key = "NummerKey",
               .field_text = "Geef hier een geldig klantnummer op", .message = "Relatie"},
              {.field = "VALUTA", .kind = RuleKind::MustExist, .table = "VALUTA", .key = "CodeKey",
               .field_text = "Geef hier een geldige valutasoort op", .message = "Valuta"},
              {.field = "BETALINGSCONDITIE", .kind = RuleKind::MustExist, .table = "BETALINGSCONDITIE",
               .key = "CodeKey", .field_text = "Geef hier een geldige betalingsconditie op",
               .message = "Betalingsconditie"},
          },
  };
}

// The parents and the child REGEL that these definitions name are not added here; they are known
// only by their text labels. A table added to this file also needs its line here.
void register_purchase_tables() {
  auto& dictionary = rt::Dictionary::instance();
  dictionary.add(VERKOOPAFROEPCONTRACT::definition());
  dictionary.add(VERKOOPAFROEPREGEL::definition());
  dictionary.add(INKOOPORDER::definition());
  dictionary.add(REPARATIE::definition());
}
