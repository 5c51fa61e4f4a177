// Received purchase invoices: an order booked into a purchase entry (its groups, VAT, price and
// exchange differences, all or nothing), the entry lines' links to their orders following the
// lines, and the lists that choose the orders.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/screens_support.h"
#include "ovledger/ledger/entry_form.h"
#include "ovledger/ledger/received_invoices.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/ovledger.h"
#include "ovlogic/ledger.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "tests/wait.h"

namespace ovledger::testing {
namespace received_test {

using rt::Decimal;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

Decimal dec(const char* text) { return *Decimal::parse(text); }

// A purchase journal, a creditor, stock and cost articles in groups with their accounts, a
// purchase VAT code of 21% and a sales one, and a foreign currency.
class ReceivedWorld : public JournalWorld {
protected:
  void SetUp() override { set_up(false); }
  void set_up(bool on_server) {
    if (!start_ledger(on_server)) return;
    GLO::ADMINVALUTA = "EUR";
    accounts({{1510, "Voorbelasting"}, {1600, "Crediteuren"}, {1650, "Nog te ontvangen facturen"},
              {3000, "Voorraad"}, {4000, "Kosten"}, {4900, "Koersverschillen"}, {7100, "Prijsverschillen"}});
    journals({{1, "Inkoop", "I"}});
    vat_codes({{2, "Hoog", "I", "21", 1510}, {5, "Verkoop hoog", "V", "21", 1510}});
    put(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.SOORT = "C";
      GRP.REKENING = 1600;
    });
    put(Access::GROEP, [] {
      GRP.NUMMER = 10;
      GRP.SOORT = "A";
      GRP.REKENING = 3000;
      GRP.REKENINGKOSTEN = 4000;
    });
    put(Access::RELATIE, [] {
      REL.NUMMER = 2001;
      REL.SOORT = "C";
      REL.GROEP = 1;
      REL.NAAM = "Veevoer Oost";
    });
    put(Access::RELATIE, [] {
      REL.NUMMER = 2002;
      REL.SOORT = "C";
      REL.GROEP = 1;
      REL.NAAM = "Zaadhandel West";
    });
    for (const auto& [code, stock] : {std::tuple{"KOEK", 1}, std::tuple{"VRACHT", 0}})
      put(Access::ARTIKEL, [code, stock] {
        ART.CODE = code;
        ART.GROEP = 10;
        ART.VOORRAAD = stock;
        ART.MAGAZIJNPRIJS = Decimal(10);
        ART.EENHEIDPRIJS = Decimal(1);
      });
    for (const auto& [code, rate] : {std::tuple{"EUR", "1"}, std::tuple{"USD", "0.9"}})
      put(Access::VALUTA, [code, rate] {
        VAL.CODE = code;
        VAL.MUNT = code[0] == 'U' ? "$" : "E";
        VAL.KOERS = dec(rate);
      });
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningPrijsverschillen", "7100");
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningKoersen", "4900");
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningTeOntvangenFacturen", "1650");
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "InkoopVoorraadFinancieel", "M");
  }

  struct OrderLine {
    const char* article;
    const char* delivered;
    const char* amount;
    int vat = 2;
    bool in_warehouse = true;
  };
  struct Order {
    std::int32_t id;
    std::int32_t relation = 2001;
    const char* currency = "EUR";
    const char* rate = "0";    // IKO:KOERS at the receipt; 0: the receipt posted nothing
    const char* posted = "0";  // IKO:GEBOEKT
    bool row = false;          // a TEONTVANGENFACTUREN row
    std::vector<OrderLine> lines;
    int year = 2026;
  };
  void order(const Order& o) {
    put(Access::INKOOPORDER, [&o] {
      IKO.ID = o.id;
      IKO.NUMMER = 500 + o.id;
      IKO.VOLGNUMMER = 1;
      IKO.RELATIE = o.relation;
      IKO.VALUTA = o.currency;
      IKO.KOERS = dec(o.rate);
      IKO.GEBOEKT = dec(o.posted);
      IKO.STATUS = 9;
      IKO.DATUM = rt::make_date(o.year, 2, 1);
      IKO.REFERENTIE = "Ref " + std::to_string(o.id);
    });
    int n = 0;
    for (const OrderLine& l : o.lines)
      put(Access::REGEL, [&] {
        REG.INKOOPID = o.id;
        REG.INKOOPREGEL = Decimal(++n);
        REG.ARTIKEL = l.article;
        REG.GELEVERD = dec(l.delivered);
        REG.BEDRAG = dec(l.amount);
        REG.BTWCODE = l.vat;
        REG.MAGAZIJNDATUM = l.in_warehouse ? rt::make_date(2026, 2, 2) : 0;
      });
    if (o.row)
      put(Access::TEONTVANGENFACTUREN, [&o] {
        TOF.INKOOPORDER = o.id;
        TOF.RELATIE = o.relation;
        TOF.REKENING = 1650;
        TOF.GEBOEKT = dec(o.posted);
      });
  }

