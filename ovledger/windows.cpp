#include "ovledger/windows.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovledger/ledger/browse_journal.h"
#include "ovledger/ledger/copy_entry.h"
#include "ovledger/ledger/correction.h"
#include "ovledger/ledger/entry_form.h"
#include "ovledger/ledger/ledger_card.h"
#include "ovledger/ledger/ledger_reports.h"
#include "ovledger/ledger/line_form.h"
#include "ovledger/ledger/quick_entry.h"
#include "ovledger/ledger/received_invoices.h"
#include "ovledger/receivables/booking_proposal.h"
#include "ovledger/receivables/clieop03.h"
#include "ovledger/receivables/dashboard.h"
#include "ovledger/receivables/payment_requests.h"
#include "ovledger/receivables/receivable_reports.h"
#include "ovledger/receivables/reminder_history.h"
#include "ovledger/receivables/reminder_run.h"
#include "ovledger/receivables/sepa.h"
#include "ovledger/receivables/statement_import.h"
#include "ovledger/statements/annual_accounts.h"
#include "ovledger/statements/audit_file.h"
#include "ovledger/statements/balances_list.h"
#include "ovledger/statements/journal_exchange.h"
#include "ovledger/statements/period_overview.h"
#include "ovledger/statements/statements.h"
#include "ovledger/statements/vat_return_report.h"
#include "ovledger/statements/year_end_window.h"
#include "runtime/core/date.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/kit/registry.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ovledger {

using rt::ui::DeclKind;
using rt::ui::Request;

namespace {

// The entry form's telebanking entry of payments in the buffer, as it calls the options window
// of a payment file: dated today, in journal 1.
void prime_telebanking_entry() {
  DBJ.clear();
  DBJ.BOEKJAAR = static_cast<std::int16_t>(rt::year_of(rt::today()));
  DBJ.DAGBOEK = 1;
  DBJ.DATUM = rt::today();
  DBJ.OPDRACHT = "B";
}

// A caller primes a new entry's year (and journal) before the form opens.
void prime_walked_entry() {
  DBJ.clear();
  DBJ.BOEKJAAR = static_cast<std::int16_t>(rt::year_of(GLO::BOEKINGSDATUM.load() != 0 ? GLO::BOEKINGSDATUM.load()
                                                                                        : rt::today()));
}

// The receivables' reports read the work table their window filled, of the kind it gathered.
rt::ui::ReportDecl open_items_work_table() {
  return {.tables = {Access::OPENPOSTEN, Access::RELATIE},
          .qualify = {},
          .current = [] { REL.clear(); },
          .prepare = [] { BST::OPENPOSTEN = "\\001\\OPPWALK"; },
          .shows = {}};
}

// The payment behaviour reads the relations' ledger lines with their entries.
rt::ui::ReportDecl ledger_lines_of_relations() {
  return {.tables = {Access::GROOTBOEKJOURNAAL, Access::RELATIE, Access::DAGBOEKJOURNAAL},
          // An invoice of relation 1 and its payments in two parts.
          .qualify = [](const rt::FileManager& table, rt::Record&, int i) {
            if (&table == Access::GROOTBOEKJOURNAAL) {
              GBJ.BOEKJAAR = 2026;
              GBJ.RELATIE = 1;
              GBJ.FACTUUR = 1;
              GBJ.ORGID = 0;
              GBJ.BEDRAG = rt::Decimal(i == 1 ? 100 : -50);
            }
            if (&table == Access::RELATIE) {
              REL.NUMMER = i;
              REL.SOORT = "D";
            }
          },
          .current = {},
          .prepare = {},
          .shows = {"1 rij"}};
}

// The rows the balances list reads: three debtors, each with a line of 2026 in a period of
// its own.
rt::ui::ReportDecl balances_list_rows() {
  return rt::ui::ReportDecl{.tables = {Access::RELATIE, Access::GROOTBOEKJOURNAAL},
                            .qualify = [](const rt::FileManager& table, rt::Record& row, int i) {
                              if (&table == Access::RELATIE) {
                                auto& relation = static_cast<RELATIE&>(row);
                                relation.NUMMER = i;
                                relation.SOORT = "D";
                              } else {
                                auto& line = static_cast<GROOTBOEKJOURNAAL&>(row);
                                line.BOEKJAAR = 2026;
                                line.RELATIE = i;
                                line.PERIODE = static_cast<std::uint8_t>(i);
                              }
                            }};
}

// The statements' year, periods and subtotal level.
std::vector<rt::ui::Parameter> statement_parameters() {
  return {{.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Byte},
          {.type = rt::ui::ArgType::Byte}};
}

// Three accounts of `kind` with a line each in 2026, periods 1 to 3.
rt::ui::ReportDecl statement_rows(const char* kind) {
  return rt::ui::ReportDecl{
      .tables = {Access::SCHEMA, Access::GROOTBOEKJOURNAAL},
      .qualify = [kind](const rt::FileManager& table, rt::Record& row, int i) {
        if (&table == Access::SCHEMA) {
          auto& account = static_cast<SCHEMA&>(row);
          account.NUMMER = 1000 + i;
          account.SOORT = kind;
        } else {
          auto& line = static_cast<GROOTBOEKJOURNAAL&>(row);
          line.BOEKJAAR = 2026;
          line.PERIODE = static_cast<std::uint8_t>(i);
          line.REKENING = 1000 + i;
        }
      }};
}

}  // namespace

