#include "ovprint/report_price_list.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/article_language.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/prices.h"
#include "ovlogic/stock.h"
#include "ovlogic/table_report.h"
#include "ovprint/ovprint.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovprint {

namespace price_list_detail {

namespace ui = rt::ui;
using rt::Decimal;
using rt::report::mm;
using Op = rt::data::Condition::Op;

// One group's list in code order reads that group's own part of this key, in the same order:
// in the code's key the filter on the group narrows nothing, and the read would walk every
// other group's articles to find the group's. The article list orders by the same sort.
const std::string group_code_key = rt::declared_sort<ARTIKEL>({"GROEP", "CODE"});

std::string list_text(const rt::FieldBase& f) {
  const std::string shown = f.to_display();
  return std::string(rt::rtrim(shown));
}
// A picture of the list's columns, parsed once for the thread: a sheet row shows up to eight.
const rt::Picture* parsed_picture(std::string_view text) {
  thread_local std::deque<std::pair<std::string, std::optional<rt::Picture>>> parsed;
  for (const auto& [as_written, picture] : parsed)
    if (as_written == text) return picture ? &*picture : nullptr;
  const auto& added = parsed.emplace_back(std::string(text), rt::Picture::parse(text)).second;
  return added ? &*added : nullptr;
}
// A value through a picture, without the blanks around it.
std::string list_picture(const char* picture, const Decimal& value) {
  const rt::Picture* parsed = parsed_picture(picture);
  if (parsed == nullptr) return {};
  const std::string shown = parsed->format(value);
  std::string_view s = rt::rtrim(shown);
  s.remove_prefix(std::min(s.find_first_not_of(' '), s.size()));
  return std::string(s);
}
std::string nonzero_number(const Decimal& d) { return d.is_zero() ? std::string() : d.to_string(); }

// What the run keeps: its choices, the list currency and customer, the article's figures.
struct PriceList {
  std::string currency;
  std::string language;
  std::int32_t customer = 0;
  std::uint8_t warehouse = 0;
  bool positive_only = false;
  bool own_codes = false;
  bool to_sheet = false;
  Decimal rounding;   // VAL:AFRONDING
  rt::DateNum today = 0;