  // A purchase entry of supplier 2001 with these lines, through the core.
  static std::int32_t entry(const std::vector<std::pair<std::int32_t, int>>& lines = {}, const char* currency = "EUR") {
    return book_entry(
        [currency] {
          DBJ.DAGBOEK = 1;
          DBJ.RELATIE = 2001;
          DBJ.VALUTA = currency;
          DBJ.KOERS = std::string(currency) == "USD" ? dec("0.9") : Decimal(1);
        },
        lines);
  }

  // ProcessOntvangenFactuur on entry `id` on a thread of its own; its GLOBALRESPONSE.
  rt::ui::testing::Run<int> process(std::int32_t id, std::int32_t order_id, const char* description = "Inkoop") {
    return run("ProcessOntvangenFactuur",
               [order_id, description] { ProcessOntvangenFactuur(order_id, description); }, 0, [id] {
                 Relate::DAGBOEKJOURNAAL->open();
                 DBJ.clear();
                 DBJ.ID = id;
                 Access::DAGBOEKJOURNAAL->fetch(DBJ.IDkey);
               });
  }

  // The stored lines of entry `id` as "regel:rekening:bedrag:bedragvv:btwcode:btwbedrag", line 0
  // included.
  static std::vector<std::string> stored_lines(std::int32_t id) {
    return entry_lines(id, [] {
      return line_account_amount() + ":" + GBJ.BEDRAGVV.value().normalized().to_string() + ":" +
             std::to_string(GBJ.BTWCODE.value()) + ":" + GBJ.BTWBEDRAG.value().normalized().to_string();
    });
  }
  // Whether the entry's lines sum to 0 in both amounts.
  static bool balances(std::int32_t id) {
    Decimal amount(0), foreign(0);
    rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    GBJ.clear();
    GBJ.ID = id;
    f.set_from(GBJ.IDkey);
    while (f.try_next() == rt::data::Status::Ok && GBJ.ID.value() == id) {
      amount += GBJ.BEDRAG.value();
      foreign += GBJ.BEDRAGVV.value();
    }
    f.close();
    return amount.is_zero() && foreign.is_zero();
  }
  // The received invoice row of `order` as "boekstuk:regel", or "-" without one.
  static std::string link_of(std::int32_t order) {
    rt::FileManager& f = *Access::TEONTVANGENFACTUREN;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    TOF.clear();
    TOF.INKOOPORDER = order;
    std::string out = "-";
    if (f.try_fetch(TOF.InkoopKey) == rt::data::Status::Ok)
      out = std::to_string(TOF.BOEKSTUK.value()) + ":" + TOF.REGEL.value().normalized().to_string();
    f.close();
    return out;
  }
  static void put_invoice(std::int32_t order, std::int32_t invoice) {
    rt::FileManager& f = *Access::INKOOPORDER;
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    IKO.clear();
    IKO.ID = order;
    ASSERT_EQ(f.try_fetch(IKO.IDkey), rt::data::Status::Ok);
    IKO.FACTUUR = invoice;
    EXPECT_EQ(f.try_update(), rt::data::Status::Ok);
    f.close();
  }
  static std::int32_t invoice_of(std::int32_t order) {
    rt::FileManager& f = *Access::INKOOPORDER;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    IKO.clear();
    IKO.ID = order;
    const std::int32_t out =
        f.try_fetch(IKO.IDkey) == rt::data::Status::Ok ? static_cast<std::int32_t>(IKO.FACTUUR.value()) : -99;
    f.close();
    return out;
  }
  static std::string header_currency(std::int32_t id) {
    rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    DBJ.clear();
    DBJ.ID = id;
    std::string out;
    if (f.try_fetch(DBJ.IDkey) == rt::data::Status::Ok)
      out = trimmed(DBJ.VALUTA.str()) + "@" + DBJ.KOERS.value().normalized().to_string();
    f.close();
    return out;
  }
};

