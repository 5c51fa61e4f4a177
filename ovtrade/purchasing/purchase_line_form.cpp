/*
 * Runs the entry window for one line of the purchase document in IKO's buffer, with the line
 * itself in REG. Deleting is done directly in a transaction; other requests open a form whose
 * callbacks share one LineForm state. On opening, that state records the line's values and stock
 * claim; each accepted field then runs its own rule, followed by a refresh of the article, VAT and
 * text rules. On saving, the recorded claim is compared with the present one to refresh stock
 * claims and keep the follow-up article's line in step. ART and PRI are scratch buffers for many
 * of these steps, so the order of calls matters.
 */
#include "ovtrade/purchasing/purchase_line_form.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/article_language.h"
#include "ovlogic/checks.h"
#include "ovlogic/day_names.h"
#include "ovlogic/discounts.h"
#include "ovlogic/documents.h"
#include "ovlogic/purchase_prices.h"
#include "ovlogic/sales_sub_lines.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_line.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "ovtrade/purchasing/purchase_rights.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

namespace {

using Kind = rt::ui::FormField::Kind;
using rt::Decimal;
using rt::data::Status;
using rt::ui::ControlState;
using rt::ui::Request;

std::string control(const rt::FieldBase& f) { return "?REG:" + std::string(f.name()); }

// The article lookup: the supplier's price list in the document's currency, which leaves the
// chosen article in ART's buffer.
constexpr const char* supplier_price_list_procedure = "BrowsePrijslijstInkoop";
void supplier_price_lookup() {
  (void)ovbase::call_procedure(supplier_price_list_procedure,
                               {trimmed(IKO.VALUTA.get_text()), std::to_string(IKO.RELATIE.value()), ""});
}

// The article, warehouse and quantity in stock units of the line in REG's buffer: what it
// claims of the stock index.
struct Claim {
  std::string article;
  // 0 means the line has no warehouse and so claims nothing; claims_after and delete_line skip it.
  std::uint8_t warehouse = 0;
  // The line number from INKOOPREGEL as it stood when the claim was taken. After a renumbering it
  // is how the follow-up rules still know the old number.
  Decimal number;
};
Claim claim_of_line() {
  return {trimmed(REG.ARTIKEL.get_text()), static_cast<std::uint8_t>(REG.MAGAZIJN.value()), REG.INKOOPREGEL.value()};
}

// What the form keeps while it runs.
struct LineForm {
  // Null until before_show hands the window over, which is why show, focus and set_up_terms test
  // it first.
  rt::ui::Window* window = nullptr;
  Request request = Request::None;
  std::uint8_t status = 0;
  // Answers whether the user is denied the given right; states uses it to disable fields.
  std::function<bool(std::int16_t)> refused;
  bool caps_unit = false;
  Claim opened;  // the claim when the form opened
  // The values the rules last handled, so that each runs only when its field really changed.
  std::string previous_article;
  // Values the program sets itself are recorded here as well, so that leaving the field afterwards
  // does not count as a change by the user.
  Decimal previous_quantity, previous_received, previous_price, previous_discount;
  std::int64_t previous_break = 0, previous_vat = 0;
  bool stock_article = false;
  bool has_terms = false;
  int highest_break = 1;
  char breaks = 'G';
  // The supplier's order information and the article's warehouse price, as shown.
  std::string order_code, order_quantity, packing, ratio, lead_time, warehouse_price, price_unit;
  // Names of the buttons whose procedure is not registered in this program; states keeps them
  // disabled.
  std::vector<std::string> absent;
};

bool in_view(const LineForm& st) { return st.request == Request::View; }
bool request_document(const LineForm& st) { return st.status == status_request; }

void show(LineForm& st) {
  if (st.window != nullptr) st.window->display();
}

void focus(LineForm& st, const rt::FieldBase& field) {
  if (st.window != nullptr) st.window->select(st.window->id_of(control(field)));
}

// The supplier's order information of the line's article (on opening and after every change of
// the article): the group's figures, the quantity's step and the breaks that may be chosen.
void set_up_terms(LineForm& st) {
  // The call leaves the supplier's row in PRI, and the order code below is read from there, so no
  // other read of PRI may come between.
  const SupplierTerms t = supplier_terms();
  st.has_terms = t.found;
  st.order_code = t.found ? trimmed(PRI.BESTELCODE.get_text()) : std::string();
  st.order_quantity = t.found ? std::to_string(t.quantity) : std::string();
  st.packing = t.found ? std::to_string(t.packing) : std::string();
  st.ratio = t.found ? std::to_string(t.ratio) : std::string();
  // Shown without a supplier row too, because supplier_terms then falls back on the lead time of
  // the relation itself.
  st.lead_time = std::to_string(t.lead_days) + " dag(en)";
  st.breaks = t.found ? t.breaks : 'G';
  st.highest_break = t.highest_break;
  // A request carries no break, nor does a row marked 'G' at this point, so a break left over from
  // an earlier article is removed from the line.
  if (st.breaks == 'G' || request_document(st)) REG.STAFFEL = 0;
  if (st.window != nullptr) {
    // quantity_step may read the article into ART when the supplier names no packing, so ART is
    // not to be relied on after this.
    const int step = static_cast<int>(quantity_step(t));
    rt::ui::Window& w = *st.window;
    if (const rt::ui::ControlId id = w.find(control(REG.BESTELD)); id != 0 && w.control(id).step != step)
      w.change(id).step = step;
  }
}

// The article's own figures beside the fields: its warehouse price and price unit, whether it
// keeps stock (a line without stock keeping has no warehouse).
void read_article(LineForm& st) {
  ART.clear();
  ART.CODE = trimmed(REG.ARTIKEL.get_text());
  const bool found = !ART.CODE.is_blank() && Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok;
  // A failed read leaves the key that was looked for in the buffer; clearing it makes the price
  // and price unit below come out as zero.
  if (!found) ART.clear();
  st.stock_article = found && ART.VOORRAAD.value() != 0;
  // This writes to the line and not just to the screen: with warehouse 0 the save refreshes no
  // claim for the line's present article.
  if (!st.stock_article) REG.MAGAZIJN = 0;
  st.warehouse_price = rt::format("@n-13`2", ART.MAGAZIJNPRIJS.value());
  st.price_unit = rt::format("@n-9`2", ART.EENHEIDPRIJS.value());
}

void recompute(LineForm& st) {
  REG.BEDRAG = purchase_line_amount();
  show(st);
}

void look_up_price(LineForm& st) {
  price_line();
  // The looked-up price and discount become the known values, so accepting those fields unchanged
  // does not recompute anything.
  st.previous_price = REG.PRIJS.value();
  st.previous_discount = REG.KORTING.value();
  show(st);
}

// The quantity rule, when the ordered quantity was accepted or changed.
void quantity_rule(LineForm& st) {
  if (REG.BESTELD.value() == st.previous_quantity) return;
  // packing_refusal has already put the corrected quantity into REG when it returns a message. The
  // rule therefore does not stop here but goes on to price the corrected quantity.
  if (const std::optional<std::string> refusal = packing_refusal(supplier_terms())) {
    Ovlogic::FOUTIEVEINVOER(*refusal);
    focus(st, REG.BESTELD);
  }
  // Recorded after the correction, so accepting the corrected quantity again passes without a
  // second message.
  st.previous_quantity = REG.BESTELD.value();
  if (request_document(st)) {
    recompute(st);
    return;
  }
  REG.STAFFEL = Ovlogic::GETINKOOPSTAFFEL(static_cast<std::int32_t>(IKO.RELATIE.value()), trimmed(REG.ARTIKEL.get_text()),
                                          trimmed(IKO.VALUTA.get_text()), REG.BESTELD.value());
  // Within the same break the line keeps its price, including one the user typed, and only the
  // amount changes. If 10 and 20 both fall in break 1, going from one to the other looks up no
  // price; reaching break 2 does.
  if (REG.STAFFEL.value() == st.previous_break) {
    recompute(st);
    return;
  }
  st.previous_break = REG.STAFFEL.value();
  look_up_price(st);
}

// A changed article: its texts, unit, warehouse, VAT code and the supplier's terms, then the
// quantity rule from scratch (a request only recomputes its amount).
void article_changed(LineForm& st) {
  const std::string article = trimmed(REG.ARTIKEL.get_text());
  // Case is ignored: typing "ab1" over "AB1" is no change and leaves the line's texts and price
  // alone.
  if (rt::compare_nocase(article, st.previous_article) == 0) return;
  ART.clear();
  ART.CODE = article;
  if (article.empty() || Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) {
    // The former article comes back for an unknown code and for an emptied field alike, but the
    // cursor returns to the field only when something was typed. ART holds the failed key by now,
    // so read_article has to load the former article again.
    REG.ARTIKEL = st.previous_article;
    if (!article.empty()) focus(st, REG.ARTIKEL);
    read_article(st);
    show(st);
    return;
  }
  // The question comes before anything is filled in, so refusing it needs only the article code
  // put back and no other field of the line.
  if (ART.VERVALLEN.value() != 0 &&
      !ovlogic::ask({.title = "Vervallen artikel",
                     .text = "U heeft een vervallen artikel geselecteerd, wilt u doorgaan?",
                     .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo})) {
    REG.ARTIKEL = st.previous_article;
    focus(st, REG.ARTIKEL);
    read_article(st);
    show(st);
    return;
  }
  focus(st, REG.BESTELD);
  st.previous_article = article;
  // The result can be ignored because the same article was read successfully just above. The call
  // replaces texts, unit, VAT code, warehouse and quantity, including what the user had typed
  // there.
  fill_line_from_article(LineSource::Form);
  // The code that came with the article is taken as known, so vat_rule does not look it up as if
  // the user had entered it.
  st.previous_vat = REG.BTWCODE.value();
  set_up_terms(st);
  // Comes after set_up_terms because the fill and the step may have left other contents in ART.
  read_article(st);
  if (request_document(st)) {
    recompute(st);
    return;
  }
  // Forces the whole rule to run. The fill leaves a quantity that is not 0, so it differs from
  // this one, and 255 lies outside the 0 to 4 of the break field, so the price is looked up even
  // when the new article falls in the same break as the old one.
  st.previous_quantity = Decimal(0);
  st.previous_break = 255;
  quantity_rule(st);
}

// A changed VAT code that is no purchase code is refused.
void vat_rule(LineForm& st) {
  if (REG.BTWCODE.value() == st.previous_vat) return;
  BTW.clear();
  BTW.CODE = REG.BTWCODE.value();
  // Code 0 stands for no code and is accepted without a lookup. Another code must exist and be of
  // kind "I", the same kind the field's lookup list is asked for.
  if (REG.BTWCODE.value() != 0 &&
      (Access::BTWCODE->try_fetch(BTW.CodeKey) != Status::Ok || trimmed(BTW.SOORT.get_text()) != "I")) {
    Ovlogic::FOUTIEVEINVOER("U heeft een ongeldige BTW-code opgegeven");
    REG.BTWCODE = 0;
    focus(st, REG.BTWCODE);
  }
  // Recorded after the reset to 0, so the message appears once and not again at every refresh.
  st.previous_vat = REG.BTWCODE.value();
}

// The extended description follows its print flag: filled from the article (in the supplier's
// language) or the supplier's own text where empty, cleared when the flag is off.
void extended_rule() {
  if (REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() == 0) {
    REG.OMSCHRIJVINGUITGEBREID.clear();
    return;
  }
  const std::string article = trimmed(REG.ARTIKEL.get_text());
  // Text already present is kept, so a typed text survives. An emptied text is filled again at the
  // next refresh for as long as the flag is on.
  if (article.empty() || !rt::rtrim(REG.OMSCHRIJVINGUITGEBREID.get_text()).empty()) return;
  Ovlogic::GETARTIKELTAAL(article, static_cast<std::int32_t>(IKO.RELATIE.value()));
  REG.OMSCHRIJVINGUITGEBREID = std::string(ART.OMSCHRIJVINGUITGEBREID.get_text());
  // The supplier's text is applied last and so wins over the article's; if the supplier has none,
  // the article's text stays.
  if (supplier_terms().found && !rt::rtrim(PRI.BESTELOMSCHRIJVINGUITGEBREID.get_text()).empty())
    REG.OMSCHRIJVINGUITGEBREID = std::string(PRI.BESTELOMSCHRIJVINGUITGEBREID.get_text());
}

// The order matters. A changed article sets the VAT code and print flag that the next two rules
// look at, and extended_rule can leave the article's translated record in ART, so read_article
// comes after it to load the plain article again. It is called after each accepted field, and the
// article and VAT rules return at once when nothing changed.
void refresh(LineForm& st) {
  article_changed(st);
  vat_rule(st);
  extended_rule();
  read_article(st);
  // A delivery date before the order's date becomes the booking date.
  if (REG.LEVERDATUM.get_int() != 0 && REG.LEVERDATUM.get_int() < IKO.DATUM.get_int())
    REG.LEVERDATUM = GLO::BOEKINGSDATUM.load();
  show(st);
}

// The field is recognised by its address in REG, not by its name. Article, VAT code, print flag
// and delivery date have no branch here because the refresh at the end handles them.
void user_accepted(LineForm& st, const rt::FieldBase& field) {
  if (&field == &REG.EENHEID && st.caps_unit) REG.EENHEID = rt::upper(REG.EENHEID.get_text());
  if (&field == &REG.BESTELD) {
    quantity_rule(st);
  } else if (&field == &REG.GELEVERD) {
    // Recomputed only for a changed received quantity, so a back order the user corrected by hand
    // stays when this field is merely passed through.
    if (REG.GELEVERD.value() != st.previous_received) {
      st.previous_received = REG.GELEVERD.value();
      REG.BACKORDER = back_order_of(REG.BESTELD.value(), REG.REEDSGELEVERD.value(), REG.GELEVERD.value());
      recompute(st);
    }
  } else if (&field == &REG.STAFFEL) {
    if (REG.STAFFEL.value() != st.previous_break) {
      st.previous_break = REG.STAFFEL.value();
      look_up_price(st);
    }
  } else if (&field == &REG.PRIJS) {
    // A typed price is left alone until a rule looks the price up again, as happens when the
    // quantity moves into another break.
    if (REG.PRIJS.value() != st.previous_price) {
      st.previous_price = REG.PRIJS.value();
      recompute(st);
    }
  } else if (&field == &REG.KORTING) {
    if (REG.KORTING.value() != st.previous_discount) {
      st.previous_discount = REG.KORTING.value();
      recompute(st);
    }
  } else if (&field == &REG.EENHEIDPRIJS) {
    // No earlier value is kept for the price unit, so the amount is recomputed each time the field
    // is accepted.
    recompute(st);
  }
  refresh(st);
}

bool absent(const LineForm& st, const char* button) {
  for (const std::string& a : st.absent)
    if (a == button) return true;
  return false;
}

std::vector<std::pair<std::string, ControlState>> states(const LineForm& st) {
  const bool v = in_view(st);
  const bool request = request_document(st);
  const bool price_set = !REG.PRIJS.value().is_zero();
  // A break can be chosen only where the supplier has a row for the article, that row is not
  // marked 'G' and the document is more than a request.
  const bool breaks = st.has_terms && st.breaks != 'G' && !request;
  const bool article = !REG.ARTIKEL.is_blank();
  const bool flag = REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0;
  // Received and back order open from status 4, when the order has gone out. The warehouse stays
  // closed for an article without stock because read_article would set it back to 0 anyway.
  std::vector<std::pair<std::string, ControlState>> out = {
      {control(REG.STAFFEL), {.disabled = !breaks || st.refused(right_purchase_break)}},
      {control(REG.PRIJS), {.disabled = request}},
      {control(REG.KORTING), {.disabled = request}},
      // An amount is typed only where no price gives it.
      {control(REG.BEDRAG), {.disabled = request || price_set}},
      {control(REG.GELEVERD), {.disabled = st.status < 4}},
      {control(REG.BACKORDER), {.disabled = st.status < 4}},
      {control(REG.REEDSGELEVERD), {.hidden = REG.REEDSGELEVERD.value().is_zero()}},
      {control(REG.MAGAZIJN), {.disabled = !st.stock_article}},
      {control(REG.OMSCHRIJVINGUITGEBREID),
       {.disabled = !flag || (article && st.refused(right_purchase_description))}},
      {"?LOC:MAGAZIJNPRIJS", {.hidden = !st.stock_article}},
      {"?LOC:PRIJSEENHEID", {.hidden = !st.stock_article}},
      {"?Historie", {.disabled = absent(st, "?Historie") || !article}},
      {"?Voorraad", {.disabled = absent(st, "?Voorraad") || !st.stock_article}},
  };
  for (const char* name : {"?LOC:BESTELCODE", "?LOC:BESTELAANTAL", "?LOC:VERPAKKING", "?LOC:VERHOUDING", "?LOC:LEVERTIJD"})
    out.push_back({name, {.disabled = !st.has_terms}});
  if (v) out.push_back({control(REG.STAFFEL), {.disabled = true}});
  return out;
}

std::vector<rt::ui::FormField> line_fields(const std::shared_ptr<LineForm>& st) {
  // The display fields are bound to strings inside this state, which set_up_terms and read_article
  // refill while the form runs. The state must therefore live as long as the form; the callbacks
  // in purchase_line_form hold it through their shared pointer.
  LineForm& s = *st;
  const std::string money = "@n-13`2b";
  const std::string quantity = "@n-10`2b";
  const auto display = [](const char* name, const char* prompt, std::string& value) {
    return rt::ui::FormField{.kind = Kind::Display, .prompt = prompt, .width = 14, .name = name,
                             .value = rt::ui::bind(value)};
  };
  // Negative quantities are allowed in these fields, down to -9999999.
  const auto spin = [&quantity](const char* prompt, rt::FieldBase& field, const char* tip) {
    return rt::ui::FormField{.kind = Kind::Spin, .prompt = prompt, .field = &field, .width = 11, .picture = quantity,
                             .low = -9999999, .high = 9999999, .tooltip = tip, .history = true,
                             .read_only_in_view = true, .entry_width = true};
  };
  std::vector<rt::ui::FormField> f;
  f.push_back({.kind = Kind::Spin, .prompt = "&Regel:", .field = &REG.INKOOPREGEL, .width = 5, .picture = "@n3",
               .low = 1, .high = 999, .tooltip = "Geef hier het regelnummer op", .history = true,
               .read_only_in_view = true});
  f.push_back(display("?LOC:BESTELCODE", "Bestelcode:", s.order_code));
  f.back().heading = "Bestelinformatie";
  f.push_back(display("?LOC:BESTELAANTAL", "Bestelaantal:", s.order_quantity));
  f.push_back(display("?LOC:VERPAKKING", "Verpakking:", s.packing));
  f.push_back(display("?LOC:VERHOUDING", "Verhouding:", s.ratio));
  f.push_back(display("?LOC:LEVERTIJD", "Levertijd:", s.lead_time));
  // Where the supplier's price list is not registered, no list procedure is passed to the lookup.
  f.push_back(rt::ui::lookup({.prompt = "&Artikelcode:", .field = &REG.ARTIKEL, .width = 14,
                              .tooltip = "Geef hier een artikelcode op (F9 = selecteren)"},
                             {.list = ovbase::find_procedure(supplier_price_list_procedure) ? supplier_price_lookup : nullptr,
                              .key_stroke = rt::ui::plain(rt::ui::KeyCode::F9),
                              .button_tip = "Selecteer een artikel (F9)"}));
  f.back().heading = " ";
  f.push_back(rt::ui::entry({.prompt = "&Omschrijving:", .field = &REG.OMSCHRIJVING, .width = 40}));
  f.push_back(rt::ui::entry({.prompt = "&Eenheid:", .field = &REG.EENHEID, .width = 4}));
  f.push_back(spin(request_document(s) ? "Aa&ntal:" : "Beste&ld:", REG.BESTELD, "Geef hier het bestelde aantal op"));
  f.push_back(display("?LOC:MAGAZIJNPRIJS", "Magazijnprijs:", s.warehouse_price));
  f.back().heading = "Magazijnprijs (v.v.p.)";
  f.push_back(display("?LOC:PRIJSEENHEID", "Prijseenheid:", s.price_unit));
  f.push_back(spin("Ontvangen:", REG.GELEVERD, "Geef hier het ontvangen aantal op"));
  f.back().new_column = true;
  f.push_back(spin("Bac&korder:", REG.BACKORDER, "Het aantal dat nog open staat na deze ontvangst"));
  f.push_back(rt::ui::entry({.prompt = "Reeds geleverd:", .field = &REG.REEDSGELEVERD, .width = 11,
                             .picture = quantity, .history = false}));
  f.push_back(rt::ui::lookup({.prompt = "&Magazijn:", .field = &REG.MAGAZIJN, .width = 4, .picture = "@n3b"}));
  f.push_back({.kind = Kind::Spin, .prompt = "Sta&ffel:", .field = &REG.STAFFEL, .width = 4, .picture = "@n1b",
               .low = 0, .high = 4, .tooltip = "De staffel waarin de prijs valt", .history = true,
               .read_only_in_view = true});
  f.push_back(rt::ui::entry({.prompt = "&Prijs:", .field = &REG.PRIJS, .width = 11, .picture = money}));
  f.push_back({.kind = Kind::Spin, .prompt = "Kortin&g:", .field = &REG.KORTING, .width = 11,
               .picture = Ovlogic::discount_picture(), .low = 0, .high = 100, .history = true,
               .read_only_in_view = true, .entry_width = true});
  f.push_back(rt::ui::entry({.prompt = "Be&drag:", .field = &REG.BEDRAG, .width = 11, .picture = money}));
  f.push_back(rt::ui::lookup({.prompt = "B&TW-code:", .field = &REG.BTWCODE, .width = 4, .picture = "@n3b"},
                             {.argument = "I"}));
  f.push_back(rt::ui::check({.prompt = "&Uitgebreide omschrijving vermelden", .field = &REG.OMSCHRIJVINGUITGEBREIDFACTUUR}));
  f.push_back({.kind = Kind::Memo, .prompt = "Uitgebreide omschrijving:", .field = &REG.OMSCHRIJVINGUITGEBREID,
               .width = 40, .history = true, .read_only_in_view = true, .lines = 4});
  // The text behind the date is a function of REG, so it gives the weekday of the date the line
  // holds when it is called.
  f.push_back({.kind = Kind::Date, .prompt = "Afwijkende leverda&tum:", .field = &REG.LEVERDATUM, .width = 13,
               .picture = "@d6-b", .history = true, .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE),
               .after_text = [] { return Ovlogic::GETDAGVANDEWEEK(static_cast<rt::DateNum>(REG.LEVERDATUM.get_int())); }});
  return f;
}

