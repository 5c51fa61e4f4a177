// The lists of a supplier's purchase prices and of a relation's price agreements.

#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/documents.h"
#include "ovmaster/relations/afspraken_kopie.h"
#include "ovmaster/relations/relatie_lijsten.h"
#include "ovmaster/relations/relatie_lijsten_intern.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovmaster {

using rt::Decimal;
using rt::ui::Align;
using rt::ui::FormChild;
using rt::ui::Request;

namespace {

using namespace lijsten;

// Names the list for agreements() and for the width calls in toggle_margins. The two must use the
// same name, or Ctrl+M would address another control.
constexpr const char* agreements_list = "?BROWSE:AFSPRAKEN";
// The warehouse price, margin and percentage columns of the agreement list (0-based).
constexpr int margin_columns[] = {6, 7, 8};
// Paired by index with margin_columns: columns 6 and 7 get 48 and column 8 gets 30. Adding a
// column before the margin columns in agreements() shifts their numbers, so margin_columns must
// then move along.
constexpr int margin_widths[] = {48, 48, 30};

// A picture that does not parse falls back to the plain decimal text, so the cell still shows its
// amount.
std::string formatted(std::string_view picture, const Decimal& value) {
  const std::optional<rt::Picture> p = rt::Picture::parse(picture);
  return p ? p->format(value) : value.to_string();
}

// Shared by both lists, so that their discount columns read alike.
std::string discount_text(const Decimal& discount) { return Ovlogic::DECIMAALNAARSTRING(discount, "%"); }

// Takes no arguments, so that it fits the list's form slot; the procedure itself is reached by
// name.
void UpdateRelatiePrijsInkoopVanLijst() { call_named("UpdateRelatiePrijsInkoop", {}); }
// As above, with four fixed arguments, passed as text because call_named takes strings.
void UpdateRelatiePrijsAfspraakVanLijst() { call_named("UpdateRelatiePrijsAfspraak", {"0", "", "", "0"}); }

// The margin of an article agreement in the administration's currency whose article has a
// warehouse price; nothing for the rest.
struct Margin {
  // The percentage is the margin's share of the agreed price, not a surcharge on the warehouse
  // price.
  Decimal warehouse, margin, percent;
};
// Works on the row in the PRA and ART buffers, so the article must have been joined to the
// agreement first. A price of 12.50 against a warehouse price of 10.00 gives a margin of 2.50 and
// 2.50 / 12.50 * 100 = 20.0 percent. A price of 8.00 gives -2.00 and -25.0 percent.
std::optional<Margin> margin() {
  // A blank article code marks an agreement on a group, which has no single warehouse price.
  // Amounts in another currency cannot be subtracted from the warehouse price without a rate.
  if (rt::rtrimmed(PRA.ARTIKEL.str()).empty() || rt::rtrimmed(PRA.VALUTA.str()) != GLO::ADMINVALUTA.get()) return std::nullopt;
  const Decimal warehouse = ART.MAGAZIJNPRIJS.value();
  if (warehouse.is_zero()) return std::nullopt;
  const Decimal price = PRA.PRIJS.value();
  const Decimal m = price - warehouse;
  // A price of zero would divide by zero; the percentage is then 0, which the "in %" column shows
  // as blank.
  return Margin{warehouse, m, price.is_zero() ? Decimal(0) : (m / price * Decimal(100)).round(1)};
}

}  // namespace

// "P" takes the price of the step and "K" its discount; the other amount is ignored. With "K", a
// discount of 5 and a quantity of 10, the text is the formatted 5 followed by "% (10+)". Another
// letter, or a zero amount, gives an empty cell even if a quantity is filled in.
std::string staffel_tekst(std::string_view staffels, const Decimal& prijs, const Decimal& korting, std::int32_t aantal) {
  std::string t;
  if (staffels == "P" && !prijs.is_zero()) t = formatted("@n13`2", prijs);
  else if (staffels == "K" && !korting.is_zero()) t = formatted("@n7`2", korting) + "%";
  else return {};
  return rt::fit_string(t + " (" + std::to_string(aantal) + "+)", 22);
}

// Rounds once, at the end: 9.99 with 15 percent discount is 85 * 9.99 / 100 = 8.4915, so 8.49.
Decimal netto_prijs(const Decimal& prijs, const Decimal& korting) {
  return ((Decimal(100) - korting) * prijs / Decimal(100)).round(2);
}

