/*
 * Ties a purchase entry to its purchase orders in one of two ways, which purchase_links_of_entry
 * chooses and PurchaseLinks carries from call to call. Both ways book received invoices through
 * ProcessOntvangenFactuur, but only the older one writes the entry's invoice number to the orders
 * when the form closes. The tag queue hands the order IDs from one function to the next, so the
 * calls go in sequence: find the links, book, then close. The entry's header is read and changed
 * in the DBJ buffer throughout.
 */
#include "ovledger/ledger/purchase_links.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/procedures.h"
#include "ovledger/ledger/received_invoices.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"

namespace ovledger {

namespace purchase_links_detail {

using rt::data::Status;

constexpr std::string_view order_form = ovlogic::procedures::UpdateInkoopOrder;
constexpr std::string_view received_list = ovlogic::procedures::SelectOntvangenFactuur2017;

struct Order {
  bool found = false;
  std::int32_t number = 0, relation = 0;
  std::uint8_t sequence = 0;
};

Order read_order(std::int32_t id) {
  Order o;
  ovlogic::read_row(
      Access::INKOOPORDER, IKO, &INKOOPORDER::IDkey, [&](INKOOPORDER& r) { r.ID = id; },
      [&](const INKOOPORDER& r) {
        o = {true, static_cast<std::int32_t>(r.NUMMER.value()), static_cast<std::int32_t>(r.RELATIE.value()),
             static_cast<std::uint8_t>(r.VOLGNUMMER.value())};
      });
  return o;
}

// What project_rule and the line method need of an order's received invoice; without one, relation
// and project stay 0.
struct Received {
  bool found = false;
  std::int32_t relation = 0, project = 0;
};

Received read_received(std::int32_t order) {
  Received r;
  ovlogic::read_row(
      Access::TEONTVANGENFACTUREN, TOF, &TEONTVANGENFACTUREN::InkoopKey,
      [&](TEONTVANGENFACTUREN& row) { row.INKOOPORDER = order; },
      [&](const TEONTVANGENFACTUREN& row) {
        r = {true, static_cast<std::int32_t>(row.RELATIE.value()), static_cast<std::int32_t>(row.PROJECT.value())};
      });
  return r;
}

// The entry follows its orders' dossier, unless they have different ones: then it has none.
void project_rule(PurchaseLinks& l, std::int32_t order) {
  // A conflict is final. With dossiers 7, 9 and 9 the entry goes from 7 to 0, and without this
  // test the third order would set 9 again.
  if (l.project_conflict) return;
  const std::int32_t project = read_received(order).project;
  // An order without a dossier counts as different too: an entry on 7 followed by an order with 0
  // ends in a conflict.
  if (DBJ.PROJECT.value() != 0 && DBJ.PROJECT.value() != project) {
    DBJ.PROJECT = 0;
    l.project_conflict = true;
  } else {
    DBJ.PROJECT = project;
  }
}

bool book(std::int32_t order, const std::string& description) {
  ProcessOntvangenFactuur(order, description);
  return ovlogic::last_response() == rt::ui::Response::Completed;
}

// A booking writes the stored header (its currency, its relation): the form's reading of it
// follows, keeping what the user changed meanwhile, so that its save is not taken for another
// user's change.
void follow_stored_header() {
  // The clone holds the header as the form has it now; its values go back over the row just read,
  // also when the fetch finds nothing.
  const std::unique_ptr<rt::Record> mine = DBJ.clone();
  DBJ.clear();
  DBJ.ID = static_cast<const DAGBOEKJOURNAAL&>(*mine).ID.value();
  (void)Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey);
  DBJ.copy_from(*mine);
}

// The tagged orders in order, those that still exist.
std::vector<std::int32_t> tagged_orders() {
  std::vector<std::int32_t> out;
  auto& q = GLO::TAGQUEUE;
  // Sorts the queue itself, so it stays in order of ID after the call. Orders that no longer exist
  // are left out of the result but keep their place in the queue.
  std::ranges::sort(q, {}, &ovbase::TaggedRow::RELATIETAG);
  for (const ovbase::TaggedRow& t : q)
    if (read_order(t.RELATIETAG).found) out.push_back(t.RELATIETAG);
  return out;
}

}  // namespace purchase_links_detail

