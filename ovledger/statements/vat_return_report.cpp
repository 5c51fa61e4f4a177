/*
 * Lets the user pick a year and period for the VAT return, then calculates it and shows it as a
 * print preview. PresetBtwAangifte proposes a period and runs the options form, whose saved
 * handler calls ReportBtwAangifte; that one checks the fiscal year, reads the sums, has vat_return
 * work out the figures and hands them to print_return. The form's handlers share one
 * VatReturnChoice by reference, and the report's controls draw on one shared Printed. A missing
 * year or a failed read ends the run with a message before anything is laid out.
 */
#include "ovledger/statements/vat_return_report.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/vat_return.h"
#include "ovlogic/ledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/report_texts.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovledger::statements {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;

constexpr const char* read_failed = "Het grootboek kon niet worden gelezen; de BTW-aangifte is niet berekend.";

void tell_failure(std::string text) {
  ovlogic::tell({.title = "BTW-aangifte berekening", .text = std::move(text), .icon = rt::MessageIcon::Stop});
}

// Whether the open administration has fiscal year `year`.
bool has_fiscal_year(std::int16_t year) {
  // False as well when the guard does not hold, so the record buffer is touched only with the
  // table open.
  const rt::OpenGuard use(*Access::BASISJAAR, {.report = false, .keep_position = true});
  if (!use) return false;
  // The buffer is cleared first so that no field of an earlier record stays behind, then both key
  // fields are set for the fetch.
  BAJ.clear();
  BAJ.NUMMER = GLO::ADMIN.load();
  BAJ.JAAR = year;
  return Access::BASISJAAR->try_fetch(BAJ.BoekjaarKey) == Status::Ok;
}

std::string date_text(rt::DateNum d) { return rt::format("@d6-", Decimal(static_cast<long long>(d))); }

}  // namespace

// An empty optional means the read failed and the user has been told, so a caller just stops. An
// empty map is no failure: vat_return reads missing codes as zero.
std::optional<std::map<std::string, Decimal>> vat_sums(std::int16_t year, std::uint8_t from, std::uint8_t to) {
  std::optional<std::map<std::string, Decimal>> sums = ovlogic::rubric_sums(year, from, to);
  if (!sums) tell_failure(read_failed);
  return sums;
}

