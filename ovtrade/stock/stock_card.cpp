#include "ovtrade/stock/stock_card.h"

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/trade/magazijn.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/documents.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/stock.h"
#include "ovlogic/stock_reports.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovtrade/article_lines.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovtrade::stock {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using rt::Filter;
using Op = rt::data::Condition::Op;
using ui::ListControl;
using ui::ListHandle;

constexpr std::string_view index_run = ovlogic::procedures::ProcessVoorraadIndexeren;

// An article's lines in one warehouse by the day they moved: the range of the card.
const rt::KeyDef& card_key() {
  static const std::string name = rt::declared_sort<REGEL>({"ARTIKEL", "MAGAZIJN", "MAGAZIJNDATUM"});
  return *REGEL::definition().find_key(name);
}

std::string trimmed(std::string_view text) { return std::string(rt::rtrim(text)); }

std::string number_text(std::int64_t n) { return std::to_string(n); }

std::string card_date_text(rt::DateNum d) {
  static const rt::Picture picture = *rt::Picture::parse("@d06-b");
  return d == 0 ? std::string() : picture.format_date(d);
}

// The quantity as the card's columns show it, without the blanks that right-align it.
std::string quantity_text(const Decimal& q) {
  std::string text = Ovlogic::DECIMAALNAARSTRING(q);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// A stock the card states (opening, closing), 0 written out.
std::string stock_text(const Decimal& q) {
  const std::string text = quantity_text(q);
  return text.empty() ? std::string("0") : text;
}

// The warehouse a caller passes as text: its number, or 0 where it is none.
std::uint8_t warehouse_of(std::string_view text) {
  const std::string t = trimmed(text);
  int n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || end != t.data() + t.size() || n < 0 || n > 255) return 0;
  return static_cast<std::uint8_t>(n);
}

// The article's description and the warehouse's name, blank where there is none. Each table's
// place and buffer stay as they were for whoever reads them.
struct Names {
  std::string article, description;
  std::uint8_t warehouse = 0;
  std::string warehouse_name;
};
Names read_names(std::string_view article, std::uint8_t warehouse) {
  Names n{.article = std::string(article), .warehouse = warehouse};
  if (!article.empty()) {
    const rt::OpenGuard open(*Access::ARTIKEL, rt::OpenGuard::Options{.report = false, .keep_position = true});
    ART.CODE = article;
    if (open && Access::ARTIKEL->try_fetch(ART.CodeKey) == rt::data::Status::Ok)
      n.description = trimmed(ART.OMSCHRIJVING.str());
  }
  if (warehouse != 0) {
    const rt::OpenGuard open(*Access::MAGAZIJN, rt::OpenGuard::Options{.report = false, .keep_position = true});
    MAG.NUMMER = warehouse;
    if (open && Access::MAGAZIJN->try_fetch(MAG.NummerKey) == rt::data::Status::Ok)
      n.warehouse_name = trimmed(MAG.NAAM.str());
  }
  return n;
}

// ---- The window --------------------------------------------------------------------------

struct CardState {
  std::string article;
  std::uint8_t warehouse = 0;
  std::string description, warehouse_name;
  Decimal total{0};
  std::string total_text;
  Decimal indexed{0};
  std::string indexed_text;
  bool index_differs = false;
  // The row's computed cells.
  CardMovement row;
};

