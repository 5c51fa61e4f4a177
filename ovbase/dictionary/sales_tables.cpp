#include "ovbase/dictionary/sales_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::named_by;

thread_local VERKOOPORDER VKO;
thread_local VERKOOPORDEREXTENSIE VKE;
thread_local VERKOOPPAKBON VKP;
thread_local VERKOOPFACTUUR VKF;
thread_local VERKOOPFACTUURBTW VKB;
thread_local REGEL REG;
thread_local VOORSCHOTNOTA VSN;
thread_local ZENDING ZND;
thread_local TIKKIE TIK;

rt::TableInfo VERKOOPORDER::info() {
  return {
      .label = "VERKOOPORDER",
      .prefix = "VKO",
      .display_name = "VerkoopOrder",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VERKOOPORDER),
      .has_owner = true,
      // An order with lines or advance invoices cannot be deleted; its own extension and
      // web-shop links go with it, payment requests and incoming shop orders only lose the link.
      .relations =
          {
              {.child = "REGEL", .child_key = "OrderKey", .links = {{"NUMMER", "VERKOOPORDER"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::Restrict},
              {.child = "VOORSCHOTNOTA", .child_key = "VerkoopOrderKey", .links = {{"NUMMER", "VERKOOPORDER"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "VERKOOPORDEREXTENSIE", .child_key = "VerkoopOrderKey",
               .links = {{"NUMMER", "VERKOOPORDER"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "TIKKIE", .child_key = "OrderKey", .links = {{"NUMMER", "ORDER"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "WCKOPPELING", .child_key = "OrderKey", .links = {{"NUMMER", "ORDER"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "WCIN", .child_key = "OrderKey", .links = {{"NUMMER", "ORDER"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
          },
      .parents = {"AFLEVERADRES", "RELATIE", "BETALINGSCONDITIE", "VERZENDWIJZE", "VALUTA", "RAYON",
                  "PERSOON", "PROJECT"},
      .rules =
          {
              {.field = "RELATIE", .kind = RuleKind::MustExist, .table = "RELATIE", .key = "NummerKey",
               .field_text = "Geef hier een geldig klantnummer op", .message = "Relatie"},
              {.field = "VALUTA", .kind = RuleKind::MustExist, .table = "VALUTA", .key = "CodeKey",
               .field_text = "Geef hier een geldige valutasoort op", .message = "Valuta"},
              {.field = "BETALINGSCONDITIE", .kind = RuleKind::MustExist, .table = "BETALINGSCONDITIE",
               .key = "CodeKey", .field_text = "Geef hier een geldige betalingsconditie op",
               .message = "Betalingsconditie"},
              {.field = "KORTING", .kind = RuleKind::Lower, .high = 100,
               .field_text = "Geef hier de orderkorting op", .message = "100"},
              {.field = "VERZAMELFACTUUR", .kind = RuleKind::InList, .codes = {"0", "1", "2"},
               .field_text = "Leveringen aan de klant verzamelen op één factuur",
               .message = "'Nee','Ja','Per order'"},
          },
      .sorts =
          {
              // The order list's column sorts after the status (the texts without case, the number oldest
              // first), the customers' and regions' orders the newest first, and the delivery-date tab.
              {.fields = {"STATUS", "DATUM", "RELATIE"}, .since = 1},
              {.fields = {"STATUS", "LEVERDATUM", "RELATIE"}, .since = 1},
              {.fields = {"STATUS", "RELATIE", "NUMMER"}, .since = 1},
              {.fields = {"STATUS", "REFERENTIE"}, .since = 1},
              {.fields = {"STATUS", "OPMERKING"}, .since = 1},
              {.fields = {"STATUS"}, .since = 1},
              {.fields = {"STATUS", "NUMMER"}, .since = 1},
              {.fields = {"STATUS", "RELATIE", "-NUMMER"}, .since = 1},
              {.fields = {"STATUS", "RAYON", "-NUMMER"}, .since = 1},
              {.fields = {"LEVERDATUM", "STATUS", "-NUMMER"}, .since = 1},
          },
      // The region tab's open orders (neither processed, status 9, nor closed): a tenth of a
      // region's orders once its history has grown, so the first page finds the first at once.
      .partial_keys = {{.fields = {"RAYON"},
                        .condition = {{"STATUS", rt::KeptTerm::Op::Lt, 9}, {"SLUITEN", rt::KeptTerm::Op::Eq, 0}},
                        .since = 1}},
  };
}

rt::TableInfo VERKOOPORDEREXTENSIE::info() {
  return {
      .label = "VERKOOPORDEREXTENSIE",
      .prefix = "VKE",
      .display_name = "VerkoopOrderExtensie",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VERKOOPORDEREXTENSIE),
      .has_owner = true,
      .parents = {"VERKOOPORDER", "B2BSYNCIN"},
  };
}

rt::TableInfo VERKOOPPAKBON::info() {
  return {
      .label = "VERKOOPPAKBON",
      .prefix = "VKP",
      .display_name = "VerkoopPakbon",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VERKOOPPAKBON),
      .has_owner = true,
      // Shipments registered with the carrier stay when their packing slip is deleted.
      .relations =
          {
              {.child = "REGEL", .child_key = "PakbonKey", .links = {{"NUMMER", "VERKOOPPAKBON"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::Restrict},
              {.child = "ZENDING", .child_key = "PakbonKey", .links = {{"NUMMER", "PAKBON"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::None},
          },
      .parents = {"RELATIE", "VERZENDWIJZE", "PERSOON", "PROJECT"},
      .sorts =
          {
              // The packing-slip list's tabs and the name's header sort (each customer's slips the newest
              // first, which the customer's optional key cannot give).
              {.fields = {"DATUM", "-NUMMER"}, .since = 1},
              {.fields = {"LEVERDATUM", "-NUMMER"}, .since = 1},
              {.fields = {"-NUMMER"}, .since = 1},
              {.fields = {"RELATIE", "-NUMMER"}, .since = 1},
          },
      // The number order once more, carrying the customer: a user held to his own territory has
      // the store pass the other territories' slips over in the index without reading them.
      .carried = {{.key = rt::sort_name({"-NUMMER"}), .fields = {"RELATIE"}, .since = 1}},
  };
}

rt::TableInfo VERKOOPFACTUUR::info() {
  return {
      .label = "VERKOOPFACTUUR",
      .prefix = "VKF",
      .display_name = "VerkoopFactuur",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VERKOOPFACTUUR),
      .has_owner = true,
      // Children hang on the internal ID, except the nutrient-cycle delivery message, which
      // carries the invoice number and is kept when the invoice goes.
      .relations =
          {
              {.child = "VERKOOPFACTUURBTW", .child_key = "FactuurKey", .links = {{"ID", "FACTUUR"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::Cascade},
              {.child = "REGEL", .child_key = "FactuurKey", .links = {{"ID", "VERKOOPFACTUUR"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::Restrict},
              {.child = "KRINGLOOPWIJZERLEVERINGSBERICHT", .child_key = "FactuurKey",
               .links = {{"NUMMER", "FACTUUR"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::None},
              {.child = "VOORSCHOTNOTA", .child_key = "VerkoopFactuurKey", .links = {{"ID", "VERKOOPFACTUUR"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
          },
      .parents = {"AFLEVERADRES", "VERZENDWIJZE", "RAYON", "VALUTA", "BETALINGSCONDITIE", "RELATIE",
                  "PROJECT"},
      .rules =
          {
              {.field = "RELATIE", .kind = RuleKind::MustExist, .table = "RELATIE", .key = "NummerKey",
               .field_text = "Geef hier een geldig klantnummer op", .message = "Relatie"},
              {.field = "VALUTA", .kind = RuleKind::MustExist, .table = "VALUTA", .key = "CodeKey",
               .field_text = "Geef hier een geldige valutasoort op", .message = "Valuta"},
              {.field = "BETALINGSCONDITIE", .kind = RuleKind::MustExist, .table = "BETALINGSCONDITIE",
               .key = "CodeKey", .field_text = "Geef hier een geldige betalingsconditie op",
               .message = "Betalingsconditie"},
              {.field = "KORTING", .kind = RuleKind::Lower, .high = 100,
               .field_text = "Geef hier de factuurkorting op", .message = "100"},
          },
      // 2: the number order of every invoice.
      .version = 2,
      .sorts =
          {
              // A customer's provisional invoices (no number yet, status 0) by delivery address: the open
              // invoice an order may join is found in this range however many invoices went before.
              {.fields = {"RELATIE", "NUMMER", "STATUS", "AFLEVERADRES"}, .since = 1},
              // The invoice list's column sorts and tabs, and the invoice book in date order.
              {.fields = {"MARKER", "RELATIE", "-NUMMER"}, .since = 1},
              {.fields = {"DATUM", "-NUMMER"}, .since = 1},
              {.fields = {"TOTAALINCLUSIEF", "-NUMMER"}, .since = 1},
              {.fields = {"STATUS", "RELATIE"}, .since = 1},
              {.fields = {"STATUS", "ID"}, .since = 1},
              {.fields = {"RELATIE", "-NUMMER"}, .since = 1},
              {.fields = {"RAYON", "RELATIE", "-NUMMER"}, .since = 1},
              {.fields = {"DATUM", "NUMMER"}, .since = 1},
              // The history of a user held to his own territory: the territory's own part of the number order.
              {.fields = {"RAYON", "-NUMMER"}, .since = 1},
              // The sales histories' lines, newest invoice first: every invoice in the number order, the
              // provisional ones (no number) too, which the number key leaves out.
              {.fields = {"-NUMMER"}, .since = 2},
          },
  };
}

rt::TableInfo VERKOOPFACTUURBTW::info() {
  return {
      .label = "VERKOOPFACTUURBTW",
      .prefix = "VKB",
      .display_name = "VerkoopFactuurBTW",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VERKOOPFACTUURBTW),
      .has_owner = true,
      .parents = {"SCHEMA", "VERKOOPFACTUUR", "BTWCODE"},
  };
}

rt::TableInfo REGEL::info() {
  const rt::Decimal highest_line = rt::Decimal::from_scaled(99999, 2);  // 999.99
  return {
      .label = "REGEL",
      .prefix = "REG",
      .display_name = "Regel",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::REGEL),
      .has_owner = true,
      // Serial numbers and stock rows are only looked up from a line, never maintained by it.
      .relations =
          {
              {.child = "SERIENUMMER", .child_key = "VerkoopKey",
               .links = {{"VERKOOPORDER", "VERKOOPORDER"}, {"VERKOOPORDERREGEL", "VERKOOPREGEL"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::None},
              {.child = "VOORRAAD", .child_key = "ArtikelKey",
               .links = {{"ARTIKEL", "ARTIKEL"}, {"MAGAZIJN", "MAGAZIJN"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::None},
          },
      .parents = {"REPARATIE", "INKOOPORDER", "VERKOOPPAKBON", "VERKOOPORDER", "VERKOOPFACTUUR", "ARTIKEL",
                  "MAGAZIJN", "BTWCODE", "SCHEMA", "STALDIER", "VERKOOPAFROEPREGEL"},
      // A repair's line number has no check of its own.
      .rules =
          {
              {.field = "VERKOOPORDERREGEL", .kind = RuleKind::Lower, .high = highest_line,
               .field_text = "Geef hier het regelnummer op", .message = "999.99"},
              {.field = "VERKOOPPAKBONREGEL", .kind = RuleKind::Lower, .high = highest_line,
               .field_text = "Geef hier het regelnummer op", .message = "999.99"},
              {.field = "INKOOPREGEL", .kind = RuleKind::Lower, .high = highest_line,
               .field_text = "Geef hier het regelnummer op", .message = "999.99"},
              {.field = "STAFFEL", .kind = RuleKind::Range, .low = 0, .high = 4,
               .field_text = "Geef hier een geldige staffel op", .message = "0 .. 4"},
              {.field = "KORTING", .kind = RuleKind::Range, .low = 0, .high = 100,
               .field_text = "Geef hier de korting op", .message = "0 .. 100"},
          },
      .prime = [](rt::Record& r) { static_cast<REGEL&>(r).EENHEIDPRIJS = 1; },
      // 2: the key of the stock card; 3: the invoices' lines in one key.
      .version = 3,
      .sorts =
          {
              // The lines that have not moved stock yet (no warehouse date), by article and warehouse: the
              // claims, recomputed at every write of a line, are a range of it whatever an article's history.
              {.fields = {"ARTIKEL", "MAGAZIJNDATUM", "MAGAZIJN"}, .since = 1},
              // The lines not yet on a packing slip, by article: an article's open lines as one range.
              {.fields = {"VERKOOPPAKBON", "ARTIKEL"}, .since = 1},
              // An article's lines in one warehouse by the day they moved stock: the stock card reads
              // its movements as one range in date order, whatever the article holds elsewhere.
              {.fields = {"ARTIKEL", "MAGAZIJN", "MAGAZIJNDATUM"}, .since = 2},
              // The lines of every invoice in their own order, the lines of none too: the sales histories
              // read a customer's lines invoice by invoice in the invoices' number order.
              {.fields = {"VERKOOPFACTUUR", "-VERKOOPPAKBON", "VERKOOPPAKBONREGEL"}, .since = 3},
          },
      // The same over the open lines alone, which the claims' reads go through: a few thousand
      // among millions of delivered lines, so that the data server's plan knows how few rows a
      // batch finds. No read names it: one in its order whose filter holds the condition uses it.
      .partial_keys = {{.fields = {"ARTIKEL", "MAGAZIJNDATUM", "MAGAZIJN"},
                        .condition = {{"MAGAZIJNDATUM", rt::KeptTerm::Op::Eq, 0}},
                        .since = 1}},
      // A contract line may be drawn on by a hundred thousand order lines: the index of the
      // call-off key holds the fields of its balance, which the store then sums from it alone.
      .carried = {{.key = "AfroepKey",
                   .fields = {"BESTELD", "REEDSGELEVERD", "GELEVERD", "VERKOOPPAKBON"},
                   .since = 1}},
  };
}

rt::TableInfo VOORSCHOTNOTA::info() {
  return {
      .label = "VOORSCHOTNOTA",
      .prefix = "VSN",
      .display_name = "Voorschotnota",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VOORSCHOTNOTA),
      .has_owner = true,
      .parents = {"VERKOOPORDER", "VERKOOPFACTUUR"},
      .rules =
          {
              {.field = "VERKOOPORDER", .kind = RuleKind::MustExist, .table = "VERKOOPORDER", .key = "NummerKey",
               .field_text = "Koppelveld met verkooporder", .message = "VerkoopOrder"},
              {.field = "VERKOOPFACTUUR", .kind = RuleKind::MustExist, .table = "VERKOOPFACTUUR", .key = "IDkey",
               .field_text = "Koppelveld met verkoopfactuur", .message = "VerkoopFactuur"},
              {.field = "PERCENTAGE", .kind = RuleKind::Range, .low = 0, .high = 100,
               .field_text = "VSN:Percentage", .message = "0 .. 100"},
          },
  };
}

rt::TableInfo ZENDING::info() {
  return {
      .label = "ZENDING",
      .prefix = "ZND",
      .display_name = "Zending",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::ZENDING),
      .has_owner = true,
      // Shipments of a repair are found through the repair number, without a relation.
      .parents = {"VERKOOPPAKBON"},
  };
}

rt::TableInfo TIKKIE::info() {
  return {
      .label = "TIKKIE",
      .prefix = "TIK",
      .display_name = "Tikkie",
      .noun = "betaalverzoek",
      .plural = "betaalverzoeken",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::TIKKIE),
      .has_owner = true,
      // Requests on an invoice or a reminder carry its number without a relation.
      .parents = {"RELATIE", "VERKOOPORDER"},
      .rules =
          {
              {.field = "RELATIE", .kind = RuleKind::MustExist, .table = "RELATIE", .key = "NummerKey",
               .field_text = "TIK:Relatie", .message = "Relatie"},
          },
  };
}

void register_sales_tables() {
  auto& dictionary = rt::Dictionary::instance();
  dictionary.add(VERKOOPORDER::definition());
  dictionary.add(VERKOOPORDEREXTENSIE::definition());
  dictionary.add(VERKOOPPAKBON::definition());
  dictionary.add(VERKOOPFACTUUR::definition());
  dictionary.add(VERKOOPFACTUURBTW::definition());
  dictionary.add(REGEL::definition());
  dictionary.add(VOORSCHOTNOTA::definition());
  dictionary.add(ZENDING::definition());
  dictionary.add(TIKKIE::definition());
}
