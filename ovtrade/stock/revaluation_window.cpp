/*
 * Lets the user start a revaluation from an options window and prints what it did.
 * PresetMagazijnprijzen opens the tables and shows the window on the choices that
 * revaluation_choices fills in; the controls write straight into that shared object, while
 * accepted and states keep its fields and the controls in step. OK passes through run_from_window,
 * which checks the choices, turns them into a RevaluationRun, calls revalue and prints. The report
 * reads the articles again but takes prices and differences from the finished run. run_revaluation
 * runs and prints without the window.
 */
#include "ovtrade/stock/revaluation_window.h"

#include <map>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/checks.h"
#include "ovlogic/documents.h"
#include "ovlogic/ledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/periods.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock_reports.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/stock/mutation.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovtrade::stock {

namespace revaluation_window_detail {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;
using Op = rt::data::Condition::Op;

// A price as a caller passes it: "12.50", or with a decimal comma.
Decimal price_of(std::string_view text) {
  // "12,50" becomes "12.50" before it is parsed. Text that is not a number gives 0, which revalue
  // takes as no price given, so that the article's own pending price applies.
  std::string s = rt::stripped(text);
  for (char& c : s)
    if (c == ',') c = '.';
  return Decimal::parse(s).value_or(Decimal(0));
}

// Reads into the shared GRP buffer, which afterwards no longer holds what the caller had there. An
// empty answer stands for group 0 and for an unknown number alike, and `kind` is then left as it
// was. GROEP must already be open.
std::string group_name(std::int16_t n, std::string* kind = nullptr) {
  if (n == 0) return {};
  GRP.clear();
  GRP.NUMMER = n;
  if (Access::GROEP->try_fetch(GRP.NummerKey) != Status::Ok) return {};
  if (kind != nullptr) *kind = rt::stripped(GRP.SOORT.get_text());
  return rt::rtrimmed(GRP.NAAM);
}

// Opens the file for itself and asks the guard to keep its position, as it is also called while
// the window is drawn. A blank or unknown code gives an empty name and leaves `price` untouched.
std::string article_name(const std::string& code, Decimal* price = nullptr) {
  if (rt::stripped(code).empty()) return {};
  const rt::OpenGuard use(*Access::ARTIKEL, {.report = false, .keep_position = true});
  if (!use) return {};
  ART.clear();
  ART.CODE = code;
  if (Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) return {};
  if (price != nullptr) *price = ART.MAGAZIJNPRIJS.value();
  return rt::rtrimmed(ART.OMSCHRIJVING);
}

// A name that the window does not have is skipped, so one list can serve windows with different
// controls.
void enable(ui::Window& w, std::initializer_list<const char*> names, bool on) {
  for (const char* name : names)
    if (const ui::ControlId id = w.find(name)) w.enable(id, on);
}
void show(ui::Window& w, std::initializer_list<const char*> names, bool on) {
  for (const char* name : names)
    if (const ui::ControlId id = w.find(name)) w.hide(id, !on);
}

// The states the choice boxes give, and those of a window opened for one article.
void states(ui::Window& w, const RevaluationChoices& c) {
  // A window opened for one article fixes what is revalued: both filters, their fields and the
  // zero-stock choice are disabled, and the old and new price appear instead.
  const bool free = !c.called_for_article;
  enable(w, {"?LOC:NulVoorraad"}, free);
  // The filters shut each other out. With the group filter on, the group field opens and the
  // article filter is disabled; it comes back when the group filter is turned off.
  enable(w, {"?LOC:FilterGroep"}, free && c.article_filter == 0);
  enable(w, {"?LOC:Groep:Prompt", "?LOC:Groep", "?ZoekGroep"}, free && c.group_filter != 0);
  enable(w, {"?LOC:FilterArtikel"}, free && c.group_filter == 0);
  enable(w, {"?LOC:Artikel:Prompt", "?LOC:Artikel", "?ZoekArtikel"}, free && c.article_filter != 0);
  show(w, {"?OudePrijs:Prompt", "?LOC:OudePrijs", "?NieuwePrijs:Prompt", "?LOC:NieuwePrijs"}, c.called_for_article);
  // The date's prompt follows the date, which Ctrl+Shift+D enables.
  if (const ui::ControlId date = w.find("?LOC:Datum"))
    enable(w, {"?LOC:Datum:Prompt"}, w.control(date).enabled);
}

void refuse(ui::Window& w, const std::string& text, const char* control) {
  Ovlogic::FOUTIEVEINVOER(text);
  w.select(w.id_of(control));
}

// The window's checks, the first failing one only: false when one refused.
bool checked(ui::Window& w, RevaluationChoices& c) {
  // The refused number is set to 0 before the message, so that the field no longer holds it when
  // the cursor returns there.
  if (ovlogic::journal_kind(static_cast<std::uint8_t>(c.journal)) != 'M') {
    c.journal = 0;
    refuse(w, "U bent verplicht een memoriaal dagboek op te geven.", "?LOC:Dagboek");
    return false;
  }
  if (c.account == 0) {
    refuse(w, "U bent verplicht een grootboekrekening op te geven.", "?LOC:Rekening");
    return false;
  }
  std::string kind;
  // Group 0 means no group and passes. An unknown number passes here as well, since accepted
  // answers that one with the list of groups; what is refused is an existing group of another
  // kind.
  if (c.group != 0 && !group_name(c.group, &kind).empty() && kind != "A") {
    c.group = 0;
    refuse(w, "U heeft een ongeldige artikelgroep opgegeven.", "?LOC:Groep");
    return false;
  }
  return true;
}

// A lookup by name with the select request; true when the user chose.
bool looked_up(const char* procedure, std::vector<std::string> arguments) {
  // The request has to be set before the call, and the response read directly after it, before
  // another procedure can replace it. The choice itself comes back in the file's shared buffer,
  // from which accepted takes it.
  ovlogic::set_request(ui::Request::Select);
  (void)ovbase::call_procedure(procedure, arguments);
  return ovlogic::last_response() == ui::Response::Completed;
}

// Runs after every accepted control, in a fixed order: first the filters clear what they exclude,
// then an unknown or asked value opens its list, and last the states and checks see the result.
void accepted(ui::Window& w, RevaluationChoices& c, std::string_view control) {
  if (control == "?LOC:FilterGroep") {
    if (c.group_filter != 0) {
      // Turning the group filter on also empties the article, since run_of hands the article on
      // without looking at its filter.
      c.article.clear();
      c.article_filter = 0;
    } else {
      c.group = 0;
    }
  }
  if (control == "?LOC:FilterArtikel") {
    if (c.article_filter != 0) {
      c.group_filter = 0;
      c.group = 0;
    } else {
      c.article.clear();
    }
  }
  const auto journal_known = [&c] { return !Ovlogic::LOOKUPDAGBOEK(static_cast<std::uint8_t>(c.journal)).empty(); };
  // The list opens for its button, or when a typed number is not known; an empty field does not
  // open it. The typed number is put in the buffer first. If the user leaves the list without
  // choosing, the cursor goes back to the field, but only when the field itself had opened it. The
  // account, group and article below follow the same pattern.
  if (control == "?ZoekDagboek" || (control == "?LOC:Dagboek" && c.journal != 0 && !journal_known())) {
    DGB.clear();
    DGB.NUMMER = static_cast<std::uint8_t>(c.journal);
    if (looked_up("BrowseDagboek", {})) c.journal = DGB.NUMMER.value();
    else if (control == "?LOC:Dagboek") w.select(w.id_of("?LOC:Dagboek"));
  }
  if (control == "?ZoekRekening" ||
      (control == "?LOC:Rekening" && c.account != 0 && Ovlogic::LOOKUPREKENING(c.account).empty())) {
    SCH.clear();
    SCH.NUMMER = c.account;
    if (looked_up("BrowseSchema", {""})) c.account = static_cast<std::int32_t>(SCH.NUMMER.value());
    else if (control == "?LOC:Rekening") w.select(w.id_of("?LOC:Rekening"));
  }
  if (control == "?ZoekGroep" || (control == "?LOC:Groep" && c.group != 0 && group_name(c.group).empty())) {
    GRP.clear();
    GRP.NUMMER = c.group;
    if (looked_up("BrowseGroep", {"A"})) c.group = static_cast<std::int16_t>(GRP.NUMMER.value());
    else if (control == "?LOC:Groep") w.select(w.id_of("?LOC:Groep"));
  }
  if (control == "?ZoekArtikel" ||
      (control == "?LOC:Artikel" && !rt::stripped(c.article).empty() && article_name(c.article).empty())) {
    ART.clear();
    ART.CODE = c.article;
    if (looked_up("SelectArtikel", {"V"})) c.article = rt::rtrimmed(ART.CODE);
    else if (control == "?LOC:Artikel") w.select(w.id_of("?LOC:Artikel"));
  }
  // The states come after the lookups, which may have changed the choices. The outcome of the
  // checks is dropped here because they only inform at this point; run_from_window repeats them,
  // and there a refusal stops the run.
  states(w, c);
  (void)checked(w, c);
}

// The group counts only while its filter is on, whereas the article is passed as it stands and
// depends on accepted having emptied it. The price stays 0 unless the window was opened for one
// article, so that each article's pending price is used.
RevaluationRun run_of(const RevaluationChoices& c) {
  return {.definitive = c.trial == 0,
          .date = c.date,
          .journal = static_cast<std::uint8_t>(c.journal),
          .account = c.account,
          .description = c.description,
          .group = c.group_filter != 0 ? c.group : std::int16_t{0},
          .article = c.article,
          .zero_stock_only = c.zero_stock_only != 0,
          .price = c.price};
}

// "OK": a closed period keeps the window open on the date; a concept keeps it open with its
// message; a definitive run closes it.
bool run_from_window(ui::Window& w, RevaluationChoices& c) {
  // The checks are made again, because OK can be pressed without any control having been accepted
  // before it.
  if (!checked(w, c)) return false;
  if (Ovlogic::CHECKBOEKINGSPERIODE(static_cast<std::int16_t>(rt::year_of(c.date)),
                                    static_cast<std::uint8_t>(rt::month_of(c.date)), 5) != 0) {
    w.select(w.id_of("?LOC:Datum"));
    return false;
  }
  const RevaluationRun run = run_of(c);
  // The run in its progress window, whose "Annuleren" stops it after the article at hand; a
  // definitive run keeps what it did up to there.
  const ovlogic::Outcome<Revaluation> done = [&run] {
    // The progress window lives inside this lambda only, so it is gone before a message or the
    // report appears.
    ui::WorkProgress progress("Muteren magazijnprijzen", ui::WorkProgress::Cancellable{"Afdrukken annuleren"});
    return revalue(run, [&progress](std::size_t at, std::size_t total) {
      progress.report(static_cast<std::int64_t>(at), static_cast<std::int64_t>(total));
      // Answering false makes revalue stop before the next article, so the one at hand is always
      // finished.
      return !progress.cancelled();
    });
  }();
  // Refused: nothing was stored, the window stays as it was.
  if (!done) {
    ovlogic::tell({.title = "Fout", .text = done.message, .icon = rt::MessageIcon::Stop});
    return false;
  }
  // revalue has already committed by now, so nothing that happens while printing can undo the run.
  // A run that was stopped part-way is printed too, with the articles it handled.
  print_revaluation(run, *done);
  if (run.definitive) {
    c.ran_definitive = true;
    return true;
  }
  // The cursor goes to the trial box, so that the user who agrees with the concept can clear it
  // and press OK again. Returning false is what keeps the window open.
  w.select(w.id_of("?LOC:Proef"));
  ovlogic::tell({.title = "Conceptverslag",
                 .text = "U heeft een concept gegenereerd. De mutaties zijn nog niet verwerkt.",
                 .icon = rt::MessageIcon::Information});
  return false;
}

// The report: its rows are the articles of the run as the run read them, in the group key's
// order; the run's figures stand beside them (the stored prices have changed in a definitive
// run).
struct ReportState {
  RevaluationRun run;
  Revaluation done;
  // Both maps point into the vectors of `done` above. Those must not change once the maps are
  // filled, and a copy of this state would still point into the first one.
  std::map<std::string, const RevaluedArticle*> shown;  // by code
  std::map<std::int16_t, const RevaluedGroup*> groups;
  // Null until the first article is reached, which is why the columns test it before reading a
  // figure.
  const RevaluedArticle* row = nullptr;
  // The column and the group's sum are bound to this one variable, so on_row copies each article's
  // difference into it.
  Decimal difference;
};

ovlogic::TableReport revaluation_report(const std::shared_ptr<ReportState>& r) {
  using rt::report::mm;
  ovlogic::TableReport t;
  t.procedure = "ProcessMagazijnprijzen";
  t.access = Access::ARTIKEL;
  t.relate = Relate::ARTIKEL;
  t.plural = "magazijnprijzen";
  t.caption = "Muteren magazijnprijzen";
  t.title = r->run.definitive ? "Mutatie magazijnprijs" : "Mutatie magazijnprijs (concept)";
  t.order = &ART.GroepKey;
  // Unlike selection, this view does not ask for a pending price: a definitive run has set those
  // to 0 by now. It narrows on the group or the article only, with the group going first as in
  // selection, and leaves the rest to the filter below.
  t.arrange = [r](rt::View& view) {
    view.order(&ART.GroepKey);
    if (r->run.group != 0) view.filter(0, "GROEP", Op::Eq, std::int64_t{r->run.group});
    else if (!rt::stripped(r->run.article).empty()) view.filter(0, "CODE", Op::Eq, rt::stripped(r->run.article), true);
  };
  // Lets through only the articles whose price changes. The code is compared just as selection
  // stored it, untrimmed on both sides.
  t.filter = [r] { return r->shown.contains(ART.CODE.str()); };
  t.on_row = [r] {
    // at() relies on the filter having passed this article.
    r->row = r->shown.at(ART.CODE.str());
    r->difference = r->row->difference;
  };
  t.header_lines = {[r] {
    const std::string journal = std::to_string(r->run.journal);
    return "Dagboek: " + journal + " " + Ovlogic::LOOKUPDAGBOEK(r->run.journal) +
           "      Datum: " + shown_date(r->run.date);
  }};
  const ui::Align right = ui::Align::Right;
  // The widths add up to seven edges for six columns: 0, 26, 88, 110, 132, 154 and 180 mm. So x[5]
  // is the left side of "Verschil" and x.back() the right side of the table.
  const std::vector<int> widths = {26, 62, 22, 22, 22, 26};
  std::vector<int> x = {0};
  for (const int w : widths) x.push_back(x.back() + mm(w));
  // Takes a pointer to the member, so that one function serves both price columns. The value is
  // looked up when the column is printed, not when the report is built.
  const auto figure = [r](Decimal RevaluedArticle::*member) {
    return ui::bind([r, member] { return r->row != nullptr ? rt::format("@n-12`2", r->row->*member) : std::string(); },
                    nullptr);
  };
  t.columns = {
      {.title = "Artikel", .value = ui::bind(ART.CODE), .width = mm(widths[0])},
      {.title = "Omschrijving", .value = ui::bind(ART.OMSCHRIJVING), .width = mm(widths[1])},
      {.title = "Oude prijs", .value = figure(&RevaluedArticle::old_price), .width = mm(widths[2]), .align = right},
      {.title = "Voorraad",
       .value = ui::bind([r] {
         if (r->row == nullptr) return std::string();
         return r->row->stock.is_zero() ? rt::fit_string("0", 11) : Ovlogic::DECIMAALNAARSTRING(r->row->stock);
       }, nullptr),
       .width = mm(widths[3]),
       .align = right},
      {.title = "Nieuwe prijs", .value = figure(&RevaluedArticle::new_price), .width = mm(widths[4]), .align = right},
      {.title = "Verschil", .value = ui::bind(r->difference), .picture = "@n-14`2", .width = mm(widths[5]), .align = right},
  };
  // The subtotals follow changes of ART:Groep and so need the rows in the group key's order, which
  // arrange sets. A label reads for instance "Subtotaal 12 Banden (3000)": number, name and stock
  // account as the run found them.
  t.group = ovlogic::ReportGroup{
      .on = ui::bind(ART.GROEP),
      .label = [r] {
        const auto g = r->groups.find(static_cast<std::int16_t>(ART.GROEP.value()));
        if (g == r->groups.end()) return std::string("Subtotaal");
        return "Subtotaal " + std::to_string(g->second->group) + " " + g->second->name + " (" +
               std::to_string(g->second->account) + ")";
      },
      .label_column = 4,
      .sums = {{.column = 5, .of = ui::bind(r->difference), .picture = "@n-14`2"}}};
  t.shape = [r, x](rt::report::Report& page) {
    using namespace rt::report;
    // The total, the entry's lines and the closing line after the last group.
    const int line_height = 200;
    std::vector<Control> controls = {
        line(x[5], 40, x.back(), 40),
        text("Totaal", at(cell(x, 4), 80)).right().bold(),
        text(rt::format("@n-14`2", r->done.total), at(cell(x, 5), 80)).right().bold(),
        text("Rekening", at(cell(x, 0), 400)).bold(),
        text("Debet", at(cell(x, 4), 400)).right().bold(),
        text("Credit", at(cell(x, 5), 400)).right().bold(),
        line(0, 600, x.back(), 600),
    };
    // The height grows with the entry: three lines bring y from 640 to 1240, put the closing text
    // at 1320 and make the band 1560 high.
    int y = 640;
    const std::string account_picture = Ovlogic::SETSCHEMANUMMERSTRING();
    for (const RevaluationEntryLine& l : r->done.journal) {
      const std::string account =
          account_picture.empty() ? std::to_string(l.account) : rt::stripped(rt::format(account_picture, Decimal(l.account)));
      controls.push_back(text(account, at(cell(x, 0), y)));
      controls.push_back(text(l.name, at(cell(x, 1, 3), y)));
      controls.push_back(text(rt::format("@n-14`2b", l.debit), at(cell(x, 4), y)).right());
      controls.push_back(text(rt::format("@n-14`2b", l.credit), at(cell(x, 5), y)).right());
      y += line_height;
    }
    controls.push_back(text(r->done.closing, at(cell(x, 0, 6), y + 80)));
    // The group's value is the constant "1", so it does not break between articles. Placed first
    // it encloses the article groups, and its footer therefore comes once, after the last
    // subtotal.
    page.groups.insert(page.groups.begin(), group("ALLES", ui::bind([] { return std::string("1"); }, nullptr),
                                                  band("", 0, {}), band("JOURNAAL", y + 320, std::move(controls))));
  };
  // One of the stock reports: its PDF speaks for the trade library, a run that changed no
  // price tells "Geen items".
  ovlogic::stock_report(t);
  return t;
}

}  // namespace revaluation_window_detail

