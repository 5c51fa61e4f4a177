/*
 * Builds a browse of the order lines that draw on one call-off contract line, with the balance of
 * that line beneath it. The ID comes in as text and becomes a number, after which the line and its
 * contract are read into the thread's record buffers and the declaration is made from them. The
 * texts on display live in one shared Figures object; the callbacks hold it, so it lasts as long
 * as they do. The tables have to be open first, because building the declaration already fetches.
 */
#include "ovtrade/calloff/call_off_deliveries.h"

#include <charconv>
#include <memory>
#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/call_off.h"
#include "ovlogic/documents.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"

namespace ovtrade::calloff {

namespace call_off_window {

using rt::ui::Align;
using rt::ui::ListControl;

struct Figures {
  std::uint16_t id = 0;
  std::string article, contracted, delivered, to_deliver, on_order, to_order, quantity;
};

// A line that is not found leaves CONTACT at 0, which clears the contract too, so nothing from an
// earlier read shows up in the caption or the article text.
void read_line(std::uint16_t id) {
  VAR.clear();
  VAR.ID = id;
  // The second clear also drops the ID that was put in as the search key.
  if (id == 0 || Access::VERKOOPAFROEPREGEL->try_fetch(VAR.IdKey) != rt::data::Status::Ok) VAR.clear();
  VAC.clear();
  VAC.NUMMER = VAR.CONTACT.value();
  if (VAR.CONTACT.value() == 0 || Access::VERKOOPAFROEPCONTRACT->try_fetch(VAC.NummerKey) != rt::data::Status::Ok)
    VAC.clear();
}

void balance(Figures& f) {
  const ovlogic::CallOffBalance b = ovlogic::call_off_balance(f.id);
  f.contracted = Ovlogic::DECIMAALNAARSTRING(b.contracted);
  f.delivered = Ovlogic::DECIMAALNAARSTRING(b.delivered);
  f.to_deliver = Ovlogic::DECIMAALNAARSTRING(b.to_deliver());
  f.on_order = Ovlogic::DECIMAALNAARSTRING(b.on_order);
  f.to_order = Ovlogic::DECIMAALNAARSTRING(b.to_order());
}

// With same_row a figure stands beside the one before it: delivered with still to deliver, on
// order with still to order.
ListControl figure(const char* name, const char* prompt, std::string& value, bool same_row) {
  return {.kind = ListControl::Kind::Display, .name = name, .text = prompt, .value = rt::ui::bind(value),
          .picture = "@s11", .same_row = same_row, .width = 50};
}

}  // namespace call_off_window

// Only trailing blanks are dropped and the rest must be digits to the end: "123  " gives 123,
// while "", "12a" and "-1" give 0, which read_line takes as no line.
std::uint16_t call_off_line_id(std::string_view text) {
  const std::string t = rt::rtrimmed(text);
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // Without the upper limit the cast to 16 bits would turn 70000 into 4464, the ID of another
  // line.
  if (ec != std::errc() || end != t.data() + t.size() || value > 65535) return 0;
  return static_cast<std::uint16_t>(value);
}

rt::ui::ListDecl call_off_deliveries(std::uint16_t id) {
  using namespace call_off_window;
  using Op = rt::Filter::Op;
  auto f = std::make_shared<Figures>();
  f->id = id;
  read_line(id);
  f->article = rt::rtrimmed(VAR.ARTIKEL) + " " + rt::rtrimmed(VAR.OMSCHRIJVING);

  rt::ui::ListDecl b;
  b.procedure = "BrowseAfroepContractRegel";
  b.access = Access::REGEL;
  b.relate = Relate::REGEL;
  b.caption = "Afroepcontract " + std::to_string(VAC.NUMMER.value());
  b.select_caption = b.caption;
  b.columns = {
      {.header = "Aantal", .value = rt::ui::bind(f->quantity), .width = 50, .picture = "@s11", .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Order", .field = &REG.VERKOOPORDER, .width = 44, .picture = "@n_8b", .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Pakbon", .field = &REG.VERKOOPPAKBON, .width = 44, .picture = "@n_8b", .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Datum", .field = &REG.MAGAZIJNDATUM, .width = 44, .picture = "@d6-b"},
  };
  b.orders = {{.tab = "Leveringen", .key = &REG.AfroepKey, .locator = false}};
  b.conditions = rt::Filter::where(REG.AFROEPCONTRACT, Op::Eq, std::int64_t{id});
  // The same test as in the contract form's deliveries list, so both leave out the same order
  // lines.
  b.filter = [] {
    return ovlogic::call_off_counts(REG.GELEVERD.value(), static_cast<std::int32_t>(REG.VERKOOPPAKBON.value()));
  };
  // One string serves all rows, so it is filled again from REG for the row at hand.
  b.on_row = [f] { f->quantity = Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value()); };
  b.on_reload = [f] { balance(*f); };
  b.controls = {
      {.kind = ListControl::Kind::Display, .name = "?LOC:Artikel", .text = "Artikel:", .value = rt::ui::bind(f->article),
       .picture = "@s56", .width = 220},
      figure("?LOC:Contract", "Contract:", f->contracted, false),
      figure("?LOC:Geleverd", "Geleverd:", f->delivered, false),
      figure("?LOC:NogTeLeveren", "Nog te leveren:", f->to_deliver, true),
      figure("?LOC:Besteld", "Besteld:", f->on_order, false),
      figure("?LOC:NogTeBestellen", "Nog te bestellen:", f->to_order, true),
  };
  b.print = false;
  b.view_button = false;
  b.adds_and_removes = false;
  b.close_text = "Sluiten";
  // The window only reads: a row opens nothing.
  b.form_call = [](rt::ui::Request, rt::ui::ListHandle&) { return rt::ui::Response::Cancelled; };
  return b;
}

}  // namespace ovtrade::calloff

void BrowseAfroepContractRegel(std::string_view line) {
  // The guard stays in scope while the list is built and run; when the tables cannot be opened, no
  // window appears.
  const rt::OpenGuard tables({Access::VERKOOPAFROEPREGEL, Access::VERKOOPAFROEPCONTRACT});
  if (!tables) return;
  ovlogic::run_list(ovtrade::calloff::call_off_deliveries(ovtrade::calloff::call_off_line_id(line)),
                    Ovtrade::settings());
}