// The message box a run shows next (past its progress window); answered with OK, its text.
template <class R>
std::string told(const rt::ui::testing::Run<R>& run) {
  if (!ovtest::eventually([&] { return run.ended() || run.screen().kind() == rt::ui::WindowKind::Message; }))
    return "(geen melding)";
  if (run.ended()) return "(beeindigd)";
  Screen box = run.screen();
  const std::string text = box.message().text;
  box.answer(MessageAnswer::Ok);
  return text;
}

class ReceivedTest : public ReceivedWorld, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override { set_up(std::string(GetParam()) == "postgres"); }
};

// The figures of one order each: what its lines book, line 0 balancing them.
TEST_P(ReceivedTest, AnOrderBooksItsGroupsWithTheirVat) {
  struct Case {
    const char* what;
    Order order;
    std::vector<std::pair<std::int32_t, int>> before;  // lines the entry has already
    std::vector<std::string> lines;                    // after, line 0 first
    const char* currency = "EUR@1";
  };
  const std::vector<Case> cases = {
      {"voorraad tegen magazijnprijs, rest op prijsverschillen",
       {.id = 1, .lines = {{"KOEK", "3", "33"}}},
       {},
       {"0:1600:-39.93:0:0:0", "1:3000:30:0:2:6.3", "1.1:1510:6.3:0:0:0", "2:7100:3:0:2:0.63", "2.1:1510:0.63:0:0:0"}},
      {"een geboekte ontvangst op nog te ontvangen facturen",
       {.id = 2, .rate = "1", .posted = "-30", .row = true, .lines = {{"KOEK", "3", "33"}}},
       {},
       {"0:1600:-39.93:0:0:0", "1:1650:33:0:2:6.93", "1.1:1510:6.93:0:0:0"}},
      {"twee regels van één rekening en code worden één regel; zonder artikel niets",
       {.id = 3, .lines = {{"VRACHT", "1", "10"}, {"VRACHT", "2", "15"}, {"", "1", "99"}, {"VRACHT", "1", "7", 2, false}}},
       {},
       {"0:1600:-30.25:0:0:0", "1:4000:25:0:2:5.25", "1.1:1510:5.25:0:0:0"}},
      {"nieuwe regels na de bestaande",
       {.id = 4, .lines = {{"VRACHT", "1", "10"}}},
       {{4000, 1}, {4000, 2}, {4000, 3}},
       {"0:1600:-18.1:0:0:0", "1:4000:1:0:0:0", "2:4000:2:0:0:0", "3:4000:3:0:0:0", "4:4000:10:0:2:2.1",
        "4.1:1510:2.1:0:0:0"}},
      {"vreemde valuta zonder koersverschil",
       {.id = 5, .currency = "USD", .rate = "0.9", .posted = "-90", .row = true, .lines = {{"VRACHT", "1", "100"}}},
       {},
       {"0:1600:-108.9:-121:0:0", "1:1650:90:100:2:21", "1.1:1510:18.9:21:0:0"},
       "USD@0.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    order(c.order);
    const std::int32_t id = entry(c.before);
    EXPECT_EQ(process(id, c.order.id).result(), 1);
    EXPECT_EQ(stored_lines(id), c.lines);
    EXPECT_TRUE(balances(id));
    EXPECT_EQ(header_currency(id), c.currency);
    // The row of a received invoice points at the last main line made from it.
    if (c.order.row) {
      EXPECT_EQ(link_of(c.order.id), std::to_string(id) + ":1");
    }
  }
}

// The rate moved since the receipt: the difference on its own account, on the next whole line,
// and the next group's line after it.
TEST_P(ReceivedTest, AMovedRateBooksItsDifferenceOnLinesOfItsOwn) {
  order({.id = 7, .currency = "USD", .rate = "0.8", .posted = "-100", .row = true,
         .lines = {{"VRACHT", "1", "100"}, {"VRACHT", "1", "50", 0}}});
  const std::int32_t id = entry();
  auto run = process(id, 7);
  // The line without a VAT code is told and booked without VAT.
  EXPECT_EQ(told(run), "Ongeldige BTW-code op regel 1");
  EXPECT_EQ(run.result(), 1);
  // Rate now 0.9: a difference of 100 × 0.1 / 0.9 = 11.11 of the 100 and 5.56 of the 50.
  EXPECT_EQ(stored_lines(id), (std::vector<std::string>{
                                  "0:1600:-153.9:-171:0:0",
                                  "1:1650:40:44.44:0:0",
                                  "2:4900:5:5.56:0:0",
                                  "3:1650:80:88.89:2:18.67",
                                  "3.1:1510:16.8:18.67:0:0",
                                  "4:4900:10:11.11:2:2.33",
                                  "4.1:1510:2.1:2.33:0:0",
                              }));
  EXPECT_TRUE(balances(id));
  EXPECT_EQ(link_of(7), std::to_string(id) + ":3");
}

// Nothing of an order is booked when it cannot be booked whole, and the user is told why.
TEST_P(ReceivedTest, AnOrderThatCannotBeBookedWholeBooksNothing) {
  order({.id = 11, .currency = "USD", .rate = "0.9", .posted = "-90", .row = true, .lines = {{"VRACHT", "1", "100"}}});
  order({.id = 12, .lines = {{"KOEK", "3", "33"}}});
  order({.id = 13, .lines = {{"VRACHT", "1", "10", 5}}});
  const std::int32_t id = entry({{4000, 5}});
  const std::vector<std::string> before = stored_lines(id);

  // Lines in euro already: an order in dollars is refused.
  auto dollars = process(id, 11);
  EXPECT_EQ(told(dollars), "Journaalregel kan niet worden aangemaakt.\n"
                           "De journaalpost heeft al regels in EUR; regels in USD kunnen er niet bij.");
  EXPECT_EQ(dollars.result(), 2);
  EXPECT_EQ(link_of(11), "0:0");

  // A price difference without its account refuses the order, naming the setting.
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningPrijsverschillen", "");
  auto missing = process(id, 12);
  EXPECT_EQ(told(missing), "U heeft geen rekening opgegeven in de instelling \"RekeningPrijsverschillen\".");
  EXPECT_EQ(missing.result(), 2);

  // "Annuleren" in the progress window books nothing.
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningPrijsverschillen", "7100");
  auto cancelled = process(id, 12);
  cancelled.screen().press("?Progress:Cancel");
  EXPECT_EQ(cancelled.result(), 2);
  EXPECT_EQ(stored_lines(id), before);

  // A sales VAT code is told and the line booked without VAT.
  auto sales = process(id, 13);
  EXPECT_EQ(told(sales), "Ongeldige BTW-code op regel 1");
  EXPECT_EQ(sales.result(), 1);
  EXPECT_EQ(stored_lines(id).back(), "2:4000:10:0:0:0");
  EXPECT_TRUE(balances(id));
}

// Every write of a booking from a received invoice, and of the changes that move or clear its
// link, fails in turn: the entry, its currency and the link stay as they were.
TEST_P(ReceivedTest, EachFailedWriteLeavesTheBookingAsItWas) {
  if (!store_) return;
  order({.id = 61, .currency = "USD", .rate = "0.9", .posted = "-90", .row = true, .lines = {{"VRACHT", "1", "100"}}});
  const std::int32_t id = entry();
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(ovcodes::testing::program_errors());
  const auto state = [id] {
    std::string out = header_currency(id) + " " + link_of(61);
    for (const std::string& l : stored_lines(id)) out += " " + l;
    return out;
  };
  ovlogic::EntryAddition booking{.currency = "USD", .rate = dec("0.9"), .received_order = 61, .relation = 2001};
  booking.groups.push_back({.line = {.account = 1650, .amount = Decimal(90), .foreign = Decimal(100), .vat_code = 2,
                                     .vat_amount = Decimal(21)},
                            .subs = {{.account = 1510, .amount = dec("18.9"), .foreign = Decimal(21)}},
                            .links_order = true});
  struct Operation {
    const char* name;
    std::function<bool()> run;
  };
  const Operation operations[] = {
      {"the booking", [&] { return static_cast<bool>(ovlogic::add_entry_lines(id, booking)); }},
      {"a renumbering", [&] { return static_cast<bool>(ovlogic::free_line_after(id, Decimal(0))); }},
      {"a line delete", [&] { return static_cast<bool>(ovlogic::delete_entry_line(id, Decimal(2))); }},
  };
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) ASSERT_EQ(f->open(), rt::Severity::Benign);
  for (const Operation& op : operations) {
    const std::string before = state();
    for (int n = 1;; ++n) {
      failing->fail_at(n);
      const bool done = op.run();
      const bool hit = failing->failed();
      failing->fail_at(0);
      if (!hit) {
        EXPECT_TRUE(done) << op.name;
        break;
      }
      EXPECT_FALSE(done) << op.name << ", write " << n;
      EXPECT_EQ(state(), before) << op.name << ", write " << n;
      ASSERT_LT(n, 50) << op.name;
    }
    EXPECT_TRUE(balances(id)) << op.name;
  }
  // Booked, moved to line 2 and deleted there: the order is to be booked again.
  EXPECT_EQ(link_of(61), "0:0");
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
}