namespace {

// Held by shared pointer because the tick boxes' lambdas each copy it, which keeps the figures
// alive for as long as those controls exist.
struct Printed {
  VatReturn figures;
  std::string admin, date, time, period, footer;
};

void print_return(const std::shared_ptr<Printed>& p) {
  namespace report = rt::report;
  using report::mm;
  using ui::bind;
  report::Report r;
  r.info = report::DocumentInfo{.title = "BTW-aangifte berekening",
                                .subject = "ReportBtwAangifte",
                                .author = GLO::USERNAME.get(),
                                .keywords = {},
                                .creator = std::string(CON::APPLICATIE),
                                .producer = std::string(CON::APPLICATIE)};
  const int width = r.page.body_width();
  r.header = report::band("HEADER", 1000,
                          {
                              report::text("BTW-aangifte berekening", {0, 0, 5000, 0}).named("?Titel").size(14).bold(),
                              report::text("Administratie", {0, 320, 1300, 0}).size(9),
                              report::value(bind(p->admin), "", {1300, 320, 5000, 0}).named("?Administratie").size(9),
                              report::value(bind(p->date), "", {width - 2200, 0, 1200, 0}).named("?Datum").size(9),
                              report::value(bind(p->time), "", {width - 900, 0, 900, 0}).named("?Tijd").size(9).right(),
                              report::page_number("@n~blad: ~_9", {width - 2200, 320, 2200, 0}).named("?Blad").size(9),
                              report::text("Tijdvak:", {0, 600, 1300, 0}).bold(),
                              report::value(bind(p->period), "", {1300, 600, 5000, 0}).named("?Tijdvak").bold(),
                              report::line(0, 900, width, 900),
                          });
  // The form's two columns of amounts, each with the administration's currency sign before it.
  const int code_x = 0, text_x = mm(12), sign_w = mm(6), amount_w = mm(28);
  // The columns are placed from the right edge leftwards: VAT amount, its sign, a gap of 8 mm,
  // turnover amount, its sign. The rubric text gets what is left, so widening a column narrows the
  // text.
  const int vat_x = width - amount_w, vat_sign_x = vat_x - sign_w;
  const int turnover_x = vat_sign_x - mm(8) - amount_w, turnover_sign_x = turnover_x - sign_w;
  const int text_w = turnover_sign_x - text_x - mm(2);
  const std::string sign = rt::rtrimmed(GLO::ADMINMUNT.get());
  const rt::Picture whole = *rt::Picture::parse("@n-12.b");
  std::vector<report::Control> c;
  int y = 0;
  const int step = 230;
  c.push_back(report::text("Bedrag waarover omzetbelasting", {turnover_sign_x, y, amount_w + sign_w, 0}).right().bold().size(9));
  c.push_back(report::text("Omzetbelasting", {vat_sign_x, y, amount_w + sign_w, 0}).right().bold().size(9));
  // The second heading line sits closer than a normal step, at 230 - 40 = 190. The next addition,
  // 230 + 80, brings y to 500, where the rubrics start.
  y += step - 40;
  c.push_back(report::text("wordt berekend", {turnover_sign_x, y, amount_w + sign_w, 0}).right().bold().size(9));
  y += step + 80;
  // Adds two controls to c, the currency sign and the figure, at the height passed in. It leaves y
  // alone, so the loop below decides the line spacing.
  auto amount = [&](const Decimal& v, int sign_x, int x, int at) {
    c.push_back(report::text(sign, {sign_x, at, sign_w, 0}));
    c.push_back(report::text(rt::stripped(whole.format(v)), {x, at, amount_w, 0}).right());
  };
  const VatReturn& f = p->figures;
  for (const VatLine& l : f.lines) {
    // Headings run over the full width and get 80 extra above them to set the section apart.
    if (l.code.empty()) {
      y += 80;
      for (const std::string& t : l.text) {
        c.push_back(report::text(t, {code_x, y, width, 0}).bold());
        y += step;
      }
      continue;
    }
    // Kept because the text loop moves y on. For 2a, with two lines of text, y ends 460 lower
    // while the amounts stay beside the first line.
    const int top = y;
    c.push_back(report::text(l.code, {code_x, y, text_x - code_x, 0}));
    for (const std::string& t : l.text) {
      c.push_back(report::text(t, {text_x, y, text_w, 0}));
      y += step;
    }
    // An amount that is absent draws nothing at all, not even the currency sign; a zero amount
    // still goes through the picture.
    if (l.turnover) amount(*l.turnover, turnover_sign_x, turnover_x, top);
    if (l.code == "5g") {
      // The total stands on the line of the box that is ticked: "te betalen", or one line lower
      // "terug te vragen".
      const int pay_y = top, back_y = top + step;
      // The two boxes can't both be ticked, as vat_return sets to_pay to the opposite of
      // to_receive.
      c.push_back(report::check("te betalen", bind([p] { return std::string(p->figures.to_pay ? "1" : "0"); }, nullptr),
                                {turnover_x, pay_y, amount_w, 0}));
      c.push_back(report::check("terug te vragen",
                                bind([p] { return std::string(p->figures.to_receive ? "1" : "0"); }, nullptr),
                                {turnover_x, back_y, amount_w, 0}));
      c.push_back(report::text("+/-", {vat_sign_x - mm(7), back_y, mm(6), 0}));
      if (l.vat) amount(*l.vat, vat_sign_x, vat_x, f.to_receive ? back_y : pay_y);
      // The text of 5g moved y by one step only, but the boxes take two lines, so y is set past
      // the second one.
      y = back_y + step;
    } else if (l.vat) {
      amount(*l.vat, vat_sign_x, vat_x, top);
    }
  }
  // Made after the loop, since the band's height comes from the final y. The band is on request,
  // so it appears through the print call below, which must use the same name.
  r.bands.push_back(report::band("DETAIL", y + 100, std::move(c)).on_request());
  r.footer = report::band("FOOTER", 320,
                          {
                              report::line(0, 60, width, 60),
                              report::value(bind(p->footer), "", {0, 120, width, 0}).size(8).right(),
                          });
  report::PrintJob job(r, report::Output{.to = report::Destination::Preview, .settings = Ovledger::settings()});
  // Printing needs an opened job; if opening fails, the function returns without printing or
  // finishing.
  if (!job.open()) return;
  job.print("DETAIL");
  job.finish();
}

}  // namespace