// What the list shows beside its rows, read anew with them: the names, the sum of every
// movement (not only the page's) and the index row's quantity. A failed read of the movements
// keeps the sum shown before.
void reload(CardState& s) {
  const Names names = read_names(s.article, s.warehouse);
  s.description = names.description;
  s.warehouse_name = names.warehouse_name;
  if (s.warehouse == 0) {
    s.total = Decimal(0);
  } else if (const auto figures = ovlogic::stock_from_lines(s.article, s.warehouse, 0, false)) {
    s.total = figures->technical;
  }
  s.total_text = card_total_text(s.total);
  {
    const rt::OpenGuard open(*Access::VOORRAAD, rt::OpenGuard::Options{.report = false, .keep_position = true});
    VRD.clear();
    VRD.ARTIKEL = s.article;
    VRD.MAGAZIJN = s.warehouse;
    s.indexed = open && Access::VOORRAAD->try_fetch(VRD.ArtikelKey) == rt::data::Status::Ok ? VRD.AANTAL.value()
                                                                                          : Decimal(0);
  }
  s.indexed_text = "Aantal (voorraadindexrecord): " + stock_text(s.indexed);
  s.index_differs = s.indexed != s.total;
}

// The warehouse lookup from `start`: true with the chosen warehouse in the MAGAZIJN buffer.
bool look_up_warehouse(std::uint8_t start) {
  MAG.clear();
  MAG.NUMMER = start;
  return ovlogic::call_window([] { BrowseMagazijn(); }, ui::Request::Select) == ui::Response::Completed;
}

// The warehouse typed: 0 reads the list again; a number that is no warehouse opens the lookup,
// whose choice replaces it and whose cancel leaves the list as it was, the focus on the number.
void warehouse_accepted(CardState& s, ListHandle& h) {
  if (s.warehouse != 0) {
    const rt::OpenGuard open(*Access::MAGAZIJN, rt::OpenGuard::Options{.report = false, .keep_position = true});
    MAG.clear();
    MAG.NUMMER = s.warehouse;
    if (!open || Access::MAGAZIJN->try_fetch(MAG.NummerKey) != rt::data::Status::Ok) {
      if (!look_up_warehouse(s.warehouse)) {
        h.window().select(h.window().id_of("?LOC:Magazijn"));
        return;
      }
      s.warehouse = static_cast<std::uint8_t>(MAG.NUMMER.value());
    }
  }
  h.refill();
}

void warehouse_chosen(CardState& s, ListHandle& h) {
  if (!look_up_warehouse(s.warehouse)) return;
  s.warehouse = static_cast<std::uint8_t>(MAG.NUMMER.value());
  h.refill();
}

std::vector<ListControl> selection_controls(const std::shared_ptr<CardState>& state) {
  CardState& s = *state;
  return {
      {.kind = ListControl::Kind::Entry, .name = "?LOC:Artikel", .text = "&Artikel:", .value = ui::bind(s.article),
       .picture = "@s14", .tooltip = "Geef hier een geldige artikelcode op",
       .with_list = [state](ListHandle& h) { article_accepted(state->article, h); }, .width = 60},
      {.kind = ListControl::Kind::Button, .name = "?Button:Artikel", .tooltip = "Selecteer een artikel (F9)",
       .icon = "Icons\\magnifier.ico", .same_row = true,
       .with_list = [state](ListHandle& h) { article_chosen(state->article, h); }, .width = 20,
       .key = ui::plain(ui::KeyCode::F9)},
      {.kind = ListControl::Kind::Display, .name = "?ART:Omschrijving", .value = ui::bind(s.description),
       .picture = "@s40", .same_row = true, .width = 160},
      {.kind = ListControl::Kind::Entry, .name = "?LOC:Magazijn", .text = "&Magazijn:", .value = ui::bind(s.warehouse),
       .picture = "@n2b", .tooltip = "Geef hier een geldig magazijn op",
       .with_list = [state](ListHandle& h) { warehouse_accepted(*state, h); }, .width = 60},
      {.kind = ListControl::Kind::Button, .name = "?Button:Magazijn", .tooltip = "Selecteer een magazijn",
       .icon = "Icons\\magnifier.ico", .same_row = true,
       .with_list = [state](ListHandle& h) { warehouse_chosen(*state, h); }, .width = 20},
      {.kind = ListControl::Kind::Display, .name = "?MAG:Naam", .value = ui::bind(s.warehouse_name), .picture = "@s30",
       .same_row = true, .width = 160},
  };
}

