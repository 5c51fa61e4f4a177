// The serial numbers of a sales line as the line form opens them, through the headless driver on
// both stores: numbers scanned one after the other with the article's warranty, an empty Enter
// that adds nothing, a number that exists already refused with the store's code while the
// window stays for the next scan, the switch off again once the focus leaves the entry, and the
// form's captions and warranty. The Qt front end draws the list and the form for screenshots kept
// beside the test program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/orders/serial_numbers.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovtrade::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

const rt::ui::Keystroke enter = rt::ui::plain(rt::ui::KeyCode::Enter);

template <class Base>
class SerialWorld : public OrderWorld<Base> {
protected:
  void SetUp() override {
    OrderWorld<Base>::SetUp();
    if (::testing::Test::IsSkipped()) return;
    this->insert(Access::ARTIKEL, [] {
      ART.CODE = "POMP-3";
      ART.OMSCHRIJVING = "Dompelpomp 3 kW";
      ART.GARANTIE = 24;
    });
    this->insert(Access::ARTIKEL, [] {
      ART.CODE = "SLANG";
      ART.OMSCHRIJVING = "Tuinslang";
    });
    this->store_order({.number = 1, .status = 4});
    this->store_line(1, "1", "POMP-3", "Dompelpomp 3 kW", "3", "0", "450");
    this->store_line(1, "2", "SLANG", "Tuinslang", "1", "0", "20");
    // A number sold on another order already.
    this->insert(Access::SERIENUMMER, [] {
      SER.NUMMER = "P3-0999";
      SER.VERKOOPORDER = 7;
      SER.VERKOOPREGEL = 1;
    });
  }

  // The list as the line form opens it: the order's line `number` in REG's buffer.
  rt::ui::testing::Run<int> serial_numbers(const char* number, int request = 0) {
    return this->driver_->start("BrowseSerienummerVerkoop", [number, request] {
      const rt::OpenGuard lines(*Relate::REGEL);
      REG.clear();
      REG.VERKOOPORDER = 1;
      REG.VERKOOPORDERREGEL = dec(number);
      Access::REGEL->fetch(REG.OrderKey);
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      BrowseSerienummerVerkoop();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // "number|order|line|warranty" of every stored serial number, in the order of the table's key.
  static std::vector<std::string> stored() {
    const rt::OpenGuard open(*Access::SERIENUMMER);
    rt::View view(*Access::SERIENUMMER);
    view.order(&SER.NummerKey);
    std::vector<std::string> out;
    if (view.open() != rt::data::Status::Ok || view.first(100) != rt::data::Status::Ok) return out;
    for (int i = 0; i < view.size(); ++i) {
      const auto& r = static_cast<const SERIENUMMER&>(view.row(i));
      out.push_back(std::string(rt::rtrim(r.NUMMER.str())) + "|" + std::to_string(r.VERKOOPORDER.value()) + "|" +
                    r.VERKOOPREGEL.value().to_string() + "|" + std::to_string(r.VERKOOPGARANTIE.value()));
    }
    view.close();
    return out;
  }

  static std::vector<std::string> numbers(const Screen& s) {
    std::vector<std::string> out;
    for (const auto& row : s.rows("?Browse")) out.push_back(strip(row.at(0)));
    return out;
  }

  static void scan(Screen& s, const char* number) {
    s.type("?LOC:SERIENUMMER", number);
    s.key("?LOC:SERIENUMMER", enter);
  }
};

using SerialNumbers = SerialWorld<OnEitherStore>;

TEST_P(SerialNumbers, ScannedNumbersAreStoredAtOnceADuplicateIsRefusedAndAnEmptyEnterAddsNothing) {
  auto run = serial_numbers("1");
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Serienummers");
  EXPECT_TRUE(numbers(s).empty());
  EXPECT_EQ(s.text("?LOC:BARCODESCANNEN"), "Scannen: UIT");
  s.check("?LOC:BARCODESCANNEN", true);
  EXPECT_EQ(s.text("?LOC:BARCODESCANNEN"), "Scannen: AAN");
  EXPECT_EQ(s.focus(), "?LOC:SERIENUMMER");
  for (const char* number : {"P3-0001", "P3-0002", "P3-0003"}) scan(s, number);
  EXPECT_EQ(numbers(s), (std::vector<std::string>{"P3-0001", "P3-0002", "P3-0003"}));
  EXPECT_EQ(s.value("?LOC:SERIENUMMER"), "");

  // Enter in the empty entry: nothing stored, no message, the window stays.
  s.key("?LOC:SERIENUMMER", enter);
  EXPECT_EQ(run.screen().kind(), rt::ui::WindowKind::Normal);
  EXPECT_EQ(numbers(s).size(), 3u);

  // A number sold before, on this line or another order: told with the store's code, the entry
  // emptied for the next scan.
  for (const char* taken : {"P3-0002", "P3-0999"}) {
    scan(s, taken);
    Screen m = run.screen();
    ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message) << taken;
    EXPECT_EQ(m.message().title, "Serienummer kan niet worden toegevoegd.");
    EXPECT_EQ(m.message().text, "Foutcode: 40 Dubbele sleutelwaarde");
    EXPECT_EQ(m.message().icon, rt::MessageIcon::Stop);
    m.answer(MessageAnswer::Ok);
    EXPECT_EQ(s.value("?LOC:SERIENUMMER"), "");
    EXPECT_EQ(s.focus(), "?LOC:SERIENUMMER");
  }
  scan(s, "P3-0004");
  EXPECT_EQ(numbers(s).size(), 4u);

  // The focus leaves the entry: scanning ends.
  s.focus("?Browse");
  EXPECT_EQ(s.text("?LOC:BARCODESCANNEN"), "Scannen: UIT");
  s.press("?Sluiten");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored(), (std::vector<std::string>{"P3-0001|1|1.00|24", "P3-0002|1|1.00|24", "P3-0003|1|1.00|24",
                                                "P3-0004|1|1.00|24", "P3-0999|7|1.00|0"}));
}

// A number typed with the switch off goes in the same way; an article without warranty gives 0
// months; the list shows only its own line's numbers.
TEST_P(SerialNumbers, ATypedNumberOnALineWithoutWarrantyAndOnlyTheLinesOwnNumbers) {
  auto run = serial_numbers("2");
  Screen s = run.screen();
  scan(s, "SL-1");
  EXPECT_EQ(s.text("?LOC:BARCODESCANNEN"), "Scannen: UIT");
  EXPECT_EQ(numbers(s), std::vector<std::string>{"SL-1"});
  s.press("?Sluiten");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored(), (std::vector<std::string>{"P3-0999|7|1.00|0", "SL-1|1|2.00|0"}));
}