// A line made from a received invoice keeps its order through Shift+Ins and a new save; deleted
// (the line or the entry), its order is to be booked again.
TEST_P(ReceivedTest, TheLinksFollowTheirLines) {
  order({.id = 21, .rate = "1", .posted = "-10", .row = true, .lines = {{"VRACHT", "1", "10"}}});
  order({.id = 22, .rate = "1", .posted = "-20", .row = true, .lines = {{"VRACHT", "1", "20"}}});
  const std::int32_t id = entry({{4000, 1}});
  EXPECT_EQ(process(id, 21).result(), 1);
  EXPECT_EQ(process(id, 22).result(), 1);
  const std::string at = std::to_string(id) + ":";
  EXPECT_EQ(link_of(21), at + "2");
  EXPECT_EQ(link_of(22), at + "3");
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) ASSERT_EQ(f->open(), rt::Severity::Benign);

  ASSERT_TRUE(ovlogic::free_line_after(id, Decimal(1)));
  EXPECT_EQ(link_of(21), at + "3");
  EXPECT_EQ(link_of(22), at + "4");
  EXPECT_EQ(ovlogic::received_order_of(id, Decimal(4)), 22);

  // Saved again under another number, the line takes its order along.
  ASSERT_TRUE(ovlogic::save_entry_line(id, {.number = Decimal(7), .account = 1650, .amount = Decimal(20)}, {},
                                       Decimal(4)));
  EXPECT_EQ(link_of(22), at + "7");

  ASSERT_TRUE(ovlogic::delete_entry_line(id, Decimal(3)));
  EXPECT_EQ(link_of(21), "0:0");
  EXPECT_EQ(link_of(22), at + "7");
  ASSERT_TRUE(ovlogic::delete_entry(id));
  EXPECT_EQ(link_of(22), "0:0");
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
}