// The card's stock, and the index row's quantity with its repair while the two differ.
std::vector<ListControl> total_controls(const std::shared_ptr<CardState>& state) {
  CardState& s = *state;
  return {
      {.kind = ListControl::Kind::Display, .name = "?LOC:Totaal", .text = "Voorraad:", .value = ui::bind(s.total_text),
       .picture = "@s20", .width = 70},
      // Its prompt is part of its text, so that the two show and hide together.
      {.kind = ListControl::Kind::Display, .name = "?VRD:Aantal", .value = ui::bind(s.indexed_text),
       .picture = "@s50", .same_row = true, .width = 150, .hidden = true},
      {.kind = ListControl::Kind::Button, .name = "?Correctie", .text = "Correctie",
       .tooltip = "Voorraadindexrecord bijwerken", .same_row = true,
       .with_list =
           [state](ListHandle& h) {
             ovbase::call_procedure(index_run, {state->article, std::to_string(state->warehouse)});
             h.refill();
           },
       .enabled = [] { return ovbase::has_procedure(index_run); }, .hidden = true},
  };
}

}  // namespace

CardMovement card_movement(const REGEL& line, const INKOOPORDER& order) {
  CardMovement m;
  const Decimal delivered = line.GELEVERD.value();
  m.quantity = ovlogic::stock_direction(line) < 0 ? -delivered : delivered;
  m.mutation = m.quantity < Decimal(0) ? "Af" : "Bij";
  m.shown_quantity = quantity_text(m.quantity < Decimal(0) ? -m.quantity : m.quantity);
  // A line of a sales order is that order's whatever else it names, for its sign and its
  // reference alike.
  if (line.VERKOOPORDER.value() != 0) {
    m.reference = "Verkooporder " + number_text(line.VERKOOPORDER.value()) + " Pakbon " +
                  number_text(line.VERKOOPPAKBON.value());
  } else if (line.INKOOPID.value() != 0) {
    static const rt::Picture sequence = *rt::Picture::parse("@n~-~03");
    m.reference = "Inkooporder " + number_text(order.NUMMER.value()) +
                  trimmed(sequence.format(Decimal(static_cast<long long>(order.VOLGNUMMER.value()))));
  } else if (line.REPARATIE.value() != 0) {
    m.reference = "Reparatieopdracht " + number_text(line.REPARATIE.value());
  } else {
    m.reference = trimmed(line.OMSCHRIJVING.str());
  }
  return m;
}