// Inside the save's transaction: the claims of the pair the line left and the pair it took.
bool claims_after(const Claim& opened) {
  // A set, so an unchanged line refreshes its pair once. A line moved from warehouse 1 to
  // warehouse 2 gives two pairs: the old one has to let go of the quantity and the new one has to
  // take it up.
  std::set<std::pair<std::string, std::uint8_t>> pairs;
  const Claim now = claim_of_line();
  if (opened.warehouse != 0) pairs.emplace(opened.article, opened.warehouse);
  if (now.warehouse != 0) pairs.emplace(now.article, now.warehouse);
  return refresh_claims(pairs);
}

// The buffers and position of the tables the follow-up rules work in, put back when the scope
// ends: the form goes on with its own line, article and supplier row.
class KeptLineBuffers {
public:
  KeptLineBuffers()
      : line_(REG.clone()), article_(ART.clone()), terms_(PRI.clone()), position_(Access::REGEL->save_state()) {}
  ~KeptLineBuffers() {
    // The position goes back before the buffers, so whatever restoring it leaves in REG is
    // overwritten by the kept line.
    Access::REGEL->restore_state(position_);
    REG.copy_from(*line_);
    ART.copy_from(*article_);
    PRI.copy_from(*terms_);
  }
  // A second object holding the same copies would put the buffers back twice, the later time over
  // newer contents.
  KeptLineBuffers(const KeptLineBuffers&) = delete;
  KeptLineBuffers& operator=(const KeptLineBuffers&) = delete;

private:
  std::unique_ptr<rt::Record> line_, article_, terms_;
  rt::FileManager::State position_;
};