  Decimal gross, discount, net, promotion;  // LOC:BRUTO, LOC:KORTING, LOC:NETTO, LOC:ACTIEPRIJS
  std::string agreement;                    // LOC:AFSPRAAK
  std::string unit;                         // LOC:EENHEID
  Decimal stock;
  std::string own_code;  // MOD:ARTIKELCODEKLANT
  std::optional<ovlogic::ListPriceRow> row;  // the article's PRIJSVERKOOP row of the currency
  // The free stock of an article in the warehouse, by the one rule of GETVOORRAADBESCHIKBAAR.
  ovlogic::AvailableStockWalk available;
};

// The article's texts in the list's language, where its translation has a description; only
// the buffer changes.
void translate(const PriceList& l) {
  if (l.language.empty()) return;
  const rt::OpenGuard use(Access::TAALARTIKEL, {.report = false});
  TLA.clear();
  TLA.ARTIKEL = ART.CODE.str();
  TLA.TAAL = l.language;
  if (!use || Access::TAALARTIKEL->try_fetch(TLA.ArtikelKey) != rt::data::Status::Ok) return;
  if (list_text(TLA.OMSCHRIJVING).empty()) return;
  ART.OMSCHRIJVING = TLA.OMSCHRIJVING.str();
  ART.OMSCHRIJVINGUITGEBREID = TLA.OMSCHRIJVINGUITGEBREID.str();
  ART.EENHEID = TLA.EENHEID.str();
  ART.ZOEKCODE = TLA.ZOEKCODE.str();
}

void take_article(PriceList& l) {
  translate(l);
  const std::string code = list_text(ART.CODE);
  // The row read for the list holds the article's group and, joined to it, its price row in
  // the currency (cleared where it has none), which the prices would read again.
  ovlogic::PriceRun::article_at_hand(code, static_cast<std::int16_t>(ART.GROEP.value()), l.currency,
                                     rt::rtrim(PRV.ARTIKEL.str()).empty() ? nullptr : &PRV);
  const ovlogic::SalesPrice standard = ovlogic::list_price(code, l.currency, 1);
  l.gross = standard.price;
  l.discount = standard.discount;
  l.agreement.clear();
  if (l.customer != 0) {
    const ovlogic::SalesPrice own = ovlogic::customer_price(l.customer, code, l.currency, Decimal(1), l.today);
    if (own.level <= 1) {
      if (own.price != l.gross || own.discount != l.discount) {
        l.gross = own.price;
        l.discount = own.discount;
        l.agreement = "*";
      }
    } else {
      // A price of a further break: the standard one shows, marked as agreed.
      l.agreement = "*";
    }
  }
  l.net = ovlogic::ROUND(l.gross * (Decimal(1) - l.discount / Decimal(100)), l.rounding);
  // A price per several units names them ("100 ST"); a unit price of 0 counts as 1.
  const Decimal per = ART.EENHEIDPRIJS.value();
  if (per == Decimal(1) || per.is_zero() || ART.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0)
    l.unit = list_text(ART.EENHEID);
  else
    l.unit = Ovlogic::DECIMAALNAARSTRING(per) + " " + list_text(ART.EENHEID);
  if (!l.to_sheet) return;
  // The row the prices above were taken from, read once with them.
  l.row = ovlogic::list_price_row(code, l.currency);
  // A promotion counts from its first day, with or without a last one.
  l.promotion = Decimal(0);
  if (l.row && !l.row->promotion.is_zero() &&
      ovlogic::promotion_in_force(l.row->promotion_from, l.row->promotion_to, l.today))
    l.promotion = l.row->promotion;
  l.stock = l.warehouse != 0 ? l.available(code) : Decimal(0);
  l.own_code = l.own_codes ? Ovlogic::GETARTIKELRELATIE(l.customer, code) : std::string();
}

// Break 2 to 4 of the row: its price under "P", its discount under "K".
std::string break_value(const PriceList& l, std::size_t level) {
  if (!l.row) return {};
  const std::string& scheme = l.row->stored_scheme;
  if (scheme == "P") return l.row->breaks.prices[level - 1].to_string();
  if (scheme == "K") return list_picture("@n3b", l.row->breaks.discounts[level - 1]);
  return {};
}

std::vector<ovlogic::SheetColumn> sheet_columns(const std::shared_ptr<PriceList>& l) {
  using Col = ovlogic::SheetColumn;
  const auto text = [](const rt::FieldBase& f) { return [&f] { return list_text(f); }; };
  const auto pictured = [](const char* picture, const rt::FieldBase& f) {
    return [picture, &f] { return list_picture(picture, Decimal(static_cast<std::int64_t>(f.get_int()))); };
  };
  const auto ean = [] {
    return ART.EAN.get_real() == 0 ? std::string() : list_picture("@n_013b", Decimal::from_double(ART.EAN.get_real(), 0));
  };
  const auto hs = [] {
    return ART.HSCODE.get_real() == 0 ? std::string() : Decimal::from_double(ART.HSCODE.get_real(), 0).to_string();
  };
  std::vector<Col> c = {
      {.title = "Artikelcode", .width = 14, .format = "@", .value = text(ART.CODE), .cell_format = "A"},
      {.title = "Zoekcode", .width = 20, .format = "@", .value = text(ART.ZOEKCODE), .cell_format = "A"},
      {.title = "Omschrijving", .width = 38, .format = "@", .value = text(ART.OMSCHRIJVING), .cell_format = "A"},
      {.title = "Valuta", .width = 6, .format = "@", .value = [l] { return l->currency; }, .cell_format = "A"},
      {.title = "Prijs", .width = 12, .format = "#.##0,00", .value = [l] { return l->gross.to_string(); },
       .cell_format = "D2b"},
      {.title = "Korting in %", .width = 11, .value = [l] { return Ovlogic::DECIMAALNAARSTRING(l->discount); }},
      {.title = "Nettoprijs", .width = 12, .format = "#.##0,00", .value = [l] { return l->net.to_string(); },
       .cell_format = "D2b"},
      {.title = "A", .width = 2, .format = "@", .value = [l] { return l->agreement; }},
  };
  const auto own = [l] { return l->own_codes ? l->own_code : std::string(); };
  if (l->warehouse != 0) {
    const std::vector<Col> stock = {
        {.title = "Beschikbare voorraad", .width = 20, .value = [l] { return Ovlogic::DECIMAALNAARSTRING(l->stock); }},
        {.title = "EAN", .width = 14, .format = "#0000000000000", .value = ean},
        {.title = "OEM", .width = 14, .value = text(ART.OEM)},
        {.title = "HS-code", .width = 12, .value = hs},
        {.title = "Artikelgroep", .width = 26, .value = text(GRP.NAAM), .cell_format = "A"},
        {.title = "Merk", .width = 26, .value = text(MRK.NAAM), .cell_format = "A"},
        {.title = "Catalogus", .width = 9, .value = pictured("@n_6b", ART.CATALOGUS)},
        {.title = "Gewicht", .width = 9, .value = [] { return nonzero_number(ART.GEWICHT.value()); }},
        {.title = "Volume", .width = 9, .value = [] { return nonzero_number(ART.VOLUME.value()); }},
        {.title = "Uw code", .width = 14, .format = "@", .value = own},
    };
    c.insert(c.end(), stock.begin(), stock.end());
    return c;
  }
  const auto from = [l](std::size_t level) {
    return [l, level] {
      return l->row ? list_picture("@n_10b", Decimal(static_cast<long long>(l->row->breaks.from[level - 2])))
                    : std::string();
    };
  };
  const auto step = [l](std::size_t level) { return [l, level] { return break_value(*l, level); }; };
  const auto web = [] {
    const bool w = ART.WEB.value() != 0, o = ART.ONLINE.value() != 0;
    return std::string(w && o ? "Beide" : w ? "Web" : o ? "Online" : "");
  };
  const std::vector<Col> prices = {
      {.title = "S", .width = 2, .value = [l] { return l->row ? l->row->stored_scheme : std::string(); }},
      {.title = "Staffel2", .width = 8, .value = from(2)},
      {.title = "Pr./Kort.2", .width = 12, .value = step(2), .cell_format = "D2b"},
      {.title = "Staffel 3", .width = 8, .value = from(3)},
      {.title = "Pr./Kort.3", .width = 12, .value = step(3), .cell_format = "D2b"},
      {.title = "Staffel 4", .width = 8, .value = from(4)},
      {.title = "Pr./Kort.4", .width = 12, .value = step(4), .cell_format = "D2b"},
      {.title = "Adviesprijs", .width = 12, .format = "#.##0,00",
       .value = [l] { return l->row ? l->row->advice.to_string() : std::string(); }, .cell_format = "D2b"},
      {.title = "Actieprijs", .width = 12, .format = "#.##0,00", .value = [l] { return l->promotion.to_string(); },
       .cell_format = "D2b"},
      {.title = "Eenheid", .width = 8, .value = text(ART.EENHEID)},
      {.title = "Prijseenheid", .width = 8, .value = [] { return list_picture("@n_6b", ART.EENHEIDPRIJS.value()); }},
      {.title = "Verpakkings", .width = 8, .value = pictured("@n_6b", ART.EENHEIDVERPAKKING)},
      {.title = "Catalogus", .width = 8, .value = pictured("@n_6b", ART.CATALOGUS)},
      {.title = "Garantie in mnd", .width = 8, .value = pictured("@n2b", ART.GARANTIE)},
      {.title = "EAN", .width = 14, .format = "#0000000000000", .value = ean},
      {.title = "OEM", .width = 14, .value = text(ART.OEM)},
      {.title = "HS-code", .width = 12, .value = hs},
      {.title = "Artikelgroep", .width = 26, .value = text(GRP.NAAM), .cell_format = "A"},
      {.title = "Merk", .width = 26, .value = text(MRK.NAAM), .cell_format = "A"},
      {.title = "Gewicht", .width = 9, .value = [] { return nonzero_number(ART.GEWICHT.value()); }},
      {.title = "Volume", .width = 9, .value = [] { return nonzero_number(ART.VOLUME.value()); }},
      {.title = "Uitgebreide omschrijving", .width = 60, .value = text(ART.OMSCHRIJVINGUITGEBREID), .cell_format = "A"},
      {.title = "Afbeelding 1", .width = 38, .value = text(ART.AFBEELDING1), .cell_format = "A"},
      {.title = "Afbeelding 2", .width = 38, .value = text(ART.AFBEELDING2), .cell_format = "A"},
      {.title = "Afbeelding 3", .width = 38, .value = text(ART.AFBEELDING3), .cell_format = "A"},
      {.title = "Web/online", .width = 12, .value = web},
      {.title = "Uw code", .width = 14, .format = "@", .value = own},
  };
  c.insert(c.end(), prices.begin(), prices.end());
  return c;
}

// The fields of the article, its group and its brand that the list, its sheet (`sheet_columns`),
// its filters and its prices look at; the view's order, conditions and joins add their own.
std::vector<const rt::FieldBase*> list_fields(bool sheet) {
  std::vector<const rt::FieldBase*> f = {
      &ART.CODE, &ART.ZOEKCODE, &ART.OMSCHRIJVING, &ART.OMSCHRIJVINGUITGEBREID, &ART.OMSCHRIJVINGUITGEBREIDFACTUUR,
      &ART.GROEP, &ART.EENHEID, &ART.EENHEIDPRIJS, &ART.EENHEIDPRIJSVERMENIGVULDIGING, &ART.WEB, &ART.ONLINE,
      &GRP.NAAM, &MRK.NAAM};
  if (sheet)
    f.insert(f.end(), {&ART.EENHEIDVERPAKKING, &ART.CATALOGUS, &ART.GARANTIE, &ART.EAN, &ART.OEM, &ART.HSCODE,
                       &ART.GEWICHT, &ART.VOLUME, &ART.AFBEELDING1, &ART.AFBEELDING2, &ART.AFBEELDING3});
  return f;
}

struct Choices {
  std::string currency, sort, language, output;
  std::int16_t group = 0;
  std::int32_t brand = 0, customer = 0, supplier = 0;
  bool web_only = false, positive_only = false;
  std::uint8_t warehouse = 0;
};

ovlogic::TableReport report(const Choices& k) {
  auto l = std::make_shared<PriceList>();
  l->currency = k.currency;
  l->language = std::string(rt::rtrim(k.language));
  l->customer = k.customer;
  l->warehouse = k.warehouse;
  l->positive_only = k.positive_only;
  l->to_sheet = k.output == ui::output_sheet;
  l->today = rt::today();
  const char s = k.sort.empty() ? ' ' : k.sort.front();
  if (k.warehouse != 0 && l->to_sheet) {
    // In code order the stock of all articles comes from one walk through the lines (the
    // filter and the row ask each article twice: the walk answers the second from the first).
    if (s == 'C')
      l->available = ovlogic::available_stock_walk(k.warehouse);
    else
      l->available = [w = k.warehouse](std::string_view code) { return Ovlogic::GETVOORRAADBESCHIKBAAR(w, code); };
  }

  // The list currency, the customer, the chosen group and brand: read once for the run.
  std::string sign, customer_name, group_name, brand_name;
  {
    const rt::OpenGuard use({*Access::VALUTA, *Access::RELATIE, *Access::GROEP, *Access::MERK}, {.report = false});
    VAL.clear();
    VAL.CODE = k.currency;
    if (use && Access::VALUTA->try_fetch(VAL.CodeKey) == rt::data::Status::Ok) {
      sign = list_text(VAL.MUNT);
      l->rounding = VAL.AFRONDING.value();
    }
    if (k.customer != 0) {
      REL.clear();
      REL.NUMMER = k.customer;
      if (use && Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok) {
        customer_name = list_text(REL.NAAM);
        l->own_codes = REL.ARTIKELCODEKLANTTONEN.value() != 0;
      }
    }
    if (k.group != 0) {
      GRP.clear();
      GRP.NUMMER = k.group;
      if (use && Access::GROEP->try_fetch(GRP.NummerKey) == rt::data::Status::Ok) group_name = list_text(GRP.NAAM);
    }
    if (k.brand != 0) {
      MRK.clear();
      MRK.NUMMER = k.brand;
      if (use && Access::MERK->try_fetch(MRK.NummerKey) == rt::data::Status::Ok) brand_name = list_text(MRK.NAAM);
    }
  }

  ovlogic::TableReport t;
  t.procedure = "ReportPrijslijst";
  t.access = Access::ARTIKEL;
  t.relate = Relate::ARTIKEL;
  t.plural = "prijslijst";
  t.caption = "Afdrukken prijslijst";
  t.title = k.customer != 0 ? "Conditionele prijslijst" : "Prijslijst";
  const rt::Key* key = s == 'C' ? &ART.CodeKey : s == 'Z' ? &ART.ZoekKey : s == 'G' ? &ART.GroepKey
                       : s == 'O' ? &ART.OmschrijvingKey : nullptr;
  t.order = key;
  t.arrange = [k, key, in = ovlogic::currency_or_base(k.currency), sheet = l->to_sheet](rt::View& view) {
    view.join(*Access::GROEP, GRP.NummerKey, {"GROEP"});
    view.join(*Access::MERK, MRK.NummerKey, {"MERK"});
    // Each article with its price row in the currency, in the same read: an article without
    // one stays on the list, priced at 0 as the prices price it.
    view.join(*Access::PRIJSVERKOOP, PRV.ArtikelKey, std::vector<rt::View::Value>{}, {"CODE"}, false, 0,
              {rt::View::Value(in)});
    // Of the article, its group and its brand only what the list shows or prices with: the
    // article's record is some ninety fields, and loading them all was a good part of the
    // read. The price row is read whole, as the prices take it.
    view.fields(list_fields(sheet));
    const rt::KeyDef* by_group =
        k.group != 0 && key == &ART.CodeKey ? Access::ARTIKEL->def().find_key(group_code_key) : nullptr;
    if (by_group != nullptr) view.order(by_group);
    else view.order(key);
    view.filter(0, "VERVALLEN", Op::Eq, std::int64_t{0});
    view.filter(0, "PRIJSLIJST", Op::Ne, std::int64_t{0});
    if (k.group != 0) view.filter(0, "GROEP", Op::Eq, std::int64_t{k.group});
    if (k.brand != 0) view.filter(0, "MERK", Op::Eq, std::int64_t{k.brand});
    if (k.supplier != 0) view.filter(0, "LEVERANCIER", Op::Eq, std::int64_t{k.supplier});
  };
  if (k.web_only) t.filter = [] { return ART.WEB.value() != 0 || ART.ONLINE.value() != 0; };
  t.when_empty = ovlogic::WhenEmpty::Notice;
  t.on_row = [l] { take_article(*l); };

  // The lines of the header that apply to this list.
  if (k.customer != 0) {
    const std::string line = "Klant: " + std::to_string(k.customer) + "  " + customer_name;
    t.header_lines.push_back([line] { return line; });
  }
  if (k.group != 0) {
    const std::string line = "Groep: " + std::to_string(k.group) + "  " + group_name;
    t.header_lines.push_back([line] { return line; });
  }
  if (k.brand != 0) {
    const std::string line = "Merk: " + std::to_string(k.brand) + "  " + brand_name;
    t.header_lines.push_back([line] { return line; });
  }
  {
    const std::string line = "Prijzen in " + sign + " exclusief btw";
    t.header_lines.push_back([line] { return line; });
  }
  if (k.customer != 0) t.header_lines.push_back([] { return std::string("* = prijs-/kortingafspraak"); });

  const ui::Align right = ui::Align::Right;
  t.columns = {
      {.title = "Artikelcode", .value = ui::bind(ART.CODE), .width = mm(25)},
      {.title = "Zoekcode", .value = ui::bind(ART.ZOEKCODE), .width = mm(28)},
      {.title = "Omschrijving", .value = ui::bind(ART.OMSCHRIJVING), .width = mm(58)},
      {.title = "Prijseenheid", .value = ui::bind(l->unit), .width = mm(20)},
      {.title = "Prijs", .value = ui::bind(l->gross), .picture = "@n-14`2b", .width = mm(18), .align = right},
      {.title = "%", .value = ui::bind(l->discount), .picture = "@n4~%~b", .width = mm(11), .align = right},
      {.title = "Netto", .value = ui::bind(l->net), .picture = "@n-14`2b", .width = mm(18), .align = right},
      {.title = "", .value = ui::bind(l->agreement), .width = mm(4)},
  };
  t.after_row = {ovlogic::RowBand{
      .lines = {{{.value = ui::bind(ART.OMSCHRIJVINGUITGEBREID), .column = 2, .span = 5}}},
      .when = [] { return ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0; }}};

  t.sheet = sheet_columns(l);
  if (k.positive_only) {
    // Without a warehouse no article has stock, and the sheet stays empty.
    t.filter = [l, web = k.web_only, sheet = l->to_sheet] {
      if (web && ART.WEB.value() == 0 && ART.ONLINE.value() == 0) return false;
      if (!sheet) return true;
      if (l->warehouse == 0) return false;
      return l->available(list_text(ART.CODE)) > Decimal(0);
    };
  }
  if (k.customer != 0)
    t.sheet_totals = {{.column = 7, .text = [] { return std::string("* = prijs-/kortingafspraak"); }}};
  return t;
}

}  // namespace price_list_detail

