/*
 * Runs the window in which one contract line is typed, working on the calling thread's buffers:
 * VAR holds the line, VAC its contract, ART and MAG serve for lookups. contract_line_form ties the
 * form's callbacks to one shared LineState. An accepted field goes through user_accepted, which
 * recalculates the amount where the field bears on it, and then through refresh, which takes over
 * a changed article, redraws and tells a waiting warning. Changes are found by comparing with the
 * article and quantity remembered in LineState. VAC must hold the contract's number, customer and
 * currency before the form opens, because the position, texts and prices are asked with them.
 */
#include "ovtrade/calloff/contract_line_form.h"

#include <memory>
#include <string>
#include <functional>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/article_language.h"
#include "ovlogic/money.h"
#include "ovlogic/prices.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovtrade::calloff {

namespace contract_line {

using Kind = rt::ui::FormField::Kind;
using rt::Decimal;
using rt::data::Status;
using rt::ui::ControlState;
using rt::ui::Request;

constexpr std::string_view price_list = ovlogic::procedures::BrowsePrijslijst;

// Shared by the form's callbacks, which hold it by shared_ptr, so it outlives the function that
// builds the declaration.
struct LineState {
  Request request = Request::None;
  // The article whose data the line already carries. take_over sets it after a complete take-over,
  // so an invalid code keeps differing from it.
  std::string last_article;
  // The quantity judged last. take_over sets it too, so the packing unit it fills in does not
  // count as a change by the user.
  std::int64_t last_quantity = 0;
  std::string pending;  // a warning told at the end of the next refresh
  std::string warehouse_text;
  bool opened = false;  // the line's own article and quantity are known: take-overs may follow
  // Null until before_show; until then refresh and quantity_changed leave the controls alone.
  rt::ui::Window* window = nullptr;
};

// Builds the name under which the form knows a line field's control, the one used for finding,
// selecting and disabling it.
std::string control_of(const rt::FieldBase& f) { return "?VAR:" + std::string(f.name()); }

// Overwrites ART's buffer whatever the outcome. An empty code answers false without a read and
// leaves ART cleared, so copy what is needed from ART before calling this again.
bool fetch_article(const std::string& code) {
  ART.clear();
  ART.CODE = code;
  return !code.empty() && Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok;
}

// The price list priced for the contract's customer and currency leaves its article in ART's
// buffer; without it the article table's own lookup stands in.
void price_list_lookup() {
  (void)ovbase::call_procedure(price_list, {rt::rtrimmed(VAC.VALUTA), std::to_string(VAC.RELATIE.value()), ""});
}

void recompute() { VAR.BEDRAG = contract_line_amount(); }

// The article's data into the line once its code changed: texts in the customer's language,
// unit, price unit, its packing unit as the quantity, and the customer's price for that.
void take_over(LineState& st) {
  const std::string code = rt::rtrimmed(VAR.ARTIKEL);
  // This return protects what the user typed: refresh comes here after every accepted field, and
  // without it the article's description, price and discount would replace his own each time.
  if (code == st.last_article) return;
  if (!fetch_article(code)) {
    // Tried again at every refresh until the code is valid.
    st.pending = "U heeft een ongeldige artikelcode opgegeven.";
    return;
  }
  // A lapsed article is still taken over in full; the user is warned but not stopped.
  if (ART.VERVALLEN.value() != 0) st.pending = "U heeft een vervallen artikel geselecteerd.";
  // Keep this order: the fetch fills ART, this call follows for the customer's language, and after
  // that the texts are copied into the line.
  Ovlogic::GETARTIKELTAAL(code, VAC.RELATIE.value());
  VAR.OMSCHRIJVING = std::string(ART.OMSCHRIJVING.get_text());
  VAR.OMSCHRIJVINGUITGEBREIDFACTUUR = ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value();
  VAR.OMSCHRIJVINGUITGEBREID =
      ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0 ? std::string(ART.OMSCHRIJVINGUITGEBREID.get_text()) : std::string();
  VAR.EENHEID = std::string(ART.EENHEID.get_text());
  VAR.EENHEIDPRIJS = ART.EENHEIDPRIJS.value();
  VAR.EENHEIDPRIJSVERMENIGVULDIGING = ART.EENHEIDPRIJSVERMENIGVULDIGING.value();
  // A packing unit of 12 proposes 12 pieces, a packing unit of 0 proposes 1. It has to be set
  // before the price is asked, since the price depends on the quantity.
  VAR.AANTAL = ART.EENHEIDVERPAKKING.value() != 0 ? ART.EENHEIDVERPAKKING.value() : 1;
  const ovlogic::SalesPrice price = ovlogic::unpack_sales_price(Ovlogic::GETVERKOOPPRIJSRELATIE(
      VAC.RELATIE.value(), code, rt::rtrimmed(VAC.VALUTA), Decimal(VAR.AANTAL.value()), 1));
  VAR.PRIJS = price.price;
  VAR.KORTING = price.discount;
  recompute();
  // Both marks are set last, after the data has arrived, so the next refresh finds nothing to take
  // over.
  st.last_article = code;
  st.last_quantity = VAR.AANTAL.value();
}

// A quantity that does not fit the article's packing unit becomes the packing unit; the
// price found for the earlier quantity stays.
void quantity_changed(LineState& st) {
  // Leaving the field without altering the number does nothing, so a stored quantity that does not
  // fit is not corrected just by passing over it.
  if (VAR.AANTAL.value() == st.last_quantity) return;
  // The check needs an existing article with a packing unit; a nonzero answer means the quantity
  // does not fit. With a packing unit of 12, a refused 15 becomes 12 and the field is selected
  // again.
  if (fetch_article(rt::rtrimmed(VAR.ARTIKEL)) && ART.EENHEIDVERPAKKING.value() != 0 &&
      Ovlogic::CHECKVERPAKKINGSEENHEID(Decimal(VAR.AANTAL.value())) != 0) {
    VAR.AANTAL = ART.EENHEIDVERPAKKING.value();
    if (st.window != nullptr) st.window->select(st.window->id_of(control_of(VAR.AANTAL)));
  }
  // Remembered after the correction, so the corrected number is the one compared next time.
  st.last_quantity = VAR.AANTAL.value();
  recompute();
}

// Keeps the extended text in step with its check box: unticked empties it, ticked with an empty
// text fetches the article's, ticked with a text leaves that text as it is.
void extended_text_rule() {
  if (VAR.OMSCHRIJVINGUITGEBREIDFACTUUR.value() == 0) {
    VAR.OMSCHRIJVINGUITGEBREID = std::string();
    return;
  }
  // A text already present, perhaps edited for this contract, is not replaced by the article's.
  if (!rt::rtrimmed(VAR.OMSCHRIJVINGUITGEBREID.str()).empty()) return;
  const std::string code = rt::rtrimmed(VAR.ARTIKEL);
  if (!fetch_article(code)) return;
  Ovlogic::GETARTIKELTAAL(code, VAC.RELATIE.value());
  VAR.OMSCHRIJVINGUITGEBREID = std::string(ART.OMSCHRIJVINGUITGEBREID.get_text());
}

// What every refresh shows: the article taken over when it changed, the extended text, the
// warehouse's name, the quantity's step, and last the warning that waited.
void refresh(LineState& st) {
  // A view changes nothing in the line. Before on_open has recorded the line's own article,
  // last_article is still empty, and a take-over would replace a stored line's description and
  // price with today's.
  if (st.request != Request::View && st.opened) {
    take_over(st);
    extended_text_rule();
  }
  // Warehouse 0 shows the hint that one is needed only where it differs; a number that is not
  // found shows an empty name.
  MAG.clear();
  MAG.NUMMER = VAR.MAGAZIJN.value();
  st.warehouse_text = VAR.MAGAZIJN.value() == 0 ? std::string("(alleen indien afwijkend)")
                      : Access::MAGAZIJN->try_fetch(MAG.NummerKey) == Status::Ok ? rt::rtrimmed(MAG.NAAM)
                                                                                : std::string();
  // Fetched again because take_over reads the article only for a changed code, so ART cannot be
  // relied on to hold this line's article here.
  const bool article = fetch_article(rt::rtrimmed(VAR.ARTIKEL));
  if (st.window != nullptr) {
    rt::ui::Window& w = *st.window;
    // The spin buttons move by whole packing units: 12 with a packing unit of 12, and 1 without an
    // article or packing unit.
    const int step = article && ART.EENHEIDVERPAKKING.value() > 0 ? static_cast<int>(ART.EENHEIDVERPAKKING.value()) : 1;
    if (const rt::ui::ControlId id = w.find(control_of(VAR.AANTAL)); id != 0 && w.control(id).step != step)
      w.change(id).step = step;
    w.display();
  }
  // Told after the display, so the line is already up to date behind the message. The text is
  // taken out of pending before the message opens, so a refresh meanwhile would not tell it twice.
  if (!st.pending.empty()) {
    const std::string text = std::exchange(st.pending, {});
    ovlogic::tell({.title = "Waarschuwing", .text = text, .icon = rt::MessageIcon::Exclamation});
  }
}

// Fields are recognised by their address in VAR's buffer. The article needs no branch of its own,
// because the refresh that follows notices the changed code.
void user_accepted(LineState& st, const rt::FieldBase& field) {
  if (&field == &VAR.AANTAL) quantity_changed(st);
  else if (&field == &VAR.PRIJS || &field == &VAR.KORTING || &field == &VAR.EENHEIDPRIJS) recompute();
  refresh(st);
}

// Lists the controls in the order they appear. A read_only_in_view set through f.back() belongs to
// the field pushed just before it, so keep the two together when inserting a field.
std::vector<rt::ui::FormField> line_fields(const std::shared_ptr<LineState>& st) {
  std::vector<rt::ui::FormField> f;
  f.push_back(rt::ui::entry({.prompt = "Regel:", .field = &VAR.POSITIE, .width = 5, .picture = "@n4",
                             .tooltip = "Volgnummer van contractregel"}));
  f.back().read_only_in_view = true;
  f.push_back(rt::ui::lookup({.prompt = "Artikel:", .field = &VAR.ARTIKEL, .width = 14,
                              .tooltip = "Geef hier een artikelcode op"},
                             {.list = ovbase::has_procedure(price_list) ? price_list_lookup : nullptr, .key_stroke = rt::ui::plain(rt::ui::KeyCode::F9),
                              .button_tip = "Selecteer een artikel (F9)"}));
  f.back().read_only_in_view = true;
  f.push_back(rt::ui::entry({.prompt = "Omschrijving:", .field = &VAR.OMSCHRIJVING, .width = 40}));
  f.back().read_only_in_view = true;
  f.push_back(rt::ui::entry({.prompt = "Eenheid:", .field = &VAR.EENHEID, .width = 4}));
  f.back().read_only_in_view = true;
  f.push_back(rt::ui::entry({.prompt = "Prijseenheid:", .field = &VAR.EENHEIDPRIJS, .width = 8, .picture = "@n7`2"}));
  f.push_back(rt::ui::lookup({.prompt = "Magazijn:", .field = &VAR.MAGAZIJN, .width = 4, .picture = "@n3b"}));
  f.back().read_only_in_view = true;
  f.push_back({.kind = Kind::Display, .prompt = "", .name = "?LOC:MAGAZIJN", .value = rt::ui::bind(st->warehouse_text),
               .same_line = true});
  // Negative quantities are accepted, down to the same eight digits as positive ones.
  f.push_back({.kind = Kind::Spin, .prompt = "Aantal:", .field = &VAR.AANTAL, .width = 10, .picture = "@n-10",
               .low = -99999999, .high = 99999999, .history = true, .read_only_in_view = true, .entry_width = true});
  f.push_back(rt::ui::entry({.prompt = "Prijs:", .field = &VAR.PRIJS, .width = 11, .picture = "@n-12`2"}));
  f.back().read_only_in_view = true;
  f.push_back(rt::ui::entry({.prompt = "Korting:", .field = &VAR.KORTING, .width = 7, .picture = "@n6`2~%~",
                             .tooltip = "Geef hier de korting op"}));
  f.push_back(rt::ui::check({.prompt = "Uitgebreide omschrijving vermelden", .field = &VAR.OMSCHRIJVINGUITGEBREIDFACTUUR}));
  f.push_back({.kind = Kind::Memo, .prompt = "Uitgebreide omschrijving:", .field = &VAR.OMSCHRIJVINGUITGEBREID,
               .width = 40, .history = true, .lines = 4});
  // Displayed and not typed; recompute fills it.
  f.push_back({.kind = Kind::Display, .prompt = "Bedrag:", .field = &VAR.BEDRAG, .width = 12, .picture = "@n-13`2"});
  return f;
}

// Kept per thread, so contract forms open on different threads do not number each other's lines.
// Empty means that the stored lines decide.
thread_local std::function<std::int16_t()> held_next_position;

// The position of a new line: the next within the contract. Its ID the store gives when the
// contract is saved.
std::int16_t next_position(std::int32_t contract) {
  if (held_next_position) return held_next_position();
  rt::FileManager& lines = *Access::VERKOOPAFROEPREGEL;
  // The search below runs through VAR's own buffer and manager, while VAR holds the new line being
  // prepared. Both are therefore saved here and put back afterwards.
  const rt::FileManager::State kept = lines.save_state();
  const std::unique_ptr<rt::Record> buffer = VAR.clone();
  std::int16_t highest = 0;
  // With nothing but the contract filled in, reading starts before that contract's first line in
  // ContractKey. The loop stops at the first line of another contract, so it relies on the key
  // keeping a contract's lines together.
  VAR.clear();
  VAR.CONTACT = contract;
  lines.set_from(VAR.ContractKey);
  while (lines.try_next() == Status::Ok && VAR.CONTACT.value() == contract)
    highest = std::max(highest, static_cast<std::int16_t>(VAR.POSITIE.value()));
  lines.restore_state(kept);
  VAR.copy_from(*buffer);
  // Stored positions 1, 2 and 5 give 6, and a contract without lines gives 1; gaps are not filled.
  return static_cast<std::int16_t>(highest + 1);
}

}  // namespace contract_line

