#include "ovmaster/articles/product_samenstelling_report.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

namespace ui = rt::ui;
using rt::Decimal;

constexpr std::int16_t right_prijsinformatie = 404;
constexpr std::int16_t right_marge = 255;

struct Keuzes {
  std::uint8_t prijzen = 0;
  std::uint8_t marge = 0;
};

bool geweigerd(std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) != 0; }

// The margin follows the price information and its own right.
void afhankelijkheid(ui::Window& w, Keuzes& k) {
  const bool prijzen_mag = !geweigerd(right_prijsinformatie);
  if (!prijzen_mag) k.prijzen = 0;
  w.enable(w.id_of("?LOC:PRIJSINFORMATIE"), prijzen_mag);
  const bool marge_mag = k.prijzen != 0 && !geweigerd(right_marge);
  if (!marge_mag) k.marge = 0;
  w.enable(w.id_of("?LOC:MARGE"), marge_mag);
}

// What the report keeps of the product it is in and of the line in the buffers.
struct Product {
  std::string code;         // blank before the first
  bool overslaan = false;   // the product is expired
  std::string omschrijving;
  Decimal prijs, korting, verkoopprijs;
  // The gross price and its discount as the total shows them: only where they differ.
  Decimal bruto_getoond, korting_getoond;
  Decimal kostprijs, gewicht_totaal, volume_totaal, marge, marge_procent;
  // The line.
  std::string aantal;
  Decimal magazijnprijs, gewicht, volume;
};

// A view read forward by the text of its key's first field, which the products come in: the
// page in hand serves the codes it covers, and a code beyond it is sought (one read). Products
// that stand close together in the code order cost a page read between many of them; scattered
// ones a read each, as a fetch would.
class Volger {
public:
  Volger(rt::View& view, const rt::Record& table, int field) : view_(view), field_(field), seek_(table.make()) {}

  // The view's row of `code` in the page in hand, or nullptr where the view holds none.
  const rt::Record* find(std::string_view code, int& index) {
    if (!usable(code)) {
      seek_->field(field_).set_text(code);
      at_ = 0;
      last_page_ = view_.from(rt::RecordPosition{.row = 0, .values = seek_}, page) != rt::data::Status::Ok ||
                   view_.size() < page;
      if (view_.size() == 0) {
        last_page_ = true;
        return nullptr;
      }
    }
    while (at_ < view_.size() && rt::collate_nocase(text(at_), code) < 0) ++at_;
    if (at_ >= view_.size() || rt::collate_nocase(text(at_), code) != 0) return nullptr;
    index = at_;
    return &view_.row(at_);
  }

private:
  static constexpr int page = 64;

  std::string_view text(int i) const { return view_.row(i).field(field_).get_text(); }

  // Whether the page in hand settles `code`: it starts at or before the code, and the code is
  // not past its last row unless the page ends the view.
  bool usable(std::string_view code) const {
    if (at_ < 0 || view_.size() == 0) return false;
    if (rt::collate_nocase(code, text(at_)) < 0) return false;
    return last_page_ || rt::collate_nocase(code, text(view_.size() - 1)) <= 0;
  }

  rt::View& view_;
  int field_;
  std::shared_ptr<rt::Record> seek_;  // the sought code, the other fields blank
  int at_ = -1;                       // the row of the page reached; -1 before the first read
  bool last_page_ = false;
};

// The product's own article with its group's discount, and its selling price in the
// administration's currency, read through views of their own: the buffers keep the
// component's line as the report's view left it, and no product opens a table or copies a
// record to put it back.
class ProductLezer {
public:
  ProductLezer() = default;
  ProductLezer(const ProductLezer&) = delete;
  ProductLezer& operator=(const ProductLezer&) = delete;
  ~ProductLezer() {
    if (artikel_) artikel_->close();
    if (prijs_) prijs_->close();
  }

  struct Gegevens {
    bool vervallen = false;
    std::string omschrijving;
    Decimal prijs, korting, groep_korting;
  };

