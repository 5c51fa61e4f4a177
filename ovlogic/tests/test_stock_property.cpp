// Random trading on a few articles and two warehouses, written as the document windows write
// it: orders, quotes and back orders, status changes, line edits and deletions, deliveries with
// back-order lines, returns, purchase orders placed and received in part with their order
// ratios, mutations, repairs used and invoiced, and now and then a step rolled back. After
// every step each stock index row equals the rule summed over the lines the plain way, and the
// figures computed from the lines equal it too.
//
// The seed is printed; OVRIM_STOCK_SEED replays one, OVRIM_STOCK_STEPS runs longer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/stock.h"
#include "ovlogic/tests/trade_world.h"
#include "runtime/core/date.h"
#include "runtime/data/transaction.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;
using rt::data::Status;

// The position in this list is the link to `ratios`, and `article()` draws from exactly three
// entries, so adding an article means changing all three places.
const std::vector<std::string> articles = {"KUNSTMEST", "ZAAIZAAD", "VOER"};
const std::vector<std::int32_t> ratios = {0, 6, 1};  // order ratio per article; 0 counts as 1

// An unset or empty variable gives the fallback. Text that is no number gives 0, as strtoul does,
// and 0 steps would fail the counts checked at the end of the test.
unsigned number_from_environment(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

// For a purchase order the number is its ID, which the lines carry in INKOOPID; for the other two
// kinds it is the header's NUMMER.
struct Document {
  std::int32_t number;
  std::uint8_t status;
};

// What the windows know of the documents: the headers made so far and their statuses.
struct Books {
  // Entries are only appended or given another status. A finished document stays listed, so a
  // later step can pick it again and find nothing left to do.
  std::vector<Document> sales, purchases, repairs;
};

class Trading {
public:
  // One generator feeds each choice, so an added, removed or reordered draw changes the whole walk
  // that a given seed stands for.
  explicit Trading(unsigned seed) : random_(seed) {}

  // One step; false when it was rolled back.
  bool step() {
    // The transaction undoes the rows but not these lists, so they are copied first and put back
    // on a rollback. Without that a later step would look up a header that no longer exists. The
    // number counters are not put back: a rolled-back step leaves a gap and its numbers are not
    // used again.
    const Books before = books_;
    rt::Transaction tx({Access::REGEL, Access::VERKOOPORDER, Access::INKOOPORDER, Access::REPARATIE, Access::VOORRAAD});
    EXPECT_EQ(tx.status(), Status::Ok);
    last.clear();
    // The cases are weighted by repetition: of the 13 equally likely draws, two make a sales order
    // and two deliver one, and the default is the single draw 12.
    switch (pick(13)) {
      case 0: case 1: new_sales_order(status_of({0, 2, 4, 4, 5}), false); break;
      case 2: sales_status(); break;
      case 3: edit_sales_line(); break;
      case 4: delete_sales_line(); break;
      case 5: case 6: deliver(); break;
      case 7: new_sales_order(4, true); break;  // a return, delivered at once
      case 8: new_purchase_order(); break;
      case 9: place_purchase_order(); break;
      case 10: receive(); break;
      case 11: mutation(); break;
      default: repair_step(); break;
    }
    // Draws 0 to 14 out of 0 to 99 roll back, about 15 in 100. The choice comes after the work, so
    // there is something to undo, unless the step found no document to work on.
    if (pick(100) < 15) {
      tx.rollback();
      books_ = before;
      return false;
    }
    EXPECT_EQ(tx.commit(), Status::Ok);
    return true;
  }

  // Cleared at the start of each step, so it is empty when the step found nothing to work on.
  std::string last;  // what the last step did, for a failure's message

private:
  // Gives 0 to n - 1. n must be at least 1, so callers that pick from a list first return when it
  // is empty.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  // A value listed twice is twice as likely: {0, 2, 4, 4, 5} gives 4 in two draws out of five.
  std::uint8_t status_of(std::initializer_list<int> choices) {
    return static_cast<std::uint8_t>(*(choices.begin() + pick(static_cast<int>(choices.size()))));
  }
  // Halves from 0.5 to `whole`.
  rt::Decimal quantity(int whole) { return rt::Decimal::from_scaled((1 + pick(2 * whole)) * 50, 2); }
  const std::string& article() { return articles[static_cast<std::size_t>(pick(3))]; }
  // Warehouse 1 comes up half the time, 0 and 2 a quarter each.
  std::uint8_t warehouse() { return static_cast<std::uint8_t>(std::vector<int>{0, 1, 1, 2}[static_cast<std::size_t>(pick(4))]); }
  // A fixed day keeps a replay independent of the clock. It must not be zero, because a zero
  // MAGAZIJNDATUM is how the filters here recognise a line that has not been processed yet.
  rt::DateNum today() const { return rt::make_date(2026, 12, 14); }

  // Copies of the stored lines that `keep` accepts.
  template <class Keep>
  std::vector<std::unique_ptr<rt::Record>> lines(Keep keep) {
    // The scan reads through the shared REG buffer, which the callers then overwrite for their own
    // writes. Cloning the accepted records first lets the loop over them go on undisturbed;
    // whatever REG held before the call is lost.
    std::vector<std::unique_ptr<rt::Record>> out;
    rt::FileManager& file = *Access::REGEL;
    // EXPECT instead of ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_EQ(file.open(), rt::Severity::Benign);
    file.set();
    while (file.try_next() == Status::Ok)
      if (keep(REG)) out.push_back(REG.clone());
    file.close();
    return out;
  }
  // Reads the stored line that `copy` is a copy of into the REGEL buffer, by its document's key.
  void fetch(const rt::Record& copy) {
    // The first document number that is not zero decides the key: sales order, then repair, then
    // purchase. A mutation line has none of these and cannot be found this way, so callers pass
    // document lines only. Afterwards REG holds the stored line, ready to be changed and written
    // or deleted.
    const auto& l = static_cast<const REGEL&>(copy);
    REG.clear();
    rt::FileManager& file = *Access::REGEL;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    Status st;
    if (l.VERKOOPORDER.value() != 0) {
      REG.VERKOOPORDER = l.VERKOOPORDER;
      REG.VERKOOPORDERREGEL = l.VERKOOPORDERREGEL;
      st = file.try_fetch(REG.OrderKey);
    } else if (l.REPARATIE.value() != 0) {
      REG.REPARATIE = l.REPARATIE;
      REG.REPARATIEREGEL = l.REPARATIEREGEL;
      st = file.try_fetch(REG.ReparatieKey);
    } else {
      REG.INKOOPID = l.INKOOPID;
      REG.INKOOPREGEL = l.INKOOPREGEL;
      st = file.try_fetch(REG.InkoopKey);
    }
    // Closed before the status is checked, since a failing ASSERT_EQ returns at once and would
    // skip the close.
    file.close();
    ASSERT_EQ(st, Status::Ok);
  }
  void write(bool insert) {
    rt::FileManager& file = *Access::REGEL;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    ASSERT_EQ(insert ? file.try_insert() : file.try_update(), Status::Ok);
    file.close();
  }
  // The larger of what is to be delivered now and what was ordered but not yet delivered. Ordered
  // 8 with 5 to deliver and 3 in back order gives 8; a return of 3 has -3 on both sides and gives
  // -3.
  static rt::Decimal open_quantity(const REGEL& l) {
    const rt::Decimal left = l.BESTELD.value() - l.REEDSGELEVERD.value();
    return l.GELEVERD.value() > left ? l.GELEVERD.value() : left;
  }
  // What the line forms pass: the new state, then the old.
  static void claim(const char* kind, std::uint8_t status, const REGEL& now, const std::string& old_article,
                    std::uint8_t old_warehouse) {
    // Callers store the line first and report it after. Only an edit passes an old article and
    // warehouse here, because it can move the line to another pair, and then the figures of both
    // pairs change.
    UPDATEVOORRAADINDEXECONOMISCHNEW(kind, status, now.ARTIKEL.str(), static_cast<std::uint8_t>(now.MAGAZIJN.value()),
                                     open_quantity(now), now.BACKORDER.value(), old_article,
                                     old_warehouse, 0, 0);
  }
  // The caller fills the file's own buffer beforehand; `buffer` serves only to name the table in a
  // failure message.
  static void header(rt::FileManager& file, rt::Record& buffer, bool insert) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    ASSERT_EQ(insert ? file.try_insert() : file.try_update(), Status::Ok) << buffer.def().label();
    file.close();
  }

  void new_sales_order(std::uint8_t status, bool returned) {
    const std::int32_t number = next_sales_++;
    last = "sales order " + std::to_string(number) + " status " + std::to_string(status) + (returned ? " return" : "");
    VKO.clear();
    VKO.NUMMER = number;
    VKO.RELATIE = customer;
    VKO.VALUTA = "EUR";
    VKO.BETALINGSCONDITIE = 1;
    VKO.STATUS = status;
    header(*Access::VERKOOPORDER, VKO, true);
    books_.sales.push_back({number, status});
    const int count = 1 + pick(3);
    for (int i = 1; i <= count; ++i) {
      REG.clear();
      REG.VERKOOPORDER = number;
      REG.VERKOOPORDERREGEL = i;
      REG.ARTIKEL = article();
      REG.MAGAZIJN = warehouse();
      const rt::Decimal ordered = quantity(10);
      REG.BESTELD = returned ? -ordered : ordered;
      rt::Decimal deliver = ordered;
      // Half of the lines are delivered in full. For the others, ordered 8 less a draw of 3 gives
      // 5 to deliver and 3 in back order, while a draw of 9.5 is cut off at 0 and puts all 8 in
      // back order.
      if (pick(2)) deliver = std::max(rt::Decimal(0), ordered - quantity(10));
      REG.GELEVERD = returned ? -ordered : deliver;
      REG.BACKORDER = returned ? rt::Decimal(0) : ordered - deliver;
      write(true);
      claim("VKO", status, REG, "", 0);
    }
    // Only after the last line is stored, so that one slip takes the whole return.
    if (returned) deliver_order(number);
  }

  void sales_status() {
    if (books_.sales.empty()) return;
    Document& d = books_.sales[static_cast<std::size_t>(pick(static_cast<int>(books_.sales.size())))];
    d.status = status_of({0, 2, 4, 5, 9});
    last = "sales order " + std::to_string(d.number) + " to status " + std::to_string(d.status);
    VKO.clear();
    VKO.NUMMER = d.number;
    ASSERT_EQ(Access::VERKOOPORDER->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
    // Set after the fetch, which fills the buffer from the stored header and would overwrite a
    // status set before it.
    VKO.STATUS = d.status;
    ASSERT_EQ(Access::VERKOOPORDER->try_update(), Status::Ok);
    Access::VERKOOPORDER->close();
    // Every line is reported again after the header is written, as the order form does.
    for (const auto& copy : lines([&](const REGEL& l) { return l.VERKOOPORDER.value() == d.number; })) {
      const auto& l = static_cast<const REGEL&>(*copy);
      claim("VKO", d.status, l, "", 0);
    }
  }

  // A line is open until `deliver_order` gives it a slip number and a stock date. Edits and
  // deletions choose from these lines alone, so what has left stock is not changed afterwards.
  std::vector<std::unique_ptr<rt::Record>> open_sales_lines() {
    return lines([](const REGEL& l) {
      return l.VERKOOPORDER.value() != 0 && l.VERKOOPPAKBON.value() == 0 && static_cast<std::int32_t>(l.MAGAZIJNDATUM) == 0;
    });
  }

  void edit_sales_line() {
    const auto open = open_sales_lines();
    if (open.empty()) return;
    fetch(*open[static_cast<std::size_t>(pick(static_cast<int>(open.size())))]);
    // Kept before the changes below, because REG is the only copy of the line in use and the
    // report needs both the old and the new pair.
    const std::string old_article = REG.ARTIKEL.str();
    const auto old_warehouse = static_cast<std::uint8_t>(REG.MAGAZIJN.value());
    last = "edit line " + std::to_string(REG.VERKOOPORDER.value()) + "/" + REG.VERKOOPORDERREGEL.value().to_string();
    if (pick(2)) REG.ARTIKEL = article();
    if (pick(2)) REG.MAGAZIJN = warehouse();
    // Each edit keeps GELEVERD plus BACKORDER equal to BESTELD. From 5 to deliver and 3 in back
    // order, case 1 makes 0 and 8 and the default makes 8 and 0; case 0 starts over with a new
    // amount, all of it to deliver.
    switch (pick(3)) {
      case 0: REG.BESTELD = quantity(12); REG.GELEVERD = REG.BESTELD.value(); REG.BACKORDER = 0; break;
      case 1: REG.BACKORDER = REG.BACKORDER.value() + REG.GELEVERD.value(); REG.GELEVERD = 0; break;  // in back order
      default: REG.GELEVERD = REG.GELEVERD.value() + REG.BACKORDER.value(); REG.BACKORDER = 0; break;  // out of it
    }
    write(false);
    claim("VKO", 4, REG, old_article, old_warehouse);
  }

  void delete_sales_line() {
    const auto open = open_sales_lines();
    if (open.empty()) return;
    fetch(*open[static_cast<std::size_t>(pick(static_cast<int>(open.size())))]);
    last = "delete line " + std::to_string(REG.VERKOOPORDER.value()) + "/" + REG.VERKOOPORDERREGEL.value().to_string();
    const std::string old_article = REG.ARTIKEL.str();
    const auto old_warehouse = static_cast<std::uint8_t>(REG.MAGAZIJN.value());
    ASSERT_EQ(Access::REGEL->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::REGEL->try_delete_record(), Status::Ok);
    Access::REGEL->close();
    // The counterpart of a new line: the new side is left blank and the old side names the pair
    // the deleted line counted for.
    UPDATEVOORRAADINDEXECONOMISCHNEW("VKO", 4, "", 0, 0, 0, old_article, old_warehouse, 0, 0);
  }

  void deliver() {
    std::vector<std::int32_t> orders;
    for (const Document& d : books_.sales)
      if (d.status == 4 || d.status == 5) orders.push_back(d.number);
    if (orders.empty()) return;
    deliver_order(orders[static_cast<std::size_t>(pick(static_cast<int>(orders.size())))]);
  }

  // Processes an order into a packing slip: what is to be delivered leaves stock; what stays in
  // back order moves to a new back order.
  void deliver_order(std::int32_t number) {
    // Taken even if no line turns out to be deliverable, as when the order was already delivered,
    // so slip numbers can have gaps.
    const std::int32_t slip = next_slip_++;
    last += "; deliver order " + std::to_string(number) + " on slip " + std::to_string(slip);
    std::int32_t back_order = 0;
    int slip_line = 0, back_line = 0;
    for (const auto& copy : lines([&](const REGEL& l) {
           return l.VERKOOPORDER.value() == number && l.VERKOOPPAKBON.value() == 0 &&
                  static_cast<std::int32_t>(l.MAGAZIJNDATUM) == 0;
         })) {
      fetch(*copy);
      // A line wholly in back order stays open on this order, without a slip, until an edit gives
      // it something to deliver.
      if (REG.GELEVERD.value().is_zero()) continue;
      // The rest, article and warehouse are copied because REG is cleared for the back-order line
      // further down.
      const rt::Decimal rest = REG.BACKORDER.value();
      const std::string moved_article = REG.ARTIKEL.str();
      const auto moved_warehouse = static_cast<std::uint8_t>(REG.MAGAZIJN.value());
      REG.VERKOOPPAKBON = slip;
      REG.VERKOOPPAKBONREGEL = ++slip_line;
      REG.MAGAZIJNDATUM = today();
      // The rest moves to the new order, so it must go from this line or it would count twice.
      REG.BACKORDER = 0;
      write(false);
      UPDATEVOORRAADINDEX(moved_article, moved_warehouse, REG.GELEVERD.value());
      claim("VKO", 4, REG, "", 0);
      if (rest > rt::Decimal(0)) {
        // The new order is made at the first rest and shared by the lines after it. Rests of 3, 0
        // and 1 give one order with two lines, 3 and 1; without rests no order is made.
        if (back_order == 0) {
          back_order = next_sales_++;
          VKO.clear();
          VKO.NUMMER = back_order;
          VKO.RELATIE = customer;
          VKO.VALUTA = "EUR";
          VKO.BETALINGSCONDITIE = 1;
          VKO.STATUS = 5;
          header(*Access::VERKOOPORDER, VKO, true);
          // Appending can move the elements of the vector, so no reference into it may be held
          // across a delivery; `deliver` passes the order's number for that reason. At status 5
          // the new order can be picked for delivery, but its lines have nothing to deliver until
          // an edit takes them out of back order.
          books_.sales.push_back({back_order, 5});
        }
        REG.clear();
        REG.VERKOOPORDER = back_order;
        REG.VERKOOPORDERREGEL = ++back_line;
        REG.ARTIKEL = moved_article;
        REG.MAGAZIJN = moved_warehouse;
        REG.BESTELD = rest;
        REG.BACKORDER = rest;
        write(true);
        claim("VKO", 5, REG, "", 0);
      }
    }
  }

  void new_purchase_order() {
    const std::int32_t id = next_purchase_++;
    const std::uint8_t status = status_of({0, 2, 4});
    last = "purchase order " + std::to_string(id) + " status " + std::to_string(status);
    IKO.clear();
    IKO.ID = id;
    IKO.NUMMER = id;
    IKO.RELATIE = supplier;
    IKO.VALUTA = "EUR";
    IKO.STATUS = status;
    header(*Access::INKOOPORDER, IKO, true);
    books_.purchases.push_back({id, status});
    const int count = 1 + pick(2);
    for (int i = 1; i <= count; ++i) {
      REG.clear();
      REG.INKOOPID = id;
      REG.INKOOPREGEL = i;
      REG.ARTIKEL = article();
      REG.MAGAZIJN = warehouse();
      REG.BESTELD = quantity(5);
      write(true);
      claim("IKO", status, REG, "", 0);
    }
  }

  void place_purchase_order() {
    // The pointers lead into `books_.purchases` and hold only as long as nothing is appended
    // there, which is the case in this step.
    std::vector<Document*> drafts;
    for (Document& d : books_.purchases)
      if (d.status != 4) drafts.push_back(&d);
    if (drafts.empty()) return;
    Document& d = *drafts[static_cast<std::size_t>(pick(static_cast<int>(drafts.size())))];
    d.status = 4;
    last = "place purchase order " + std::to_string(d.number);
    IKO.clear();
    IKO.ID = d.number;
    ASSERT_EQ(Access::INKOOPORDER->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), Status::Ok);
    IKO.STATUS = 4;
    ASSERT_EQ(Access::INKOOPORDER->try_update(), Status::Ok);
    Access::INKOOPORDER->close();
    // None of these lines can have been received yet: `receive` takes orders at status 4 only, and
    // no step takes an order back from 4.
    for (const auto& copy : lines([&](const REGEL& l) { return l.INKOOPID.value() == d.number && l.VERKOOPORDER.value() == 0; }))
      claim("IKO", 4, static_cast<const REGEL&>(*copy), "", 0);
  }

  // Books a receipt of part of a placed order: the received lines are converted to stock units
  // and come into stock; what is still to come stays on a new line in the order unit.
  void receive() {
    std::vector<std::int32_t> placed;
    for (const Document& d : books_.purchases)
      if (d.status == 4) placed.push_back(d.number);
    if (placed.empty()) return;
    const std::int32_t id = placed[static_cast<std::size_t>(pick(static_cast<int>(placed.size())))];
    last = "receive purchase order " + std::to_string(id);
    const auto all = lines([&](const REGEL& l) { return l.INKOOPID.value() == id; });
    int next_line = 0;
    for (const auto& copy : all)
      next_line = std::max(next_line, static_cast<int>(static_cast<const REGEL&>(*copy).INKOOPREGEL.value().to_int()));
    for (const auto& copy : all) {
      // Besides the received lines, each open line is passed over one time in three, so a receipt
      // can cover part of the order's lines.
      if (static_cast<std::int32_t>(static_cast<const REGEL&>(*copy).MAGAZIJNDATUM) != 0 || pick(3) == 0) continue;
      fetch(*copy);
      const rt::Decimal ordered = REG.BESTELD.value();
      rt::Decimal received = quantity(5);
      // With 4 ordered, a draw of 2.5 leaves a rest of 1.5; a draw of 5 is cut to 4, leaves no
      // rest and adds no line.
      if (received > ordered) received = ordered;
      const rt::Decimal rest = ordered - received;
      std::int64_t ratio = 1;
      for (std::size_t a = 0; a < articles.size(); ++a)
        if (articles[a] == REG.ARTIKEL.str() && ratios[a] > 1) ratio = ratios[a];
      const std::string moved_article = REG.ARTIKEL.str();
      const auto moved_warehouse = static_cast<std::uint8_t>(REG.MAGAZIJN.value());
      // BESTELD changes unit together with GELEVERD. At a ratio of 6, a receipt of 2.5 is stored
      // as 15 in both, while a rest of 1.5 stays 1.5 on its new line and is converted when it
      // comes in.
      REG.BESTELD = received * rt::Decimal(static_cast<long long>(ratio));
      REG.GELEVERD = received * rt::Decimal(static_cast<long long>(ratio));
      REG.MAGAZIJNDATUM = today();
      write(false);
      UPDATEVOORRAADINDEX(moved_article, moved_warehouse, REG.GELEVERD.value());
      if (rest > rt::Decimal(0)) {
        // Clearing also drops the stock date and the received quantity, so the new line counts as
        // still to come and a later receipt can take it.
        REG.clear();
        REG.INKOOPID = id;
        REG.INKOOPREGEL = ++next_line;
        REG.ARTIKEL = moved_article;
        REG.MAGAZIJN = moved_warehouse;
        REG.BESTELD = rest;
        write(true);
      }
      // Comes after the rest line is stored, so that both halves of the split line are in the file
      // when the pair is reported.
      UPDATEVOORRAADINDEXECONOMISCHNEW("IKO", 4, moved_article, moved_warehouse, 0, 0, "", 0, 0, 0);
    }
  }

  // The line belongs to no document, so only the stock itself is reported and no order or
  // back-order claim. One in three is negative, and warehouse 0 is not used.
  void mutation() {
    REG.clear();
    REG.ARTIKEL = article();
    REG.MAGAZIJN = static_cast<std::uint8_t>(1 + pick(2));
    const rt::Decimal q = quantity(15);
    REG.GELEVERD = pick(3) == 0 ? -q : q;
    REG.MAGAZIJNDATUM = today();
    last = "mutation " + REG.ARTIKEL.str() + " " + REG.GELEVERD.value().to_string();
    write(true);
    UPDATEVOORRAADINDEX(REG.ARTIKEL.str(), static_cast<std::uint8_t>(REG.MAGAZIJN.value()), REG.GELEVERD.value());
  }

  void repair_step() {
    // The first repair has to be made before the other two choices, a status change or an invoice,
    // have anything to work on.
    const int what = books_.repairs.empty() ? 0 : pick(3);
    if (what == 0) {
      const std::int32_t number = next_repair_++;
      const std::uint8_t status = status_of({1, 2, 3});
      last = "repair " + std::to_string(number) + " status " + std::to_string(status);
      REP.clear();
      REP.NUMMER = number;
      REP.RELATIE = customer;
      REP.VALUTA = "EUR";
      REP.BETALINGSCONDITIE = 1;
      REP.STATUS = status;
      header(*Access::REPARATIE, REP, true);
      books_.repairs.push_back({number, status});
      const int count = 1 + pick(2);
      for (int i = 1; i <= count; ++i) {
        REG.clear();
        REG.REPARATIE = number;
        REG.REPARATIEREGEL = i;
        REG.ARTIKEL = article();
        REG.MAGAZIJN = warehouse();
        REG.GELEVERD = quantity(3);
        REG.BESTELD = REG.GELEVERD.value();
        write(true);
        UPDATEVOORRAADINDEXECONOMISCHNEW("REP", status, REG.ARTIKEL.str(), static_cast<std::uint8_t>(REG.MAGAZIJN.value()),
                                         REG.GELEVERD.value(), 0, "", 0, 0, 0);
      }
      return;
    }
    Document& d = books_.repairs[static_cast<std::size_t>(pick(static_cast<int>(books_.repairs.size())))];
    // An invoiced line carries its invoice number and drops out here, so invoicing the same repair
    // again does not take its parts from stock twice.
    const auto own = lines([&](const REGEL& l) {
      return l.REPARATIE.value() == d.number && l.VERKOOPORDER.value() == 0 && l.VERKOOPFACTUUR.value() == 0;
    });
    if (what == 1) {
      d.status = status_of({1, 2, 3, 9});
      last = "repair " + std::to_string(d.number) + " to status " + std::to_string(d.status);
      REP.clear();
      REP.NUMMER = d.number;
      ASSERT_EQ(Access::REPARATIE->open(), rt::Severity::Benign);
      ASSERT_EQ(Access::REPARATIE->try_fetch(REP.NummerKey), Status::Ok);
      REP.STATUS = d.status;
      ASSERT_EQ(Access::REPARATIE->try_update(), Status::Ok);
      Access::REPARATIE->close();
      for (const auto& copy : own) {
        const auto& l = static_cast<const REGEL&>(*copy);
        UPDATEVOORRAADINDEXECONOMISCHNEW("REP", d.status, l.ARTIKEL.str(), static_cast<std::uint8_t>(l.MAGAZIJN.value()),
                                         0, 0, "", 0, 0, 0);
      }
      return;
    }
    // Invoiced: what was used leaves stock.
    const std::int32_t invoice = next_invoice_++;
    last = "invoice repair " + std::to_string(d.number);
    for (const auto& copy : own) {
      fetch(*copy);
      REG.VERKOOPFACTUUR = invoice;
      REG.MAGAZIJNDATUM = today();
      write(false);
      UPDATEVOORRAADINDEX(REG.ARTIKEL.str(), static_cast<std::uint8_t>(REG.MAGAZIJN.value()), REG.GELEVERD.value());
      // The line no longer counts as in use by the repair once invoiced, so its pair is reported
      // here too, after the stock. The repair keeps its status.
      UPDATEVOORRAADINDEXECONOMISCHNEW("REP", d.status, REG.ARTIKEL.str(), static_cast<std::uint8_t>(REG.MAGAZIJN.value()),
                                       0, 0, "", 0, 0, 0);
    }
  }

  std::mt19937 random_;
  Books books_;
  // Numbering starts at 1 because a zero document number on a line means that it has no such
  // document, which `fetch` and the filters depend on.
  std::int32_t next_sales_ = 1, next_purchase_ = 1, next_repair_ = 1, next_slip_ = 1, next_invoice_ = 1;
};