// The list of received invoices: only those still to book, tags over the whole list with their
// total, one supplier fixed by the caller, and the delete rule.
TEST_P(ReceivedTest, TheListOfReceivedInvoicesTagsAndTotals) {
  order({.id = 31, .currency = "USD", .rate = "0.8", .posted = "-80", .row = true, .lines = {{"VRACHT", "1", "100"}}});
  order({.id = 32, .rate = "1", .posted = "-25.5", .row = true, .lines = {{"VRACHT", "1", "25.5"}}});
  order({.id = 33, .relation = 2002, .rate = "1", .posted = "0", .row = true, .lines = {{"VRACHT", "1", "1"}}});
  order({.id = 34, .rate = "1", .posted = "-5", .row = true, .lines = {{"VRACHT", "1", "5"}}});
  const std::int32_t id = entry();
  EXPECT_EQ(process(id, 34).result(), 1);  // booked: out of the list

  auto all = run("SelectOntvangenFactuur2017", [] { SelectOntvangenFactuur2017(0); }, 4);
  Screen s = all.screen();
  EXPECT_EQ(s.caption(), "Selecteer een ontvangen factuur");
  auto rows = s.rows("?Browse");
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(trimmed(rows[0][1]), "531-01");
  EXPECT_EQ(trimmed(rows[0][5]), "100,00");  // back in dollars
  EXPECT_EQ(trimmed(rows[1][5]), "25,50");
  EXPECT_FALSE(s.enabled("?LOC:MULTISELECTIE"));
  // Rows with a posted amount are not deleted; the one of 0 is.
  s.select_row("?Browse", 0);
  EXPECT_TRUE(s.hidden("?Verwijderen"));
  s.select_row("?Browse", 2);
  EXPECT_FALSE(s.hidden("?Verwijderen"));

  // One supplier, several deliveries tagged: the total over the tags.
  s.select_row("?Browse", 0);
  s.check("?LOC:FILTERRELATIE", true);
  EXPECT_EQ(s.rows("?Browse").size(), 2U);
  s.check("?LOC:MULTISELECTIE", true);
  EXPECT_FALSE(s.hidden("?OK"));
  EXPECT_FALSE(s.enabled("?OK"));
  s.click_cell("?Browse", 0, 0);
  s.click_cell("?Browse", 1, 0);
  EXPECT_EQ(trimmed(s.text("?LOC:TOTAALGESELECTEERD")), "125,50");
  s.click_cell("?Browse", 0, 0);
  EXPECT_EQ(trimmed(s.text("?LOC:TOTAALGESELECTEERD")), "25,50");
  s.press("?OK");
  EXPECT_EQ(all.result(), 1);

  // Multiple choice off drops the tags; a fixed supplier cannot be switched off.
  auto fixed = run("SelectOntvangenFactuur2017", [] { SelectOntvangenFactuur2017(2002); }, 4);
  Screen f = fixed.screen();
  EXPECT_EQ(f.rows("?Browse").size(), 1U);
  EXPECT_FALSE(f.enabled("?LOC:FILTERRELATIE"));
  EXPECT_TRUE(f.hidden("?LOC:RELATIE"));
  f.check("?LOC:MULTISELECTIE", true);
  f.click_cell("?Browse", 0, 0);
  EXPECT_TRUE(f.enabled("?OK"));
  f.check("?LOC:MULTISELECTIE", false);
  EXPECT_TRUE(f.hidden("?OK"));
  f.check("?LOC:MULTISELECTIE", true);
  EXPECT_FALSE(f.enabled("?OK"));  // the tags went with it
  f.press("?Sluiten");
  EXPECT_EQ(fixed.result(), 2);
}

