/*
 * Leads the user through three pages: choosing the file and the booking details, linking its
 * headings to the article and quantity fields, and judging the trial list before it is posted.
 * Choosing a file reads it at once into ImportValues, which the controls and ImportWizard share.
 * Leaving the link page turns that text into rows of the work table on OPENPOSTEN, and the shown
 * list, the posting and the report all read from there. The work table therefore has to exist from
 * init() until the report after posting is done; kill() drops it.
 */
#include "ovtrade/stock/import_wizard.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/documents.h"
#include "ovlogic/lookups.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/stock/import_posting.h"
#include "ovtrade/stock/mutation.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/report/report.h"
#include "runtime/ui/kit/import_pages.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/kit/wizard.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovtrade::stock {

namespace {

namespace ui = rt::ui;
using rt::data::Status;
using ui::Next;

constexpr std::string_view procedure_name = ovlogic::procedures::ImportVoorraad;
constexpr const char* article_field = "Artikel";
constexpr const char* quantity_field = "Mutatie";

std::string import_folder() {
  // The error code form does not throw. The working directory is handed along as the value to use
  // when the setting names no folder.
  std::error_code ec;
  const std::filesystem::path working = std::filesystem::current_path(ec);
  const rt::IniFile appset{std::filesystem::path(CON::VOORKEUREN.get())};
  return ovlogic::read_appset(appset, "ImportFolder", working);
}

// The whole file as bytes; nullopt when it cannot be read.
std::optional<std::string> file_contents(const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::error_code ec;
  // Turns away folders and names that do not exist, again without throwing.
  if (!std::filesystem::is_regular_file(name, ec)) return std::nullopt;
  // Binary mode matters: read_import_file splits at carriage return plus line feed, and text mode
  // on Windows would drop the carriage return, leaving the whole file as one heading line.
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The kind of the journal, nullopt when there is none of that number.
std::optional<std::string> journal_kind(std::uint8_t journal) {
  // An empty field holds 0 and is answered without opening the table. An unknown number and a
  // failed open give the same nullopt, so the caller cannot tell them apart.
  if (journal == 0) return std::nullopt;
  rt::FileManager& file = *Access::DAGBOEK;
  const rt::OpenGuard use(file, {.report = false, .keep_position = true});
  DGB.clear();
  DGB.NUMMER = journal;
  if (!use || file.try_fetch(DGB.NummerKey) != Status::Ok) return std::nullopt;
  return rt::stripped(DGB.SOORT.str());
}

// The window's own values.
struct ImportValues {
  // The controls are bound to these fields by reference, so the struct has to outlive the window
  // and the wizard.
  std::string file;  // as typed or chosen
  rt::DateNum date = 0;
  std::uint8_t warehouse = 0;
  std::uint8_t journal = 0;
  std::int32_t counter_account = 0;
  std::string description;
  std::string output{ui::output_printer};
  // The trial list is made from this copy and not from the disk: a file changed after it was
  // chosen has to be chosen again to be seen. Empty when nothing was chosen or the reading failed.
  std::optional<ImportFile> read;  // the file as read when it was chosen
};

// Builds one line of the first page: prompt, number field, search button and the name that goes
// with the number. The name is bound to a function without a setter, so it follows the number and
// cannot be typed.
ui::ControlSpec number_row(const char* text, const char* name, std::shared_ptr<ui::Binding> value, std::string picture,
                           int width, const char* button, std::string tip, std::function<std::string()> name_of) {
  ui::ControlSpec entry = ui::entry(name, std::move(value), std::move(picture));
  entry.width(width);
  ui::ControlSpec search = ui::button(button, "");
  search.icon("Icons\\magnifier.ico").tip(std::move(tip)).lookup();
  ui::ControlSpec shown = ui::string(std::string(name) + ":Naam", ui::bind(std::move(name_of), nullptr));
  shown.width(120);
  return ui::row({ui::prompt(text), std::move(entry), std::move(search), std::move(shown)});
}

ui::WindowSpec wizard_window(ImportValues& v, const ui::FileChoice& file, const ui::LinkChoice& links,
                             const ui::TrialChoice& trial) {
  using namespace rt::ui;
  // Shown but disabled: the processing date comes from the session's booking date and is not typed
  // here.
  ControlSpec date = entry("?LOC:Datum", bind(v.date), "@d6-");
  date.width(50).disabled();
  ControlSpec description = entry("?LOC:Omschrijving", bind(v.description), "@s40");
  description.width(120);
  ControlSpec output = drop_list("?LOC:Uitvoer", bind(v.output), "Printer|#P|Excel|#E");
  output.width(50);
  // Disabled at first; build_trial_list enables it once there are rows to post.
  ControlSpec start = button("?Start", "&Start");
  start.tip("Start verwerkingsproces").disabled();
  WindowSpec spec{.caption = "Voorraadmutatielijst importeren en verwerken", .icon = "Icons\\inbox_download.ico"};
  spec.controls = {
      sheet("?Sheet",
            {tab("Selecteer bestand",
                 {file_row(file, bind(v.file), "Selecteer het te importeren bestand"),
                  row({prompt("Verwerkingsdatum:"), std::move(date)}),
                  number_row("&Magazijn:", "?LOC:Magazijn", bind(v.warehouse), "@n2b", 20, "?ZoekMagazijn",
                             "Selecteer een magazijn",
                             [&v] { return v.warehouse == 0 ? std::string() : ovlogic::warehouse_name(v.warehouse).value_or(""); }),
                  number_row("&Dagboek:", "?LOC:Dagboek", bind(v.journal), "@n2b", 20, "?ZoekDagboek",
                             "Selecteer een memoriaal dagboek", [&v] { return Ovlogic::LOOKUPDAGBOEK(v.journal); }),
                  number_row("&Tegenrekening:", "?LOC:Tegenrekening", bind(v.counter_account),
                             Ovlogic::SETSCHEMANUMMERSTRING(), 40, "?ZoekTegenrekening", "Selecteer een tegenrekening",
                             [&v] { return Ovlogic::LOOKUPREKENING(v.counter_account); }),
                  row({prompt("O&mschrijving:"), std::move(description)}),
                  row({prompt("&Uitvoer naar:"), std::move(output), image("?UitvoerPrinter", "Icons\\print.ico"),
                       image("?UitvoerExcel", "Icons\\table_excel.ico").hidden(v.output != ui::output_sheet)})}),
             tab("Koppel velden", {row({source_list(links.sources), link_buttons(links), target_list(links.targets)})}),
             tab("Verwerk mutaties",
                 {ui::trial_list(trial.list, {{"Artikel", 70}, {"Omschrijving", 160}, {"Aantal", 50, Align::Right}, {"", 20}}),
                  row({trial_report_button(trial), std::move(start)})})}),
      row({button("?Vorige", "<<   &Vorige"), button("?Volgende", "V&olgende   >>").default_button(),
           button("?Annuleren", "Annuleren")}),
  };
  return spec;
}

// A row of the work table as the posting takes it.
ImportRow row_of(const OPENPOSTEN& o) {
  // The reverse of the assignments in build_trial_list, and the two have to change together: the
  // signed quantity is in DEBET, the value in SALDO and the stock account in STUKNUMMER. ZOEKNAAM
  // and VALUTA hold display text and are not read back.
  return ImportRow{.article = rt::rtrimmed(o.ARTIKEL.str()),
                   .description = rt::rtrimmed(o.NAAM.str()),
                   .quantity = o.DEBET.value(),
                   .value = o.SALDO.value(),
                   .stock_account = static_cast<std::int32_t>(o.STUKNUMMER.value())};
}

// Ties the pages to the work table. The helper objects get callbacks that capture this object, so
// it has to stay where it was made for as long as the window runs.
class ImportWizard final : public ui::WindowManager {
public:
  ImportWizard(ui::Window& w, ImportValues& v, ui::FileChoice file, ui::LinkChoice links, ui::TrialChoice trial)
      : WindowManager(w, std::string(procedure_name)),
        v_(v),
        links_(*this, std::move(links)),
        file_(*this, with_reading(std::move(file))),
        trial_(*this, with_work_table(std::move(trial))),
        pages_(*this, pages()) {
    set_settings(Ovtrade::settings());
    set_cancel_control(w.id_of("?Annuleren"));
    start_ = w.id_of("?Start");
    output_ = w.id_of("?LOC:Uitvoer");
    // The number fields and their search buttons are kept in the same order: warehouse, journal,
    // counter-account. The index into these lists is also the `which` of known() and choose(), so
    // a change of order has to be made in all of them.
    for (const char* name : {"?LOC:Magazijn", "?LOC:Dagboek", "?LOC:Tegenrekening"}) numbers_.push_back(w.id_of(name));
    for (const char* name : {"?ZoekMagazijn", "?ZoekDagboek", "?ZoekTegenrekening"}) searches_.push_back(w.id_of(name));
  }

  bool init() override {
    work_.emplace(*Access::OPENPOSTEN);
    // The status is reported before the reset, since it is read from the object that the reset
    // destroys. Without a work table the window does not start, and its caller sees a cancel.
    if (work_->status() != Status::Ok) {
      Access::OPENPOSTEN->report(rt::FileManager::Operation::Open, work_->status());
      work_.reset();
      set_response(ui::Response::Cancelled);
      return false;
    }
    return WindowManager::init();
  }

  void kill() override {
    WindowManager::kill();
    // The work table goes with the window, whatever ended it.
    work_.reset();
  }

  Next take_event(const ui::Event& e) override {
    if (e.kind == ui::EventKind::Accepted) {
      // A search button opens its list at once. A number field opens the list when the number
      // typed is unknown; a field already marked invalid is left to the base class.
      for (std::size_t i = 0; i < numbers_.size(); ++i) {
        if (e.control == searches_[i]) {
          choose(i);
          return Next::Handled;
        }
        if (e.control == numbers_[i] && !window().control(e.control).invalid) {
          if (!known(i)) choose(i);
          return Next::Default;
        }
      }
      if (e.control == start_) {
        start();
        return Next::Handled;
      }
      // Swaps the picture and then goes on to the base class, so the choice is still handled in
      // the ordinary way.
      if (e.control == output_) show_output();
    }
    return WindowManager::take_event(e);
  }

private:
  ui::FileChoice with_reading(ui::FileChoice c) {
    c.chosen = [this](const std::string& name) { read(name); };
    return c;
  }
  ui::TrialChoice with_work_table(ui::TrialChoice c) {
    c.rows = [this] { return shown_rows(); };
    // Journal 0 marks a trial print: booked_line answers nothing for it, so the report does not
    // speak of a booking.
    c.print = [this] { ReportImportVoorraad(v_.warehouse, v_.output, 0, 0); };
    return c;
  }

  ui::WizardSpec pages() {
    ui::WizardSpec spec;
    // There is no finishing button: the work is ended by Start on the third page, which start()
    // handles.
    spec.finish.clear();
    // The other tabs are disabled, so a page is reached through the buttons and the checks set
    // below.
    spec.other_pages = ui::OtherPages::Disabled;
    spec.pages.resize(3);
    spec.pages[0].check = [this] { return check_file_page(); };
    spec.pages[1].check = [this] { return check_links(); };
    spec.pages[2].entered = [this] { window().select(window().id_of("?Proeflijst")); };
    return spec;
  }

  // The printer or the sheet beside the output choice.
  void show_output() {
    // The window is built with the right picture showing; this keeps the two in step after each
    // change of the choice.
    const bool sheet = v_.output == ui::output_sheet;
    window().hide(window().id_of("?UitvoerPrinter"), sheet);
    window().hide(window().id_of("?UitvoerExcel"), !sheet);
  }

  // The heading line: every link undone, each field linked to the column of its name.
  void read(const std::string& name) {
    const std::optional<std::string> contents = file_contents(name);
    // The old contents go first. When the new file cannot be read the links get an empty list of
    // headings, so nothing of the previous file lingers, and check_file_page refuses to go on.
    v_.read.reset();
    if (contents) v_.read = read_import_file(*contents);
    links_.set_headings(v_.read ? v_.read->headings : std::vector<std::string>{});
  }

  bool known(std::size_t which) const {
    switch (which) {
      // 0 counts as known here, so that leaving a field empty does not open its list;
      // check_file_page refuses the 0 later.
      case 0: return v_.warehouse == 0 || ovlogic::warehouse_name(v_.warehouse).has_value();
      case 1: return v_.journal == 0 || ovlogic::journal_name(v_.journal).has_value();
      default: return v_.counter_account == 0 || ovlogic::account_name(v_.counter_account).has_value();
    }
  }

  // The code table's list in select mode; the row chosen is taken over, a cancel puts the
  // focus back on the field.
  void choose(std::size_t which) {
    static constexpr const char* lists[] = {"BrowseMagazijn", "BrowseDagboek", "BrowseSchema"};
    const ui::Response answer =
        ovlogic::call_window([which] { ovbase::call_procedure(lists[which], {}); }, ui::Request::Select);
    // The list leaves the chosen record in its table's buffer, MAG, DGB or SCH, and the number is
    // taken from there. After a cancel the buffer is not looked at and the field keeps what it
    // had.
    if (answer == ui::Response::Completed) {
      switch (which) {
        case 0: v_.warehouse = static_cast<std::uint8_t>(MAG.NUMMER.value()); break;
        case 1: v_.journal = static_cast<std::uint8_t>(DGB.NUMMER.value()); break;
        default: v_.counter_account = static_cast<std::int32_t>(SCH.NUMMER.value()); break;
      }
      // Redraws the numbers as well as the names beside them, which are worked out from the new
      // values.
      window().display();
    }
    window().select(numbers_[which]);
  }

  ui::Verdict check_file_page() {
    std::error_code ec;
    // The checks follow the order of the fields, and the first one that fails names the control to
    // go back to. The file has to exist still, although the contents already read are what will be
    // used.
    if (!v_.read || !std::filesystem::is_regular_file(file_.file(), ec)) return ui::refuse("?Bestand");
    if (v_.date == 0) return ui::refuse("?LOC:Datum");
    if (v_.warehouse == 0 || !ovlogic::warehouse_name(v_.warehouse)) return ui::refuse("?LOC:Magazijn");
    // Compared as optionals, so a missing or unknown journal differs from "M" too and gets the
    // same message as a journal of another kind.
    if (journal_kind(v_.journal) != std::optional<std::string>("M")) {
      ovlogic::tell({.title = "Kies een memoriaal dagboek", .text = "U heeft een ongeldig dagboek gekozen.",
                     .icon = rt::MessageIcon::Stop});
      return ui::refuse("?LOC:Dagboek");
    }
    if (v_.counter_account == 0 || !ovlogic::account_name(v_.counter_account)) return ui::refuse("?LOC:Tegenrekening");
    if (rt::stripped(v_.description).empty()) return ui::refuse("?LOC:Omschrijving");
    return ui::passed();
  }

  ui::Verdict check_links() {
    if (!links_.all_linked()) {
      ovlogic::tell({.title = "Koppel velden", .text = "Niet alle doelvelden zijn gekoppeld.",
                     .icon = rt::MessageIcon::Stop});
      return ui::refuse("?Bronvelden");
    }
    // Runs each time this page is passed, so going back and linking other columns gives a new
    // list. The page is passed even when the list comes out empty; Start is disabled then.
    build_trial_list();
    return ui::passed();
  }

  // The work table made anew from the file as read, a row per accepted line.
  void build_trial_list() {
    window().set_busy(true);
    window().publish();
    // The contents are certain to be there: check_file_page does not let the user reach this page
    // without them.
    const TrialList list = trial_list(*v_.read, links_.column(article_field), links_.column(quantity_field));
    window().set_busy(false);
    for (const std::string& skipped : list.skipped)
      ovlogic::tell({.title = "Overslaan", .text = skipped, .icon = rt::MessageIcon::Exclamation});
    // The old work table is destroyed before the new one is made on the same file, which also
    // clears away the rows of an earlier attempt.
    work_.reset();
    work_.emplace(*Access::OPENPOSTEN);
    bool written = work_->status() == Status::Ok;
    for (const ImportRow& row : list.rows) {
      if (!written) break;
      OPP.clear();
      OPP.ARTIKEL = row.article;
      OPP.NAAM = row.description;
      // For a quantity of -3 DEBET gets -3, ZOEKNAAM the text of 3 and VALUTA "Af". The sign is
      // shown as a word, while the posting works with the signed number.
      OPP.ZOEKNAAM = Ovlogic::DECIMAALNAARSTRING(row.quantity.abs());
      OPP.VALUTA = row.quantity.sign() < 0 ? "Af" : "Bij";
      OPP.DEBET = row.quantity;
      OPP.SALDO = row.value;
      OPP.STUKNUMMER = row.stock_account;
      written = Access::OPENPOSTEN->try_insert() == Status::Ok;
    }
    if (!written) {
      ovlogic::tell({.title = "Fout", .text = "De proeflijst kan niet worden aangemaakt.", .icon = rt::MessageIcon::Stop});
      // A list that was written in part is replaced by an empty one, so that half a file cannot be
      // posted.
      work_.reset();
      work_.emplace(*Access::OPENPOSTEN);
    }
    // The list reads the work table again through shown_rows, so this comes after the last write
    // and before the test for rows.
    trial_.refill();
    window().enable(start_, !trial_.empty());
  }

  // Every row of the work table in article order.
  std::vector<ImportRow> work_rows() {
    std::vector<ImportRow> out;
    // No work table means no rows, which gives an empty list on the page.
    if (!work_ || work_->status() != Status::Ok) return out;
    rt::FileManager& file = *Access::OPENPOSTEN;
    // Reading starts at the front of the article key. The rows are posted in this order and not in
    // that of the file, and the ledger lines per stock account follow from it.
    file.set(&OPP.Artikelkey);
    while (file.try_next() == Status::Ok) out.push_back(row_of(OPP));
    return out;
  }

  std::vector<std::vector<std::string>> shown_rows() {
    std::vector<std::vector<std::string>> out;
    // Anything not below 0 is called "Bij"; a quantity of 0 does not occur, as trial_list passes
    // it over.
    for (const ImportRow& r : work_rows())
      out.push_back({r.article, r.description, Ovlogic::DECIMAALNAARSTRING(r.quantity.abs()),
                     std::string(r.quantity.sign() < 0 ? "Af" : "Bij")});
    return out;
  }

  void start() {
    const ui::ControlId list = window().id_of("?Proeflijst");
    if (!ovlogic::ask({.title = "Bevestiging", .text = "Weet u zeker dat u de mutaties wilt verwerken?",
                       .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                       .default_answer = rt::MessageAnswer::No})) {
      window().select(list);
      return;
    }
    // The rows come back out of the work table and not from the list on the page, where the
    // quantities are already text without a sign.
    StockImport run{.warehouse = v_.warehouse, .date = v_.date, .journal = v_.journal,
                    .counter_account = v_.counter_account, .description = rt::stripped(v_.description),
                    .rows = work_rows()};
    const ovlogic::Outcome<ImportPosted> posted = post_import(run);
    // Nothing was stored in this case, so the window stays open with its list and the user can try
    // again.
    if (!posted) {
      ovlogic::tell({.title = "Fout", .text = posted.message, .icon = rt::MessageIcon::Stop});
      window().select(list);
      return;
    }
    // The report reads the work table, so it has to run before the window is completed, as closing
    // it destroys the table.
    ReportImportVoorraad(v_.warehouse, v_.output, posted->journal, posted->document);
    post_completed();
  }

  ImportValues& v_;
  ui::ColumnLinks links_;
  ui::FilePage file_;
  ui::TrialList trial_;
  ui::Wizard pages_;
  std::optional<rt::WorkTable> work_;
  ui::ControlId start_ = 0, output_ = 0;
  std::vector<ui::ControlId> numbers_, searches_;
};

std::string booked_line(std::uint8_t journal, std::int32_t document) {
  // No journal means that nothing was booked, as for a trial print; callers test for the empty
  // text.
  if (journal == 0) return {};
  return "Deze mutaties zijn geboekt in dagboek " + rt::rtrimmed(Ovlogic::LOOKUPDAGBOEK(journal)) +
         " onder stuknummer " + std::to_string(document);
}

}  // namespace

ovlogic::TableReport import_report(std::uint8_t warehouse, std::uint8_t journal, std::int32_t document) {
  using rt::report::mm;
  using ui::bind;
  struct Row {
    std::string mutation;
  };
  // Holds the text of the current row's mutation column. The row callback shares ownership, which
  // keeps the bound string alive after this function has returned.
  auto r = std::make_shared<Row>();
  ovlogic::TableReport t;
  t.procedure = "ReportImportVoorraad";
  t.access = Access::OPENPOSTEN;
  t.relate = Relate::OPENPOSTEN;
  t.plural = "mutatieverslag";
  t.title = "Voorraadmutaties";
  t.order = &OPP.Artikelkey;
  t.when_empty = ovlogic::WhenEmpty::Notice;
  // Joins amount and direction into one printed text, such as the text of 3 followed by "Af".
  t.on_row = [r] { r->mutation = rt::rtrimmed(OPP.ZOEKNAAM.str()) + " " + rt::rtrimmed(OPP.VALUTA.str()); };
  const ui::Align right = ui::Align::Right;
  t.columns = {
      {.title = "Artikel", .value = bind(OPP.ARTIKEL), .picture = "@s14", .width = mm(28)},
      {.title = "Omschrijving", .value = bind(OPP.NAAM), .picture = "@s40", .width = mm(62)},
      {.title = "Locatie", .value = ui::bind(std::function<std::string()>([] { return std::string(); }), nullptr),
       .width = mm(20)},
      {.title = "Mutatie", .value = bind(r->mutation), .width = mm(24), .align = right},
      {.title = "Rekening", .value = bind(OPP.STUKNUMMER), .picture = "@n_8b", .width = mm(18), .align = right},
      {.title = "Waarde", .value = bind(OPP.SALDO), .picture = "@n-14`2b", .width = mm(26), .align = right},
  };
  t.header_lines = {[warehouse] {
    return "Magazijn: " + std::to_string(warehouse) + " " + ovlogic::warehouse_name(warehouse).value_or("");
  }};
  // Columns count from 0 here: the label stands under Rekening (4) and the sum under Waarde (5).
  t.total = ovlogic::ReportTotal{.label = [] { return std::string("Totaal:"); },
                                 .label_column = 4,
                                 .sums = {{.column = 5, .of = bind(OPP.SALDO), .picture = "@n-14`2b"}}};
  const std::string booked = booked_line(journal, document);
  if (!booked.empty())
    t.shape = [booked](rt::report::Report& page) {
      // Adds the booking line at the bottom of the "ALLES" group's footer. The text is placed at
      // the old height and the footer is enlarged afterwards: a footer of 300 gets the text at 300
      // and becomes 540 high.
      for (rt::report::Group& g : page.groups) {
        if (g.name != "ALLES") continue;
        g.footer.controls.push_back(rt::report::text(booked, {0, g.footer.height, 7500, 0}).named("?Geboekt"));
        g.footer.height += 240;
      }
    };
  const auto figure = [](const rt::Decimal& d) { return d.to_string(); };
  // The sheet takes the signed quantity from DEBET as a number, where the print shows the text
  // without a sign; the direction has a column of its own beside it.
  t.sheet = {
      {.title = "Artikel", .width = 16, .format = "@", .value = [] { return rt::rtrimmed(OPP.ARTIKEL.str()); }},
      {.title = "Omschrijving", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(OPP.NAAM.str()); }},
      {.title = "Mutatie", .width = 12, .format = "#.##0,00", .value = [figure] { return figure(OPP.DEBET.value()); },
       .cell_format = "D2"},
      {.title = "", .width = 5, .format = "@", .value = [] { return rt::rtrimmed(OPP.VALUTA.str()); }},
      {.title = "Rekening", .width = 10, .value = [] { return std::to_string(OPP.STUKNUMMER.value()); }},
      {.title = "Waarde", .width = 15, .format = "#.##0,00", .value = [figure] { return figure(OPP.SALDO.value()); },
       .cell_format = "D2"},
  };
  // Unlike the printed total these columns count from 1: the label is in Rekening (5), the sum in
  // Waarde (6) and the booking line in Omschrijving (2).
  t.sheet_totals = {{.column = 5, .text = [] { return std::string("Totaal:"); }}, {.column = 6, .sum = true}};
  if (!booked.empty()) t.sheet_totals.push_back({.column = 2, .text = [booked] { return booked; }});
  return t;
}

}  // namespace ovtrade::stock