// The declaration keeps references to v in its bindings and handlers, so v must outlive both the
// declaration and the form that runs it.
ui::SettingsFormDecl vat_return_options(VatReturnChoice& v) {
  ui::SettingsFormDecl d{.procedure = "PresetBtwAangifte", .caption = "BTW aangifte berekening",
                         .icon = "Icons\\calculator.ico"};
  d.ok_tip = "Begin met genereren van overzicht";
  // Copied into on_open by value, being a local that is gone by the time the window opens. The
  // year's upper bound, further on, is raised to the lower one if it would fall below it, so the
  // range never runs backwards.
  const bool with_period = v.kind != 'J';
  d.tabs = {ui::tab(
      "Algemeen",
      {
          ui::string("?Uitleg1", "Met deze functie kunt u de BTW-aangifte berekenen."),
          ui::string("?Uitleg2", "Let op dat u na de aangifte geen wijzigingen meer aanbrengt"),
          ui::string("?Uitleg3", "die de BTW-aangifte beïnvloeden."),
          ui::row({ui::prompt("&Boekjaar:", "?LOC:Boekjaar:Prompt"),
                   ui::ControlSpec(ui::ControlKind::Spin, "?LOC:Boekjaar")
                       .bind(ui::bind(v.year))
                       .picture("@n04")
                       .range(Ovlogic::GETBOEKJAARLAAG(), std::max(Ovlogic::GETBOEKJAARLAAG(), Ovlogic::GETBOEKJAARHOOG()))
                       .width(34)
                       .tip("Geef hier het boekjaar op")}),
          ui::row({ui::prompt("&Periode:", "?LOC:Periode:Prompt"),
                   ui::ControlSpec(ui::ControlKind::Spin, "?LOC:Periode")
                       .bind(ui::bind(v.period))
                       .picture("@n02")
                       .range(1, v.kind == 'K' ? 4 : 12)
                       .width(34)
                       .tip("Geef hier de periode op"),
                   ui::string("?LOC:PeriodeNaam", ui::bind(v.period_name))}),
      })};
  // A yearly return has no period to choose, so the prompt, the spin and the name are hidden
  // together.
  d.on_open = [with_period](ui::Window& w) {
    for (const char* name : {"?LOC:Periode:Prompt", "?LOC:Periode", "?LOC:PeriodeNaam"}) w.hide(w.id_of(name), !with_period);
  };
  // The period's name follows the spin at each change.
  d.on_accepted = [&v](ui::Window& w, const std::string& name) {
    // Other controls are accepted through this handler too; only the period changes the name.
    if (name != "?LOC:Periode") return;
    v.period_name = Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(v.period), std::string(1, v.kind));
    w.display();
  };
  // The kind travels as a one-letter string, which vat_return_kind turns back into the same
  // letter.
  d.saved = [&v] {
    ReportBtwAangifte(static_cast<std::int16_t>(v.year), static_cast<std::uint8_t>(v.period), std::string(1, v.kind));
  };
  return d;
}

}  // namespace ovledger::statements

void PresetBtwAangifte() {
  using namespace ovledger::statements;
  ovlogic::run_window({}, Ovledger::settings(), [](const rt::ui::Call& call) {
    VatReturnChoice v;
    v.kind = vat_return_kind(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "PeriodiekAangifteOB"));
    // A booking date of 0 means none is set, and today's date stands in. In February with booking
    // year 2020, a quarterly return proposes quarter 4 of 2019.
    const ProposedPeriod p = proposed_vat_period(v.kind, GLO::BOEKINGSDATUM.load() != 0 ? GLO::BOEKINGSDATUM.load() : rt::today(),
                                                 GLO::BOEKJAAR.load());
    v.year = p.year;
    v.period = p.period;
    // Filled here as well, because the form's handler sets the name only once the user has
    // accepted a period.
    v.period_name = Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(v.period), std::string(1, v.kind));
    const rt::ui::SettingsFormDecl d = vat_return_options(v);
    return rt::ui::run_settings_form(d, call);
  });
}

void ReportBtwAangifte(std::int16_t year, std::uint8_t period, std::string_view kind_text) {
  using namespace ovledger::statements;
  // Normalised again, as callers pass free text: anything but "M" or "K" is reported as a year.
  const char kind = vat_return_kind(kind_text);
  ovlogic::run_window({Relate::SCHEMA, Relate::GROOTBOEKJOURNAAL, Access::BASISJAAR}, Ovledger::settings(),
                      [&](const rt::ui::Call&) {
    // Checked before the ledger is read; without it, a year that does not exist could come out as
    // a form full of zeros.
    if (!has_fiscal_year(year)) {
      tell_failure("Boekjaar " + std::to_string(year) + " bestaat niet in deze administratie; er is niets berekend.");
      return rt::ui::Response::Cancelled;
    }
    const PeriodRange periods = vat_periods(kind, period);
    // For a yearly return this spans periods 1 to 12, whatever period was passed.
    const std::optional<std::map<std::string, Decimal>> sums = vat_sums(year, periods.from, periods.to);
    if (!sums) return rt::ui::Response::Cancelled;
    // Blanks around the setting are dropped before the comparison, and any value other than "B"
    // counts as 'G'.
    const char fictive = rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "FictieveBTW", "G")) == "B" ? 'B' : 'G';
    auto p = std::make_shared<Printed>();
    p->figures = vat_return(*sums, year, kind, period, fictive);
    p->admin = Ovlogic::GETBASISID(0);
    p->date = date_text(rt::today());
    p->time = rt::format("@t1", Decimal(static_cast<long long>(rt::clock_time())));
    // A yearly return shows just the year; the others put the period's name before it.
    p->period = kind == 'J' ? std::to_string(year)
                            : Ovlogic::GETPERIODENAAM(period, std::string(1, kind)) + " " + std::to_string(year);
    p->footer = Ovlogic::GETPRINTSTRINGREPORTFOOTER() + "   " + rt::rtrimmed(GLO::AANGEVERNAAM.get());
    print_return(p);
    return rt::ui::Response::Completed;
  });
}