// The form by hand: caption per request, the warranty primed from the article, a duplicate
// refused by the table while the form stays open.
TEST_P(SerialNumbers, TheFormAddsWithTheArticlesWarrantyAndChangesUnderItsOwnCaption) {
  auto run = serial_numbers("1");
  Screen s = run.screen();
  s.press("?Toevoegen");
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Toevoegen serienummer");
  EXPECT_EQ(strip(f.value("?SER:VERKOOPGARANTIE")), "24 mnd");
  f.type("?SER:NUMMER", "P3-0999");
  f.press("?OK");
  Screen m = run.screen();
  ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(m.message().text, "Er bestaat al een serienummer met nummer P3-0999.");
  m.answer(MessageAnswer::Ok);
  Screen again = run.screen();
  EXPECT_EQ(again.caption(), "Toevoegen serienummer");
  again.type("?SER:NUMMER", "P3-0100");
  again.type("?SER:VERKOOPGARANTIE", "12");
  again.press("?OK");
  EXPECT_EQ(numbers(s), std::vector<std::string>{"P3-0100"});
  s.select_row("?Browse", 0);
  s.press("?Wijzigen");
  Screen c = run.screen();
  EXPECT_EQ(c.caption(), "Wijzigen serienummer");
  c.press("?Annuleren");
  s.press("?Sluiten");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored(), (std::vector<std::string>{"P3-0100|1|1.00|12", "P3-0999|7|1.00|0"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, SerialNumbers, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "embedded"; });

// The list while scanning and the form, as the Qt front end draws them.
class SerialShots : public SerialWorld<ovcodes::testing::ScreensOn<TradeTest>> {};

TEST_F(SerialShots, ListAndForm) {
  auto run = serial_numbers("1");
  Screen s = run.screen();
  s.check("?LOC:BARCODESCANNEN", true);
  for (const char* number : {"P3-0001", "P3-0002", "P3-0003"}) scan(s, number);
  s.type("?LOC:SERIENUMMER", "P3-00");
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_serienummers.png"));
  s.select_row("?Browse", 1);
  s.press("?Wijzigen");
  Screen f = run.screen();
  settle();
  EXPECT_TRUE(app_->save_screenshot(f.ref().id(), "ovtrade_serienummer_form.png"));
  f.press("?Annuleren");
  s.press("?Sluiten");
  run.result();
}

}  // namespace
}  // namespace ovtrade::testing