void ImportVoorraad(std::uint8_t warehouse) {
  namespace ui = rt::ui;
  ovlogic::run_window({Access::ARTIKEL, Access::GROEP, Access::VOORRAAD, Access::SCHEMA, Access::DAGBOEK, Access::REGEL,
                       Access::GROOTBOEKJOURNAAL, Access::DAGBOEKJOURNAAL, Access::MAGAZIJN},
                      Ovtrade::settings(), [warehouse](const ui::Call&) {
                        using namespace ovtrade::stock;
                        // Declared before the window and the wizard, so it is destroyed after
                        // both, which hold references to it.
                        ImportValues v;
                        const std::int16_t admin = GLO::ADMIN.load();
                        v.date = GLO::BOEKINGSDATUM.load();
                        v.warehouse = warehouse;
                        // The journal and the counter-account are proposals from the
                        // administration's settings; the user can change them, and check_file_page
                        // tests whatever is there in the end.
                        v.journal = static_cast<std::uint8_t>(stock_setting(Ovlogic::GETBASISVAR(admin, "DagboekMemo")));
                        v.counter_account = static_cast<std::int32_t>(
                            stock_setting(Ovlogic::GETBASISVAR(admin, "RekeningVoorraadcorrectie")));
                        ui::FileChoice file{.entry = "?Bestand",
                                            .button = "?ZoekBestand",
                                            .title = "Selecteer bestand",
                                            .filters = {{"CSV", "*.csv"}},
                                            .folder = [] { return import_folder(); }};
                        ui::LinkChoice links{.link_text = "&Koppel veld",
                                             .unlink_text = "O&ntkoppel veld",
                                             .fields = {article_field, quantity_field}};
                        links.tell = [](const std::string& message) {
                          ovlogic::tell({.title = "Fout", .text = message, .icon = rt::MessageIcon::Stop});
                        };
                        ui::TrialChoice trial;
                        // The window is built from the three choices before they are moved into
                        // the wizard on the next line; the other way round it would read them
                        // after they were emptied.
                        ui::Window w(wizard_window(v, file, links, trial));
                        ImportWizard wizard(w, v, std::move(file), std::move(links), std::move(trial));
                        return wizard.run();
                      });
}

// Prints what the work table holds at that moment, both for a trial print and after posting. The
// journal and document number decide whether the booking line is added.
void ReportImportVoorraad(std::uint8_t warehouse, std::string_view output, std::uint8_t journal, std::int32_t document) {
  // Only over the wizard's work table: the layout has no file of its own.
  if (Access::OPENPOSTEN->temporary_name().empty()) return;
  ovlogic::run_report(ovtrade::stock::import_report(warehouse, journal, document), output, Ovtrade::settings());
}