// Keeps the source that was set before, so that one contract form inside another on the same
// thread gets its own back.
HeldPositions::HeldPositions(std::function<std::int16_t()> next)
    : kept_(std::exchange(contract_line::held_next_position, std::move(next))) {}

// Runs on every way out of the scope. It must happen on the thread that made the object, because
// the variable it restores is that thread's.
HeldPositions::~HeldPositions() { contract_line::held_next_position = std::move(kept_); }

// Answers the amount without putting it in BEDRAG; that is left to the caller, as recompute does.
rt::Decimal contract_line_amount() {
  if (VAR.EENHEIDPRIJS.value().is_zero()) VAR.EENHEIDPRIJS = rt::Decimal(1);
  return ovlogic::line_amount(VAR, rt::Decimal(VAR.AANTAL.value()), ovlogic::cent());
}

// Nothing is shown or read from the store here: the declaration carries callbacks that run_form
// calls later, each holding the shared state.
rt::ui::FormDecl contract_line_form(const rt::ui::Call& call) {
  using namespace contract_line;
  auto st = std::make_shared<LineState>();
  st->request = call.request;
  const auto caption = [](const char* word) { return std::string(word) + " regel afroepcontract"; };

  rt::ui::FormDecl f;
  f.procedure = "UpdateVerkoopAfroepRegel";
  f.access = Access::VERKOOPAFROEPREGEL;
  f.relate = Relate::VERKOOPAFROEPREGEL;
  f.captions = {caption("Raadplegen"), caption("Toevoegen"), caption("Wijzigen")};
  f.tabs = {{.text = "Algemeen", .fields = line_fields(st)}};
  f.entered_for_caller = true;
  f.prime = [] {
    const std::int32_t contract = VAC.NUMMER.value();
    // Numbered where the contract is saved, so that two new lines never share a proposal.
    VAR.ID = 0;
    VAR.CONTACT = contract;
    // next_position restores VAR to what it was at the call, so the ID and contract set above
    // survive it.
    VAR.POSITIE = next_position(contract);
    if (VAR.EENHEIDPRIJS.value().is_zero()) VAR.EENHEIDPRIJS = rt::Decimal(1);
  };
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    // A line with an article starts at its quantity, a new one at its article.
    w.select(w.id_of(rt::rtrimmed(VAR.ARTIKEL).empty() ? control_of(VAR.ARTIKEL) : control_of(VAR.AANTAL)));
    refresh(*st);
  };
  // Records what the line held on opening and then allows take-overs. An existing line so keeps
  // its agreed texts and price, even if the article has changed since.
  f.on_open = [st] {
    st->last_article = rt::rtrimmed(VAR.ARTIKEL);
    st->last_quantity = VAR.AANTAL.value();
    st->opened = true;
  };
  f.on_user_accepted = [st](const rt::FieldBase& field) { user_accepted(*st, field); };
  // The memo can be edited only while its box is ticked and the form is not a view.
  f.control_states = [st] {
    const bool extended = VAR.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0;
    return std::vector<std::pair<std::string, ControlState>>{
        {control_of(VAR.OMSCHRIJVINGUITGEBREID), {.disabled = !extended || st->request == Request::View}},
    };
  };
  // Calculated once more before the line is handed over, so that the amount agrees with the final
  // price, discount, price unit and quantity.
  f.before_store = [] {
    recompute();
    return rt::ui::passed();
  };
  return f;
}

}  // namespace ovtrade::calloff

void UpdateVerkoopAfroepRegel() {
  using namespace ovtrade::calloff;
  using rt::ui::Request;
  using rt::ui::Response;
  ovlogic::run_window({Relate::VERKOOPAFROEPREGEL, Relate::ARTIKEL, Relate::MAGAZIJN, Relate::VERKOOPAFROEPCONTRACT,
                       Relate::RELATIE},
                      Ovtrade::settings(), [](const rt::ui::Call& call) {
    const Response answer = rt::ui::run_form(contract_line_form(call), call);
    // A view answers as cancelled whatever closed the window, so the caller does not take it for a
    // changed line.
    return call.request == Request::View ? Response::Cancelled : answer;
  });
}