  // Asked once per product, in the products' order.
  Gegevens of(std::string_view code) {
    if (!started_) start();
    return read(code);
  }

private:
  static Decimal decimal(const rt::Record& r, const rt::DecimalField& f) {
    return static_cast<const rt::DecimalField&>(r.field(f.number())).value();
  }

  Gegevens read(std::string_view code) {
    Gegevens g;
    int i = 0;
    if (artikelen_)
      if (const rt::Record* art = artikelen_->find(code, i)) {
        g.vervallen = art->field(ART.VERVALLEN.number()).get_int() != 0;
        g.omschrijving = std::string(art->field(ART.OMSCHRIJVING.number()).get_text());
        // An article without a group finds none: no discount.
        g.groep_korting = decimal(artikel_->joined(1, i), GRP.AFSPRAAKKORTING);
      }
    if (prijzen_ && !g.vervallen)
      if (const rt::Record* prijs = prijzen_->find(code, i)) {
        g.prijs = decimal(*prijs, PRV.PRIJS);
        g.korting = decimal(*prijs, PRV.KORTING);
      }
    return g;
  }

  void start() {
    started_ = true;
    artikel_ = std::make_unique<rt::View>(*Access::ARTIKEL);
    artikel_->join(*Access::GROEP, GRP.NummerKey, {"GROEP"});
    artikel_->order(&ART.CodeKey);
    if (artikel_->open() == rt::data::Status::Ok) artikelen_.emplace(*artikel_, ART, ART.CODE.number());
    else artikel_.reset();
    prijs_ = std::make_unique<rt::View>(*Access::PRIJSVERKOOP);
    prijs_->order(&PRV.ArtikelKey);
    prijs_->filter(rt::Filter::where(PRV.VALUTA, rt::Filter::Op::Eq, GLO::ADMINVALUTA.get(), true));
    if (prijs_->open() == rt::data::Status::Ok) prijzen_.emplace(*prijs_, PRV, PRV.ARTIKEL.number());
    else prijs_.reset();
  }

  bool started_ = false;
  std::unique_ptr<rt::View> artikel_, prijs_;
  std::optional<Volger> artikelen_, prijzen_;
};

void begin_product(Product& p, ProductLezer& lezer, std::string_view code) {
  p = Product{.code = std::string(code)};
  const ProductLezer::Gegevens g = lezer.of(code);
  p.overslaan = g.vervallen;
  p.omschrijving = g.omschrijving;
  if (p.overslaan) return;
  p.prijs = g.prijs;
  p.korting = g.korting;
  const ProductVerkoop v = product_verkoopprijs(p.prijs, p.korting, g.groep_korting);
  p.korting = v.korting;
  p.verkoopprijs = v.verkoopprijs;
  if (p.prijs != p.verkoopprijs) {
    p.bruto_getoond = p.prijs;
    p.korting_getoond = p.korting;
  }
}

// "12,50%", blank for 0.
std::string procent(const Decimal& d) {
  if (d.is_zero()) return {};
  std::string t = d.round(2).to_string();
  for (char& c : t)
    if (c == '.') c = ',';
  return t + "%";
}

// A line of the product: its share, weight and volume, added to the product's totals.
void tel_regel(Product& p) {
  p.magazijnprijs = ovlogic::component_share(ART.MAGAZIJNPRIJS.value(), SAM.AANTAL.value(), ART.EENHEIDPRIJS.value(),
                                             ART.EENHEIDPRIJSVERMENIGVULDIGING != 0);
  p.aantal = rt::fit_string(Ovlogic::DECIMAALNAARSTRING(SAM.AANTAL.value()), 11);
  p.gewicht = ART.GEWICHT.value() * SAM.AANTAL.value();
  p.volume = ART.VOLUME.value() * SAM.AANTAL.value();
  p.kostprijs += p.magazijnprijs;
  p.gewicht_totaal += p.gewicht;
  p.volume_totaal += p.volume;
  p.marge = p.verkoopprijs - p.kostprijs;
  p.marge_procent = p.verkoopprijs.is_zero()
                        ? Decimal(0)
                        : ovlogic::ROUND(p.marge * Decimal(100) / p.verkoopprijs, ovlogic::cent());
}

