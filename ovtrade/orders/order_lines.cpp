/*
 * Puts the lines of a sales order, quote or backorder into the order window: the grid, its buttons
 * and menu, the totals, the scan field and the states of these controls. add_lines fills in the
 * declaration once; after that the work is done by lambdas that share one OrderForm. They read the
 * REG and VKO buffers, so the line or order meant has to be in them first. Attaching the grid
 * stores its pointer, a refill renews the counts and totals, and after a change of the lines the
 * grid is read again. add_scanned_line writes a line without a form, in one transaction.
 */
#include "ovtrade/orders/order_lines.h"
#include "ovtrade/orders/order_rights.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/article_filter.h"
#include "ovlogic/article_language.h"
#include "ovlogic/document_rules.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/numbering.h"
#include "ovlogic/sales_orders.h"
#include "ovlogic/sales_sub_lines.h"
#include "ovlogic/stock.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/line_rules.h"
#include "ovtrade/orders/order_form_state.h"
#include "ovtrade/orders/order_status.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/document.h"
#include "runtime/ui/window.h"

namespace ovtrade::orders {

namespace {

using rt::Decimal;
using rt::data::Status;

// The reason travels in the result, so that the caller decides whether and how to show it (see
// tell_refusal).
LinesWritten refused(std::string why) { return {.written = false, .refused = std::move(why)}; }

}  // namespace

// VKO's buffer must hold the order: its number is taken from there. REG's buffer is overwritten
// and holds the new line afterwards. Each step that can fail returns with a message before the
// commit.
LinesWritten add_scanned_line(double ean) {
  const rt::OpenGuard use({Access::ARTIKEL, Access::REGEL, Access::VOORRAAD});
  if (!use) return refused("Orderegel kan niet worden toegevoegd.");
  const ovlogic::Outcome<std::string> found = ovlogic::article_of_ean(Decimal::from_double(ean, 0));
  if (!found) return refused(found.message);
  const std::string article = *found;
  // As the article was found: the rules read other articles into the buffer on their way.
  const bool kept_in_stock = ART.VOORRAAD.value() != 0;
  const std::string follow_up = trimmed(ART.VERVOLGARTIKEL);
  const auto per_unit = static_cast<std::int32_t>(ART.VERVOLGAANTAL.value());
  // There is no form to ask from while scanning, so each message of the rules is answered with yes
  // without being shown.
  ovlogic::Outcome<LineRules> started = LineRules::start([](const rt::Message&) { return true; });
  if (!started) return refused(started.message);
  LineRules rules = *started;
  const std::int32_t order = VKO.NUMMER.value();
  Decimal highest(0);
  // The highest number is sought over the stored lines, not over those the grid shows. An order
  // without lines leaves it at 0.
  for (const StoredLine& l : stored_lines(order)) highest = std::max(highest, l.number);
  const ovlogic::Outcome<Decimal> number = ovlogic::next_line_number(highest, false);
  if (!number) return refused(number.message);
  // Cleared first, so that no value of a line read earlier is stored with the new one. The order
  // and line number are set before the rules run, and the article before article_changed, which
  // works from it.
  REG.clear();
  REG.VERKOOPORDER = order;
  REG.VERKOOPORDERREGEL = *number;
  rules.accept_line();
  REG.ARTIKEL = article;
  (void)rules.article_changed();
  // A scanned article is taken from the warehouse the administration names for scanning.
  if (kept_in_stock) REG.MAGAZIJN = static_cast<std::int64_t>(order_setting_number("Standaardmagazijn"));
  // The line, its follow-up line and the stock claims belong together, so they share one
  // transaction over both tables. The insert is not tried when the transaction did not start.
  rt::Transaction tx({Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok || Access::REGEL->try_insert() != Status::Ok)
    return refused("Orderegel kan niet worden toegevoegd.");
  // Comes after the insert, with the quantities the rules left in REG. An article without a
  // follow-up article skips this step.
  if (!follow_up.empty() &&
      !ovlogic::update_follow_up_line({.kind = 'O', .document = order, .line = *number, .article = follow_up,
                                       .per_unit = per_unit, .ordered = REG.BESTELD.value(),
                                       .delivered = REG.GELEVERD.value(), .back_order = REG.BACKORDER.value()}))
    return refused("Orderegel kan niet worden toegevoegd.");
  // The follow-up line claims stock of its own.
  if (!refresh_claims(stored_lines(order)) || tx.commit() != Status::Ok)
    return refused("Orderegel kan niet worden toegevoegd.");
  // Reached only once the commit succeeded, so a true here means that line, follow-up line and
  // claims are all stored.
  return {.written = true};
}

namespace {

using rt::ui::Request;
using Kind = rt::ui::FormField::Kind;

// The procedures opened from here are called by name. present() is asked for the same name first,
// so that a button is off while its window is not there.
constexpr const char* line_form = "UpdateVerkoopOrderRegel";
constexpr const char* price_list = "BrowsePrijslijst";
constexpr const char* to_purchase = "UpdateVerkoopRegelNaarInkoopOrder";


const char* amounts = "@n-14`2b";

// The grid goes first, so that the window is drawn with what the grid has just read. Both pointers
// may still be null, as the grid is known only from `attached` on.
void reread(OrderForm& st) {
  if (st.shown.grid != nullptr) st.shown.grid->reread();
  if (st.window != nullptr) st.window->display();
}

// The line form on this thread, on the selected line or a new one of this order; it writes the
// line itself, and the grid reads the lines again afterwards, a line added selected (its
// follow-up and component lines come after it), so that "Wijzigen" and "Verwijderen" act on it.
void open_line_form(OrderForm& st, Request request) {
  // Checked here as well as in the buttons' states, because the grid's `opened` comes through this
  // function too.
  if (!present(line_form) || st.shown.grid == nullptr) return;
  (void)st.shown.grid->line_form(
      request, [request] { (void)ovlogic::call_window([] { (void)ovbase::call_procedure(line_form, {}); }, request); });
  // Drawn again whatever the form answered, since the figures beside the grid may have changed
  // with the lines.
  if (st.window != nullptr) st.window->display();
}

// A result without a message shows nothing, so callers can pass on each result without looking at
// it first.
void tell_refusal(const LinesWritten& w) {
  if (!w.refused.empty()) ovlogic::tell({.title = "Fout", .text = w.refused, .icon = rt::MessageIcon::Stop});
}

// Asks twice: first for the lines, then, on an order whose lines were written, whether the order
// itself becomes a backorder. Both questions default to No. With another status, such as a web
// order, the second question is left out.
void to_backorder(OrderForm& st) {
  if (!ovlogic::ask({.title = "Bevestiging", .text = "Weet u zeker dat u alle regels in backorder wilt zetten?",
                     .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                     .default_answer = rt::MessageAnswer::No}))
    return;
  // Works on the stored lines of the order by its number, so lines the grid does not show are not
  // left out on that account.
  const LinesWritten w = ovlogic::sales_lines_to_backorder(VKO.NUMMER.value());
  tell_refusal(w);
  // Only VKO's buffer gets the new status here; nothing in this function stores the order.
  if (w.written && status_now() == status_order &&
      ovlogic::ask({.title = "Order naar backorder",
                    .text = "Wilt u de deze order in naar het tabblad \"backorders\" verplaatsen?|(U kunt deze actie niet "
                            "ongedaan maken)",
                    .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                    .default_answer = rt::MessageAnswer::No}))
    VKO.STATUS = status_backorder;
  // Also after a refusal, so that the grid shows what is stored.
  reread(st);
}

// The way back from to_backorder for the lines only: the order's status stays as it is.
void from_backorder(OrderForm& st) {
  if (!ovlogic::ask({.title = "Bevestiging", .text = "Weet u zeker dat u alle regels uit backorder wilt halen?",
                     .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                     .default_answer = rt::MessageAnswer::No}))
    return;
  // The routine reports through the callback while it works, and the answer decides how it goes
  // on.
  tell_refusal(ovlogic::sales_lines_from_backorder(VKO.NUMMER.value(), [](const rt::Message& m) {
    // A message with only an OK button leaves nothing to choose: it is shown and counts as a no.
    // The others are real questions, and the user's answer is passed back.
    if (m.buttons == rt::MessageButtons::Ok) {
      ovlogic::tell(m);
      return false;
    }
    return ovlogic::ask(m);
  }));
  reread(st);
}

// A VAT code without a percentage counts as 0, so the column still shows a figure.
Decimal line_vat_percentage() {
  const std::optional<Decimal> p = ovlogic::vat_percentage(static_cast<std::int16_t>(REG.BTWCODE.value()));
  return p ? *p : Decimal(0);
}

// Worked out for the line in REG each time a margin cell is drawn. When the order's currency has
// no rate, the amounts are taken as base currency: rate 1, rounded to cents.
Margin shown_margin() {
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(trimmed(VKO.VALUTA));
  return line_margin(rate ? *rate : ovlogic::CurrencyRate{.rate = Decimal(1), .rounding = ovlogic::cent(), .base = true});
}

// The invoice a line went on, into VKF's buffer; false when none.
bool line_invoice() {
  // Zero means the line was never invoiced, and saves a read. VKF's buffer is valid only after a
  // true, which is why the invoice columns call this before they read VKF.
  if (REG.VERKOOPFACTUUR.value() == 0) return false;
  VKF.clear();
  VKF.ID = REG.VERKOOPFACTUUR.value();
  return Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) == Status::Ok;
}

// The grid's mode: the status, "*" while every line is shown, "M" while the margin is.
std::string grid_mode(std::uint8_t status, bool whole, bool margin) {
  // For example status 4 with every line and the margin shown gives "4*M", and without both "4".
  // looks() and the grid's `mode` both build the text here, because the grid finds its columns by
  // this exact string.
  return std::to_string(status) + (whole ? "*" : "") + (margin ? "M" : "");
}

// The columns in every mode, over their declared widths.
std::vector<rt::ui::ColumnLook> looks() {
  std::vector<rt::ui::ColumnLook> out;
  // Six statuses times two times two gives 24 modes. A status missing from this list has no looks
  // of its own, so a new one has to be added here.
  for (const std::uint8_t status : {0, 2, 3, 4, 5, 9})
    for (const bool whole : {false, true})
      for (const bool margin : {false, true}) {
        const std::string mode = grid_mode(status, whole, margin);
        // A width of 0 hides the column in this mode.
        const auto look = [&](const char* column, int width, const char* title = "") {
          out.push_back({.mode = mode, .column = column, .shown = width != 0, .title = title, .width = width});
        };
        // A quote delivers nothing: the backorder and delivery columns go, which frees 96, and the
        // description grows by 68 of that, from 186 to 254.
        if (status == status_quote) {
          look("Besteld", 48, "Aantal");
          look("Omschrijving", 254);
          look("Backorder", 0);
          look("Levering", 0);
        }
        // What was delivered before, and on which slip, once processed lines are shown.
        if (status == status_backorder || whole) look("ReedsGeleverd", 48);
        if (whole) look("Pakbon", 44);
        if (status == status_done) {
          look("Pakbon", 44);
          look("MagazijnDatum", 54);  // wide enough for "16-12-2026"
          look("Mag", 44);
          look("Factuur", 44);
        }
        // These columns are declared with width 0, so they appear only in the modes that end in
        // "M".
        if (margin) {
          look("Marge", 52);
          look("MargePercentage", 36);  // wide enough for "-55,6%"
          look("Kostprijs", 52);
        }
      }
  return out;
}

// The cells read REG's buffer when they are drawn, so the grid has to load a line before it asks
// for its values. `quantity` keeps a reference to the field for that reason; a copied value would
// repeat one line's figure in every row.
rt::ui::LineGrid line_grid(const std::shared_ptr<OrderForm>& st) {
  // The quantities and the discount as the lines show them: "12", "2,5", "5%".
  const auto quantity = [](rt::Dec<9, 2>& f) { return [&f] { return Ovlogic::DECIMAALNAARSTRING(f.value()); }; };
  // A date of 0 means none and gives an empty cell.
  const auto blank_date = [](rt::FieldBase& f) {
    return [&f] { return f.get_int() == 0 ? std::string() : rt::format("@d6-", Decimal(f.get_int())); };
  };
  const auto right = rt::ui::Align::Right;
  return rt::ui::LineGrid{
      .tab = "Algemeen",
      .lines = Access::REGEL,
      .relate = Relate::REGEL,
      .key = &REG.OrderKey,
      .header_fields = {&VKO.NUMMER},
      .columns =
          {
              {.name = "Reg", .title = "Reg", .value = [] {
                 // Only the whole part is shown, so a line numbered 12.5 reads "12"; a line marked
                 // hidden reads "n.a." instead.
                 return REG.VERBERGEN.value() != 0 ? std::string("n.a.")
                                                   : REG.VERKOOPORDERREGEL.value().truncate(0).to_string();
               }, .width = 20},
              {.name = "Artikelcode", .title = "Artikelcode", .field = &REG.ARTIKEL, .width = 60,
               .tooltip = [st] { return st->shown.customer_codes ? Ovlogic::GETARTIKELRELATIE(VKO.RELATIE.value(), trimmed(REG.ARTIKEL)) : std::string(); }},
              {.name = "Omschrijving", .title = "Omschrijving", .field = &REG.OMSCHRIJVING,
               .second_line = [st] { return st->shown.extended != 0 ? trimmed(REG.OMSCHRIJVINGUITGEBREID.str()) : std::string(); },
               .width = 186},
              {.name = "Besteld", .title = "Besteld", .value = quantity(REG.BESTELD), .width = 48, .align = right},
              {.name = "Backorder", .title = "Backorder", .value = quantity(REG.BACKORDER), .width = 48, .align = right},
              {.name = "Levering", .title = "Levering", .value = quantity(REG.GELEVERD), .width = 48, .align = right},
              {.name = "ReedsGeleverd", .title = "Reeds gelev.", .value = quantity(REG.REEDSGELEVERD), .width = 0,
               .align = right},
              {.name = "Eenheid", .title = "", .field = &REG.EENHEID, .width = 18},
              {.name = "Prijs", .title = "Prijs", .field = &REG.PRIJS, .width = 48, .picture = "@n10`2b", .align = right},
              {.name = "Korting", .title = "Korting",
               .value = [] { return Ovlogic::DECIMAALNAARSTRING(REG.KORTING.value(), "%"); }, .width = 32, .align = right},
              {.name = "Bedrag", .title = "Bedrag", .field = &REG.BEDRAG, .width = 60, .picture = amounts, .align = right},
              {.name = "BTW", .title = "BTW", .value = [] { return rt::format("@n3", line_vat_percentage().round(0)) + "%"; },
               .width = 22, .align = right},
              {.name = "Marge", .title = "Marge", .value = [] { return rt::format(amounts, shown_margin().margin); },
               .width = 0, .align = right},
              {.name = "MargePercentage", .title = "in %",
               .value = [] { const Margin m = shown_margin(); return m.margin.is_zero() && m.percent.is_zero() ? std::string() : rt::format("@n-7`1", m.percent) + "%"; },
               .width = 0, .align = right},
              {.name = "Kostprijs", .title = "Kostprijs", .value = [] { return rt::format(amounts, shown_margin().cost); },
               .width = 0, .align = right},
              {.name = "Pakbon", .title = "Pakbon", .field = &REG.VERKOOPPAKBON, .width = 0, .picture = "@n10b"},
              {.name = "MagazijnDatum", .title = "Datum", .value = blank_date(REG.MAGAZIJNDATUM), .width = 0},
              {.name = "Mag", .title = "Mag.", .field = &REG.MAGAZIJN, .width = 20, .picture = "@n2b"},
              {.name = "Factuur", .title = "Factuur",
               .value = [] { return line_invoice() ? rt::format("@n10b", Decimal(VKF.NUMMER.value())) : std::string(); },
               .width = 0},
              {.name = "FactuurDatum", .title = "Datum",
               .value = [] { return line_invoice() && VKF.DATUM.get_int() != 0 ? rt::format("@d6-", Decimal(VKF.DATUM.get_int())) : std::string(); },
               .width = 0},
          },
      .looks = looks(),
      .mode = [st] {
        // The status, and whether every line is shown: the columns of processed lines open then.
        return grid_mode(status_now(), st->shown.whole_order, st->shown.margin_shown);
      },
      // Even rows banded as every list of the order windows.
      .band = rt::ui::stripe_colour,
      .renumber = [st](rt::ui::DocumentLines& lines) {
        // Nothing selected, or a selection past the end, leaves the order as it is.
        if (lines.selected() < 0 || lines.selected() >= lines.size()) return;
        // Brings the selected line into REG, whose number the next call uses as the place to make
        // room.
        lines.load(lines.selected());
        tell_refusal(ovlogic::make_room_in_sales_order(VKO.NUMMER.value(), REG.VERKOOPORDERREGEL.value()));
        // The stored numbers may have changed, so the rows are read again.
        reread(*st);
      },
      .stored = true,
      .shows = [st] { return st->shown.whole_order || REG.VERKOOPPAKBON.value() == 0; },
      .opened = [st] {
        // A line on a packing slip opens for viewing even when the order itself is being changed.
        const bool only_view = in_view(*st) || REG.VERKOOPPAKBON.value() != 0;
        open_line_form(*st, only_view ? Request::View : Request::Change);
      },
  };
}

}  // namespace

// Counterpart of `attached`, which reads the same choice when the window opens.
void lines_closed(const OrderForm& st) {
  // A delete only asked about the order: the user's choice of the line stays as it was.
  if (st.request != Request::Delete) Ovlogic::keep_extended_description_choice(st.shown.extended);
}

// Call this after the header has its first tab and its own control states: fields are added to
// that tab, and the existing states function is wrapped, so one assigned later would replace this
// one.
void add_lines(rt::ui::DocumentDecl& d, const std::shared_ptr<OrderForm>& st) {
  d.grid = line_grid(st);
  // The check boxes, figures and icon below are bound to members of this state, so it has to
  // outlive the window. The lambdas stored in the declaration each hold the shared pointer and so
  // keep it alive.
  OrderLinesState& s = st->shown;
  d.attached = [st](rt::ui::DocumentLines& lines) {
    OrderLinesState& shown = st->shown;
    // Until this moment the pointer is null, which is why the actions test it before use.
    shown.grid = &lines;
    shown.extended = Ovlogic::extended_description_choice();
    // A finished order shows every line it had.
    shown.whole_order = status_now() == status_done;
    // The customer is fetched first, because the setting is read from REL's buffer.
    shown.customer_codes = fetch_relation() && REL.ARTIKELCODEKLANTTONEN.value() != 0;
  };
  d.refill = [st](const rt::ui::DocumentLines& lines) {
    // Counted anew at each refill, so that no action has to keep the numbers up to date itself.
    st->lines = lines.size();
    // OK asks about a backorder without open lines.
    st->open_lines = 0;
    // Lines on a packing slip are done with: of three lines with one on a slip, two are open.
    lines.for_each([&st] {
      if (REG.VERKOOPPAKBON.value() == 0) ++st->open_lines;
    });
    OrderLinesState& shown = st->shown;
    // Follows the check box, so that the totals and the grid speak of the same lines.
    shown.totals = order_totals(shown.whole_order);
    // Holds the icon's path, not a flag: the image among the totals is bound to this text.
    shown.balanced = shown.totals.difference.is_zero() ? "Icons\\tick.ico" : "Icons\\cross.ico";
    // The flag goes down before the message is shown, so the warning comes at most once per
    // request, however often the grid is refilled. With another status it stays up.
    if (shown.web_check_pending && status_now() == status_web) {
      shown.web_check_pending = false;
      const std::string warning = ovlogic::web_total_warning(shown.totals.total_incl);
      if (!warning.empty())
        ovlogic::tell({.title = "Let op!", .text = warning, .icon = rt::MessageIcon::Warning});
    }
  };

  // Figures as the totals pass left them: amounts, weights in kg and volumes in m3 aligned
  // with each other.
  const auto figure = [](const char* name, const char* prompt, const Decimal& value, const char* picture,
                         const char* after, const char* group, const char* group_text, int width = 60) {
    return rt::ui::TotalField{.name = name, .prompt = prompt, .value = rt::ui::figure_of(value, picture, after),
                              .width = width, .group = group, .group_text = group_text};
  };
  // The panel says how it opens: Ctrl+M, which is nowhere else to be seen.
  const auto margin = [](rt::ui::TotalField f) {
    // Set on one figure only; the tip belongs to the whole group.
    f.group_tip = "(Ctrl+M = tonen/verbergen)";
    return f;
  };
  // A reference, not a copy: each refill assigns new totals to this same object, long after this
  // function has returned.
  const OrderTotals& t = s.totals;
  const char* money = "@n-14`2";
  const char* ledger = "@n-13`2";
  d.totals = {
      figure("?LOC:SUBTOTAAL", "Subtotaal:", t.subtotal, money, "", "?GROEP:TOTAAL", "Totaal"),
      figure("?LOC:KORTING", "Korting:", t.discount, money, "", "?GROEP:TOTAAL", "Totaal"),
      figure("?LOC:VERZENDKOSTEN", "Verzendkosten:", t.shipping, money, "", "?GROEP:TOTAAL", "Totaal"),
      figure("?LOC:TOTAALEXCL", "Totaal excl. BTW:", t.total_excl, money, "", "?GROEP:TOTAAL", "Totaal"),
      figure("?LOC:BTW", "BTW:", t.vat, money, "", "?GROEP:TOTAAL", "Totaal"),
      figure("?LOC:TOTAALINCL", "Totaal incl. BTW:", t.total_incl, money, "", "?GROEP:TOTAAL", "Totaal"),
      figure("?LOC:GEWICHT", "Gewicht:", t.weight, "@n-15`3", " kg", "?GROEP:GEWICHT", "Totaal", 70),
      figure("?LOC:VOLUME", "Volume:", t.volume, "@n-15`4", " m3", "?GROEP:GEWICHT", "Totaal", 70),
      figure("?LOC:GEWICHTLEVERING", "Gewicht:", t.delivery_weight, "@n-15`3", " kg", "?GROEP:GEWICHTLEVERING",
             "Totaal deze levering:", 70),
      figure("?LOC:VOLUMELEVERING", "Volume:", t.delivery_volume, "@n-15`4", " m3", "?GROEP:GEWICHTLEVERING",
             "Totaal deze levering:", 70),
      margin(figure("?LOC:KOSTPRIJS", "Kostprijs:", t.cost, money, "", "?MARGE", "Marge")),
      figure("?LOC:MARGE", "Marge:", t.margin, money, "", "?MARGE", "Marge"),
      figure("?LOC:MARGEPERCENTAGE", "Marge in %:", t.margin_percent, "@n-7`1", "%", "?MARGE", "Marge"),
      figure("?LOC:DEBET", "Debet:", t.debit, ledger, "", "?PRODUCTIE", "Voorraadmutatie"),
      figure("?LOC:CREDIT", "Credit:", t.credit, ledger, "", "?PRODUCTIE", "Voorraadmutatie"),
      figure("?LOC:VERSCHIL", "Verschil:", t.difference, ledger, "", "?PRODUCTIE", "Voorraadmutatie"),
  };
  // Shows the tick or cross chosen in `refill` beside the debit and credit figures.
  d.totals.push_back({.name = "?LOC:VERSCHILBEELD", .prompt = "", .value = rt::ui::bind(s.balanced),
                      .group = "?PRODUCTIE", .group_text = "Voorraadmutatie", .image = true});

  // Each with its item in the grid's context menu, where the menu has one.
  const auto button = [&d](const char* name, const char* text, const char* tip, std::function<void()> action,
                           bool in_view = false, const char* menu = "") {
    // `in_view` is given as true only for the two buttons that switch the display and change no
    // data.
    d.grid.buttons.push_back(
        {.name = name, .text = text, .tooltip = tip, .action = std::move(action), .in_view = in_view, .menu_text = menu});
  };
  // A line on a packing slip is only looked at.
  d.grid.line_form = {.open = [st](Request r) { open_line_form(*st, r); }, .there = [] { return present(line_form); },
                      .changeable = [] { return REG.VERKOOPPAKBON.value() == 0; }};
  // Replaces the whole list, so it has to come before the first button() call, which appends to
  // it.
  d.grid.buttons = rt::ui::line_buttons();
  // The price list gets the currency, the customer and the order as "V" plus its number, so order
  // 1042 is passed as "V1042". It is a separate window, hence the reread afterwards.
  button("?BUTTON:SNEL", "Snel", "Voeg één of meer artikelen toe aan order", [st] {
    (void)ovbase::call_procedure(price_list, {trimmed(VKO.VALUTA), std::to_string(VKO.RELATIE.value()),
                                              "V" + std::to_string(VKO.NUMMER.value())});
    reread(*st);
  }, false, "Snel");
  button("?BUTTON:INBACKORDER", "In backorder", "Zet alle regels in backorder", [st] { to_backorder(*st); }, false, "In backorder");
  button("?BUTTON:UITBACKORDER", "Uit backorder", "Haal alle regels uit backorder", [st] { from_backorder(*st); }, false, "Uit backorder");
  button("?BUTTON:INKOOP", "Inkoop", "", [st] {
    // Reads the selected line into REG; without a selection there is nothing to purchase.
    if (st->shown.grid == nullptr || !st->shown.grid->fetch_selected()) return;
    // Taken as text before the window opens, so the call no longer depends on what happens to the
    // buffers.
    const std::vector<std::string> line = {std::to_string(VKO.NUMMER.value()), REG.VERKOOPORDERREGEL.value().to_string()};
    // The purchase window starts as an insert, with an empty purchase order in the buffer.
    IKO.clear();
    (void)ovlogic::call_window([&line] { (void)ovbase::call_procedure(to_purchase, line); }, Request::Insert);
    reread(*st);
  }, false, "Inkoop");
  // Applies to the button added last, so it must directly follow the "Inkoop" one.
  d.grid.buttons.back().menu_only = true;
  // This button and the next take turns: the control states show only the one that leads to the
  // other view.
  button("?BUTTON:GEWICHT", "Toon gewicht", "", [st] { st->shown.weight_shown = true; }, true);
  button("?BUTTON:TOTAAL", "Toon bedragen", "", [st] { st->shown.weight_shown = false; }, true);

  d.grid.scan = rt::ui::ScanEntry{
      .name = "?LOC:EAN", .switch_name = "?LOC:BARCODESCANNEN", .off_text = "Scannen: UIT", .on_text = "Scannen: AAN",
      .tooltip = "Orderregels toevoegen m.b.v. barcode scanner", .picture = "@n_14b", .width = 60,
      .scanned = [st](const std::string& value) {
        // Input that is not a number is dropped without a message.
        const std::optional<Decimal> ean = Decimal::parse(trimmed(value));
        if (!ean) return;
        const LinesWritten w = add_scanned_line(ean->to_double());
        tell_refusal(w);
        // After a refusal nothing was stored, so the grid and its selection stay as they were.
        if (!w.written) return;
        reread(*st);
        // The new line is the last one.
        if (st->shown.grid != nullptr) st->shown.grid->select(st->shown.grid->size() - 1);
      }};

  std::vector<rt::ui::FormField>& f = d.header.tabs.front().fields;
  // The grid's filter, its mode and the totals all look at this flag, so a reread is enough to
  // apply it.
  f.push_back({.kind = Kind::Check, .prompt = "Gehele order tonen", .tooltip = "Toon orderregels die reeds zijn verwerkt",
               .name = "?LOC:GEHELEORDERTONEN",
               .value = rt::ui::bind(s.whole_order),
               .accepted = [st] { reread(*st); }});
  f.push_back({.kind = Kind::Check, .prompt = "Uitgebreide omschrijving tonen", .name = "?LOC:TOONUITGEBREIDEOMSCHRIJVING",
               .value = rt::ui::bind(s.extended),
               .accepted = [st] { reread(*st); }});
  // Only changes how the lines are shown, so it can also be used while viewing.
  f.back().in_view = true;

  d.header.hot_keys.push_back({.key = {rt::ui::letter('M'), rt::ui::modifier::Ctrl}, .action = [st] {
                                 OrderLinesState& shown = st->shown;
                                 // The right is asked only when the margin is about to appear;
                                 // hiding it needs none.
                                 if (!shown.margin_shown && st->refused(right_margin)) return;
                                 shown.margin_shown = !shown.margin_shown;
                                 reread(*st);
                               }});

  // The capture copies the header's earlier function before the assignment replaces it, so its
  // states are kept and these are added behind them.
  d.header.control_states = [states = d.header.control_states, st] {
    // Without an earlier function the list starts empty.
    std::vector<std::pair<std::string, rt::ui::ControlState>> out = states ? states() : decltype(states())();
    const OrderLinesState& shown = st->shown;
    const std::uint8_t status = status_now();
    const bool view = in_view(*st);
    const bool has_lines = shown.grid != nullptr && shown.grid->size() > 0;
    // Every status except a quote and a finished order can have lines moved to and from backorder.
    const bool backorders = status != status_quote && status != status_done;
    // On a production order the stock movement panel takes the place of the margin, even when
    // Ctrl+M has switched the margin on.
    const bool production = VKO.PRODUCTIEORDER.value() != 0;
    const bool online = VKO.ONLINE.value() != 0;
    out.insert(out.end(), {
        {"?BUTTON:SNEL", {.disabled = view || !present(price_list)}},
        {"?BUTTON:INBACKORDER", {.hidden = !backorders, .disabled = view || !has_lines || shown.whole_order}},
        {"?BUTTON:UITBACKORDER", {.hidden = !backorders, .disabled = view || !has_lines || shown.whole_order}},
        // Reached through the context menu only, for a web or portal order, an order or a backorder.
        {"?BUTTON:INKOOP", {.hidden = true, .disabled = view || !has_lines || !present(to_purchase) ||
                                                       !backorders || st->refused(right_edit_orders)}},
        {"?BUTTON:GEWICHT", {.hidden = shown.weight_shown}},
        {"?BUTTON:TOTAAL", {.hidden = !shown.weight_shown}},
        {"?GROEP:TOTAAL", {.hidden = shown.weight_shown}},
        {"?GROEP:GEWICHT", {.hidden = !shown.weight_shown}},
        {"?GROEP:GEWICHTLEVERING", {.hidden = !shown.weight_shown}},
        {"?MARGE", {.hidden = !shown.margin_shown || production}},
        {"?PRODUCTIE", {.hidden = !production}},
        {"?LOC:GEHELEORDERTONEN", {.hidden = status != status_backorder && status != status_done}},
        // Scanning needs the customer and currency the lines are priced for.
        {"?LOC:BARCODESCANNEN", {.hidden = VKO.RELATIE.value() == 0 || trimmed(VKO.VALUTA).empty()}},
        {"?LOC:EAN", {.hidden = VKO.RELATIE.value() == 0 || trimmed(VKO.VALUTA).empty()}},
    });
    // The portal's group shares its place with the margin.
    if (online && shown.margin_shown)
      for (const char* name : {"?LOC:ONLINE:AFLEVERADRES", "?LOC:ONLINE:PRIJSAFWIJKING", "?LOC:ONLINE:ACCEPTATIE"})
        out.push_back({name, {.hidden = true}});
    return out;
  };
}

}  // namespace ovtrade::orders