std::string card_total_text(const Decimal& total) {
  static const rt::Picture whole = *rt::Picture::parse("@n-12.");
  static const rt::Picture cents = *rt::Picture::parse("@n-14`2");
  std::string text = total == total.round(0) ? whole.format(total) : cents.format(total);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

std::uint8_t card_warehouse(std::string_view warehouse) {
  return rt::rtrim(warehouse).empty() ? GLO::MAGAZIJN.load() : warehouse_of(warehouse);
}

ui::ListDecl stock_card(std::string_view article, std::uint8_t warehouse) {
  auto state = std::make_shared<CardState>();
  state->article = trimmed(article);
  state->warehouse = warehouse;
  CardState& s = *state;

  ui::ListDecl b;
  b.procedure = "BrowseArtikelkaart";
  b.access = Access::REGEL;
  b.relate = Relate::REGEL;
  b.caption = "Artikelkaart";
  b.select_caption = "Artikelkaart";
  b.band = 16247003;
  b.rows_shown = 16;
  b.columns = {
      {.header = "Datum", .field = &REG.MAGAZIJNDATUM, .width = 54, .picture = "@d6-b", .align = ui::Align::Right,
       .header_align = ui::Align::Right, .sort_by = {&REG.MAGAZIJNDATUM}},
      // By the quantity with its sign (stock_direction: a sale's or a repair's line goes out),
      // as the column and its "Af"/"Bij" show it.
      {.header = "Aantal", .value = ui::bind(s.row.shown_quantity), .width = 50, .picture = "@s11",
       .align = ui::Align::Right, .header_align = ui::Align::Right, .sort_by = {&REG.GELEVERD},
       .sort_negated_when = {&REG.VERKOOPORDER, &REG.REPARATIE}},
      {.header = "", .value = ui::bind(s.row.mutation), .width = 20, .picture = "@s3"},
      {.header = "Referentie:", .value = ui::bind(s.row.reference), .width = 200, .picture = "@s40"},
  };
  // The movements by the day they moved, unless the user sorted otherwise: the card's key
  // gives that order for the article and warehouse the filter fixes.
  b.first_header_sort = {1};
  b.joins = {{.table = Access::INKOOPORDER, .key = &IKO.IDkey, .fields = {"INKOOPID"}}};
  b.conditions = Filter::all({
      Filter::where(REG.ARTIKEL, Op::Eq, [state] { return Filter::Value(state->article); }, true),
      Filter::where(REG.MAGAZIJN, Op::Eq, [state] { return Filter::Value(std::int64_t{state->warehouse}); }),
      Filter::where(REG.MAGAZIJNDATUM, Op::Ne, std::int64_t{0}),
  });
  b.orders = {{.tab = "Algemeen", .key = &REG.ArtikelKey, .controls = selection_controls(state), .locator = false}};
  b.controls = total_controls(state);
  b.print = false;
  b.adds_and_removes = false;
  b.view_button = false;
  b.close_text = "Venster sluiten";
  b.on_row = [state] { state->row = card_movement(REG, IKO); };
  b.on_reload = [state] { reload(*state); };
  b.on_buttons = [state](ListHandle& h) {
    ui::Window& w = h.window();
    w.hide(w.id_of("?VRD:Aantal"), !state->index_differs);
    w.hide(w.id_of("?Correctie"), !state->index_differs);
  };
  b.actions = {
      {.name = "?KaartAfdrukken", .text = "Afdrukken", .icon = "Icons\\print.ico", .tooltip = "Artikelkaart afdrukken (F5)",
       .with_list =
           [state](ListHandle& h) {
             PresetArtikelkaart(state->article, std::to_string(state->warehouse));
             h.refill();
           },
       .key = ui::plain(ui::KeyCode::F5)},
  };
  return b;
}

// ---- The options window ------------------------------------------------------------------

namespace {

struct CardOptions {
  std::string article, warehouse;
  std::uint8_t all = 1;
  rt::DateNum from = 0, to = 0;
};

const std::vector<std::string_view> period_controls = {"?Van:Prompt", "?LOC:Van", "?Tot:Prompt", "?LOC:Tot"};

// Every movement, or the year of the booking date up to that date, its dates to be changed.
void follow_all(ui::Window& w, CardOptions& o) {
  if (o.all != 0) {
    o.from = o.to = 0;
  } else {
    const rt::DateNum booking = GLO::BOEKINGSDATUM.load();
    o.from = rt::make_date(rt::year_of(booking), 1, 1);
    o.to = booking;
  }
  for (std::string_view name : period_controls) w.enable(w.id_of(name), o.all == 0);
}

}  // namespace

ui::PrintOptionsDecl stock_card_options(std::string_view article, std::string_view warehouse) {
  auto o = std::make_shared<CardOptions>();
  o->article = trimmed(article);
  o->warehouse = trimmed(warehouse);
  using ui::bind;
  ui::PrintOptionsDecl d;
  d.procedure = "PresetArtikelkaart";
  d.plural = "artikelkaart";
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::check("?LOC:AlleMutaties", "Alle mutaties afdrukken", bind(o->all)),
      ui::row({ui::prompt("Tijdvak:", "?Van:Prompt"), ui::entry("?LOC:Van", bind(o->from), "@d6-b").width(60),
               ui::prompt("t/m:", "?Tot:Prompt"),
               ui::entry("?LOC:Tot", bind(o->to), "@d6-b").width(60).tip("Geef hier de einddatum van de artikelkaart op")}),
  };
  d.before_show = [o](ui::Window& w) { follow_all(w, *o); };
  d.on_accepted = [o](ui::Window& w, std::string_view control, std::string_view) {
    if (control == "?LOC:AlleMutaties") follow_all(w, *o);
  };
  // A period that ends before it starts would show no movement at all: the end is asked again.
  d.before_report = [o](ui::Window& w, std::string_view) {
    if (o->all != 0 || o->from == 0 || o->to == 0 || o->to >= o->from) return true;
    ovlogic::tell({.title = "Artikelkaart",
                   .text = "De einddatum ligt voor de begindatum.|Geef een einddatum op die niet voor de begindatum ligt.",
                   .icon = rt::MessageIcon::Exclamation});
    w.select(w.id_of("?LOC:Tot"));
    return false;
  };
  d.report = [o](std::string_view output) {
    ReportArtikelkaart(o->article, warehouse_of(o->warehouse), o->all != 0 ? 0 : o->from, o->all != 0 ? 0 : o->to,
                       output);
  };
  return d;
}

