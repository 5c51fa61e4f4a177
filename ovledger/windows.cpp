#include "ovledger/windows.h"

#include "ovledger/ledger/browse_journal.h"
#include "ovledger/ledger/copy_entry.h"
#include "ovledger/ledger/correction.h"
#include "ovledger/ledger/entry_form.h"
#include "ovledger/ledger/ledger_card.h"
#include "ovledger/ledger/ledger_reports.h"
#include "ovledger/ledger/line_form.h"
#include "ovledger/ledger/quick_entry.h"
#include "ovledger/ledger/received_invoices.h"
#include "ovledger/receivables/reminder_history.h"
#include "ovledger/receivables/reminder_run.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "runtime/core/date.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/kit/registry.h"

#include <cstdlib>
#include <string>

namespace ovledger {

using rt::ui::DeclKind;
using rt::ui::Request;

namespace {

// A caller primes a new entry's year (and journal) before the form opens.
void prime_walked_entry() {
  DBJ.clear();
  DBJ.BOEKJAAR = static_cast<std::int16_t>(rt::year_of(GLO::BOEKINGSDATUM.load() != 0 ? GLO::BOEKINGSDATUM.load()
                                                                                        : rt::today()));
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
                      // The entry open in the entry form, its line in the buffer.
                      {.procedure = "PresetGrootboekJournaal", .kind = DeclKind::PrintOptions,
                       .run = PresetGrootboekJournaal,
                       .print_options_typed = [](const rt::ui::Arguments&) { return reports::entry_print_options(); }},
                      // Reminders: the reminder run, at the reference date asked first; walked
                      // at today's.
                      {.procedure = "ProcessAanmaningen", .kind = DeclKind::List, .run = ProcessAanmaningen,
                       .list = [](std::string_view) { return receivables::reminder_run_list(rt::today()); }},
                      {.procedure = "ProcessRekeningoverzichten", .kind = DeclKind::List,
                       .run = ProcessRekeningoverzichten,
                       .list = [](std::string_view) { return receivables::statement_run_list(rt::today()); }},
                      {.procedure = "BrowseAanmaningen", .kind = DeclKind::List, .run = BrowseAanmaningen,
                       .list = [](std::string_view) { return receivables::reminder_history_list(); }},
                  });
}

}  // namespace ovledger
