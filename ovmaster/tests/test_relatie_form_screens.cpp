// The relation form as the Qt front end draws it, offscreen: every tab of a debtor and of a
// creditor on a 1024 by 768 screen, where each must fit the frame's width. The pictures are
// kept beside the test program.
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ovcodes/tests/screens_support.h"
#include "ovlogic/settings.h"
#include "ovmaster/tests/relatie_form_fixture.h"
#include "runtime/qt/desktop.h"

namespace ovmaster::testing {
namespace {

using rt::ui::Request;
using rt::ui::testing::Screen;

class RelatieFormScreens : public ovcodes::testing::ScreensOn<RelatieFormTest> {
protected:
  void SetUp() override {
    ScreensOn::SetUp();
    seed_codes();
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Selectie_1", "Grootverbruiker"), 0);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Selectie_2", "Nieuwsbrief"), 0);
  }
  void shot(const Screen& s, const std::string& name) {
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_relatie_form_" + name + ".png")) << name;
  }
  static void fill_address() {
    REL.ADRES = "Dorpsstraat";
    REL.HUISNUMMER = 12;
    REL.POSTCODE = "9712 AB";
    REL.PLAATS = "Groningen";
    REL.TELEFOON = "050-1234567";
    REL.EMAIL = "info@jansen.nl";
    REL.WEBSITE = "www.jansen.nl";
    REL.BTWREGNR = "NL001234567B01";
    REL.KVK = 12345678;
  }
  QMdiSubWindow* view(const QString& title) {
    for (QMdiSubWindow* w : app_->desktop().area()->subWindowList())
      if (w->windowTitle() == title && w->isVisible()) return w;
    return nullptr;
  }

  // Every tab the form shows for relation `number` of `kind`, pictured as `word` with the tab's
  // name after it ("Algemeen" as `word` alone): none may need a horizontal scroll bar.
  void every_tab_fits(const char* kind, std::int32_t number, const QString& title, const std::string& word) {
    app_->desktop().main_window()->resize(1024, 768);
    settle();
    auto run = form(Request::Change, kind, number);
    Screen s = run.screen();
    settle();
    QMdiSubWindow* w = view(title);
    ASSERT_NE(w, nullptr);
    auto* scroll = w->findChild<QScrollArea*>();
    auto* tabs = w->findChild<QTabWidget*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(tabs, nullptr);
    std::vector<std::pair<std::string, std::string>> shown;  // the tab's text, the picture's name
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      std::string text = tabs->tabText(i).toStdString(), name = word;
      if (text != "Algemeen") {
        name += '_';
        for (char c : text)
          if (c != '&') name += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      shown.emplace_back(std::move(text), std::move(name));
    }
    ASSERT_GE(shown.size(), 8u);
    for (const auto& [text, name] : shown) {
      s.choose_tab("?CurrentTab", text);
      shot(s, name);
      EXPECT_TRUE(app_->desktop().area()->viewport()->rect().contains(w->geometry())) << name;
      EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name;
    }
    s.press("?Annuleren");
    run.result();
  }
};

TEST_F(RelatieFormScreens, EveryTabOfTheDebtorFitsA1024PixelScreen) {
  add_relation(1042, "D", "Jansen Groothandel B.V.", [] {
    fill_address();
    REL.ZOEKNAAM = "JANSEN";
    REL.BETALINGSCONDITIE = 2;
    REL.IBAN = "NL91ABNA0417164300";
    REL.BIC = "ABNANL2A";
    REL.KREDIETLIMIET = rt::Decimal(25000);
  });
  every_tab_fits("D", 1042, "Debiteur wijzigen", "debiteur");
}

TEST_F(RelatieFormScreens, EveryTabOfTheCreditorFitsA1024PixelScreen) {
  add_relation(2007, "C", "Akkerbouw Toeleveringen", [] {
    fill_address();
    REL.ZOEKNAAM = "AKKERBOUW";
    REL.BETALINGSCONDITIE = 1;
  });
  every_tab_fits("C", 2007, "Crediteur wijzigen", "crediteur");
}

}  // namespace
}  // namespace ovmaster::testing