// ---- The report --------------------------------------------------------------------------

namespace {

// One run over the movements in date order: what each line is to the period, and the running
// stock. A line after the end counts nowhere; one before the start counts into the opening
// stock, which shows above the first line of the period.
struct CardRun {
  Names names;
  rt::DateNum from = 0, to = 0;
  Decimal running{0};
  bool opening_due = false;
  // The line in hand.
  CardMovement m;
  bool shown = false;
  bool opening_now = false;
  Decimal opening{0};

  void take(const REGEL& line, const INKOOPORDER& order) {
    m = card_movement(line, order);
    shown = opening_now = false;
    const rt::DateNum moved = line.MAGAZIJNDATUM;
    if (to != 0 && moved > to) return;
    if (from != 0 && moved < from) {
      running += m.quantity;
      opening_due = true;
      return;
    }
    if (opening_due) {
      opening_due = false;
      opening_now = true;
      opening = running;
    }
    shown = true;
    running += m.quantity;
  }
};

void arrange(rt::View& view, std::string_view article, std::uint8_t warehouse) {
  view.clear_filter();
  view.order(&card_key());
  view.filter(0, "ARTIKEL", Op::Eq, std::string(article), true);
  view.filter(0, "MAGAZIJN", Op::Eq, std::int64_t{warehouse});
  view.filter(0, "MAGAZIJNDATUM", Op::Ne, std::int64_t{0});
}

// The sheet: the article, warehouse and period above the titles, a row per line shown, and the
// closing stock as the sum of the quantity column. It starts with its first line: a run that
// shows none makes no sheet.
class CardSheet final : public ui::ProcessManager {
public:
  CardSheet(ui::Window& w, rt::View& view, CardRun& run, std::int32_t ole)
      : ProcessManager(w, "ReportArtikelkaart", view, *Access::REGEL), run_(run), ole_(ole) {}

  std::string caption_prefix() override { return "Exporteren "; }

  ui::Next take_record() override {
    run_.take(REG, IKO);
    if (run_.opening_now) line({}, "Beginvoorraad per " + card_date_text(run_.from), run_.opening);
    if (run_.shown) line(card_date_text(REG.MAGAZIJNDATUM), run_.m.reference, run_.m.quantity);
    if (ovlogic::sheet_too_long(ole_)) return ui::Next::Close;
    return ui::Next::Default;
  }