// The follow-up article of an article and how many go with one, none when it has none.
struct FollowUp {
  std::string article;
  std::int32_t per_unit = 0;
};
FollowUp follow_up_of(const std::string& article) {
  // Overwrites ART, so both callers hold a KeptLineBuffers around the call.
  if (article.empty()) return {};
  ART.clear();
  ART.CODE = article;
  if (Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) return {};
  return {trimmed(ART.VERVOLGARTIKEL.get_text()), static_cast<std::int32_t>(ART.VERVOLGAANTAL.value())};
}

// Inside the save's transaction, after the line in REG's buffer was written: the line of its
// article's follow-up article follows it (added, its quantities and number kept in step); a
// line that changed article loses the follow-up line of the article it had, unless the new
// one is followed by the same article. False dooms the save.
bool follow_up_after_save(const Claim& opened, bool inserted) {
  // Must come before the first read below; its destructor puts the line, article and supplier row
  // back on each of the returns.
  const KeptLineBuffers kept;
  const std::string article = trimmed(REG.ARTIKEL.get_text());
  // Both numbers are cut to whole numbers. A line renumbered from 3 to 5 passes 5 as its line and
  // 3 as the opened line, while a new line passes 0 because it had no number before.
  const ovlogic::SubLineCall call{.kind = 'I',
                                  .document = static_cast<std::int32_t>(REG.INKOOPID.value()),
                                  .line = REG.INKOOPREGEL.value().truncate(0),
                                  .opened_line = inserted ? Decimal(0) : opened.number.truncate(0),
                                  .ordered = REG.BESTELD.value(),
                                  .delivered = REG.GELEVERD.value(),
                                  .back_order = REG.BACKORDER.value()};
  const FollowUp now = follow_up_of(article);
  // If article A, followed by X, becomes B, followed by Y, the line of X is deleted here before Y
  // is handled. If B is followed by X as well, the line of X stays and is only brought up to date
  // below. A new line has no former article, so it skips this.
  if (!inserted && !opened.article.empty() && rt::compare_nocase(opened.article, article) != 0) {
    const FollowUp was = follow_up_of(opened.article);
    if (!was.article.empty() && rt::compare_nocase(was.article, now.article) != 0) {
      ovlogic::SubLineCall gone = call;
      gone.article = was.article;
      gone.request = ovlogic::sub_line_delete;
      if (!ovlogic::update_follow_up_line(gone)) return false;
    }
  }
  if (now.article.empty()) return true;
  ovlogic::SubLineCall follow = call;
  follow.article = now.article;
  follow.per_unit = now.per_unit;
  follow.request = inserted ? ovlogic::sub_line_add : ovlogic::sub_line_change;
  return ovlogic::update_follow_up_line(follow);
}