// Every line in the buffers moves the report along: a new product begins where the code
// changes.
void volg(Product& p, ProductLezer& lezer) {
  const std::string code(rt::rtrim(SAM.PRODUCT.str()));
  if (code != p.code) begin_product(p, lezer, code);
  if (!p.overslaan) tel_regel(p);
}

std::string bedrag(const Decimal& d, int places) {
  return d.is_zero() ? std::string() : d.round(places).to_string();
}

// The spreadsheet: a row per product, per component and per product total.
class ProductenSheet final : public ui::ProcessManager {
public:
  ProductenSheet(ui::Window& w, rt::View& view, bool prijzen, bool marge, std::int32_t ole)
      : ProcessManager(w, "ReportProductSamenstelling", view, *Access::SAMENSTELLING), prijzen_(prijzen),
        marge_(marge), ole_(ole) {}

  std::string caption_prefix() override { return "Exporteren "; }

  ui::Next take_record() override {
    const std::string code(rt::rtrim(SAM.PRODUCT.str()));
    if (code != p_.code) {
      totaal();
      begin_product(p_, lezer_, code);
      if (!p_.overslaan) {
        rij(code, {}, p_.omschrijving);
      }
    }
    if (p_.overslaan) return ui::Next::Default;
    tel_regel(p_);
    rij(code, std::string(rt::rtrim(SAM.ARTIKEL.str())), std::string(rt::rtrim(ART.OMSCHRIJVING.str())));
    using Ovlogic::EXCELCEL;
    EXCELCEL(ole_, rij_, 4, SAM.AANTAL.value().to_string(), "D2");
    EXCELCEL(ole_, rij_, 5, bedrag(p_.gewicht, 6), "D6b");
    EXCELCEL(ole_, rij_, 6, bedrag(p_.volume, 4), "D4b");
    if (prijzen_) EXCELCEL(ole_, rij_, 7, bedrag(p_.magazijnprijs, 2), "D2b");
    // A sheet past its last row is told once and not saved: reading on would be for nothing.
    if (ovlogic::sheet_too_long(ole_)) return ui::Next::Close;
    return ui::Next::Default;
  }

  // The last product's total, also after a cancel, and the sheet opens.
  void finish() {
    totaal();
    if (rij_ > 0) Ovlogic::EXCELWERKBLAD(ole_, 255);
  }

private:
  void rij(const std::string& product, const std::string& artikel, const std::string& omschrijving) {
    using namespace Ovlogic;
    if (rij_ == 0) {
      EXCELWERKBLAD(ole_, 1, 1);
      EXCELKOLOM(ole_, 1, "Product", 15, "@");
      EXCELKOLOM(ole_, 2, "Artikel", 15, "@");
      EXCELKOLOM(ole_, 3, "Omschrijving", 40, "@");
      EXCELKOLOM(ole_, 4, "Aantal", 8, "", "R");
      EXCELKOLOM(ole_, 5, "Gewicht KG", 12);
      EXCELKOLOM(ole_, 6, "Volume M3", 12);
      if (prijzen_) {
        EXCELKOLOM(ole_, 7, "Kostprijs", 12, "D2", "R");
        EXCELKOLOM(ole_, 8, "Verkoopprijs", 12, "#.##0,00", "R");
      }
      if (marge_) {
        EXCELKOLOM(ole_, 9, "Marge", 12, "#.##0,00", "R");
        EXCELKOLOM(ole_, 10, "in %", 6, "##0,00", "R");
      }
      rij_ = 1;
    }
    ++rij_;
    EXCELCEL(ole_, rij_, 1, product, "A");
    if (!artikel.empty()) EXCELCEL(ole_, rij_, 2, artikel, "A");
    EXCELCEL(ole_, rij_, 3, omschrijving, "A");
  }