void ReportPrijslijst(std::string_view currency, std::string_view sort, std::int16_t group, std::int32_t brand,
                      std::uint8_t web_only, std::uint8_t warehouse, std::uint8_t positive_stock_only,
                      std::int32_t customer, std::string_view language, std::string_view output,
                      std::int32_t supplier) {
  const price_list_detail::Choices k{.currency = std::string(currency),
                                     .sort = std::string(sort),
                                     .language = std::string(language),
                                     .output = std::string(output),
                                     .group = group,
                                     .brand = brand,
                                     .customer = customer,
                                     .supplier = supplier,
                                     .web_only = web_only != 0,
                                     .positive_only = positive_stock_only != 0,
                                     .warehouse = warehouse};
  // The prices of one run read each customer and agreement once; the article's group and
  // price row come with the list's own read of it (take_article), so the run reads neither.
  const ovlogic::PriceRun prices;
  // The tables read per article stay open for the run, not opened again for each.
  const rt::OpenGuard held({*Access::PRIJSVERKOOP, *Access::TAALARTIKEL}, {.report = false});
  // So do those of an article's available stock (its warehouse, stock row and open lines):
  // opened and closed for each article they cost ten times the reading of the list.
  std::optional<rt::OpenGuard> stock;
  if (warehouse != 0)
    stock.emplace(std::initializer_list<rt::OpenGuard::Table>{*Access::MAGAZIJN, *Access::VOORRAAD, *Access::REGEL,
                                                              *Access::VERKOOPORDER, *Access::INKOOPORDER,
                                                              *Access::REPARATIE},
                  rt::OpenGuard::Options{.report = false});
  ovlogic::run_report(price_list_detail::report(k), output, Ovprint::settings());
}

}  // namespace ovprint