// The older list: received orders without a row of the newer one, dropped by hand and put
// back, the dropped ones shown with the history.
TEST_P(ReceivedTest, TheOlderListDropsAnOrderAndPutsItBack) {
  order({.id = 71, .lines = {{"VRACHT", "1", "10"}}});
  order({.id = 72, .rate = "1", .posted = "-5", .row = true, .lines = {{"VRACHT", "1", "5"}}});
  auto list = run("SelectOntvangenFactuur", [] { SelectOntvangenFactuur(); }, 4);
  Screen s = list.screen();
  ASSERT_EQ(s.rows("?Browse").size(), 1U);
  s.select_row("?Browse", 0);
  EXPECT_EQ(s.text("?Wijzigen"), "Vervallen");
  s.press("?Wijzigen");
  Screen sure = list.screen();
  EXPECT_EQ(sure.message().text, "Weet u zeker dat u deze order niet meer in de lijst wilt weergeven?");
  sure.answer(MessageAnswer::Yes);
  EXPECT_EQ(invoice_of(71), -1);
  EXPECT_EQ(s.rows("?Browse").size(), 0U);
  s.check("?LOC:HISTORIE", true);
  ASSERT_EQ(s.rows("?Browse").size(), 1U);
  s.select_row("?Browse", 0);
  EXPECT_EQ(s.text("?Wijzigen"), "Terugplaatsen");
  EXPECT_FALSE(s.enabled("?Selecteren"));
  s.press("?Wijzigen");
  EXPECT_EQ(invoice_of(71), 0);
  s.press("?Sluiten");
  EXPECT_EQ(list.result(), 2);
}