  void totaal() {
    if (p_.code.empty() || p_.overslaan) return;
    using Ovlogic::EXCELCEL;
    rij(p_.code, {}, p_.omschrijving);
    EXCELCEL(ole_, rij_, 5, bedrag(p_.gewicht_totaal, 6), "D6b");
    EXCELCEL(ole_, rij_, 6, bedrag(p_.volume_totaal, 4), "D4b");
    if (prijzen_) {
      EXCELCEL(ole_, rij_, 7, bedrag(p_.kostprijs, 2), "D2b");
      EXCELCEL(ole_, rij_, 8, bedrag(p_.verkoopprijs, 2), "D2b");
    }
    if (marge_) {
      EXCELCEL(ole_, rij_, 9, bedrag(p_.marge, 2), "D2b");
      EXCELCEL(ole_, rij_, 10, bedrag(p_.marge_procent, 2), "D2b");
    }
  }

  bool prijzen_, marge_;
  std::int32_t ole_;
  std::int32_t rij_ = 0;
  Product p_;
  ProductLezer lezer_;
};

void naar_werkblad(bool prijzen, bool marge) {
  ovlogic::run_window({Relate::SAMENSTELLING}, Ovmaster::settings(), [&](const ui::Call&) {
    ui::WindowSpec spec = ui::progress_window_spec("samengestelde producten", "Afdrukken annuleren");
    spec.controls.push_back(ui::ControlSpec(ui::ControlKind::Group, "?Werkblad").hidden());
    ui::Window w(std::move(spec));
    const auto ole = static_cast<std::int32_t>(w.id_of("?Werkblad"));
    rt::View view(*Access::SAMENSTELLING);
    view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"});
    view.order(&SAM.ProductKey);
    ProductenSheet sheet(w, view, prijzen, marge, ole);
    sheet.set_progress_key(SAM.ProductKey);
    sheet.set_status("");
    const ui::Response response = sheet.run();
    sheet.finish();
    return ui::completed_or_cancelled(response);
  });
}

ovlogic::TableReport afdruk(bool prijzen, bool marge) {
  using rt::report::mm;
  using ui::bind;
  auto p = std::make_shared<Product>();
  auto lezer = std::make_shared<ProductLezer>();
  ovlogic::TableReport r;
  r.procedure = "ReportProductSamenstelling";
  r.access = Access::SAMENSTELLING;
  r.relate = Relate::SAMENSTELLING;
  r.plural = "samengestelde producten";
  r.title = "Productsamenstelling";
  r.order = &SAM.ProductKey;
  r.joins = {{.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}}};
  r.on_row = [p, lezer] { volg(*p, *lezer); };
  r.columns = {
      {.title = "Artikel", .value = bind(SAM.ARTIKEL), .width = mm(24)},
      {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .width = mm(55)},
      {.title = "Aantal", .value = bind(p->aantal), .width = mm(20), .align = ui::Align::Right},
  };
  if (prijzen)
    r.columns.push_back({.title = "v.v.p.", .value = bind(p->magazijnprijs), .picture = "@n11.2b", .width = mm(24),
                         .align = ui::Align::Right});
  else
    r.columns.push_back({.title = "", .value = bind([] { return std::string(); }, nullptr), .width = mm(24)});
  r.columns.push_back({.title = "Gewicht KG", .value = bind(p->gewicht), .picture = "@n14.6b", .width = mm(24),
                       .align = ui::Align::Right});
  r.columns.push_back({.title = "Volume M3", .value = bind(p->volume), .picture = "@n11.3b", .width = mm(22),
                       .align = ui::Align::Right});

  r.shape = [p, prijzen, marge](rt::report::Report& page) {
    using namespace rt::report;
    Band header = band("PRODUCT", 300, {
        value(bind(SAM.PRODUCT), "", {50, 60, mm(23), 0}).bold(),
        value(bind(p->omschrijving), "", {mm(25), 60, mm(100), 0}).bold(),
    });
    header.keep_with_next();
    // Right edges under the columns' figures (each column keeps 50 of its width free at the right).
    const int pad = 50;
    const int x_label = mm(51), x_prijs = mm(64) - pad, x_korting = mm(86) - pad, x_bedrag = mm(101) - pad,
              x_gewicht = mm(125) - pad, x_volume = mm(147) - pad;
    const int w = mm(22);
    std::vector<Control> lines = {
        value(bind(p->gewicht_totaal), "@n14.6b", {x_gewicht, 40, w, 0}).right(),
        value(bind(p->volume_totaal), "@n11.3b", {x_volume, 40, w, 0}).right(),
    };
    int height = 240;
    if (prijzen) {
      lines.push_back(text("Kostprijs", {x_label, 40, mm(18), 0}));
      lines.push_back(value(bind(p->kostprijs), "@n11.2", {x_bedrag, 40, w, 0}).right());
      lines.push_back(text("Verkoopprijs", {x_label, 220, mm(18), 0}));
      // The gross price and its discount only where the discount changes the price.
      lines.push_back(value(bind(p->bruto_getoond), "@n11.2b", {x_prijs, 220, w, 0}).right());
      lines.push_back(value(bind([p] { return procent(p->korting_getoond); }, nullptr), "", {x_korting, 220, mm(14), 0})
                          .right());
      lines.push_back(value(bind(p->verkoopprijs), "@n11.2", {x_bedrag, 220, w, 0}).right());
      height = 420;
      if (marge) {
        lines.push_back(text("Marge", {x_label, 400, mm(18), 0}));
        lines.push_back(value(bind([p] { return procent(p->marge_procent); }, nullptr), "", {x_korting, 400, mm(14), 0})
                            .right());
        lines.push_back(value(bind(p->marge), "@n-11.2", {x_bedrag, 400, w, 0}).right());
        height = 600;
      }
    }
    Band footer = band("TOTAAL", height, std::move(lines));
    // An expired product is left out with its lines and its total: its rows are read and
    // printed as nothing. (Asked of the view instead, each of its pages cost a second read.)
    const auto getoond = [p] { return !p->overslaan; };
    header.only_when(getoond);
    footer.only_when(getoond);
    for (Band& b : page.bands)
      if (b.name == "DETAIL") b.only_when(getoond);
    page.groups.push_back(group("PRODUCT", bind(SAM.PRODUCT), std::move(header), std::move(footer)));
  };
  return r;
}

}  // namespace