namespace pld = purchase_links_detail;
using rt::data::Status;

std::string order_description(std::int32_t order) {
  const pld::Order o = pld::read_order(order);
  return "Inkooporder " + order_number_text(o.number, o.sequence);
}

PurchaseLinks purchase_links_of_entry() {
  PurchaseLinks l;
  // The year is tested first, so the setting is not read for entries up to 2016.
  l.line_method = DBJ.BOEKJAAR.value() > 2016 &&
                  rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "InkoopVoorraadFinancieel")) == "M";
  // Returns before the queue is cleared: tags made for the line method must survive until
  // book_received_at_start reads them.
  if (l.line_method || DBJ.FACTUUR.value() == 0 || DBJ.RELATIE.value() == 0) return l;
  GLO::TAGQUEUE.clear();
  rt::FileManager& orders = ovlogic::manager_of(Access::INKOOPORDER, IKO);
  const rt::OpenGuard use(orders, ovlogic::use_silent);
  if (!use) return l;
  rt::View view(orders);
  view.order(&IKO.RelatieKey);
  IKO.clear();
  // The range is taken from the buffer, so relation and invoice number have to be filled in before
  // range(2).
  IKO.RELATIE = DBJ.RELATIE.value();
  IKO.FACTUUR = DBJ.FACTUUR.value();
  view.range(2);
  if (view.open() != Status::Ok) return l;
  ovlogic::each_row<INKOOPORDER>(view, [](const INKOOPORDER& r) {
    GLO::TAGQUEUE.push_back({.RELATIETAG = static_cast<std::int32_t>(r.ID.value())});
  });
  view.close();
  // One order found is passed on in first_order alone, with the queue empty; with three found, the
  // first is in first_order and all three stay in the queue.
  if (!GLO::TAGQUEUE.empty()) l.first_order = GLO::TAGQUEUE.front().RELATIETAG;
  if (GLO::TAGQUEUE.size() == 1) GLO::TAGQUEUE.clear();
  return l;
}

void book_received_at_start(PurchaseLinks& l, std::int32_t parameter) {
  if (parameter == 0) return;
  // Unless the setting is 1, the conflict is set from the start, which makes project_rule leave
  // the entry's dossier alone.
  l.project_conflict = GLO::DOSSIERINKOOP.load() != 1;
  if (l.line_method) {
    // A positive parameter replaces whatever was tagged by that one order; a negative one keeps
    // the queue as it is.
    if (parameter > 0) GLO::TAGQUEUE = {{.RELATIETAG = parameter}};
    const std::vector<std::int32_t> orders = pld::tagged_orders();
    int booked = 0;
    for (const std::int32_t order : orders) {
      pld::project_rule(l, order);
      // Each order overwrites the description, and the booking takes it from there; once more than
      // one has been booked, the header gets the general text instead.
      DBJ.OMSCHRIJVING = order_description(order);
      GBJ.clear();
      if (pld::book(order, rt::stripped(DBJ.OMSCHRIJVING.str()))) ++booked;
      if (const pld::Received r = pld::read_received(order); r.found) DBJ.RELATIE = r.relation;
    }
    if (booked > 1) DBJ.OMSCHRIJVING = "Inkooporders";
    pld::follow_stored_header();
    return;
  }
  // A single tag is treated as if its order had been given directly, so the entry gets that
  // order's own description and first_order is set.
  if (parameter == -1 && GLO::TAGQUEUE.size() == 1) parameter = GLO::TAGQUEUE.front().RELATIETAG;
  if (parameter == -1) {
    for (const std::int32_t order : pld::tagged_orders()) {
      pld::project_rule(l, order);
      // The first order that has a relation decides it for the entry, and a description already
      // present is kept; each booking still gets its own order's text.
      if (DBJ.RELATIE.value() == 0) DBJ.RELATIE = pld::read_order(order).relation;
      if (rt::stripped(DBJ.OMSCHRIJVING.str()).empty()) DBJ.OMSCHRIJVING = "Inkooporders";
      GBJ.clear();
      (void)pld::book(order, order_description(order));
    }
    pld::follow_stored_header();
    return;
  }
  const pld::Order o = pld::read_order(parameter);
  if (!o.found) return;
  DBJ.RELATIE = o.relation;
  DBJ.OMSCHRIJVING = order_description(parameter);
  GBJ.clear();
  (void)pld::book(parameter, order_description(parameter));
  // Remembered for link_orders_at_close, which falls back on it when the queue is empty.
  l.first_order = parameter;
  pld::project_rule(l, parameter);
  pld::follow_stored_header();
}