// Deletes the line in REG's buffer with its follow-up line and the claims of both, in one
// transaction.
bool delete_line() {
  // Claim and document number are copied out first, because the steps after the delete need them
  // and should not depend on what REG holds by then.
  const Claim opened = claim_of_line();
  const std::int32_t id = static_cast<std::int32_t>(REG.INKOOPID.value());
  rt::Transaction tx({Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok) return false;
  // The line is read again inside the transaction, so the delete works on the record as it now
  // stands, and a line that has disappeared ends in failure.
  if (Access::REGEL->try_fetch(REG.InkoopKey) != Status::Ok || Access::REGEL->try_delete_record() != Status::Ok)
    return false;
  // Comes after the delete so that the claims are worked out without this line. This and the other
  // early returns leave without a commit.
  if (opened.warehouse != 0 && !refresh_claims({{opened.article, opened.warehouse}})) return false;
  {
    // The inner braces end this scope before the commit, so buffers and position are back in place
    // by then.
    const KeptLineBuffers kept;
    const FollowUp follow = follow_up_of(opened.article);
    if (!follow.article.empty() &&
        !ovlogic::update_follow_up_line({.kind = 'I', .document = id, .line = opened.number.truncate(0),
                                         .article = follow.article, .per_unit = follow.per_unit,
                                         .request = ovlogic::sub_line_delete}))
      return false;
  }
  return tx.commit() == Status::Ok;
}

}  // namespace