namespace lijsten {

FormChild purchase_prices() {
  FormChild c;
  c.name = "?BROWSE:INKOOPPRIJZEN";
  c.rows = Access::PRIJSINKOOP;
  c.relate = Relate::PRIJSINKOOP;
  // Makes the cell for one quantity step. The number is captured by value because the inner
  // function runs later, when the row is drawn, and reads the PRI buffer as it is then. Numbers
  // other than 2 and 3 fall to step 4.
  const auto step = [](int n) {
    return text([n] {
      // Trimmed because staffel_tekst compares with exactly "P" or "K".
      const std::string s = rt::rtrimmed(PRI.STAFFELS.str());
      switch (n) {
        case 2: return staffel_tekst(s, PRI.PRIJS2.value(), PRI.KORTING2.value(), static_cast<std::int32_t>(PRI.STAFFEL2.value()));
        case 3: return staffel_tekst(s, PRI.PRIJS3.value(), PRI.KORTING3.value(), static_cast<std::int32_t>(PRI.STAFFEL3.value()));
        default: return staffel_tekst(s, PRI.PRIJS4.value(), PRI.KORTING4.value(), static_cast<std::int32_t>(PRI.STAFFEL4.value()));
      }
    });
  };
  c.columns = {
      {.header = "Artikel", .field = &PRI.ARTIKEL, .width = 60, .sortable = true},
      {.header = "Zoekcode", .field = &ART.ZOEKCODE, .width = 60},
      {.header = "Omschrijving", .field = &ART.OMSCHRIJVING, .width = 160},
      {.header = "Prijs", .field = &PRI.PRIJS, .width = 50, .picture = "@n13`2b", .align = Align::Right, .sortable = true},
      {.header = "Korting", .value = text([] { return discount_text(PRI.KORTING.value()); }), .width = 30,
       .align = Align::Right},
      // As wide as the prices it is taken from.
      {.header = "Netto",
       .value = text([] { return formatted("@n-13`2b", netto_prijs(PRI.PRIJS.value(), PRI.KORTING.value())); }),
       .width = rt::ui::column_width(50, "@n-13`2b"), .align = Align::Right},
      {.header = "Staffel 2", .value = step(2), .width = 60},
      {.header = "Staffel 3", .value = step(3), .width = 60},
      {.header = "Staffel 4", .value = step(4), .width = 60},
      {.header = "Bestelcode", .field = &PRI.BESTELCODE, .width = 60, .sortable = true},
      {.header = "Bestelaantal", .field = &PRI.BESTELAANTAL, .width = 60, .picture = "@n6b", .align = Align::Right},
      {.header = "Verpakking", .field = &PRI.BESTELVERPAKKING, .width = 60, .picture = "@n6b", .align = Align::Right},
      {.header = "Laatste mutatie", .field = &PRI.MUTATIEDATUM, .width = 40, .picture = "@d17b", .sortable = true},
  };
  // Supplies the search code and description, which belong to the article and not to the price
  // row.
  c.joins = {{.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}}};
  // Together with the parent field this limits the rows to the relation on the form.
  c.range = &PRI.RelatieKey;
  c.parent_fields = {&REL.NUMMER};
  c.form = UpdateRelatiePrijsInkoopVanLijst;
  c.form_name = "UpdateRelatiePrijsInkoop";
  c.view_button = true;
  c.tips = {.insert = "Nieuwe inkoopprijs toevoegen",
            .change = "Geselecteerde inkoopprijs wijzigen",
            .remove = "Geselecteerde inkoopprijs verwijderen",
            .view = "Geselecteerde inkoopprijs raadplegen"};
  // Nothing is offered on a form that is itself open for viewing, or when the procedure cannot be
  // found. Otherwise the view button stays available under block 62, which takes away the other
  // buttons.
  c.offered = [](Request button, Request form) {
    if (form == Request::View || !lijst_procedure("UpdateRelatiePrijsInkoop")) return false;
    return button == Request::View || !blocked(62);
  };
  c.buttons = {print_button("?PRINT:INKOOPPRIJS", "PresetRelatieInkoopprijzen", "Afdrukken")};
  return c;
}

