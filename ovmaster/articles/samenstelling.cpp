/*
 * Shows and edits the components of one product, works out its cost price, net selling price and
 * margin, and refuses a component that would make a product contain itself. BrowseSamenstelling
 * builds one Venster, which the list's columns, checks, calculation tab and handlers all share.
 * The framework fills the SAMENSTELLING and ARTIKEL buffers per row, and vul_regel turns these
 * into column texts. Helpers that walk rows on their own use the same global buffers, so their
 * callers save and restore them. The thread's t_venster lets the line form and the print button
 * find the open window.
 */
#include "ovmaster/articles/samenstelling.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/discounts.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/product_report.h"
#include "ovmaster/ovmaster.h"
#include "runtime/core/ini.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

using rt::Decimal;
using rt::Filter;
using rt::ui::Align;
using rt::ui::ListControl;

constexpr std::int16_t right_magazijnprijs = 63;
// Kept per user in the preferences file, as "1" or "0"; the price choice has no such key and
// starts off in every new window.
constexpr const char* voorraad_key = "VoorraadDirectTonen";
// Rows per read in elke_regel, which also takes a page shorter than this as the last one.
constexpr int page = 200;

// The list's columns by place: the description, the warehouse price and the five stock figures.
constexpr std::size_t column_omschrijving = 2, column_magazijnprijs = 4, column_voorraad = 5;
// Wide enough for their headings ("Beschikbaar", "Magazijnprijs") in the front end's font.
constexpr int voorraad_breedte = 52, magazijnprijs_breedte = 56;

// What the window keeps beside the buffers (its local values). It lives as long as the
// declaration that refers to it, copies included.
struct Venster {
  // Stored without trailing blanks; samenstelling_afdrukken compares it exactly with a code
  // trimmed the same way.
  std::string product;
  std::string omschrijving;
  std::uint8_t toon_voorraad = 0;
  std::uint8_t toon_magazijnprijs = 0;
  bool magazijnprijs_geweigerd = false;
  // The row texts from here to economisch hold one row at a time: vul_regel overwrites them and
  // the columns are bound to them.
  std::string aantal;
  Decimal magazijnprijs;
  std::string magazijnprijs_tekst;  // as the column shows it, without the picture's padding
  std::string voorraad, verkopen, beschikbaar, inkopen, economisch;
  // Three groups: kostprijs comes from som_kostprijs, bruto and korting are typed by the user, and
  // the other three are derived by bereken.
  Decimal kostprijs, bruto, korting, netto, marge, marge_procent;
};

std::string tekst(const Decimal& d) { return Ovlogic::DECIMAALNAARSTRING(d); }

// One row's share and, when asked, its stock figures, from the SAMENSTELLING and ARTIKEL buffers.
void vul_regel(Venster& v) {
  // Computed even while the price column is hidden, because som_kostprijs adds up this value for
  // the cost price.
  v.magazijnprijs = ovlogic::component_share(ART.MAGAZIJNPRIJS.value(), SAM.AANTAL.value(), ART.EENHEIDPRIJS.value(),
                                             ART.EENHEIDPRIJSVERMENIGVULDIGING != 0);
  v.aantal = tekst(SAM.AANTAL.value());
  const std::string shown = rt::format("@n12.2b", v.magazijnprijs);
  // A text of blanks only has no first character to start from; substr would throw on npos, so
  // that case gives an empty text.
  const std::size_t first = shown.find_first_not_of(' ');
  v.magazijnprijs_tekst = first == std::string::npos ? std::string() : std::string(rt::rtrim(std::string_view(shown).substr(first)));
  // The stock texts then keep what an earlier row left in them, which does not show because
  // zet_breedtes and declare give their columns width 0.
  if (v.toon_voorraad == 0) return;
  ovlogic::StockFigures f;
  // Stock is looked up only for an article that keeps stock. For the others the figures stay as
  // constructed, and the first column says "n.v.t." instead of a number.
  if (ART.VOORRAAD != 0) f = Ovlogic::GETVOORRAADNEW(0, rt::rtrim(SAM.ARTIKEL.str()), 0, 0);
  v.voorraad = ART.VOORRAAD != 0 ? tekst(f.technical) : std::string("n.v.t.");
  v.verkopen = tekst(f.sold);
  // With 10 in stock, 4 sold and 3 on order this shows 6, and the economic stock below shows 9.
  v.beschikbaar = tekst(f.technical - f.sold);
  v.inkopen = tekst(f.on_order);
  v.economisch = tekst(f.technical - f.sold + f.on_order);
}