// Insert on a request gives "Aanmaken nieuwe aanvraagregel", Change on an order gives "Wijzigen
// orderregel". The second part starts with its own space.
std::string line_caption(Request request, std::uint8_t status) {
  std::string out = request == Request::View     ? "Raadplegen"
                    : request == Request::Insert ? "Aanmaken nieuwe"
                    : request == Request::Change ? "Wijzigen"
                                                 : "";
  return out + (status == status_request ? " aanvraagregel" : " orderregel");
}

// A new line starts at the article. Otherwise the cursor goes to the received quantity from status
// 4, the same limit from which states opens that field, and to the ordered quantity below it.
std::string first_focus(Request request, std::uint8_t status) {
  if (request == Request::Insert) return control(REG.ARTIKEL);
  return control(status > 3 ? static_cast<const rt::FieldBase&>(REG.GELEVERD) : REG.BESTELD);
}

rt::ui::FormDecl purchase_line_form(const rt::ui::Call& call) {
  auto st = std::make_shared<LineForm>();
  st->request = call.request;
  st->status = static_cast<std::uint8_t>(IKO.STATUS.value());
  // The call is copied into the function because the form goes on using it after this routine has
  // returned.
  st->refused = [call](std::int16_t right) { return call.is_refused(right); };
  st->caps_unit = admin_number("CAPSeenheid") == 1;
  for (const auto& [button, procedure] :
       {std::pair{"?Historie", "BrowseArtikelInkopen"}, std::pair{"?Voorraad", "BrowseVoorraadInfo"}})
    if (!ovbase::find_procedure(procedure)) st->absent.emplace_back(button);
  const std::uint8_t status = st->status;
  const Request request = call.request;

  rt::ui::FormDecl f;
  f.procedure = "UpdateInkoopOrderRegel";
  f.access = Access::REGEL;
  f.relate = Relate::REGEL;
  f.captions = {line_caption(Request::View, status), line_caption(Request::Insert, status),
                line_caption(Request::Change, status)};
  f.tabs = {{.text = "Algemeen", .fields = line_fields(st)}};
  f.ok_tip = "Orderregel opslaan en venster sluiten";
  // Both buttons go through here; the refresh afterwards applies the line's rules again and
  // reloads the article's figures.
  const auto side = [st](const char* procedure, std::vector<std::string> arguments) {
    ovbase::start_procedure(procedure, std::move(arguments));
    refresh(*st);
  };
  f.buttons = {
      {.name = "?Historie", .text = "&Historie", .tooltip = "Toon inkoop historie (F3)",
       .key = rt::ui::plain(rt::ui::KeyCode::F3), .action = [side] {
         side("BrowseArtikelInkopen", {std::to_string(IKO.RELATIE.value()), trimmed(REG.ARTIKEL.get_text())});
       }},
      {.name = "?Voorraad", .text = "&Voorraad", .tooltip = "Toon actuele voorraadinformatie (F4)",
       .key = rt::ui::plain(rt::ui::KeyCode::F4),
       .action = [side] { side("BrowseVoorraadInfo", {trimmed(REG.ARTIKEL.get_text())}); }},
  };
  // A number that cannot be given becomes 0 here without a message. UpdateInkoopOrderRegel tries
  // for a number before it opens the form, and reports the failure there.
  f.prime = [] {
    const std::int64_t id = IKO.ID.value();
    const ovlogic::Outcome<Decimal> n = new_purchase_line_number(static_cast<std::int32_t>(id));
    REG.INKOOPID = id;
    REG.INKOOPREGEL = n ? *n : Decimal(0);
    REG.EENHEIDPRIJS = Decimal(1);
  };
  f.before_show = [st, request, status](rt::ui::Window& w) {
    st->window = &w;
    Ovlogic::WIJZIGINVOERKORTING(w, w.id_of(control(REG.KORTING)));
    w.select(w.id_of(first_focus(request, status)));
  };
  // The order is essential. The claim is taken before refresh, because read_article sets the
  // warehouse to 0 when the article no longer keeps stock, and the save must still refresh the
  // claim in the old warehouse. The previous values are taken before the rules run, so an existing
  // line opens with its agreed price and texts and is not filled again from the article.
  f.on_open = [st] {
    st->opened = claim_of_line();
    st->previous_article = trimmed(REG.ARTIKEL.get_text());
    st->previous_quantity = REG.BESTELD.value();
    st->previous_received = REG.GELEVERD.value();
    st->previous_break = REG.STAFFEL.value();
    st->previous_price = REG.PRIJS.value();
    st->previous_discount = REG.KORTING.value();
    st->previous_vat = REG.BTWCODE.value();
    if (st->caps_unit) REG.EENHEID = rt::upper(REG.EENHEID.get_text());
    set_up_terms(*st);
    refresh(*st);
  };
  f.on_user_accepted = [st](const rt::FieldBase& field) { user_accepted(*st, field); };
  f.control_states = [st] { return states(*st); };
  f.on_save = [st] {
    // If the claims cannot be refreshed, the follow-up line is not attempted. Either failure shows
    // the message and returns false, so the line is not saved without its claims and follow-up
    // line.
    if (claims_after(st->opened) && follow_up_after_save(st->opened, st->request == Request::Insert)) return true;
    ovlogic::tell({.title = "Fout", .text = "De orderregel kan niet worden vastgelegd.", .icon = rt::MessageIcon::Stop});
    return false;
  };
  return f;
}

}  // namespace ovtrade::purchasing