bool choose_received_invoices(PurchaseLinks& l) {
  if (!ovbase::has_procedure(pld::received_list)) return false;
  GLO::TAGQUEUE.clear();
  const std::string supplier = std::to_string(DBJ.RELATIE.value());
  if (ovlogic::call_window([&supplier] { (void)ovbase::call_procedure(pld::received_list, {supplier}); },
                           rt::ui::Request::Select) != rt::ui::Response::Completed) {
    // A cancelled list may leave tags behind; they must not reach link_orders_at_close.
    GLO::TAGQUEUE.clear();
    return false;
  }
  l.project_conflict = GLO::DOSSIERINKOOP.load() != 1;
  bool any = false;
  const std::string description = rt::stripped(DBJ.OMSCHRIJVING.str());
  // Completed with an empty queue means that one row was chosen, and it is still in the TOF
  // buffer. Its order number is copied first, because project_rule reads that table again.
  if (GLO::TAGQUEUE.empty()) {
    const auto order = static_cast<std::int32_t>(TOF.INKOOPORDER.value());
    pld::project_rule(l, order);
    any = pld::book(order, description);
  } else {
    const std::vector<std::int32_t> orders = pld::tagged_orders();
    for (const std::int32_t order : orders) {
      pld::project_rule(l, order);
      GBJ.clear();
      // The call stands left of the || so that every order is booked; the other way round, the
      // first success would skip the rest.
      any = pld::book(order, description) || any;
    }
    if (description.empty() && !orders.empty())
      DBJ.OMSCHRIJVING = orders.size() == 1 ? order_description(orders.front()) : std::string("Inkooporders");
  }
  GLO::TAGQUEUE.clear();
  pld::follow_stored_header();
  return any;
}

void link_orders_at_close(const PurchaseLinks& l, bool saved) {
  std::vector<std::int32_t> orders;
  // The tags are copied and the queue emptied before the first return, so a cancelled form leaves
  // nothing for the next entry.
  for (const ovbase::TaggedRow& t : GLO::TAGQUEUE) orders.push_back(t.RELATIETAG);
  GLO::TAGQUEUE.clear();
  if (!saved || l.line_method) return;
  // Tagged orders go before first_order, which counts only when there are none.
  if (orders.empty() && l.first_order != 0) orders.push_back(l.first_order);
  if (orders.empty()) return;
  rt::FileManager& file = ovlogic::manager_of(Access::INKOOPORDER, IKO);
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use) return;
  // All of the entry's orders carry its number, or none does.
  rt::Transaction tx({&file});
  if (tx.status() != Status::Ok) return;
  for (const std::int32_t order : orders) {
    IKO.clear();
    IKO.ID = order;
    // An order deleted meanwhile is passed over, whereas a failed update returns without the
    // commit, so that earlier updates do not stay either.
    if (file.try_fetch(IKO.IDkey) != Status::Ok) continue;
    IKO.FACTUUR = DBJ.FACTUUR.value();
    if (file.try_update() != Status::Ok) return;
  }
  (void)tx.commit();
}

void show_purchase_order(std::int32_t order) {
  if (order == 0 || !ovbase::has_procedure(pld::order_form) || !pld::read_order(order).found) return;
  // The order's row stays in its buffer for the form.
  rt::FileManager& file = ovlogic::manager_of(Access::INKOOPORDER, IKO);
  // The guard lives until the window has returned, which keeps the file open while the form works
  // with the row.
  const rt::OpenGuard use(file, {.report = false});
  IKO.clear();
  IKO.ID = order;
  if (!use || file.try_fetch(IKO.IDkey) != Status::Ok) return;
  (void)ovlogic::call_window([] { (void)ovbase::call_procedure(pld::order_form, {}); }, rt::ui::Request::View);
}

}  // namespace ovledger