ProductVerkoop product_verkoopprijs(const Decimal& prijs, const Decimal& korting, const Decimal& groep_korting) {
  ProductVerkoop v;
  v.korting = korting.is_zero() ? groep_korting : korting;
  v.verkoopprijs = ovlogic::ROUND((Decimal(100) - v.korting) * prijs / Decimal(100), ovlogic::cent());
  return v;
}

ui::PrintOptionsDecl product_samenstelling_preset() {
  auto k = std::make_shared<Keuzes>();
  ui::PrintOptionsDecl d;
  d.procedure = "PresetProductSamenstelling";
  d.caption = "Afdrukken samengestelde producten";
  d.general_tab = "&Algemeen";
  d.output_prompt = "&Uitvoer naar:";
  d.options = {
      ui::check("?LOC:PRIJSINFORMATIE", "Prijsinformatie tonen", ui::bind(k->prijzen)),
      ui::check("?LOC:MARGE", "Marge tonen", ui::bind(k->marge)),
  };
  d.before_show = [k](ui::Window& w) { afhankelijkheid(w, *k); };
  d.on_accepted = [k](ui::Window& w, std::string_view, std::string_view) { afhankelijkheid(w, *k); };
  d.report = [k](std::string_view output) { ReportProductSamenstelling(k->prijzen, k->marge, output); };
  return d;
}

}  // namespace ovmaster

void PresetProductSamenstelling() {
  ovlogic::run_print_options(ovmaster::product_samenstelling_preset(), Ovmaster::settings());
}

void ReportProductSamenstelling(std::uint8_t price, std::uint8_t margin, std::string_view output) {
  // Margins only with the price information: a user refused it gets neither, on paper or sheet.
  const bool prijzen = price != 0;
  const bool marge = prijzen && margin != 0;
  if (output == rt::ui::output_sheet) ovmaster::naar_werkblad(prijzen, marge);
  else ovlogic::run_report(ovmaster::afdruk(prijzen, marge), "P", Ovmaster::settings());
}