// A new purchase entry from one received invoice has its lines, relation and description before
// it shows; given up, the order is to be booked again.
TEST_P(ReceivedTest, ANewEntryFromAReceivedInvoice) {
  order({.id = 41, .rate = "1", .posted = "-33", .row = true, .lines = {{"KOEK", "3", "33"}}});
  auto form = run("UpdateDagboekJournaal", [] { UpdateDagboekJournaal(0, 41, 0); }, 1, [] {
    Relate::DAGBOEKJOURNAAL->open();
    DBJ.clear();
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = 1;
  });
  // The order is booked in its progress window before the form shows.
  ASSERT_TRUE(ovtest::eventually([&] { return form.screen().caption() != "Journaalpost aanmaken"; }));
  Screen f = form.screen();
  ASSERT_EQ(f.caption(), "Nieuwe journaalpost aanmaken (inkoopfactuur)") << f.message().text;
  EXPECT_EQ(trimmed(f.value("?DBJ:RELATIE")), "2001");
  EXPECT_EQ(trimmed(f.value("?DBJ:OMSCHRIJVING")), "Inkooporder 541-01");
  ASSERT_EQ(f.rows("?Regels").size(), 2U);
  EXPECT_FALSE(f.hidden("?INKOOPORDER:1"));
  EXPECT_FALSE(f.hidden("?BUTTON:INKOOPORDERTOEVOEGEN"));
  EXPECT_NE(link_of(41), "0:0");
  f.press("?Annuleren");
  EXPECT_EQ(form.result(), 2);
  EXPECT_EQ(link_of(41), "0:0");
}

// Several tagged received invoices make one new entry, and "Ontv.facturen" adds the one chosen
// in the supplier's list; each order's row points at its line.
TEST_P(ReceivedTest, TaggedInvoicesAndOneChosenLaterMakeOneEntry) {
  for (const std::int32_t id : {91, 92, 93})
    order({.id = id, .rate = "1", .posted = "-10", .row = true, .lines = {{"VRACHT", "1", "10"}}});
  ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "SelectOntvangenFactuur2017") return {};
    return [](const std::vector<std::string>& a) { SelectOntvangenFactuur2017(std::stoi(a.at(0))); };
  });
  auto form = run("UpdateDagboekJournaal", [] { UpdateDagboekJournaal(0, -1, 0); }, 1, [] {
    GLO::TAGQUEUE = {{.RELATIETAG = 92}, {.RELATIETAG = 91}};
    Relate::DAGBOEKJOURNAAL->open();
    DBJ.clear();
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = 1;
  });
  ASSERT_TRUE(ovtest::eventually([&] { return form.screen().caption() != "Journaalpost aanmaken"; }));
  Screen f = form.screen();
  EXPECT_EQ(trimmed(f.value("?DBJ:OMSCHRIJVING")), "Inkooporders");
  EXPECT_EQ(f.rows("?Regels").size(), 4U);
  f.press("?BUTTON:INKOOPORDERTOEVOEGEN");
  Screen list = form.screen();
  ASSERT_EQ(list.caption(), "Selecteer een ontvangen factuur");
  ASSERT_EQ(list.rows("?Browse").size(), 1U);
  list.select_row("?Browse", 0);
  list.press("?Selecteren");
  ASSERT_TRUE(ovtest::eventually([&] { return form.screen().caption() != "Journaalpost aanmaken"; }));
  EXPECT_EQ(f.rows("?Regels").size(), 6U);
  f.type("?DBJ:FACTUUR", "4711");
  f.press("?OK");
  EXPECT_EQ(form.result(), 1);
  ovbase::set_procedure_finder(nullptr);
  for (const auto& [order_id, line] : {std::pair{91, "1"}, std::pair{92, "2"}, std::pair{93, "3"}}) {
    const std::string link = link_of(order_id);
    EXPECT_EQ(link.substr(link.find(':') + 1), line) << order_id;
  }
}

// The older way: an entry's orders are those with its relation and invoice number. Opened, it
// keeps their relation and currency; deleted, they are to be booked again, each told.
TEST_P(ReceivedTest, TheOrdersOfAnInvoiceNumberComeBackWhenItsEntryIsDeleted) {
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "InkoopVoorraadFinancieel", "");
  for (const std::int32_t id : {81, 82}) {
    order({.id = id, .lines = {{"VRACHT", "1", "10"}}});
    put_invoice(id, 777);
  }
  const std::int32_t id = entry({{4000, 20}});
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL}) ASSERT_EQ(f->open(), rt::Severity::Benign);
  DBJ.clear();
  DBJ.ID = id;
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), rt::data::Status::Ok);
  DBJ.FACTUUR = 777;
  ASSERT_TRUE(ovlogic::save_entry_header());
  Access::DAGBOEKJOURNAAL->close();
  const auto open = [this, id](int request) { return open_entry(id, request); };
  auto form = open(2);
  Screen f = form.screen();
  EXPECT_FALSE(f.hidden("?BUTTON:INKOOPORDER"));
  EXPECT_TRUE(f.hidden("?BUTTON:INKOOPORDERTOEVOEGEN"));
  EXPECT_FALSE(f.enabled("?DBJ:RELATIE"));
  f.press("?Annuleren");
  form.result();

  auto gone = open(3);
  Screen sure = gone.screen();
  sure.answer(MessageAnswer::Yes);
  std::vector<std::string> told_texts;
  for (int i = 0; i < 2; ++i) told_texts.push_back(told(gone));
  EXPECT_EQ(told_texts, (std::vector<std::string>{"Inkooporder 581 is teruggeplaatst in de lijst nog te ontvangen facturen.",
                                                  "Inkooporder 582 is teruggeplaatst in de lijst nog te ontvangen facturen."}));
  EXPECT_EQ(gone.result(), 1);
  EXPECT_EQ(invoice_of(81), 0);
  EXPECT_EQ(invoice_of(82), 0);
}