// Every component row of `product` in line order, with its article joined, put in the buffers
// one by one; `f` answers false to stop. False when a read failed.
template <class F>
bool elke_regel(std::string_view product, F&& f) {
  // The view is local but load fills the global SAMENSTELLING and ARTIKEL buffers, so a caller
  // that still needs their contents must save them first and restore them afterwards.
  rt::View view(*Access::SAMENSTELLING);
  view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"});
  view.order(&SAM.ProductKey);
  view.filter(Filter::where(SAM.PRODUCT, Filter::Op::Eq, std::string(product), true));
  if (view.open() != rt::data::Status::Ok) return false;
  rt::data::Status s = view.first(page);
  while (s == rt::data::Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) {
      view.load(i);
      // Stopping early on request is a success, not a failed read, hence true.
      if (!f()) {
        view.close();
        return true;
      }
    }
    // A short page is the last one, which saves a read: 250 rows take one page of 200 and one of
    // 50, and no third.
    if (view.size() < page) break;
    s = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  // Rows read before a failure have already been handed to the callback, so a caller that gathers
  // a result must check this before using it.
  return s == rt::data::Status::Ok;
}

// The cost price over all rows of the product, not only those on the page. The buffers the
// list reads into are put back afterwards; a failed read keeps the previous cost price.
void som_kostprijs(Venster& v) {
  // The list calls this while reloading, and the walk below overwrites both buffers.
  const rt::FileManager::State sam = Access::SAMENSTELLING->save_state();
  const rt::FileManager::State art = Access::ARTIKEL->save_state();
  // Summed in a local, so that a read that fails halfway leaves no partial sum in the window.
  Decimal som;
  const bool read = elke_regel(v.product, [&] {
    vul_regel(v);
    som += v.magazijnprijs;
    return true;
  });
  if (read) v.kostprijs = som;
  Access::ARTIKEL->restore_state(art);
  Access::SAMENSTELLING->restore_state(sam);
}

// Needs kostprijs to be up to date, so on a reload it runs after som_kostprijs; after an entry of
// bruto or korting it runs alone.
void bereken(Venster& v) {
  const Calculatie c = samenstelling_calculatie(v.kostprijs, v.bruto, v.korting);
  v.netto = c.netto;
  v.marge = c.marge;
  v.marge_procent = c.marge_procent;
}

// Columns are hidden by giving them width 0 rather than removing them, so the positions in the
// column constants stay valid. Showing the price takes 40 from the description, 200 to 160, to
// make room for most of its 56.
void zet_breedtes(rt::ui::Window& w, const Venster& v) {
  auto& columns = w.change(w.id_of("?Browse")).list.columns;
  for (std::size_t i = column_voorraad; i < column_voorraad + 5 && i < columns.size(); ++i)
    columns[i].width = v.toon_voorraad != 0 ? voorraad_breedte : 0;
  columns[column_magazijnprijs].width = v.toon_magazijnprijs != 0 ? magazijnprijs_breedte : 0;
  columns[column_omschrijving].width = v.toon_magazijnprijs != 0 ? 160 : 200;
}

// Without a preferences file the stock columns start hidden.
std::uint8_t lees_toon_voorraad() {
  if (CON::VOORKEUREN.get().empty()) return 0;
  const rt::IniFile ini(CON::VOORKEUREN.get());
  return static_cast<std::uint8_t>(
      ovlogic::setting_integer(ovlogic::read_user_setting(ini, GLO::USER.get(), voorraad_key), 0, 1));
}

// Counterpart of lees_toon_voorraad, using the same section and key; without a preferences file
// the choice lasts only as long as the window.
void bewaar_toon_voorraad(std::uint8_t shown) {
  if (CON::VOORKEUREN.get().empty()) return;
  rt::IniFile(CON::VOORKEUREN.get()).put(ovlogic::user_section(GLO::USER.get()), voorraad_key, shown != 0 ? "1" : "0");
}

}  // namespace