std::shared_ptr<RevaluationChoices> revaluation_choices(std::string_view article, std::string_view price_text) {
  using namespace revaluation_window_detail;
  // Starts with today's date and with the memo journal and price-difference account from the
  // settings, all of which the user can still change.
  auto c = std::make_shared<RevaluationChoices>();
  const std::int16_t admin = GLO::ADMIN.load();
  c->date = rt::today();
  c->journal = static_cast<std::int32_t>(stock_setting(Ovlogic::GETBASISVAR(admin, "DagboekMemo")));
  c->account = static_cast<std::int32_t>(stock_setting(Ovlogic::GETBASISVAR(admin, "RekeningPrijsverschillen")));
  const std::string code = rt::stripped(article);
  if (!code.empty()) {
    // Only a call with an article code gets here; without one the price text is ignored. The
    // window then starts as a definitive run with the article filter already on, and the present
    // price is looked up to show beside the new one.
    c->called_for_article = true;
    c->trial = 0;
    c->article = code;
    c->article_filter = 1;
    c->price = price_of(price_text);
    c->description = "Mut.vvp art.code " + code;
    (void)article_name(code, &c->old_price);
  }
  return c;
}

rt::ui::PrintOptionsDecl revaluation_options(const std::shared_ptr<RevaluationChoices>& choices) {
  using namespace revaluation_window_detail;
  // The fields are bound by reference into the shared choices, so typed values land there
  // directly. The lambdas below hold the shared pointer itself, which keeps the object alive for
  // as long as the declaration is.
  RevaluationChoices& c = *choices;
  using ui::bind;
  ui::PrintOptionsDecl d;
  d.procedure = "PresetMagazijnprijzen";
  d.caption = "Nieuwe magazijnprijzen activeren";
  d.keep_position = true;
  d.outputs = {{.text = "Printer", .value = "P", .picture = "?PrinterPicture", .icon = "Icons\\print.ico"}};
  const std::string account_picture = Ovlogic::SETSCHEMANUMMERSTRING();
  const auto magnifier = [](const char* name, const char* tip) {
    return ui::button(name, "").icon("Icons\\magnifier.ico").tip(tip).width(14).lookup();
  };
  d.options_before = {
      ui::row({ui::image("?Info", "Icons\\information.ico"),
               ui::group("", {ui::string("?Uitleg1", "Met de functie kunt u de mutatie van de magazijnprijzen doorvoeren. De"),
                              ui::string("?Uitleg2", "voorraad wordt gewaardeerd tegen de nieuwe magazijnprijs. Het verschil"),
                              ui::string("?Uitleg3", "wordt gejournaliseerd en geboekt.")})}),
      ui::check("?LOC:Proef", "Toon een proef afdruk", bind(c.trial)),
      ui::row({ui::prompt("&Datum:", "?LOC:Datum:Prompt").disabled(),
               ui::entry("?LOC:Datum", bind(c.date), "@d6-").width(60).disabled().tip("Ctrl+Shift+D: datum wijzigen"),
               ui::calendar_button("?LOC:Datum", std::string(CON::SELECTDATE))}),
      ui::row({ui::prompt("D&agboek:", "?LOC:Dagboek:Prompt"),
               ui::entry("?LOC:Dagboek", bind(c.journal), "@n3b").width(20).tip("Geef hier een memoriaal dagboek op"),
               magnifier("?ZoekDagboek", "Selecteer een dagboek"),
               ui::string("?DGB:Naam", bind([choices] {
                 return Ovlogic::LOOKUPDAGBOEK(static_cast<std::uint8_t>(choices->journal));
               }, nullptr))}),
      ui::row({ui::prompt("&Rekening:", "?LOC:Rekening:Prompt"),
               ui::entry("?LOC:Rekening", bind(c.account), account_picture)
                   .width(50)
                   .tip("Geef hier de rekening prijsverschillen op"),
               magnifier("?ZoekRekening", "Selecteer een grootboekrekening"),
               ui::string("?SCH:Naam", bind([choices] { return Ovlogic::LOOKUPREKENING(choices->account); }, nullptr))}),
      ui::row({ui::prompt("&Omschrijving:", "?LOC:Omschrijving:Prompt"),
               ui::entry("?LOC:Omschrijving", bind(c.description), "@s30").width(160)}),
      ui::check("?LOC:NulVoorraad", "Mutaties doorvoeren voor artikelen met technische voorraad nul",
                bind(c.zero_stock_only)),
      ui::check("?LOC:FilterGroep", "&Mutaties doorvoeren voor slechts één artikelgroep", bind(c.group_filter)),
      ui::row({ui::prompt("&Groep:", "?LOC:Groep:Prompt"), ui::entry("?LOC:Groep", bind(c.group), "@n_4b").width(30),
               magnifier("?ZoekGroep", "Selecteer een artikelgroep"),
               ui::string("?GRP:Naam", bind([choices] { return group_name(choices->group); }, nullptr))}),
      ui::check("?LOC:FilterArtikel", "M&utatie doorvoeren voor slechts één artikel", bind(c.article_filter)),
      ui::row({ui::prompt("Artikel:", "?LOC:Artikel:Prompt"), ui::entry("?LOC:Artikel", bind(c.article), "@s14").width(70),
               magnifier("?ZoekArtikel", "Selecteer een artikel"),
               ui::string("?ART:Omschrijving", bind([choices] { return article_name(choices->article); }, nullptr))}),
      ui::row({ui::prompt("Oude magazijnprijs:", "?OudePrijs:Prompt").hidden(),
               ui::string("?LOC:OudePrijs", bind([choices] { return rt::format("@n-12`2", choices->old_price); }, nullptr))
                   .hidden(),
               ui::prompt("Nieuwe magazijnprijs:", "?NieuwePrijs:Prompt").hidden(),
               ui::string("?LOC:NieuwePrijs", bind([choices] { return rt::format("@n-12`2", choices->price); }, nullptr))
                   .hidden()}),
  };
  d.keyed_options = {{ui::Keystroke{ui::letter('D'), static_cast<std::uint8_t>(ui::modifier::Ctrl | ui::modifier::Shift)},
                      "?LOC:Datum"}};
  // Needed before the window first appears: the declaration leaves the group and article fields
  // enabled and the price lines hidden, whatever the choices say.
  d.before_show = [choices](ui::Window& w) { states(w, *choices); };
  d.on_output = [choices](ui::Window& w, std::string_view) { states(w, *choices); };
  d.on_accepted = [choices](ui::Window& w, std::string_view control, std::string_view) {
    accepted(w, *choices, control);
  };
  d.before_report = [choices](ui::Window& w, std::string_view) { return run_from_window(w, *choices); };
  // Left empty on purpose of the order of work: the figures exist only after the run, so
  // run_from_window has already printed them in before_report.
  d.report = [](std::string_view) {};
  return d;
}