FormChild agreements() {
  FormChild c;
  c.name = agreements_list;
  c.rows = Access::PRIJSAFSPRAAK;
  c.relate = Relate::PRIJSAFSPRAAK;
  // A filled article code means an agreement on an article, a blank one an agreement on a group.
  // The code and description columns share this test, so both describe the same thing.
  const auto article = [] { return !rt::rtrimmed(PRA.ARTIKEL.str()).empty(); };
  c.columns = {
      {.header = "Artikel(groep)",
       .value = text([article] { return article() ? rt::rtrimmed(PRA.ARTIKEL.str()) : std::to_string(PRA.GROEP.value()); }),
       .width = 64},
      {.header = "Omschrijving",
       .value = text([article] { return rt::fit_string(article() ? ART.OMSCHRIJVING.str() : GRP.NAAM.str(), 40); }),
       .width = 160},
      // Headed like every shown column: a bare code beside the description reads as a stray.
      {.header = "Valuta", .field = &PRA.VALUTA, .width = 20},
      {.header = "Prijs", .field = &PRA.PRIJS, .width = 48, .picture = "@n12`2b", .align = Align::Right},
      {.header = "Korting", .value = text([] { return discount_text(PRA.KORTING.value()); }), .width = 30,
       .align = Align::Right},
      {.header = "Staffel", .field = &PRA.STAFFEL, .width = 30, .picture = "@n1b", .align = Align::Center},
      // The three margin columns are hidden until Ctrl+M shows them.
      {.header = "Magazijnprijs",
       .value = text([] {
         // The three margin cells each work out margin() again from the row's buffers; an
         // agreement without a margin leaves all three blank.
         const auto m = margin();
         return m ? formatted("@n10`2b", m->warehouse) : std::string();
       }),
       .width = 0, .align = Align::Right},
      {.header = "Marge",
       .value = text([] {
         const auto m = margin();
         return m ? formatted("@n-13`2b", m->margin) : std::string();
       }),
       .width = 0, .align = Align::Right},
      {.header = "in %",
       .value = text([] {
         // A percentage of zero is left blank too, so that no lone "%" appears.
         const auto m = margin();
         return m && !m->percent.is_zero() ? formatted("@n-7`1", m->percent) + "%" : std::string();
       }),
       .width = 0, .align = Align::Right},
      {.header = "Laatste mutatie", .field = &PRA.MUTATIEDATUM, .width = 40, .picture = "@d17b"},
  };
  // Both tables are joined because one list mixes agreements on articles and on groups; a row uses
  // the one its article code points to.
  c.joins = {{.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}},
             {.table = Access::GROEP, .key = &GRP.NummerKey, .fields = {"GROEP"}}};
  c.range = &PRA.RelatieKey;
  c.parent_fields = {&REL.NUMMER};
  c.locator = true;
  c.form = UpdateRelatiePrijsAfspraakVanLijst;
  c.form_name = "UpdateRelatiePrijsAfspraak";
  c.tips = {.insert = "Nieuwe prijsafspraak toevoegen",
            .change = "Geselecteerde prijsafspraak wijzigen",
            .remove = "Geselecteerde prijsafspraak verwijderen"};
  // The button is ignored: adding, changing and removing are offered or refused together.
  c.offered = [](Request, Request form) {
    return form != Request::View && !blocked(64) && static_cast<bool>(lijst_procedure("UpdateRelatiePrijsAfspraak"));
  };
  // The relation's number is turned into text before the thread starts, so the copy works for the
  // relation that was current at the click.
  c.buttons = {
      {.name = "?COPY:PRIJSAFSPRAAK",
       .text = "Kopiëren",
       .tooltip = "Prijsafspraken van deze relatie kopiëren naar een andere relatie",
       .action =
           [] {
             // The copy runs on a thread of its own; the form does not wait for it.
             rt::start("ProcessCopyAfspraken", [](std::string& number) { ProcessCopyAfspraken(number); },
                       std::to_string(REL.NUMMER.value()));
           },
       .needs_rows = true,
       .menu_text = "Kopiëren",
       .usable = [](Request form) { return form != Request::View; }},
      print_button("?PRINT:PRIJSAFSPRAAK", "PresetRelatieAfspraken", "Afdrukken"),
  };
  return c;
}

// The width of the first margin column serves as the state, so no separate flag can get out of
// step. Hiding is possible at any time, while showing needs block 255 to be absent.
void toggle_margins() {
  if (column_width(agreements_list, margin_columns[0]) > 0) {
    for (int column : margin_columns) set_column_width(agreements_list, column, 0);
  } else if (!blocked(255)) {
    for (std::size_t i = 0; i < std::size(margin_columns); ++i)
      set_column_width(agreements_list, margin_columns[i], margin_widths[i]);
  }
}

// Belongs on the form that holds the agreement list, since toggle_margins finds the columns
// through the list's name.
void add_margin_key(rt::ui::FormDecl& form) {
  form.hot_keys.push_back({rt::ui::ctrl(rt::ui::letter('M')), toggle_margins});
}

}  // namespace lijsten
}  // namespace ovmaster
