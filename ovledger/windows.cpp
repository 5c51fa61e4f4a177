#include "ovledger/windows.h"

#include "ovledger/ledger/correction.h"
#include "ovledger/ledger/entry_form.h"
#include "ovledger/ledger/line_form.h"
#include "ovledger/ledger/received_invoices.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "runtime/core/date.h"
#include "runtime/ui/kit/registry.h"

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
                  });
}

}  // namespace ovledger