using StockProperty = TradeTest;

TEST_P(StockProperty, AfterEveryStepEachIndexRowEqualsTheSumsOverTheLines) {
  if (IsSkipped()) return;
  // Stored before the first step, from the same list that `receive` multiplies by, so both sides
  // convert alike.
  for (std::size_t a = 0; a < articles.size(); ++a) order_ratio(articles[a], ratios[a]);
  const unsigned seed = number_from_environment("OVRIM_STOCK_SEED", 20261214);
  const unsigned steps = number_from_environment("OVRIM_STOCK_STEPS", 300);
  std::printf("stock property: seed %u, %u steps (OVRIM_STOCK_SEED replays it)\n", seed, steps);
  RecordProperty("seed", std::to_string(seed));
  Trading trading(seed);
  int kept = 0, rolled_back = 0;
  for (unsigned n = 1; n <= steps; ++n) {
    (trading.step() ? kept : rolled_back)++;
    // A failed ASSERT in a helper leaves only that helper, and the step goes on; this check is
    // what ends the test.
    if (HasFatalFailure()) return;
    const StockSums sums = sums_over_lines();
    const StockSums rows = index_rows();
    // The union of both sides, so a pair known to only one of them is compared as well, with zeros
    // for the missing side. After the last line of a pair is deleted, an index row that remains
    // must show zeros.
    StockSums pairs = sums;
    pairs.insert(rows.begin(), rows.end());
    for (const auto& [pair, ignored] : pairs) {
      const StockFigures expected = sums.contains(pair) ? sums.at(pair) : StockFigures{};
      const StockFigures stored = rows.contains(pair) ? rows.at(pair) : StockFigures{};
      ASSERT_EQ(figures_text(stored), figures_text(expected))
          << "seed " << seed << ", step " << n << " (" << trading.last << "): index of " << pair.first << " in "
          << pair.second;
      // The figures computed from the lines are compared on every 25th step only, 12 times in a
      // run of 300.
      if (n % 25 == 0) {
        ASSERT_EQ(figures_text(GETVOORRAADNEW(static_cast<std::uint8_t>(pair.second), pair.first, 0, 0)),
                  figures_text(expected))
            << "seed " << seed << ", step " << n << ": figures of " << pair.first << " in " << pair.second;
      }
    }
  }
  // The walk did reach the cases it is for.
  EXPECT_GT(rolled_back, 0);
  // About 45 of 300 steps are expected to be rolled back. A single step cannot meet both checks,
  // so OVRIM_STOCK_STEPS needs a number large enough to give some of each.
  EXPECT_GT(kept, rolled_back);
}

// Each driver runs the same walk for a given seed, since the test builds its own Trading; a
// failure under one name alone points to that driver.
INSTANTIATE_TEST_SUITE_P(Drivers, StockProperty, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovlogic::testing