void register_windows() {
  rt::ui::register_windows(
      "Ovledger", {
                      // The entry in the buffer; the entries list passes the period, the
                      // received invoice and the document waiting to be booked.
                      {.procedure = "UpdateDagboekJournaal", .kind = DeclKind::Document,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         UpdateDagboekJournaal(a.byte_at(0), a.long_at(1), a.long_at(2));
                       },
                       .parameters = {{.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Long},
                                      {.type = rt::ui::ArgType::Long}},
                       .calls = {{"0", "0", "0"}},
                       .before = prime_walked_entry,
                       .document = entry_document},
                      // A line of the entry in the buffer, from the entry form's line list.
                      {.procedure = "UpdateGrootboekJournaal", .kind = DeclKind::Form, .run = UpdateGrootboekJournaal,
                       .form = line_form},
                      {.procedure = "UpdateGrootboekJournaalCorrectie", .kind = DeclKind::Form,
                       .run = UpdateGrootboekJournaalCorrectie, .requests = {Request::Change, Request::View},
                       .form = correction_form},
                      // The entries of the journal in the DAGBOEK buffer, per period.
                      {.procedure = "BrowseDagboekJournaal", .kind = DeclKind::List, .run = BrowseDagboekJournaal,
                       .list = [](std::string_view) { return journal_entries_list(); }},
                      // The quick booking of a purchase invoice over the header the list primed.
                      {.procedure = "InsertDagboekJournaal", .kind = DeclKind::Settings,
                       .run_typed = [](const rt::ui::Arguments& a) { InsertDagboekJournaal(a.byte_at(0)); },
                       .parameters = {{.type = rt::ui::ArgType::Byte}}, .calls = {{"0"}}, .before = prime_walked_entry},
                      {.procedure = "CopyDagboekjournaal", .kind = DeclKind::Settings,
                       .run_typed = [](const rt::ui::Arguments& a) { CopyDagboekjournaal(a.long_at(0)); },
                       .parameters = {{.type = rt::ui::ArgType::Long}}, .calls = {{"1"}}},
                      // The ledger cards: of one account (its number as text), the accounts with
                      // their figures, and of one cost centre.
                      {.procedure = "BrowseGrootboekkaart", .kind = DeclKind::List, .run_with = BrowseGrootboekkaart,
                       .arguments = {"1000"},
                       .list = [](std::string_view account) {
                         return ledger_card_list(static_cast<std::int32_t>(std::atol(std::string(account).c_str())));
                       }},
                      {.procedure = "BrowseGrootboekkaartMulti", .kind = DeclKind::List, .run = BrowseGrootboekkaartMulti,
                       .list = [](std::string_view) { return ledger_accounts_list(); }},
                      {.procedure = "BrowseGrootboekKostenplaats", .kind = DeclKind::List,
                       .run_with = BrowseGrootboekKostenplaats, .arguments = {""},
                       .list = [](std::string_view) { return cost_centre_card_list(0); }},
                      // The received invoices still to book, of one supplier or all, chosen
                      // for a purchase entry.
                      {.procedure = "SelectOntvangenFactuur2017", .kind = DeclKind::List,
                       .run_typed = [](const rt::ui::Arguments& a) { SelectOntvangenFactuur2017(a.long_at(0)); },
                       .parameters = {{.type = rt::ui::ArgType::Long, .optional = true}},
                       .calls = {{"0"}},
                       .requests = {Request::None, Request::Select, Request::View},
                       .list_typed = [](const rt::ui::Arguments& a) { return received_invoices_2017(a.long_at(0)); }},
                      {.procedure = "SelectOntvangenFactuur", .kind = DeclKind::List, .run = SelectOntvangenFactuur,
                       .requests = {Request::None, Request::Select, Request::View},
                       .list = [](std::string_view) { return received_orders(); }},
                      {.procedure = "UpdateTeOntvangenFacturen", .kind = DeclKind::Form, .run = UpdateTeOntvangenFacturen,
                       // Its list also deletes through it, on the row it shows.
                       .requests = {Request::View}, .form = received_invoice_form},
                      // The journal's print options, from the entries list with its journal in
                      // the buffer, its book year and period (0: the whole year).
                      {.procedure = "PresetDagboekJournaal", .kind = DeclKind::PrintOptions,
                       .run_typed = [](const rt::ui::Arguments& a) { PresetDagboekJournaal(a.short_at(0), a.byte_at(1)); },
                       .parameters = {{.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Byte}},
                       .calls = {{"2026", "0"}, {"2026", "5"}},
                       .print_options_typed = [](const rt::ui::Arguments& a) {
                         return reports::journal_options(a.short_at(0), a.byte_at(1));
                       }},
                      // The recapitulations, from the frame's menu on threads of their own.
                      {.procedure = "PresetRecapitulatieGrootboek", .kind = DeclKind::PrintOptions,
                       .run = PresetRecapitulatieGrootboek,
                       .print_options_typed = [](const rt::ui::Arguments&) { return reports::recap_account_options(); }},
                      {.procedure = "PresetRecapitulatieDagboek", .kind = DeclKind::PrintOptions,
                       .run = PresetRecapitulatieDagboek,
                       .print_options_typed = [](const rt::ui::Arguments&) { return reports::recap_journal_options(); }},
                      {.procedure = "PresetRecapitulatieGrootboekKostenplaats", .kind = DeclKind::PrintOptions,
                       .run = PresetRecapitulatieGrootboekKostenplaats,
                       .print_options_typed = [](const rt::ui::Arguments&) {
                         return reports::recap_cost_centre_options();
                       }},
                      // The ledger card's print options: from the menu all accounts (three empty
                      // texts), from a card its account, book year and period tab.
                      {.procedure = "PresetGrootboekkaart", .kind = DeclKind::PrintOptions,
                       .run_typed = [](const rt::ui::Arguments& a) { PresetGrootboekkaart(a.text(0), a.text(1), a.text(2)); },
                       .parameters = {{}, {}, {}},
                       .calls = {{"", "", ""}, {"4000", "2026", "0"}, {"4000", "2026", "3"}},
                       .print_options_typed = [](const rt::ui::Arguments& a) {
                         return reports::card_options(a.text(0), a.text(1), a.text(2));
                       }},
                      // The cost-centre card's: from the menu all (two empty texts), from the
                      // cost-centre card its own.
                      {.procedure = "PresetGrootboekKostenplaats", .kind = DeclKind::PrintOptions,
                       .run_typed = [](const rt::ui::Arguments& a) { PresetGrootboekKostenplaats(a.text(0), a.text(1)); },
                       .parameters = {{}, {}},
                       .calls = {{"", ""}, {"1", "2026"}},
                       .print_options_typed = [](const rt::ui::Arguments& a) {
                         return reports::cost_centre_card_options(a.text(0), a.text(1));
                       }},
                      // What debtors owe and how they pay: the statement of one debtor, the
                      // ageing and the payment behaviour of debtors or creditors.
                      {.procedure = "PresetRekeningoverzicht", .kind = DeclKind::PrintOptions,
                       .run = PresetRekeningoverzicht,
                       .print_options_typed = [](const rt::ui::Arguments&) {
                         return receivables::statement_options(std::make_shared<receivables::StatementChoice>());
                       }},
                      // From the menu, once for debtors and once for creditors.
                      {.procedure = "PresetOuderdomsanalyse", .kind = DeclKind::PrintOptions,
                       .run_with = PresetOuderdomsanalyse, .arguments = {"D", "C"},
                       .print_options_typed = [](const rt::ui::Arguments& a) {
                         return receivables::ageing_options(a.text(0));
                       }},
                      // The ageing window's report and sheet over the work table it filled: the
                      // kind, the date as a day number, the three limits, the order, the territory.
                      {.procedure = "ReportOuderdomsanalyse", .kind = DeclKind::Report,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         ReportOuderdomsanalyse(a.text(0), a.long_at(1), a.short_at(2), a.short_at(3), a.short_at(4),
                                                a.text(5), a.text(6));
                       },
                       .parameters = {{}, {.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Short},
                                      {.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Short}, {}, {}},
                       .calls = {{"D", "80010", "30", "60", "90", "U", ""}, {"C", "80010", "30", "60", "90", "N", ""}},
                       .report = open_items_work_table},
                      {.procedure = "ExcelOuderdomsanalyse", .kind = DeclKind::Report,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         ExcelOuderdomsanalyse(a.text(0), a.long_at(1), a.short_at(2), a.short_at(3), a.short_at(4),
                                               a.text(5), a.text(6));
                       },
                       .parameters = {{}, {.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Short},
                                      {.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Short}, {}, {}},
                       .calls = {{"D", "80010", "30", "60", "90", "N", ""}, {"C", "80010", "30", "60", "90", "U", ""}},
                       .report = open_items_work_table},
                      {.procedure = "PresetBetalingsgedrag", .kind = DeclKind::PrintOptions,
                       .run_with = PresetBetalingsgedrag, .arguments = {"D", "C"},
                       .print_options_typed = [](const rt::ui::Arguments& a) {
                         return receivables::payment_behaviour_options(a.text(0));
                       }},
                      // The kind, the book year, the year before too, one relation (0 all), the
                      // short list, the output.
                      {.procedure = "ReportBetalingsgedrag", .kind = DeclKind::Report,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         ReportBetalingsgedrag(a.text(0), a.short_at(1), a.byte_at(2), a.long_at(3), a.byte_at(4),
                                               a.text(5));
                       },
                       .parameters = {{}, {.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Byte},
                                      {.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Byte}, {}},
                       // The sheet's rows are those of the relations paid: the walk's three rows
                       // make one.
                       .calls = {{"D", "2026", "0", "0", "0", "P"}, {"D", "2026", "1", "0", "1", "P"},
                                 {"D", "2026", "0", "1", "0", "P"}},
                       .report = ledger_lines_of_relations},
                      // SEPA: the journal-entry form's choices of order kind and format, and
                      // the options window of the file, over a telebanking entry in the buffer.
                      {.procedure = "GetOpdrachtSoort", .kind = DeclKind::Window,
                       .run_result = [](const rt::ui::Arguments&) { return rt::ui::Result::of_text(GetOpdrachtSoort()); },
                       .result = rt::ui::ArgType::String},
                      {.procedure = "KeuzeTelebankierenExport", .kind = DeclKind::Window,
                       .run_result = [](const rt::ui::Arguments& a) {
                         return rt::ui::Result::of_text(KeuzeTelebankierenExport(a.text(0)));
                       },
                       .result = rt::ui::ArgType::String, .parameters = {{}}, .calls = {{"B"}, {"I"}}},
                      {.procedure = "PresetTelebankierenSepa", .kind = DeclKind::Settings,
                       .run_result = [](const rt::ui::Arguments& a) {
                         return rt::ui::Result::of_short(PresetTelebankierenSepa(a.long_at(0), a.real_at(1), a.text(2)));
                       },
                       .result = rt::ui::ArgType::Short,
                       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Real}, {}},
                       .calls = {{"2", "30.00", "NL91ABNA0417164300"}, {"1", "5.00", ""}},
                       .before = prime_telebanking_entry},
                      // The entry open in the entry form, its line in the buffer.
                      {.procedure = "PresetGrootboekJournaal", .kind = DeclKind::PrintOptions,
                       .run = PresetGrootboekJournaal,
                       .print_options_typed = [](const rt::ui::Arguments&) { return reports::entry_print_options(); }},
                      // The VAT return: its window from the Grootboek menu, on a thread of its
                      // own, and the report it prints for a quarter of a year.
                      {.procedure = "PresetBtwAangifte", .kind = DeclKind::Settings, .run = PresetBtwAangifte},
                      {.procedure = "ReportBtwAangifte", .kind = DeclKind::Report,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         ReportBtwAangifte(a.short_at(0), a.byte_at(1), a.text(2));
                       },
                       .parameters = {{.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Byte}, {}},
                       .calls = {{"2026", "1", "K"}, {"2026", "0", "J"}},
                       .report = [] {
                         return rt::ui::ReportDecl{
                             .tables = {Access::BASISJAAR, Access::SCHEMA, Access::GROOTBOEKJOURNAAL},
                             .qualify = [](const rt::FileManager& table, rt::Record& row, int i) {
                               if (&table == Access::BASISJAAR) {
                                 auto& year = static_cast<BASISJAAR&>(row);
                                 year.NUMMER = GLO::ADMIN.load();
                                 year.JAAR = static_cast<std::int16_t>(2025 + i);
                               } else if (&table == Access::SCHEMA) {
                                 static_cast<SCHEMA&>(row).OB = i == 1 ? "1a" : i == 2 ? "5b" : "4b";
                               } else {
                                 auto& line = static_cast<GROOTBOEKJOURNAAL&>(row);
                                 line.BOEKJAAR = 2026;
                                 line.PERIODE = static_cast<std::uint8_t>(i);
                               }
                             }};
                       }},
                      // The period overview: its window from the Grootboek menu, and the
                      // overview it runs by month, by quarter to paper and by year to a sheet.
                      {.procedure = "PresetPeriodeOverzicht", .kind = DeclKind::PrintOptions,
                       .run = PresetPeriodeOverzicht,
                       .print_options_typed = [](const rt::ui::Arguments&) {
                         return statements::period_overview_options();
                       }},
                      {.procedure = "ReportPeriodeoverzicht", .kind = DeclKind::Report,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         ReportPeriodeoverzicht(a.text(0), a.short_at(1), a.short_at(2), a.short_at(3), a.byte_at(4),
                                                a.byte_at(5), a.byte_at(6), a.text(7));
                       },
                       .parameters = {{}, {.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Short},
                                      {.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Byte},
                                      {.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Byte}, {}},
                       .calls = {{"M", "2026", "0", "12", "1", "0", "1", "P"},
                                 {"K", "2026", "1", "4", "0", "1", "1", "P"},
                                 {"J", "2026", "2026", "2026", "0", "0", "0", "E"}},
                       .report = [] {
                         return rt::ui::ReportDecl{
                             .tables = {Access::SCHEMA, Access::GROOTBOEKJOURNAAL},
                             .qualify = [](const rt::FileManager& table, rt::Record& row, int) {
                               if (&table == Access::GROOTBOEKJOURNAAL) static_cast<GROOTBOEKJOURNAAL&>(row).BOEKJAAR = 2026;
                             }};
                       }},
                      // The balances list: its window from the Debiteuren and Crediteuren menus
                      // with the kind, and the list and the sheet it runs for a year and periods.
                      {.procedure = "PresetSaldilijst", .kind = DeclKind::PrintOptions,
                       .run_typed = [](const rt::ui::Arguments& a) { PresetSaldilijst(a.text(0)); },
                       .parameters = {{}},
                       .calls = {{"D"}, {"C"}},
                       .print_options_typed = [](const rt::ui::Arguments& a) {
                         return statements::balances_list_options(a.text(0));
                       }},
                      {.procedure = "ReportSaldilijst", .kind = DeclKind::Report,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         ReportSaldilijst(a.text(0), a.short_at(1), a.byte_at(2), a.byte_at(3));
                       },
                       .parameters = {{}, {.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Byte},
                                      {.type = rt::ui::ArgType::Byte}},
                       .calls = {{"D", "2026", "0", "12"}},
                       .report = balances_list_rows},
                      {.procedure = "ExcelSaldilijst", .kind = DeclKind::Report,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         ExcelSaldilijst(a.text(0), a.short_at(1), a.byte_at(2), a.byte_at(3));
                       },
                       .parameters = {{}, {.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Byte},
                                      {.type = rt::ui::ArgType::Byte}},
                       .calls = {{"D", "2026", "0", "12"}},
                       .report = balances_list_rows},
                      // ---- The ledger statements: their options window from the Grootboek menu
                      // (one per kind), the printed statements it calls on its thread and the
                      // sheets it starts on threads of their own.
                      {.procedure = "PresetReportBalans", .kind = DeclKind::PrintOptions,
                       .run_typed = [](const rt::ui::Arguments& a) { PresetReportBalans(a.text(0)); },
                       .parameters = {{}},
                       .calls = {{"B"}, {"V"}, {"K"}},
                       .print_options_typed = [](const rt::ui::Arguments& a) {
                         return statements::statement_options(a.text(0));
                       }},
                      {.procedure = "ReportBalans", .kind = DeclKind::Report,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         ReportBalans(a.short_at(0), a.byte_at(1), a.byte_at(2), a.byte_at(3));
                       },
                       .parameters = statement_parameters(),
                       .calls = {{"2026", "0", "12", "0"}, {"2026", "1", "12", "2"}},
                       .report = [] { return statement_rows("B"); }},
                      {.procedure = "ReportVerliesWinst", .kind = DeclKind::Report,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         ReportVerliesWinst(a.short_at(0), a.byte_at(1), a.byte_at(2), a.byte_at(3));
                       },
                       .parameters = statement_parameters(),
                       .calls = {{"2026", "0", "12", "0"}, {"2026", "1", "12", "2"}},
                       .report = [] { return statement_rows("W"); }},
                      {.procedure = "ReportKolommenbalans", .kind = DeclKind::Report,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         ReportKolommenbalans(a.short_at(0), a.byte_at(1), a.byte_at(2), a.byte_at(3), a.text(4));
                       },
                       .parameters = [] {
                         std::vector<rt::ui::Parameter> p = statement_parameters();
                         p.push_back({});
                         return p;
                       }(),
                       .calls = {{"2026", "0", "12", "0", "P"}, {"2026", "1", "12", "2", "P"}},
                       .report = [] { return statement_rows("B"); }},
                      {.procedure = "ExcelBalans", .kind = DeclKind::Report,
                       .run_typed = [](const rt::ui::Arguments& a) { ExcelBalans(a.text(0), a.text(1), a.text(2)); },
                       .parameters = {{}, {}, {}},
                       .calls = {{"2026", "0", "12"}},
                       .report = [] { return statement_rows("B"); }},
                      {.procedure = "ExcelVerliesWinst", .kind = DeclKind::Report,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         ExcelVerliesWinst(a.text(0), a.text(1), a.text(2));
                       },
                       .parameters = {{}, {}, {}},
                       .calls = {{"2026", "0", "12"}},
                       .report = [] { return statement_rows("W"); }},
                      {.procedure = "ExcelKolommenbalans", .kind = DeclKind::Report,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         ExcelKolommenbalans(a.text(0), a.text(1), a.text(2));
                       },
                       .parameters = {{}, {}, {}},
                       .calls = {{"2026", "1", "12"}},
                       .report = [] { return statement_rows("W"); }},
                      // ---- The year transition: its window from the Grootboek menu.
                      {.procedure = "PresetJaarovergang", .kind = DeclKind::Settings, .run = PresetJaarovergang},
                      {.procedure = "UpdateBoekingsregel", .kind = DeclKind::Form, .run = UpdateBoekingsregel,
                       .form = statements::booking_rule_form},
                      // ---- The annual accounts into a workbook template: the window of the balance
                      // sheet and of the profit and loss, from the Grootboek menu's "Jaarrekening".
                      {.procedure = "PresetJaarrekening", .kind = DeclKind::Settings, .run_with = PresetJaarrekening,
                       .arguments = {"B", "V"}},
                      // ---- The audit file of a fiscal year: its window from the Grootboek menu, on a
                      // thread of its own.
                      {.procedure = "PresetAudit", .kind = DeclKind::Settings, .run = PresetAudit},
                      // ---- The journal exchange: its import and export windows from the frame's
                      // Bestand menu, each on a thread of its own.
                      {.procedure = "PresetImporterenJournaalposten", .kind = DeclKind::Settings,
                       .run = PresetImporterenJournaalposten},
                      {.procedure = "PresetExporterenJournaalposten", .kind = DeclKind::Settings,
                       .run = PresetExporterenJournaalposten},
                      // ---- The CLIEOP03 payment file: its options window, from the entry form
                      // with the telebanking entry in the buffer (count and total of its orders).
                      {.procedure = "PresetTelebankierenClieop03", .kind = DeclKind::Settings,
                       .run_result = [](const rt::ui::Arguments& a) {
                         return rt::ui::Result::of_short(PresetTelebankierenClieop03(a.long_at(0), a.real_at(1)));
                       },
                       .result = rt::ui::ArgType::Short,
                       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Real}},
                       .calls = {{"2", "150.00"}},
                       .before = prime_telebanking_entry},
                      // Bank statements and payment requests: the booking proposals that steer
                      // the import; the payment requests, from the frame's menu, and the form that
                      // shows one.
                      {.procedure = "UpdateBoekingsvoorstel", .kind = DeclKind::Form, .run = UpdateBoekingsvoorstel,
                       .form = receivables::booking_proposal_form},
                      {.procedure = "ImporterenDagafschriftCAMT", .kind = DeclKind::Window,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         ImporterenDagafschriftCAMT(a.short_at(0), a.short_at(1), a.byte_at(2));
                       },
                       .parameters = {{.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Short},
                                      {.type = rt::ui::ArgType::Byte}},
                       .calls = {{"2", "2026", "3"}}},
                      {.procedure = "BrowseTikkie", .kind = DeclKind::List, .run_with = BrowseTikkie, .arguments = {""},
                       .list = [](std::string_view) { return receivables::payment_request_list(); }},
                      {.procedure = "UpdateTikkie", .kind = DeclKind::Form, .run = UpdateTikkie,
                       .requests = {Request::View}, .form = receivables::payment_request_form},
                      // Reminders: the reminder run, at the reference date asked first; walked
                      // at today's.
                      {.procedure = "ProcessAanmaningen", .kind = DeclKind::List, .run = ProcessAanmaningen,
                       .list = [](std::string_view) { return receivables::reminder_run_list(rt::today()); }},
                      {.procedure = "ProcessRekeningoverzichten", .kind = DeclKind::List,
                       .run = ProcessRekeningoverzichten,
                       .list = [](std::string_view) { return receivables::statement_run_list(rt::today()); }},
                      {.procedure = "BrowseAanmaningen", .kind = DeclKind::List, .run = BrowseAanmaningen,
                       .list = [](std::string_view) { return receivables::reminder_history_list(); }},
                      // Dashboards: the key figures on pages chosen by buttons, from the frame's
                      // toolbar; the older one of the financial figures and one day's sales.
                      {.procedure = "WindowDashboard", .kind = DeclKind::Window, .run = WindowDashboard},
                      {.procedure = "WindowDashboardOud", .kind = DeclKind::Window, .run = WindowDashboardOud},
                  });
}

}  // namespace ovledger