  // Also after a cancel: what was written keeps its total, and the sheet opens.
  void finish() {
    if (row_ == 0) return;
    using namespace Ovlogic;
    const std::int32_t total = row_ + 1;
    EXCELRIJVET(ole_, total);
    EXCELCEL(ole_, total, 3, "Voorraad");
    EXCELCEL(ole_, total, 4,
             Formula("=SOM(D" + std::to_string(titles_ + 1) + ":D" + std::to_string(row_) + ")"));
    EXCELWERKBLAD(ole_, 255, row_);
  }

private:
  void start() {
    using namespace Ovlogic;
    EXCELWERKBLAD(ole_, 1, 1);
    titles_ = run_.from != 0 ? 5 : 4;
    EXCELKOLOMRIJ(ole_, titles_, 1, "Datum", 11, "@");
    EXCELKOLOMRIJ(ole_, titles_, 2, "", 9, "@");
    EXCELKOLOMRIJ(ole_, titles_, 3, "Referentie", 40, "@");
    EXCELKOLOMRIJ(ole_, titles_, 4, "Mutatie", 12, "#.##0,00");
    EXCELCEL(ole_, 1, 1, "Artikel:");
    EXCELCEL(ole_, 1, 2, run_.names.article, "A");
    EXCELCEL(ole_, 1, 3, run_.names.description, "A");
    EXCELCEL(ole_, 2, 1, "Magazijn:");
    EXCELCEL(ole_, 2, 2, std::to_string(run_.names.warehouse), "D0");
    EXCELCEL(ole_, 2, 3, run_.names.warehouse_name, "A");
    if (run_.from != 0) {
      EXCELCEL(ole_, 3, 1, "Tijdvak:");
      EXCELCEL(ole_, 3, 2, card_date_text(run_.from), "A");
      EXCELCEL(ole_, 3, 3, "t/m " + card_date_text(run_.to), "A");
    }
    row_ = titles_;
  }

  void line(const std::string& date, const std::string& text, const Decimal& quantity) {
    using Ovlogic::EXCELCEL;
    if (row_ == 0) start();
    ++row_;
    EXCELCEL(ole_, row_, 1, date, "A");
    EXCELCEL(ole_, row_, 3, text, "A");
    EXCELCEL(ole_, row_, 4, quantity.to_string(), "D2");
  }