// Looks the code up through the global ARTIKEL buffer and puts the buffer and position back, so it
// can be called while a list or form is using them. Gives an empty text when the table does not
// open or the code is not found.
std::string artikel_omschrijving(std::string_view product) {
  rt::FileManager& art = *Access::ARTIKEL;
  const rt::OpenGuard open(art, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  const rt::FileManager::State kept = art.save_state();
  art.buffer().clear();
  ART.CODE = product;
  std::string naam;
  if (art.try_fetch(ART.CodeKey) == rt::data::Status::Ok) naam = std::string(rt::rtrim(ART.OMSCHRIJVING.str()));
  art.restore_state(kept);
  return naam;
}

namespace {

// The window open on this thread, so that its line form checks against the product it shows
// and its print button hands over the product and the price choice.
thread_local std::shared_ptr<Venster> t_venster;

}  // namespace

// The discount is a percentage of the gross price and the margin a percentage of the net price.
// Gross 200, discount 10 and cost 135 give net 180, margin 45 and 25 percent. A net price of 0, as
// with a discount of 100, gives 0 percent instead of a division by zero, while the margin is then
// minus the cost price.
Calculatie samenstelling_calculatie(const Decimal& kostprijs, const Decimal& bruto, const Decimal& korting) {
  Calculatie c;
  c.netto = ovlogic::ROUND(bruto * (Decimal(100) - korting) / Decimal(100), ovlogic::cent());
  c.marge = c.netto - kostprijs;
  c.marge_procent = c.netto.is_zero() ? Decimal(0) : ovlogic::ROUND(c.marge * Decimal(100) / c.netto, ovlogic::cent());
  return c;
}

// Answers the message to show, or an empty text when the component may be added. It searches down
// from the component for the product: adding B to A is refused when B contains C and C contains A.
std::string samenstelling_kring(std::string_view product, std::string_view component) {
  // Codes are compared without trailing blanks and without regard to case, so "ab1" and "AB1 "
  // count as the same product.
  const std::string doel = rt::fold_nocase(rt::rtrim(product));
  const std::string begin = rt::fold_nocase(rt::rtrim(component));
  // A blank article cannot close a circle; whether blank is allowed is for the lookup field to
  // decide.
  if (begin.empty()) return {};
  if (begin == doel) return "Een product kan niet in zijn eigen samenstelling worden opgenomen.";
  rt::FileManager& sam = *Access::SAMENSTELLING;
  const rt::OpenGuard open(sam, rt::OpenGuard::Options{.report = false, .keep_position = true});
  // The line form calls this with the user's unsaved line in the SAMENSTELLING buffer; without the
  // restore at the end the walk would replace what was typed.
  const rt::FileManager::State kept = sam.save_state();
  const rt::FileManager::State art = Access::ARTIKEL->save_state();
  // The components of the component, and theirs, each product read once.
  std::set<std::string> gezien{begin};
  // Codes still to be read, taken from the back. They keep their own spelling for the filter,
  // while gezien holds the folded form for comparing.
  std::vector<std::string> open_codes{std::string(rt::rtrim(component))};
  bool kring = false;
  while (!open_codes.empty() && !kring) {
    const std::string code = std::move(open_codes.back());
    open_codes.pop_back();
    // Returning false ends the walk over this product's rows, and kring then ends the outer loop
    // too.
    elke_regel(code, [&] {
      const std::string onderdeel(rt::rtrim(SAM.ARTIKEL.str()));
      const std::string sleutel = rt::fold_nocase(onderdeel);
      if (sleutel == doel) {
        kring = true;
        return false;
      }
      // Only a code not met before is queued. This reads a shared component once and lets the
      // search end even where stored compositions already form a circle among themselves.
      if (gezien.insert(sleutel).second) open_codes.push_back(onderdeel);
      return true;
    });
  }
  Access::ARTIKEL->restore_state(art);
  sam.restore_state(kept);
  if (!kring) return {};
  return "Artikel " + std::string(rt::rtrim(component)) +
         " kan niet in dit product worden opgenomen: het bevat dit product zelf in zijn samenstelling.";
}

// Keeps a PRODUCT record for an article that has component rows and none for an article without.
// It inserts or deletes only when the two disagree, and answers false when a table does not open
// or that insert or delete fails.
bool samenstelling_markeer_product(std::string_view product) {
  const rt::OpenGuard open({Relate::PRODUCT, Access::SAMENSTELLING});
  if (!open) return false;
  bool heeft_regels = false;
  {
    const rt::FileManager::State sam = Access::SAMENSTELLING->save_state();
    const rt::FileManager::State art = Access::ARTIKEL->save_state();
    // One row is enough to know, so the walk stops at the first.
    elke_regel(product, [&] {
      heeft_regels = true;
      return false;
    });
    Access::ARTIKEL->restore_state(art);
    Access::SAMENSTELLING->restore_state(sam);
  }
  rt::FileManager& prd = *Access::PRODUCT;
  // Cleared first so that the key holds nothing but this code. When the fetch succeeds, the buffer
  // holds the record that the delete below works on.
  prd.buffer().clear();
  PRD.ARTIKEL = product;
  const bool bestaat = prd.try_fetch(PRD.ArtikelKey) == rt::data::Status::Ok;
  if (!bestaat && heeft_regels) {
    // Cleared again after the failed fetch, so the new record carries the article code and no
    // leftovers.
    prd.buffer().clear();
    PRD.ARTIKEL = product;
    return prd.insert() == rt::Severity::Benign;
  }
  // The relation cascades to the components, of which there are none.
  if (bestaat && !heeft_regels) return Relate::PRODUCT->delete_record(false) == rt::Severity::Benign;
  return true;
}

namespace {

// The description is looked up once here and then serves the caption and the print. A nonzero
// answer for the right means refused, as the field's name says.
std::shared_ptr<Venster> nieuw_venster(std::string_view product) {
  auto v = std::make_shared<Venster>();
  v->product = std::string(rt::rtrim(product));
  v->omschrijving = artikel_omschrijving(v->product);
  v->toon_voorraad = lees_toon_voorraad();
  v->magazijnprijs_geweigerd = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_magazijnprijs) != 0;
  return v;
}

// Besides building the declaration this sets t_venster and PRD.ARTIKEL, so it belongs right before
// the window is opened. A caller that must return to an earlier window saves t_venster beforehand.
rt::ui::ListDecl declare(const std::shared_ptr<Venster>& v) {
  t_venster = v;
  // The range's value: the product, in the PRODUCT buffer, which nothing else reads meanwhile.
  PRD.ARTIKEL = v->product;

  const int stock_width = v->toon_voorraad != 0 ? voorraad_breedte : 0;
  rt::ui::ListDecl b;
  b.procedure = "BrowseSamenstelling";
  b.access = Access::SAMENSTELLING;
  b.relate = Relate::SAMENSTELLING;
  b.caption = "Productsamenstelling " + v->product + " " + v->omschrijving;
  b.select_caption = b.caption;  // never a lookup
  b.icon = "Icons\\bricks.ico";
  // The order is fixed by the column constants: description at 2, warehouse price at 4, stock
  // figures from 5 to 9. zet_breedtes sets widths by these places, so a column added or moved here
  // needs the constants changed too.
  b.columns = {
      {.header = "Reg", .field = &SAM.REGEL, .width = 20, .align = Align::Right, .header_align = Align::Right,
       .sortable = true},
      {.header = "Artikel", .field = &SAM.ARTIKEL, .width = 60, .sortable = true},
      {.header = "Omschrijving", .field = &ART.OMSCHRIJVING, .width = 200},
      {.header = "Aantal", .value = rt::ui::bind(v->aantal), .width = 44, .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Magazijnprijs", .value = rt::ui::bind(v->magazijnprijs_tekst), .width = 0,
       .align = Align::Right, .header_align = Align::Right},
      {.header = "Voorraad", .value = rt::ui::bind(v->voorraad), .width = stock_width, .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Verkopen", .value = rt::ui::bind(v->verkopen), .width = stock_width, .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Beschikbaar", .value = rt::ui::bind(v->beschikbaar), .width = stock_width,
       .align = Align::Right, .header_align = Align::Right},
      {.header = "Inkopen", .value = rt::ui::bind(v->inkopen), .width = stock_width, .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Economisch", .value = rt::ui::bind(v->economisch), .width = stock_width,
       .align = Align::Right, .header_align = Align::Right},
  };
  b.joins = {{.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}}};
  b.orders = {{"Samenstelling", &SAM.ProductKey}};
  // Refers to the PRODUCT buffer itself, not to a copy of the code, so PRD.ARTIKEL must keep this
  // product while the list reads.
  b.range = {{&SAM.PRODUCT, &PRD.ARTIKEL}};
  b.tips = {
      .insert = "Een nieuw artikel aan het product toevoegen",
      .change = "Geselecteerde artikel wijzigen",
      .remove = "Geselecteerde artikel uit het product halen",
      .print = "Productsamenstelling afdrukken of exporteren (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.form = UpdateSamenstelling;
  b.view_button = false;
  b.hide_unoffered = false;
  b.close_text = "Sluiten";
  b.print_options_with = samenstelling_afdrukken;
  b.argument = v->product;
  // The handlers capture the shared pointer by value, which keeps the fields bound above alive as
  // long as a copy of the declaration exists.
  b.on_row = [v] { vul_regel(*v); };
  // The sum comes first because the margin is worked out from it.
  b.on_reload = [v] {
    som_kostprijs(*v);
    bereken(*v);
  };
  b.before_show = [v](rt::ui::Window& w) { Ovlogic::WIJZIGINVOERKORTING(w, w.id_of("?LOC:Korting")); };
  // Both checks adjust the widths, but only the stock check refills the rows: vul_regel skips the
  // stock figures while it is off, whereas the price text is made for every row anyway.
  b.controls = {
      {.kind = ListControl::Kind::Check, .name = "?LOC:ToonVoorraad", .text = "Toon voorraad",
       .value = rt::ui::bind(v->toon_voorraad), .after = ListControl::After::Refill,
       .changed = [v](rt::ui::Window& w) { zet_breedtes(w, *v); }},
      {.kind = ListControl::Kind::Check, .name = "?LOC:ToonMagazijnprijs", .text = "Toon magazijnprijs",
       .value = rt::ui::bind(v->toon_magazijnprijs), .same_row = true,
       .enabled = [v] { return !v->magazijnprijs_geweigerd; },
       .changed = [v](rt::ui::Window& w) { zet_breedtes(w, *v); }},
  };
  // Typing a price or discount changes no component, so the cost price of the last reload is
  // reused and no rows are read.
  const auto opnieuw = [v] { bereken(*v); };
  const std::string bedrag = "@n-13.2";
  // The tab follows the price check. That check starts off and is disabled for a user refused the
  // right, so for that user the calculation stays disabled as well.
  b.extra_tabs = {{
      .text = "Calculatie",
      .name = "?TabCalculatie",
      .controls =
          {
              {.kind = ListControl::Kind::Display, .name = "?LOC:Kostprijs", .text = "Kostprijs:",
               .value = rt::ui::bind(v->kostprijs), .picture = bedrag},
              {.kind = ListControl::Kind::Entry, .name = "?LOC:Bruto", .text = "&Bruto verkoopprijs:",
               .value = rt::ui::bind(v->bruto), .picture = bedrag, .accepted = opnieuw},
              {.kind = ListControl::Kind::Entry, .name = "?LOC:Korting", .text = "&Korting:",
               .value = rt::ui::bind(v->korting), .picture = Ovlogic::discount_picture(), .accepted = opnieuw,
               .width = 30},  // its picture shows the percent sign
              {.kind = ListControl::Kind::Display, .name = "?LOC:Netto", .text = "Netto verkoopprijs:",
               .value = rt::ui::bind(v->netto), .picture = bedrag},
              {.kind = ListControl::Kind::Display, .name = "?LOC:Marge", .text = "Marge:",
               .value = rt::ui::bind(v->marge), .picture = bedrag},
              {.kind = ListControl::Kind::Display, .name = "?LOC:MargeProcent", .value = rt::ui::bind(v->marge_procent),
               .picture = "@n-8.2", .same_row = true},
              {.kind = ListControl::Kind::Display, .name = "?MargeProcent",
               .value = rt::ui::bind([] { return std::string("%"); }, [](std::string_view) { return false; }),
               .same_row = true},
          },
      .enabled = [v] { return v->toon_magazijnprijs != 0; },
  }};
  return b;
}

}  // namespace

