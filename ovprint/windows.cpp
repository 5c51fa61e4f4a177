/*
 * Tells the UI runtime, under the name "Ovprint", how the mail window and the printed reports and
 * documents are called. Each entry holds a lambda that takes the arguments by position and passes
 * them on with their types, the parameter list those positions must match, and calls with example
 * values. The report entries also name a function that builds a ReportDecl: the tables to walk,
 * the fields that tie a row to the report's subject, and the record buffers made current. These
 * parts meet in shared global buffers such as REG, VKO and REL, so the keys in `qualify`,
 * `current` and the calls have to agree.
 */
#include "ovprint/windows.h"

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovprint/labels.h"
#include "ovprint/letters.h"
#include "ovprint/mail_window.h"
#include "ovprint/paklijst.h"
#include "ovprint/purchase_documents.h"
#include "ovprint/repair_documents.h"
#include "ovprint/report_account_card.h"
#include "ovprint/report_goods_received.h"
#include "ovprint/report_open_items.h"
#include "ovprint/report_price_list.h"
#include "ovprint/sales_documents.h"
#include "runtime/data/file_manager.h"
#include "runtime/ui/kit/registry.h"

namespace ovprint {

namespace {

using rt::ui::ArgType;
using rt::ui::DeclKind;
using rt::ui::ReportDecl;
using rt::ui::Result;

// Shorthand for the parameter lists below. A parameter without a type is a text, which is why
// `text` is empty and read with `a.text(n)`. Designated initialisers follow the order of the
// members, so `.type` stands before `.optional`.
constexpr rt::ui::Parameter text{}, byte{.type = ArgType::Byte}, shrt{.type = ArgType::Short},
    lng{.type = ArgType::Long}, optional_text{.optional = true},
    optional_byte{.type = ArgType::Byte, .optional = true};

// The reports' callers make a document current and print its lines, or pass the relation,
// year or article the report is about; the walk's rows are made to belong to those.

ReportDecl picking_list() {
  // REGEL, ARTIKEL and VOORRAAD are walked, but only the REGEL rows are tied to the order; the
  // other two keep the rows as they are made.
  return {.tables = {Access::REGEL, Access::ARTIKEL, Access::VOORRAAD},
          .qualify = [](const rt::FileManager& table, rt::Record&, int) {
            // Tables are told apart by the address of their file manager. Without this return, REG
            // would be written while a row of ARTIKEL or VOORRAAD is being made.
            if (&table != Access::REGEL) return;
            REG.VERKOOPORDER = 1;
            // Zero leaves the line off any packing slip, where packing_slip_document gives its
            // lines slip 1.
            REG.VERKOOPPAKBON = 0;
          },
          .current = [] {
            // The clear comes before the key is set, as it would otherwise wipe it; it also keeps
            // values of an earlier report out of the fields not set here.
            VKO.clear();
            VKO.NUMMER = 1;
          }};
}

ReportDecl goods_received() {
  return {.tables = {Access::REGEL, Access::VOORRAAD},
          .qualify = [](const rt::FileManager& table, rt::Record&, int) {
            // The line refers to the purchase by IKO.ID and not by its NUMMER: it gets 1, while
            // the number below is 1234.
            if (&table == Access::REGEL) REG.INKOOPID = 1;
          },
          .current = [] {
            IKO.clear();
            // ID and NUMMER differ, so a report that looks up its lines by the number would find
            // none of those tied to INKOOPID 1.
            IKO.ID = 1;
            IKO.NUMMER = 1234;
            IKO.VOLGNUMMER = 1;
          }};
}

ReportDecl account_card() {
  // The journal lines in GROOTBOEKJOURNAAL are the only rows tied to the relation and the year;
  // DAGBOEKJOURNAAL and DAGBOEK are left as made.
  return {.tables = {Access::GROOTBOEKJOURNAAL, Access::DAGBOEKJOURNAAL, Access::DAGBOEK},
          .qualify = [](const rt::FileManager& table, rt::Record&, int) {
            if (&table != Access::GROOTBOEKJOURNAAL) return;
            // RELATIE and BOEKJAAR are the first two arguments of the ReportSubGrootboekkaart
            // calls, "1" and "2026". A row with another year would fall outside what those calls
            // ask for, so the three places change together.
            GBJ.RELATIE = 1;
            GBJ.BOEKJAAR = 2026;
          },
          .current = [] {
            REL.clear();
            REL.NUMMER = 1;
            // "D" goes with the sales side here and in the sales documents;
            // purchase_order_document sets "C" for its supplier.
            REL.SOORT = "D";
          }};
}

// The caller fills a work table of its own for the report (PROCESSOPENPOSTEN).
ReportDecl open_items() {
  // No row is tied to a relation, as the report covers the open items of more than one;
  // statement_document walks the same two tables for relation 1 only.
  return {.tables = {Access::OPENPOSTEN, Access::RELATIE},
          .qualify = {},
          .current = [] { REL.clear(); },
          .prepare = [] { BST::OPENPOSTEN = "\\001\\OPPWALK"; },
          .shows = {}};
}

// Nothing is tied or made current: what the price list prints is chosen by its arguments alone.
ReportDecl price_list() { return {.tables = {Access::ARTIKEL, Access::GROEP, Access::MERK}, .qualify = {}, .current = {}}; }

// A label of the article it is given, among the others.
ReportDecl article_label() {
  // The article is picked by the call and not by a buffer: "2 rij" is the first argument of both
  // ReportArtikelEtiket calls and also the text in `shows`, so the two have to stay the same.
  return {.tables = {Access::ARTIKEL, Access::VOORRAAD},
          .qualify = {},
          .current = [] { ART.clear(); },
          .prepare = {},
          .shows = {"2 rij"}};
}

ReportDecl shipping_label() {
  // Only RELATIE is walked, since the slip itself comes from VKP's buffer. VKP.RELATIE is 1 and
  // REL is not filled here, unlike in packing_slip_document.
  return {.tables = {Access::RELATIE},
          .qualify = {},
          .current = [] {
            VKP.clear();
            VKP.NUMMER = 1;
            VKP.RELATIE = 1;
            // The same 3 is the last argument of the ReportPakbonEtiket call; keep the two equal.
            VKP.COLLI = 3;
          }};
}

// The quote and the confirmation print the lines of the order in VKO's buffer, for its
// customer in REL's; the purchase order those of the order in IKO's, for its supplier. The
// lines' VAT codes are among the codes made.
ReportDecl sales_order_document() {
  // Used by both ReportOfferte and ReportBevestiging, so a change here reaches both.
  return {.tables = {Access::REGEL, Access::ARTIKEL, Access::BTWCODE},
          .qualify = [](const rt::FileManager& table, rt::Record&, int) {
            if (&table != Access::REGEL) return;
            REG.VERKOOPORDER = 1;
            REG.VERKOOPPAKBON = 0;
            // VERBERGEN is set to 0 on each line tied to a document, so that no made value in that
            // field decides whether the line is printed.
            REG.VERBERGEN = 0;
          },
          .current = [] {
            VKO.clear();
            VKO.NUMMER = 1;
            // The order's relation and REL.NUMMER are both 1; the customer in REL has to be the
            // one the order names.
            VKO.RELATIE = 1;
            REL.clear();
            REL.NUMMER = 1;
            REL.SOORT = "D";
          }};
}

ReportDecl purchase_order_document() {
  // Used by both ReportInkooporder and ReportAanvraag. The tables are those of the sales order;
  // what differs is the key on the line and the relation's SOORT.
  return {.tables = {Access::REGEL, Access::ARTIKEL, Access::BTWCODE},
          .qualify = [](const rt::FileManager& table, rt::Record&, int) {
            if (&table != Access::REGEL) return;
            // Matches IKO.ID, 1, and not IKO.NUMMER, 1234, as in goods_received.
            REG.INKOOPID = 1;
            REG.VERBERGEN = 0;
          },
          .current = [] {
            IKO.clear();
            IKO.ID = 1;
            IKO.NUMMER = 1234;
            IKO.RELATIE = 1;
            REL.clear();
            REL.NUMMER = 1;
            REL.SOORT = "C";
          }};
}

// The packing slip prints the lines on the slip in VKP's buffer, the invoice those on the
// invoice in VKF's; each for the relation in REL's.
ReportDecl packing_slip_document() {
  return {.tables = {Access::REGEL, Access::ARTIKEL, Access::BTWCODE},
          .qualify = [](const rt::FileManager& table, rt::Record&, int) {
            if (&table != Access::REGEL) return;
            // The line keeps its order, 1, next to its slip, 1; the slip number is what ties it to
            // VKP.NUMMER below.
            REG.VERKOOPORDER = 1;
            REG.VERKOOPPAKBON = 1;
            REG.VERBERGEN = 0;
          },
          .current = [] {
            VKP.clear();
            VKP.NUMMER = 1;
            VKP.RELATIE = 1;
            REL.clear();
            REL.NUMMER = 1;
            REL.SOORT = "D";
          }};
}

ReportDecl invoice_document() {
  return {.tables = {Access::REGEL, Access::ARTIKEL, Access::BTWCODE},
          .qualify = [](const rt::FileManager& table, rt::Record&, int) {
            if (&table != Access::REGEL) return;
            // The invoiced line also carries slip 1. VKF.ID and VKF.NUMMER are both 1, so this
            // value agrees with either.
            REG.VERKOOPFACTUUR = 1;
            REG.VERKOOPPAKBON = 1;
            REG.VERBERGEN = 0;
          },
          .current = [] {
            VKF.clear();
            VKF.ID = 1;
            VKF.NUMMER = 1;
            VKF.RELATIE = 1;
            REL.clear();
            REL.NUMMER = 1;
            REL.SOORT = "D";
          }};
}

// The call-off contract in VAC's buffer, with its contract lines.
ReportDecl call_off_document() {
  // The lines come from VERKOOPAFROEPREGEL and not from REGEL, so it is VAR that gets the key,
  // with no REG field to set.
  return {.tables = {Access::VERKOOPAFROEPREGEL, Access::ARTIKEL, Access::BTWCODE},
          .qualify = [](const rt::FileManager& table, rt::Record&, int) {
            // VAR.CONTACT takes the value of VAC.NUMMER, 1, and so ties the line to the contract
            // made current below.
            if (&table == Access::VERKOOPAFROEPREGEL) VAR.CONTACT = 1;
          },
          .current = [] {
            VAC.clear();
            VAC.NUMMER = 1;
            VAC.RELATIE = 1;
            REL.clear();
            REL.NUMMER = 1;
            REL.SOORT = "D";
          }};
}

// The reminder it is given (AAN:ID 1) with its invoices.
ReportDecl reminder_document() {
  return {.tables = {Access::AANMANING, Access::AANMANINGFACTUUR},
          .qualify = [](const rt::FileManager& table, rt::Record&, int) {
            if (&table != Access::AANMANINGFACTUUR) return;
            // Only the invoice rows are tied, to reminder 1. The AANMANING rows stay as made, and
            // the calls ask for number "1" as their first argument.
            AAF.ID = 1;
          },
          .current = [] { REL.clear(); },
          .prepare = {},
          .shows = {"1 rij"}};
}

// The statement of relation 1 from the open items its caller put in a work table: its
// items with the relation's texts.
ReportDecl statement_document() {
  // Rows of OPENPOSTEN get relation 1, while RELATIE keeps its made rows, whose text "1 rij" is
  // what `shows` names.
  return {.tables = {Access::OPENPOSTEN, Access::RELATIE},
          .qualify = [](const rt::FileManager& table, rt::Record&, int) {
            if (&table == Access::OPENPOSTEN) OPP.RELATIE = 1;
          },
          .current = [] { REL.clear(); },
          .prepare = [] { BST::OPENPOSTEN = "\\001\\OPPWALK"; },
          .shows = {"1 rij"}};
}

// The repair in REP's buffer, with its lines.
ReportDecl repair_document() {
  return {.tables = {Access::REGEL, Access::ARTIKEL, Access::BTWCODE},
          .qualify = [](const rt::FileManager& table, rt::Record&, int) {
            if (&table != Access::REGEL) return;
            // The repair number on the line equals REP.NUMMER below; the order, slip and invoice
            // keys are not set.
            REG.REPARATIE = 1;
            REG.VERBERGEN = 0;
          },
          .current = [] {
            REP.clear();
            REP.NUMMER = 1;
            REP.RELATIE = 1;
            REL.clear();
            REL.NUMMER = 1;
            REL.SOORT = "D";
          }};
}

}  // namespace

void register_windows() {
  // Procedures whose result is passed on use `run_result` with `.result`; the others use
  // `run_typed` and leave `.result` out. `.report` names a function without calling it, so its
  // declaration is not built while this list is written out.
  rt::ui::register_windows(
      "Ovprint",
      {
          // The mail of a document: the recipient, the body's file, an extra file, the
          // terms (1 sales, 2 purchase) and the flyer. By SMTP it sends as it opens.
          {.procedure = "WindowSendMail", .kind = DeclKind::Process,
           .run_typed = [](const rt::ui::Arguments& a) {
             // The last two arguments are read as bytes, in line with the two Byte parameters; a
             // new argument needs its place in the lambda, the parameters and the call alike.
             WindowSendMail(a.text(0), a.text(1), a.text(2), a.byte_at(3), a.byte_at(4));
           },
           .parameters = {{}, {}, {}, {.type = ArgType::Byte}, {.type = ArgType::Byte}},
           .calls = {{"klant@example.nl", "", "", "0", "0"}}},

          // The picking list of the current sales order: from its options window (preview,
          // the administration's sort, delivery only, without extended texts, pictures, a
          // letter) and from the order list's batch print (straight to the printer).
          {.procedure = "ReportPaklijst", .kind = DeclKind::Report,
           .run_result = [](const rt::ui::Arguments& a) {
             // The index of each read is its place in `parameters`: the third call, "1", "R", "0",
             // "0", "0", "P", gives byte 1, text "R", three zero bytes and text "P".
             return Result::of_byte(
                 ReportPaklijst(a.byte_at(0), a.text(1), a.byte_at(2), a.byte_at(3), a.byte_at(4), a.text(5)));
           },
           .result = ArgType::Byte,
           .parameters = {byte, text, byte, byte, byte, text},
           .calls = {{"0", "R", "0", "0", "0", ""}, {"0", "L", "1", "1", "1", "P"}, {"1", "R", "0", "0", "0", "P"}},
           .report = picking_list},
          {.procedure = "ReportPaklijstLandscape", .kind = DeclKind::Report,
           .run_result = [](const rt::ui::Arguments& a) {
             // Shares picking_list with ReportPaklijst but takes only the first three of its
             // arguments.
             return Result::of_byte(ReportPaklijstLandscape(a.byte_at(0), a.text(1), a.byte_at(2)));
           },
           .result = ArgType::Byte,
           .parameters = {byte, text, byte},
           .calls = {{"0", "R", "0"}, {"0", "L", "1"}},
           .report = picking_list},
          {.procedure = "ReportOntvangenGoederen", .kind = DeclKind::Report,
           .run_result = [](const rt::ui::Arguments& a) {
             return Result::of_byte(ReportOntvangenGoederen(a.byte_at(0), a.text(1), a.byte_at(2)));
           },
           .result = ArgType::Byte,
           .parameters = {byte, text, byte},
           .calls = {{"0", "R", "0"}, {"0", "L", "1"}},
           .report = goods_received},
          {.procedure = "ReportSubGrootboekkaart", .kind = DeclKind::Report,
           .run_typed = [](const rt::ui::Arguments& a) {
             ReportSubGrootboekkaart(a.long_at(0), a.short_at(1), a.byte_at(2), a.text(3));
           },
           .parameters = {lng, shrt, byte, text},
           .calls = {{"1", "2026", "1", ""}, {"1", "2026", "1", "E"}},
           .report = account_card},
          // The reference date is a day number, passed as a LONG.
          {.procedure = "ReportOpenposten", .kind = DeclKind::Report,
           .run_typed = [](const rt::ui::Arguments& a) {
             ReportOpenposten(a.text(0), a.long_at(1), a.text(2), a.text(3), a.byte_at(4));
           },
           .parameters = {text, lng, text, text, byte},
           .calls = {{"D", "80010", "N", "", "0"}, {"C", "80010", "U", "E", "1"}},
           .report = open_items},
          {.procedure = "ReportPrijslijst", .kind = DeclKind::Report,
           .run_typed = [](const rt::ui::Arguments& a) {
             // Eleven arguments, with shorts, longs and bytes mixed, so one shifted index reads a
             // value as the wrong type. In the third call the lone "1" is at index 5, a byte.
             ReportPrijslijst(a.text(0), a.text(1), a.short_at(2), a.long_at(3), a.byte_at(4), a.byte_at(5),
                              a.byte_at(6), a.long_at(7), a.text(8), a.text(9), a.long_at(10));
           },
           .parameters = {text, text, shrt, lng, byte, byte, byte, lng, text, text, lng},
           .calls = {{"", "C", "0", "0", "0", "0", "0", "0", "", "", "0"},
                     {"", "O", "0", "0", "0", "0", "0", "0", "", "E", "0"},
                     {"", "G", "0", "0", "0", "1", "0", "0", "", "E", "0"}},
           .report = price_list},
          // The documents, as their print windows call them: on paper (the preview) and as
          // a sheet, in the own design (layout 0).
          {.procedure = "ReportOfferte", .kind = DeclKind::Report,
           .run_result = [](const rt::ui::Arguments& a) {
             return Result::of_byte(ReportOfferte(a.byte_at(0), a.byte_at(1), a.text(2), a.text(3)));
           },
           .result = ArgType::Byte,
           .parameters = {byte, byte, text, text},
           .calls = {{"0", "0", "", ""}, {"0", "0", "E", ""}},
           .report = sales_order_document},
          {.procedure = "ReportBevestiging", .kind = DeclKind::Report,
           .run_result = [](const rt::ui::Arguments& a) {
             // Both calls stop after five values, so index 5 is read while the argument is left
             // out; its parameter therefore has to stay optional.
             return Result::of_byte(
                 ReportBevestiging(a.byte_at(0), a.byte_at(1), a.byte_at(2), a.text(3), a.text(4), a.text(5)));
           },
           .result = ArgType::Byte,
           .parameters = {byte, byte, byte, text, text, optional_text},
           .calls = {{"0", "0", "0", "", ""}, {"0", "0", "0", "E", ""}},
           .report = sales_order_document},
          {.procedure = "ReportInkooporder", .kind = DeclKind::Report,
           .run_result = [](const rt::ui::Arguments& a) {
             return Result::of_byte(ReportInkooporder(a.byte_at(0), a.byte_at(1), a.text(2), a.text(3), a.byte_at(4)));
           },
           .result = ArgType::Byte,
           .parameters = {byte, byte, text, text, byte},
           .calls = {{"0", "0", "", "", "0"}, {"0", "0", "E", "", "0"}},
           .report = purchase_order_document},
          {.procedure = "ReportAanvraag", .kind = DeclKind::Report,
           .run_result = [](const rt::ui::Arguments& a) {
             return Result::of_byte(ReportAanvraag(a.byte_at(0), a.byte_at(1), a.text(2), a.text(3)));
           },
           .result = ArgType::Byte,
           .parameters = {byte, byte, text, text},
           .calls = {{"0", "0", "", ""}, {"0", "0", "E", ""}},
           .report = purchase_order_document},
          {.procedure = "ReportPakbon", .kind = DeclKind::Report,
           .run_typed = [](const rt::ui::Arguments& a) { ReportPakbon(a.byte_at(0), a.byte_at(1), a.byte_at(2), a.text(3)); },
           .parameters = {byte, byte, byte, text},
           .calls = {{"0", "0", "0", ""}, {"0", "1", "0", ""}},
           .report = packing_slip_document},
          {.procedure = "ReportVerkoopFactuur", .kind = DeclKind::Report,
           .run_result = [](const rt::ui::Arguments& a) {
             // The result is cast to a byte to fit `of_byte`; a wider number would keep only its
             // low eight bits, so 256 would arrive as 0. The fifth argument is optional and left
             // out by both calls, which differ in the second byte.
             return Result::of_byte(
                 static_cast<std::uint8_t>(ReportVerkoopFactuur(a.byte_at(0), a.byte_at(1), a.byte_at(2), a.text(3), a.text(4))));
           },
           .result = ArgType::Byte,
           .parameters = {byte, byte, byte, text, optional_text},
           .calls = {{"0", "0", "0", ""}, {"0", "1", "0", ""}},
           .report = invoice_document},
          {.procedure = "ReportAfroepContract", .kind = DeclKind::Report,
           .run_result = [](const rt::ui::Arguments& a) {
             // The same order of types as ReportInkooporder, but here the last byte is optional;
             // all three calls still give it.
             return Result::of_byte(ReportAfroepContract(a.byte_at(0), a.byte_at(1), a.text(2), a.text(3), a.byte_at(4)));
           },
           .result = ArgType::Byte,
           .parameters = {byte, byte, text, text, optional_byte},
           .calls = {{"0", "0", "", "", "0"}, {"0", "0", "E", "", "0"}, {"0", "0", "", "", "1"}},
           .report = call_off_document},
          {.procedure = "ReportAanmaning", .kind = DeclKind::Report,
           .run_typed = [](const rt::ui::Arguments& a) {
             // The first argument is the reminder, 1, and equals the AAF.ID set in
             // reminder_document. The calls turn the bytes at index 2 and 3 on in turn, never
             // both.
             ReportAanmaning(a.long_at(0), a.byte_at(1), a.byte_at(2), a.byte_at(3), a.text(4), a.text(5), a.byte_at(6));
           },
           .parameters = {lng, byte, byte, byte, text, text, byte},
           .calls = {{"1", "0", "0", "1", "", "", "0"}, {"1", "0", "1", "0", "", "", "0"}},
           .report = reminder_document},
          // The statement's date is a day number, passed as a LONG.
          {.procedure = "ReportRekeningOverzicht", .kind = DeclKind::Report,
           .run_result = [](const rt::ui::Arguments& a) {
             // Nine arguments are read and the call gives eight: the last, at index 8, is the
             // optional byte.
             return Result::of_byte(ReportRekeningOverzicht(a.byte_at(0), a.byte_at(1), a.byte_at(2), a.byte_at(3),
                                                            a.byte_at(4), a.long_at(5), a.text(6), a.long_at(7),
                                                            a.byte_at(8)));
           },
           .result = ArgType::Byte,
           .parameters = {byte, byte, byte, byte, byte, lng, text, lng, optional_byte},
           .calls = {{"0", "0", "1", "0", "1", "80010", "", "1"}},
           .report = statement_document},
          {.procedure = "ReportReparatie", .kind = DeclKind::Report,
           .run_result = [](const rt::ui::Arguments& a) {
             return Result::of_byte(ReportReparatie(a.byte_at(0), a.byte_at(1), a.byte_at(2), a.text(3)));
           },
           .result = ArgType::Byte,
           .parameters = {byte, byte, byte, text},
           .calls = {{"0", "0", "0", ""}, {"0", "1", "2", ""}},
           .report = repair_document},
          {.procedure = "ReportArtikelEtiket", .kind = DeclKind::Report,
           .run_typed = [](const rt::ui::Arguments& a) {
             ReportArtikelEtiket(a.text(0), a.text(1), a.text(2), a.text(3), a.byte_at(4), a.short_at(5), a.byte_at(6));
           },
           .parameters = {text, text, text, text, byte, shrt, byte},
           .calls = {{"2 rij", "", "", "", "0", "1", "0"}, {"2 rij", "V", "", "tekst", "0", "2", "1"}},
           .report = article_label},
          {.procedure = "ReportPakbonEtiket", .kind = DeclKind::Report,
           .run_typed = [](const rt::ui::Arguments& a) { ReportPakbonEtiket(a.byte_at(0), a.short_at(1), a.short_at(2)); },
           .parameters = {byte, shrt, shrt},
           .calls = {{"0", "1", "3"}},
           .report = shipping_label},
      });
}

}  // namespace ovprint