void print_revaluation(const RevaluationRun& run, const Revaluation& done) {
  using namespace revaluation_window_detail;
  auto r = std::make_shared<ReportState>();
  r->run = run;
  r->done = done;
  // The pointers are taken from the state's own copy, not from the caller's `done`, so they stay
  // valid for as long as the report's functions hold the state.
  for (const RevaluedArticle& a : r->done.articles)
    if (a.shown) r->shown.emplace(a.code, &a);
  for (const RevaluedGroup& g : r->done.groups) r->groups.emplace(g.group, &g);
  // Opens what the report reads by itself, because run_revaluation gets here without the window's
  // tables.
  const rt::OpenGuard use({Access::ARTIKEL, Access::DAGBOEK, Access::SCHEMA}, {.report = false});
  (void)ovlogic::run_report(revaluation_report(r), "P", Ovtrade::settings());
}

// The booking-period check belongs to the window and is not made here, so the caller must settle
// the date beforehand. The journal and accounts are still checked by revalue when it books.
void run_revaluation(const RevaluationRun& run) {
  const ovlogic::Outcome<Revaluation> done = revalue(run);
  if (!done) {
    ovlogic::tell({.title = "Fout", .text = done.message, .icon = rt::MessageIcon::Stop});
    return;
  }
  print_revaluation(run, *done);
}

}  // namespace ovtrade::stock

void PresetMagazijnprijzen(std::string_view article, std::string_view price_text) {
  using namespace ovtrade::stock;
  // Stays alive until the window closes: group_name, for one, reads its file without opening it.
  const rt::OpenGuard tables({*Access::ARTIKEL, *Access::GROEP, *Access::DAGBOEK, *Access::SCHEMA}, {.report = false});
  const rt::DateNum today = rt::today(), booking = GLO::BOEKINGSDATUM.load();
  // Compares month and year only: 1 and 31 March belong together, while 31 March and 1 April give
  // the warning. It does not stop anything; the window opens afterwards with today as its date.
  if (rt::month_of(today) != rt::month_of(booking) || rt::year_of(today) != rt::year_of(booking))
    ovlogic::tell({.title = "Waarschuwing",
                   .text = "De mutatiedatum bevindt zich niet binnen de huidige boekingsperiode.",
                   .icon = rt::MessageIcon::Exclamation});
  ovlogic::run_print_options(revaluation_options(revaluation_choices(article, price_text)), Ovtrade::settings());
}