void UpdateInkoopOrderRegel() {
  using namespace ovtrade::purchasing;
  using rt::ui::Request;
  using rt::ui::Response;
  ovlogic::run_window({Relate::REGEL, Relate::ARTIKEL, Relate::VOORRAAD, Relate::PRIJSINKOOP, Relate::RELATIE,
                       Relate::BTWCODE, Relate::MAGAZIJN, Relate::VALUTA},
                      Ovtrade::settings(), [](const rt::ui::Call& call) {
    // Deletion never opens the form: a question first, then delete_line. An answer other than
    // Benign leaves the line untouched and reports Cancelled.
    if (call.request == Request::Delete) {
      rt::ErrorObject& errors = Access::REGEL->errors();
      if (errors.show_as(11, errors.message_text(11)) != rt::Severity::Benign) return Response::Cancelled;
      if (delete_line()) return Response::Completed;
      ovlogic::tell({.title = "Fout", .text = "De orderregel kan niet worden verwijderd.", .icon = rt::MessageIcon::Stop});
      return Response::Cancelled;
    }
    if (call.request == Request::Insert) {
      // Only a test that a number can be given, so that the user sees the reason before an empty
      // form appears; prime asks for the number that the line gets.
      const ovlogic::Outcome<rt::Decimal> n = new_purchase_line_number(static_cast<std::int32_t>(IKO.ID.value()));
      if (!n) {
        ovlogic::tell({.title = "Fout", .text = n.message, .icon = rt::MessageIcon::Stop});
        return Response::Cancelled;
      }
    }
    const Response answer = rt::ui::run_form(purchase_line_form(call), call);
    // Looking at a line reports Cancelled however the window was closed, so the caller does not
    // take it for a completed change.
    return call.request == Request::View ? Response::Cancelled : answer;
  });
}