// Gives the declaration without running it; t_venster then points to this new window's values.
rt::ui::ListDecl samenstelling_browse(std::string_view product) { return declare(nieuw_venster(product)); }

// When the open window shows this same product, its description and price choice go along. For
// another product, or with no window open, the description is looked up and the prices stay off.
void samenstelling_afdrukken(std::string_view product) {
  const std::string code(rt::rtrim(product));
  if (t_venster && t_venster->product == code)
    PresetProduct(code, t_venster->omschrijving, t_venster->toon_magazijnprijs);
  else
    PresetProduct(code, artikel_omschrijving(code), 0);
}

// The fields point into the SAMENSTELLING buffer, so the form edits the record there directly and
// the rules below read what was typed from it.
rt::ui::FormDecl samenstelling_form() {
  using Kind = rt::ui::FormField::Kind;
  rt::ui::FormDecl f;
  f.procedure = "UpdateSamenstelling";
  f.access = Access::SAMENSTELLING;
  f.relate = Relate::SAMENSTELLING;
  f.captions.insert = "Nieuw artikel aan product toevoegen";
  f.captions.change = "Samenstelling wijzigen";
  f.tabs = {{"Algemeen",
             {
                 rt::ui::entry({.prompt = "&Regel:", .field = &SAM.REGEL, .width = 4,
                                .tooltip = "Geef hier het volgnummer op"}),
                 {.kind = Kind::Lookup, .prompt = "&Artikel:", .field = &SAM.ARTIKEL, .width = 14,
                  .tooltip = "Geef hier de artikelcode op wat in het product wordt opgenomen", .history = true,
                  .read_only_in_view = true,
                  .lookup = {.blank_allowed = false, .button_tip = "Selecteer een artikel"}},
                 rt::ui::entry({.prompt = "Aa&ntal:", .field = &SAM.AANTAL, .width = 10,
                                .tooltip = "Geef hier het aantal op dat in het product wordt opgenomen"}),
             }}};
  // The form numbers a new line within its product. Past line 99 it proposes none; the line
  // takes 100 then, which the line rule refuses until the user types a free number.
  f.prime = [] {
    SAM.AANTAL = Decimal(1);
    if (SAM.REGEL == 0) SAM.REGEL = 100;
  };
  // Order lines expand a composition into its components, so a product may never hold itself.
  f.field_rule = [](const rt::FieldBase& field) -> std::string {
    // An empty text accepts the field; only the article can bring about a circle.
    if (&field != &SAM.ARTIKEL) return {};
    // The open composition window decides which product the line belongs to; without one, the
    // product in the line itself is used.
    const std::string product = t_venster ? t_venster->product : std::string(rt::rtrim(SAM.PRODUCT.str()));
    return samenstelling_kring(product, rt::rtrim(SAM.ARTIKEL.str()));
  };
  return f;
}

}  // namespace ovmaster

void BrowseSamenstelling(std::string_view product) {
  using namespace ovmaster;
  const std::shared_ptr<Venster> v = nieuw_venster(product);
  // Taken before declare replaces it, and put back at the end, so that a composition opened from
  // within another returns the outer window's values to its form and print button.
  const std::shared_ptr<Venster> vorige = t_venster;
  ovlogic::run_list(declare(v), Ovmaster::settings());
  // However the window closed: PRODUCT follows the composition, and the stock choice is kept.
  samenstelling_markeer_product(v->product);
  // The check in the list writes to this same Venster, so after the window has closed it holds the
  // user's last choice.
  bewaar_toon_voorraad(v->toon_voorraad);
  t_venster = vorige;
}

// Run from the list, the form finds the product through t_venster, which BrowseSamenstelling keeps
// set until the list has closed.
void UpdateSamenstelling() { ovlogic::run_form(ovmaster::samenstelling_form(), Ovmaster::settings()); }