// The sales entry of an invoice the program made keeps that invoice's relation and numbers and
// says what its counter-booking must come to while it differs.
TEST_P(ReceivedTest, TheSalesEntryOfAnInvoiceNamesItsTotal) {
  accounts({{1300, "Debiteuren"}, {8000, "Omzet"}});
  journals({{4, "Verkoop", "V"}});
  put(Access::GROEP, [] {
    GRP.NUMMER = 2;
    GRP.SOORT = "D";
    GRP.REKENING = 1300;
  });
  put(Access::RELATIE, [] {
    REL.NUMMER = 1001;
    REL.SOORT = "D";
    REL.GROEP = 2;
    REL.NAAM = "Boerderij De Hoeve";
  });
  put(Access::VERKOOPFACTUUR, [] {
    VKF.NUMMER = 9001;
    VKF.TOTAALINCLUSIEF = Decimal(121);
  });
  for (const int revenue : {-100, -121}) {
    SCOPED_TRACE(revenue);
    const std::int32_t id = book_entry(
        [] {
          DBJ.DAGBOEK = 4;
          DBJ.RELATIE = 1001;
          DBJ.FACTUUR = 9001;
        },
        {{8000, revenue}});
    ASSERT_NE(id, 0);
    auto form = open_entry(id, 2);
    Screen f = form.screen();
    EXPECT_EQ(f.hidden("?SAVETOTAAL"), revenue == -121);
    EXPECT_EQ(trimmed(f.text("?SAVETOTAAL")), "Tegenboeking moet gelijk zijn aan 121,00");
    for (const char* c : {"?DBJ:RELATIE", "?DBJ:FACTUUR", "?DBJ:STUKNUMMER", "?DBJ:DATUM"}) EXPECT_FALSE(f.enabled(c)) << c;
    f.press("?Annuleren");
    EXPECT_EQ(form.result(), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, ReceivedTest, ::testing::Values("sqlite", "postgres"));

using ReceivedScreens = ovcodes::testing::ScreensOn<ReceivedWorld>;

TEST_F(ReceivedScreens, TheListsOfReceivedInvoices) {
  order({.id = 51, .rate = "1", .posted = "-330", .row = true, .lines = {{"KOEK", "30", "330"}}});
  order({.id = 52, .currency = "USD", .rate = "0.9", .posted = "-90", .row = true, .lines = {{"VRACHT", "1", "100"}}});
  order({.id = 53, .relation = 2002, .rate = "1", .posted = "-12.5", .row = true, .lines = {{"VRACHT", "1", "12.5"}}});
  order({.id = 54, .relation = 2002, .lines = {{"VRACHT", "1", "40"}}});
  auto list = run("SelectOntvangenFactuur2017", [] { SelectOntvangenFactuur2017(2001); }, 4);
  Screen s = list.screen();
  s.check("?LOC:MULTISELECTIE", true);
  s.click_cell("?Browse", 0, 0);
  s.click_cell("?Browse", 1, 0);
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovledger_ontvangen_facturen.png"));
  s.press("?Sluiten");
  list.result();
  auto older = run("SelectOntvangenFactuur", [] { SelectOntvangenFactuur(); }, 4);
  Screen o = older.screen();
  o.check("?LOC:HISTORIE", true);
  settle();
  EXPECT_TRUE(app_->save_screenshot(o.ref().id(), "ovledger_ontvangen_orders.png"));
  o.press("?Sluiten");
  older.result();
}

}  // namespace received_test
}  // namespace ovledger::testing