  CardRun& run_;
  std::int32_t ole_;
  std::int32_t titles_ = 0;
  std::int32_t row_ = 0;  // the last row written, 0 before the sheet started
};

void to_sheet(std::string_view article, std::uint8_t warehouse, CardRun& run) {
  ovlogic::run_window({Relate::REGEL}, Ovtrade::settings(), [&](const ui::Call&) {
    ui::WindowSpec spec = ui::progress_window_spec("artikelkaart", "Afdrukken annuleren");
    spec.controls.push_back(ui::ControlSpec(ui::ControlKind::Group, "?Werkblad").hidden());
    ui::Window w(std::move(spec));
    const auto ole = static_cast<std::int32_t>(w.id_of("?Werkblad"));
    rt::View view(*Access::REGEL);
    view.join(*Access::INKOOPORDER, IKO.IDkey, {"INKOOPID"});
    arrange(view, article, warehouse);
    CardSheet sheet(w, view, run, ole);
    sheet.set_timer(ui::ProcessManager::default_timer);
    sheet.set_status("");
    const ui::Response response = sheet.run();
    sheet.finish();
    return ui::completed_or_cancelled(response);
  });
}

ovlogic::TableReport printed(std::string_view article, std::uint8_t warehouse, const std::shared_ptr<CardRun>& run) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportArtikelkaart";
  t.access = Access::REGEL;
  t.relate = Relate::REGEL;
  t.plural = "artikelkaart";
  t.title = "Artikelkaart";
  t.joins = {{.table = Access::INKOOPORDER, .key = &IKO.IDkey, .fields = {"INKOOPID"}}};
  t.arrange = [a = std::string(article), warehouse](rt::View& view) { arrange(view, a, warehouse); };
  t.on_row = [run] { run->take(REG, IKO); };
  ovlogic::stock_report(t);
  // An article without a movement in the warehouse makes no card, and says nothing: the card is
  // opened on an article, where "Geen items" would only tell what the window showed already.
  t.when_empty = ovlogic::WhenEmpty::Silent;
  t.header_lines = {
      [run] { return "Artikel: " + run->names.article + "  " + run->names.description; },
      [run] { return "Magazijn: " + std::to_string(run->names.warehouse) + "  " + run->names.warehouse_name; },
  };
  if (run->from != 0)
    t.header_lines.push_back([run] { return "Tijdvak: " + card_date_text(run->from) + " t/m " + card_date_text(run->to); });
  const std::vector<int> widths = {25, 95, 30, 20};
  std::vector<int> x = {0};
  for (int w : widths) x.push_back(x.back() + mm(w));
  t.columns = {
      {.title = "Datum", .value = bind(REG.MAGAZIJNDATUM), .picture = "@d6-b", .width = mm(widths[0])},
      {.title = "Referentie", .value = bind(run->m.reference), .width = mm(widths[1])},
      {.title = "Aantal", .value = bind(run->m.shown_quantity), .width = mm(widths[2]), .align = ui::Align::Right},
      {.title = "Mutatie", .value = bind(run->m.mutation), .width = mm(widths[3])},
  };
  t.shape = [run, x](rt::report::Report& page) {
    using namespace rt::report;
    const auto opening_text = [run] { return "Beginvoorraad per " + card_date_text(run->from); };
    const auto opening_stock = [run] { return stock_text(run->opening); };
    const auto closing_stock = [run] { return stock_text(run->running); };
    for (Band& b : page.bands)
      if (b.name == "DETAIL") b.only_when([run] { return run->shown; });
    Band opening = band("BEGINVOORRAAD", 200,
                        {value(bind(opening_text, nullptr), "", cell(x, 1)).italic(),
                         value(bind(opening_stock, nullptr), "", cell(x, 2)).right()});
    opening.only_when([run] { return run->opening_now; });
    page.bands.insert(page.bands.begin(), std::move(opening));
    Band end = band("EINDE", 300, {line(x[1], 40, x[3], 40), text("Voorraad", at(cell(x, 1), 80)).bold(),
                                   value(bind(closing_stock, nullptr), "", at(cell(x, 2), 80)).right().bold()});
    // The whole run is one group, whose footer closes the card.
    page.groups.push_back(group("ALLES", bind([] { return std::string("1"); }, nullptr), band("", 0, {}), std::move(end)));
  };
  return t;
}

}  // namespace

}  // namespace ovtrade::stock

void BrowseArtikelkaart(std::string_view article, std::string_view warehouse) {
  const std::uint8_t number = ovtrade::stock::card_warehouse(warehouse);
  const rt::OpenGuard use({Access::REGEL, Access::INKOOPORDER, Access::ARTIKEL, Access::MAGAZIJN, Access::VOORRAAD});
  if (!use) {
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  ovlogic::run_list(ovtrade::stock::stock_card(article, number), Ovtrade::settings());
}

void PresetArtikelkaart(std::string_view article, std::string_view warehouse) {
  ovlogic::run_print_options(ovtrade::stock::stock_card_options(article, warehouse), Ovtrade::settings());
}

void ReportArtikelkaart(std::string_view article, std::uint8_t warehouse, rt::DateNum from, rt::DateNum to,
                        std::string_view output) {
  using namespace ovtrade::stock;
  const std::string code = trimmed(article);
  const rt::OpenGuard use({Access::REGEL, Access::INKOOPORDER});
  if (!use) return;
  auto run = std::make_shared<CardRun>();
  run->names = read_names(code, warehouse);
  run->from = from;
  run->to = to;
  if (output == rt::ui::output_sheet) to_sheet(code, warehouse, *run);
  else ovlogic::run_report(printed(code, warehouse, run), "P", Ovtrade::settings());
}
