// What the front end shows as a person sees it: the print preview's page, forms that only
// show a row, window sizes and the lining up of fields, and a list after a header sort. The
// windows run in the program's own Application, as the program builds it.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/qt/application.h"
#include "runtime/qt/desktop.h"
#include "runtime/qt/report_devices.h"
#include "runtime/qt/tests/desktop_fixture.h"
#include "runtime/report/devices.h"
#include "runtime/report/print_job.h"
#include "tests/code_table.h"

namespace rt::qt {
namespace {

using fixture::sub_window;

class DisplayTest : public fixture::DesktopTest {};

void key(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(w, &release);
}

// A click on the left end of the widget, where a check box or radio button has its box, or
// at the point given.
void click(QWidget* w, std::optional<QPoint> point = std::nullopt) {
  const QPointF at = point ? QPointF(*point) : QPointF(6, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// What a control's widget shows the user as its value.
QString shown(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
  if (auto* e = qobject_cast<QSpinBox*>(w)) return e->text();
  if (auto* e = qobject_cast<QCheckBox*>(w)) return e->isChecked() ? "aan" : "uit";
  if (auto* e = qobject_cast<QComboBox*>(w)) return e->currentText();
  QString chosen;
  for (QRadioButton* b : w->findChildren<QRadioButton*>())
    if (b->isChecked()) chosen += b->text();
  return chosen;
}

// Pixels of the picture that are neither the grey around the paper nor the paper itself: ink.
int ink(const QImage& picture) {
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qGray(picture.pixel(x, y)) < 100) ++n;
  return n;
}

TEST_F(DisplayTest, ThePrintPreviewPaintsThePageInTheProgramsWindow) {
  struct Devices {  // the program's, as it sets them, for this test only
    std::shared_ptr<report::Devices> before = report::set_devices(make_report_devices());
    ~Devices() { report::set_devices(before); }
  } devices;
  auto run = driver_->start("ReportLanden", [] {
    std::string code;
    report::Report r;
    r.header = report::band("HEADER", 700, {report::text("Landen", {0, 0, 3000, 0}).bold().size(14)});
    r.bands.push_back(report::band("DETAIL", 200, {report::value(ui::bind(code), "@s3", {50, 0, 800, 0})}));
    report::PrintJob job(r, report::Output{});
    for (int i = 1; i <= 60; ++i) {
      code = "L" + std::to_string(i);
      job.row();
    }
    return job.finish();
  });
  settle();
  ui::testing::Screen preview = run.screen();
  QMdiSubWindow* view = sub_window(desktop(), QString::fromStdString(preview.caption()));
  ASSERT_NE(view, nullptr);
  QWidget* pages = view->findChild<QWidget*>(QStringLiteral("?Paginas"));
  ASSERT_NE(pages, nullptr);
  EXPECT_GT(ink(pages->grab().toImage()), 500);  // the title and the codes
  EXPECT_TRUE(desktop().save_screenshot(preview.ref().id(), "qt_display_preview.png"));
  // The second page and another zoom are drawn too.
  preview.press("?Volgende");
  preview.choose("?Zoom", "50%");
  settle();
  EXPECT_GT(ink(pages->grab().toImage()), 50);
  preview.press("?Sluiten");
  EXPECT_EQ(run.result(), report::Outcome::Cancelled);
}

// A form asked to show a row only: every kind of control that takes a value refuses what the
// user does to it, whatever the form's own view mode left open; its buttons still work.
TEST_F(DisplayTest, AFormThatOnlyShowsARowTakesNoInputInAnyControl) {
  seed({{"A1", "Appel", 7, 0}});
  auto run = driver_->start("ToonCode", [] {
    ui::fixture::Tables t;
    std::string memo = "Notitie", soort = "J", eenheid = "KG", verpakking = "Doos";
    ui::WindowSpec spec{.caption = "Code"};
    spec.controls = {
        ui::row({ui::prompt("Code:"), ui::entry(t.TST.CODE)}),
        ui::row({ui::prompt("Getal:"), ui::spin(t.TST.GETAL, "@n4b", 0, 999)}),
        ui::check("Vervallen", t.TST.VERVALLEN),
        ui::option("?Soort", "Soort", ui::bind(soort), {ui::radio("Ja", "J"), ui::radio("Nee", "N")}),
        ui::row({ui::prompt("Eenheid:"), ui::drop_list("?Eenheid", ui::bind(eenheid), "Kilo|#KG|Stuk|#ST")}),
        ui::row({ui::prompt("Verpakking:"), ui::drop_combo("?Verpakking", ui::bind(verpakking), "Doos|Zak")}),
        ui::ControlSpec(ui::ControlKind::Text, "?Memo").bind(ui::bind(memo)).lines(3),
        ui::row({ui::button("?OK", "OK"), ui::button("?Annuleren", "Annuleren")}),
    };
    ui::Window w(std::move(spec));
    struct Form final : ui::FormManager {
      using FormManager::FormManager;
      void set_view_mode() override {}  // a form whose own view mode leaves everything open
    } f(w, "ToonCode", t.access, t.relate, ui::Request::View);
    f.set_ok_control(w.id_of("?OK"));
    f.set_cancel_control(w.id_of("?Annuleren"));
    t.relate.open();
    t.TST.CODE = "A1";
    t.access.fetch(t.TST.CodeKey);
    const ui::Response r = f.run();
    t.relate.close();
    return r;
  });
  settle();
  QMdiSubWindow* form = sub_window(desktop(), "Code");
  ASSERT_NE(form, nullptr);
  ui::testing::Screen screen = run.screen();
  struct Case {
    const char* control;
    std::function<void(QWidget*)> try_input;
  };
  const Case cases[] = {
      {"?TST:CODE", [](QWidget* w) { key(w, Qt::Key_X, "x"); }},
      {"?TST:GETAL", [](QWidget* w) { key(w, Qt::Key_Up); }},
      {"?TST:VERVALLEN", [](QWidget* w) { click(w); }},
      {"?Soort", [](QWidget* w) {
         for (QRadioButton* b : w->findChildren<QRadioButton*>()) click(b);
       }},
      {"?Eenheid", [](QWidget* w) { key(w, Qt::Key_Down); }},
      {"?Verpakking", [](QWidget* w) { key(w, Qt::Key_Down); key(w, Qt::Key_X, "x"); }},
      {"?Memo", [](QWidget* w) { key(w, Qt::Key_X, "x"); }},
  };
  for (const Case& c : cases) {
    auto* w = form->findChild<QWidget*>(c.control);
    ASSERT_NE(w, nullptr) << c.control;
    const QString before = shown(w);
    const std::string value = screen.value(c.control);
    w->setFocus();
    c.try_input(w);
    form->findChild<QPushButton*>("?OK")->setFocus();  // leaving it posts what it holds
    settle();
    EXPECT_EQ(screen.value(c.control), value) << c.control;
    EXPECT_EQ(shown(w), before) << c.control;
  }
  form->findChild<QPushButton*>("?Annuleren")->click();
  EXPECT_EQ(run.result(), ui::Response::Cancelled);
}

// Prompts of different lengths still start their entries at one x, also on a tab; a password
// entry has room for eight of its dots.
TEST_F(DisplayTest, EntriesLineUpAndAPasswordShowsEightCharacters) {
  auto run = driver_->start("Aanmelden", [] {
    std::string code, wachtwoord;
    DateNum datum = 0;
    std::uint8_t onthouden = 0;
    ui::WindowSpec spec{.caption = "Aanmelden"};
    spec.controls = {
        ui::sheet("?Sheet",
                  {ui::tab("Algemeen",
                           {ui::row({ui::prompt("Gebruikerscode:"), ui::entry("?Code", ui::bind(code), "@s8")}),
                            ui::row({ui::prompt("Wachtwoord:"), ui::entry("?Wachtwoord", ui::bind(wachtwoord), "@s8").password()}),
                            ui::row({ui::prompt("Boekingsdatum:"), ui::entry("?Datum", ui::bind(datum), "@d6-b")}),
                            ui::check("?Onthouden", "Onthouden", ui::bind(onthouden))})}),
        ui::row({ui::button("?OK", "OK"), ui::button("?Annuleren", "Annuleren")})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Aanmelden");
    m.set_ok_control(w.id_of("?OK"));
    m.set_cancel_control(w.id_of("?Annuleren"));
    m.run();
  });
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Aanmelden");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(desktop().save_screenshot(run.screen().ref().id(), "qt_display_aligned.png"));
  auto x = [&](const char* name) {
    QWidget* w = view->findChild<QWidget*>(name);
    return w ? w->mapTo(view, QPoint(0, 0)).x() : -1;
  };
  EXPECT_GT(x("?Code"), 0);
  EXPECT_EQ(x("?Wachtwoord"), x("?Code"));
  EXPECT_EQ(x("?Datum"), x("?Code"));
  EXPECT_EQ(x("?Onthouden"), x("?Code"));  // a check box on its own line stands under them

  auto* password = view->findChild<QLineEdit*>("?Wachtwoord");
  ASSERT_NE(password, nullptr);
  const QChar dot(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password));
  const int frame = password->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, password);
  EXPECT_GE(password->width() - 2 * frame - 4, password->fontMetrics().horizontalAdvance(QString(8, dot)));

  // A whole date shows: the end of the text is as far from its start as the text is wide, where
  // a field too narrow scrolls its first digits away.
  auto* date = view->findChild<QLineEdit*>("?Datum");
  ASSERT_NE(date, nullptr);
  const QString day = QStringLiteral("28-12-2026");
  date->setText(day);
  date->setCursorPosition(0);
  date->grab();  // the field works out its scrolling as it paints
  const int start = date->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  date->setCursorPosition(static_cast<int>(day.size()));
  date->grab();
  EXPECT_EQ(date->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - start, date->fontMetrics().horizontalAdvance(day));
  run.screen().press("?Annuleren");
  run.result();
}

// A prompt whose state changes again and again (disabled with its field, enabled again) leaves
// the fields where they stood: the prompts line up anew, never wider each time.
TEST_F(DisplayTest, PromptsThatChangeKeepTheirFieldsInPlace) {
  class Toggling final : public ui::WindowManager {
  public:
    using ui::WindowManager::WindowManager;
    ui::Next take_accepted(const ui::Event& e) override {
      if (e.control != window().id_of("?Wissel")) return ui::WindowManager::take_accepted(e);
      const ui::ControlId p = window().id_of("?ValutaPrompt");
      window().enable(p, !window().control(p).enabled);
      return ui::Next::Handled;
    }
  };
  auto run = driver_->start("Afspraak", [] {
    std::string klant, valuta;
    ui::WindowSpec spec{.caption = "Afspraak"};
    spec.controls = {ui::row({ui::prompt("Klant:"), ui::entry("?Klant", ui::bind(klant), "@s8")}),
                     ui::row({ui::prompt("Valuta:", "?ValutaPrompt"), ui::entry("?Valuta", ui::bind(valuta), "@s3")}),
                     ui::row({ui::button("?Wissel", "Wissel"), ui::button("?Annuleren", "Annuleren")})};
    ui::Window w(std::move(spec));
    Toggling m(w, "Afspraak");
    m.set_cancel_control(w.id_of("?Annuleren"));
    m.run();
  });
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Afspraak");
  ASSERT_NE(view, nullptr);
  auto x = [&](const char* name) {
    QWidget* w = view->findChild<QWidget*>(name);
    return w ? w->mapTo(view, QPoint(0, 0)).x() : -1;
  };
  const int at_open = x("?Valuta");
  EXPECT_GT(at_open, 0);
  for (int i = 0; i < 4; ++i) {
    run.screen().press("?Wissel");
    settle();
    EXPECT_EQ(x("?Valuta"), at_open) << "after " << i + 1 << " changes";
    EXPECT_EQ(x("?Klant"), at_open);
  }
  run.screen().press("?Annuleren");
  run.result();
}

// A line whose controls are all hidden leaves no gap: the next line moves up to where it stood,
// and back down when one of them shows again.
TEST_F(DisplayTest, ALineOfHiddenControlsTakesNoRoom) {
  class Toggling final : public ui::WindowManager {
  public:
    using ui::WindowManager::WindowManager;
    ui::Next take_accepted(const ui::Event& e) override {
      if (e.control != window().id_of("?Wissel")) return ui::WindowManager::take_accepted(e);
      for (const char* name : {"?KortingPrompt", "?Korting"}) {
        const ui::ControlId id = window().id_of(name);
        window().hide(id, !window().control(id).hidden);
      }
      return ui::Next::Handled;
    }
  };
  auto run = driver_->start("Prijs", [] {
    std::string prijs, korting, netto;
    ui::WindowSpec spec{.caption = "Prijs"};
    spec.controls = {ui::row({ui::prompt("Prijs:"), ui::entry("?Prijs", ui::bind(prijs), "@s8")}),
                     ui::row({ui::prompt("Korting:", "?KortingPrompt"), ui::entry("?Korting", ui::bind(korting), "@s8")}),
                     ui::row({ui::prompt("Netto:"), ui::entry("?Netto", ui::bind(netto), "@s8")}),
                     ui::row({ui::button("?Wissel", "Wissel"), ui::button("?Annuleren", "Annuleren")})};
    ui::Window w(std::move(spec));
    Toggling m(w, "Prijs");
    m.set_cancel_control(w.id_of("?Annuleren"));
    m.run();
  });
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Prijs");
  ASSERT_NE(view, nullptr);
  auto y = [&](const char* name) {
    QWidget* w = view->findChild<QWidget*>(name);
    return w ? w->mapTo(view, QPoint(0, 0)).y() : -1;
  };
  const int korting = y("?Korting"), netto = y("?Netto");
  ASSERT_GT(netto, korting);
  run.screen().press("?Wissel");
  settle();
  EXPECT_EQ(y("?Netto"), korting);
  run.screen().press("?Wissel");
  settle();
  EXPECT_EQ(y("?Netto"), netto);
  run.screen().press("?Annuleren");
  run.result();
}

// A sheet of many tabs in a frame narrower than its row of tabs: the window scrolls, every
// caption stays whole.
TEST_F(DisplayTest, ASheetInANarrowFrameKeepsEveryTabCaptionWhole) {
  QWidget* main = desktop().area()->window();
  const QSize main_size = main->size();
  main->resize(480, main_size.height());
  settle();
  auto run = driver_->start("Rechten", [] {
    static const char* const names[] = {"Algemeen", "Financieel", "Verkoop", "Inkoop", "Voorraad",
                                        "Werkplaats", "CRM", "Dossier", "Stamgegevens", "Beheer"};
    std::vector<std::string> ticks(std::size(names));
    std::vector<ui::ControlSpec> tabs;
    for (std::size_t i = 0; i < std::size(names); ++i)
      tabs.push_back(ui::tab(names[i], {ui::check("?Vak" + std::to_string(i), names[i], ui::bind(ticks[i]))}));
    ui::WindowSpec spec{.caption = "Rechten"};
    spec.controls = {ui::sheet("?Tabs", std::move(tabs)), ui::row({ui::button("?Annuleren", "Annuleren")})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Rechten");
    m.set_cancel_control(w.id_of("?Annuleren"));
    m.run();
  });
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Rechten");
  ASSERT_NE(view, nullptr);
  auto* sheet = view->findChild<QTabWidget*>("?Tabs");
  ASSERT_NE(sheet, nullptr);
  EXPECT_LE(view->width(), desktop().area()->viewport()->width());
  QTabBar* bar = sheet->tabBar();
  for (int i = 0; i < bar->count(); ++i) {
    const std::string caption = bar->tabText(i).toStdString();
    EXPECT_GT(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << caption;
    EXPECT_LE(bar->tabRect(i).right(), bar->width()) << caption;
  }
  EXPECT_TRUE(desktop().save_screenshot(run.screen().ref().id(), "qt_display_many_tabs_narrow.png"));
  run.screen().press("?Annuleren");
  run.result();
  main->resize(main_size);
}

// A resizable window keeps what its controls need however small the user drags it, and a form
// opened over a maximised list opens at its own size.
TEST_F(DisplayTest, WindowsKeepTheirControlsVisibleAndAFormOpensAtItsOwnSize) {
  seed({{"A1", "Appel", 1, 0}, {"B2", "Bes", 2, 0}});
  auto run = browse();
  settle();
  QMdiSubWindow* codes = sub_window(desktop(), "Codes");
  ASSERT_NE(codes, nullptr);
  codes->resize(60, 60);
  settle();
  EXPECT_TRUE(desktop().save_screenshot(run.screen().ref().id(), "qt_display_small.png"));
  for (const char* name : {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Raadplegen", "?Afdrukken"}) {
    auto* b = codes->findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_GE(b->width(), b->sizeHint().width()) << name;  // the whole text
    EXPECT_LE(b->mapTo(codes, QPoint(b->width(), 0)).x(), codes->width()) << name;
  }
  auto* locator = codes->findChild<QLineEdit*>("?LocatorCode");
  ASSERT_NE(locator, nullptr);
  EXPECT_TRUE(locator->isVisible());
  EXPECT_GE(locator->width(), locator->minimumSizeHint().width());
  EXPECT_LE(locator->mapTo(codes, QPoint(0, locator->height())).y(), codes->height());
  auto* list = codes->findChild<QTableWidget*>("?Browse");
  ASSERT_NE(list, nullptr);
  EXPECT_GE(list->viewport()->height(), 3 * list->verticalHeader()->defaultSectionSize());

  codes->showMaximized();
  settle();
  codes->findChild<QPushButton*>("?Toevoegen")->click();
  settle();
  QMdiSubWindow* form = sub_window(desktop(), "Nieuwe code toevoegen");
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->isMaximized());
  EXPECT_LT(form->width(), desktop().area()->viewport()->width() * 3 / 4);
  EXPECT_TRUE(codes->isMaximized());
  EXPECT_TRUE(desktop().save_screenshot("qt_display_form_over_maximised_list.png"));
  form->findChild<QPushButton*>("?Annuleren")->click();
  settle();
  EXPECT_TRUE(codes->isMaximized());

  // A form that no longer fits beside its list still opens wholly inside the area.
  QWidget* main = desktop().area()->window();
  const QSize main_size = main->size();
  main->resize(640, main_size.height());
  codes->showNormal();
  codes->setGeometry(0, 0, 520, 200);
  settle();
  const QRect room = desktop().area()->viewport()->rect();
  codes->findChild<QPushButton*>("?Toevoegen")->click();
  settle();
  form = sub_window(desktop(), "Nieuwe code toevoegen");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(room.contains(form->geometry())) << form->geometry().x() << "," << form->geometry().width();
  form->findChild<QPushButton*>("?Annuleren")->click();
  settle();
  main->resize(main_size);
  codes->close();
  run.result();
}

// The list's own scroll bar (beside the table, in the list's frame): 0 at the top, 1 between, 2
// at the bottom.
QScrollBar* list_bar(QTableWidget* list) {
  for (QScrollBar* bar : list->parentWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
    if (bar->orientation() == Qt::Vertical) return bar;
  return nullptr;
}

// A click on a column header sorts the list around the selected row, which stays selected, and
// empties the locator; the scroll bar says where the page stands.
TEST_F(DisplayTest, AHeaderSortKeepsTheSelectedRowAndTheScrollBarShowsWhereThePageIs) {
  ui::fixture::Tables t;
  ASSERT_EQ(t.access.open(), Severity::Benign);
  for (int i = 1; i <= 30; ++i) {  // names in the opposite order of the codes
    t.TST.clear();
    t.TST.CODE = (i < 10 ? "A0" : "A") + std::to_string(i);
    t.TST.NAAM = "Naam " + std::to_string(100 - i);
    ASSERT_EQ(t.access.insert(), Severity::Benign);
  }
  t.access.close();
  auto run = browse();
  settle();
  QMdiSubWindow* codes = sub_window(desktop(), "Codes");
  ASSERT_NE(codes, nullptr);
  auto* list = codes->findChild<QTableWidget*>("?Browse");
  auto* locator = codes->findChild<QLineEdit*>("?LocatorCode");
  ASSERT_TRUE(list && locator);
  QScrollBar* bar = list_bar(list);
  ASSERT_NE(bar, nullptr);
  ASSERT_GT(list->rowCount(), 5);
  ASSERT_LT(list->rowCount(), 30);
  EXPECT_EQ(list->item(0, 1)->text(), "A01");
  EXPECT_EQ(bar->value(), 0);  // the first row shows

  locator->setFocus();
  key(locator, Qt::Key_A, "A");
  settle();
  list->setFocus();
  list->selectRow(3);
  settle();
  ASSERT_EQ(run.screen().selected("?Browse"), 3);
  QHeaderView* header = list->horizontalHeader();
  EXPECT_TRUE(header->stretchLastSection());  // its last column is a name: it takes the room left
  click(header->viewport(), QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
  settle();
  EXPECT_EQ(run.screen().list("?Browse").columns[2].sort, 1);
  ASSERT_GE(list->currentRow(), 0);
  EXPECT_EQ(list->item(list->currentRow(), 1)->text(), "A04");
  EXPECT_TRUE(list->item(list->currentRow(), 1)->isSelected());
  EXPECT_EQ(locator->text(), "");
  EXPECT_EQ(list->item(list->rowCount() - 1, 1)->text(), "A01");  // by name, A04 is near the end
  EXPECT_EQ(bar->value(), bar->maximum());
  // The handle is the page's share of the thirty rows.
  EXPECT_EQ(bar->pageStep(), list->rowCount());
  EXPECT_EQ(bar->maximum() + bar->pageStep(), 30);
  EXPECT_TRUE(desktop().save_screenshot(run.screen().ref().id(), "qt_display_sorted.png"));

  key(list, Qt::Key_Home, {}, Qt::ControlModifier);
  settle();
  EXPECT_EQ(list->item(0, 1)->text(), "A30");
  EXPECT_EQ(bar->value(), 0);
  codes->close();
  run.result();
}

// Drop lists of a table's rows stripe every second choice with the lists' colour; fixed
// choices keep the style's look.
TEST_F(DisplayTest, ADropListOfATablesRowsStripesEverySecondChoice) {
  auto run = driver_->start("Kies", [] {
    std::string groep = "A", uitvoer = "P";
    ui::WindowSpec spec{.caption = "Kies"};
    spec.controls = {
        ui::row({ui::prompt("Groep:"), ui::drop_list("?Groep", ui::bind(groep), "Appel|#A|Peer|#B|Kers|#C").striped()}),
        ui::row({ui::prompt("Uitvoer:"), ui::drop_list("?Uitvoer", ui::bind(uitvoer), "Printer|#P|Excel|#E")}),
        ui::row({ui::button("?OK", "OK"), ui::button("?Annuleren", "Annuleren")})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Kies");
    m.set_ok_control(w.id_of("?OK"));
    m.set_cancel_control(w.id_of("?Annuleren"));
    m.run();
  });
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Kies");
  ASSERT_NE(view, nullptr);
  const auto backgrounds = [view](const char* name) {
    std::vector<std::string> out;
    auto* combo = view->findChild<QComboBox*>(name);
    if (combo == nullptr) return out;
    for (int i = 0; i < combo->count(); ++i) {
      const QVariant v = combo->itemData(i, Qt::BackgroundRole);
      out.push_back(v.isValid() ? v.value<QBrush>().color().name().toStdString() : "");
    }
    return out;
  };
  EXPECT_EQ(backgrounds("?Groep"), (std::vector<std::string>{"", "#dbe8f7", ""}));
  EXPECT_EQ(backgrounds("?Uitvoer"), (std::vector<std::string>{"", ""}));
  run.screen().press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace rt::qt
