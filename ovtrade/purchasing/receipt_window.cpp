/*
 * Runs the dialog that receives the purchase order held in the IKO buffer, and books the receipt
 * when the user accepts. The defaults, rights and settings are loaded into one shared state
 * object; the controls are bound to its fields, and the callbacks work on that same object. A
 * change to the mixing box first recomputes the journal preview and then the price options,
 * because the options depend on the price difference the preview found. On acceptance the date is
 * checked, the bound copies go back into the choices and book_receipt runs. Its error or notices
 * are told after the form has returned, and only a written receipt leads on to invoice booking and
 * the question about warehouse prices.
 */
#include "ovtrade/purchasing/receipt_window.h"

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/discounts.h"
#include "ovlogic/lookups.h"
#include "ovlogic/periods.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;

// Refusal of this right only disables the price list box when the window opens. The box starts
// unticked, so the receipt then runs with price_list false.
inline constexpr std::int16_t right_purchase_price_list = 62;  // "Inkoopprijs bijwerken"
inline constexpr std::int16_t right_mixed_price = 405;        // the warehouse-price options

// Works on plain values and touches no window or table, so the caller must store the result and
// pass mix_enabled back in as mix_was_enabled next time. When both boxes come in ticked and are
// allowed, mutation wins: the result is mix false and disabled, mutation true and enabled.
PriceOptions price_options(bool mix, bool mutation, bool difference, bool refused_405, bool mix_allowed,
                           bool mix_was_enabled) {
  PriceOptions o{.mix = mix, .mutation = mutation};
  // This case comes before the exclusion rules and changes neither tick. A mix box that is ticked
  // when the difference becomes zero stays enabled so that it can be cleared; once cleared, the
  // same case disables it.
  if (refused_405 || !difference) {
    o.mix_enabled = mix;
    o.mutation_enabled = false;
    return o;
  }
  if (o.mutation) {
    o.mix = false;
    o.mix_enabled = false;
  } else {
    // A mix box that was already usable stays usable here even without the setting; otherwise the
    // setting decides.
    o.mix_enabled = mix_allowed || mix_was_enabled;
  }
  // The test reads o.mix rather than the argument, since the block above may just have cleared it.
  // Testing the argument would disable both boxes when both came in ticked.
  if (o.mix) {
    o.mutation = false;
    o.mutation_enabled = false;
  } else {
    o.mutation_enabled = true;
  }
  return o;
}

namespace {

// What one window keeps.
struct ReceiptWindow {
  // The date and description controls are bound straight to this struct. The ticks and the journal
  // have their own fields below and reach it only when copied.
  ReceiptChoices c;
  // The last computed preview. Its difference steers the price options, and its total is handed to
  // the direct invoice booking after the receipt.
  JournalPreview preview;
  bool refused_405 = false, refused_62 = false, mix_allowed = false;
  // Carries the last answer of price_options to the next call, where it counts as mix_was_enabled.
  bool mix_enabled = false;
  std::uint8_t mix = 0, mutation = 0, price_list = 0;
  std::string moment, rate, account_name, journal_name, blank;
  std::int32_t account = 0;
  std::uint8_t journal = 0;
  ReceiptOutcome outcome;
  // Set once book_receipt has been called, whether or not it wrote anything. It tells a cancelled
  // window from a receipt that failed.
  bool ran = false;
};

// Uses the shared SCH buffer, so whatever record it held is lost. An account that cannot be
// fetched gives an empty name.
std::string name_of_account(std::int32_t account) {
  SCH.clear();
  SCH.NUMMER = account;
  return Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok ? trimmed(SCH.NAAM.get_text()) : std::string();
}

// The journal and account names; a journal of another kind than the booking moment gives way to
// the memorial journal of the settings.
void refresh_names(ReceiptWindow& r) {
  DGB.clear();
  DGB.NUMMER = r.journal;
  const bool found = Access::DAGBOEK->try_fetch(DGB.NummerKey) == Status::Ok;
  const std::string kind = found ? rt::upper(trimmed(DGB.SOORT.get_text())) : std::string();
  // A journal that was not found has an empty kind and is replaced as well. With another booking
  // moment the chosen journal stays, whatever its kind.
  if (r.c.moment == 'M' && kind != "M") {
    r.journal = static_cast<std::uint8_t>(admin_number("DagboekMemo"));
    DGB.clear();
    DGB.NUMMER = r.journal;
    // Clearing after a failed fetch leaves the name below empty.
    if (Access::DAGBOEK->try_fetch(DGB.NummerKey) != Status::Ok) DGB.clear();
  }
  r.journal_name = trimmed(DGB.NAAM.get_text());
  r.account_name = name_of_account(r.account);
}

// The sign picks the column: 125.50 appears as debit 125.50, and -125.50 as credit 125.50. The
// other column gets zero, which money turns into an empty cell.
std::vector<ui::ListRow> preview_rows(const JournalPreview& p) {
  std::vector<ui::ListRow> rows;
  const auto money = [](const Decimal& d) { return d.is_zero() ? std::string() : rt::format("@n-14`2", d); };
  for (const PreviewEntry& e : p.entries) {
    const bool debit = e.amount.sign() > 0;
    rows.push_back({.cells = {{.text = std::to_string(e.account)},
                              {.text = e.name},
                              {.text = money(debit ? e.amount : Decimal(0))},
                              {.text = money(debit ? Decimal(0) : -e.amount)}}});
  }
  return rows;
}

// The tick is copied into the choices first because journal_preview reads only those. Without the
// copy the entry shown would follow the previous state of the box.
void show_preview(ui::Window& w, ReceiptWindow& r) {
  r.c.mix = r.mix != 0;
  r.preview = journal_preview(r.c);
  ui::fill_rows(w, "?LOC:JOURNAAL", preview_rows(r.preview), -1);
}

// Needs a current r.preview, so show_preview must run first whenever mix has changed. The
// resulting ticks are written back to the bound fields, which is how ticking one box can clear the
// other.
void option_rules(ui::Window& w, ReceiptWindow& r) {
  const PriceOptions o = price_options(r.mix != 0, r.mutation != 0, !r.preview.difference.is_zero(), r.refused_405,
                                       r.mix_allowed, r.mix_enabled);
  r.mix = o.mix ? 1 : 0;
  r.mutation = o.mutation ? 1 : 0;
  r.mix_enabled = o.mix_enabled;
  w.enable(w.id_of("?LOC:MENGPRIJS"), o.mix_enabled);
  w.enable(w.id_of("?LOC:MUTATIEMAGAZIJNPRIJS"), o.mutation_enabled);
  // The account, the journal and the entry list matter only when the financial stock is booked at
  // receipt, so they are hidden for any other moment.
  const bool at_receipt = r.c.moment == 'M';
  for (const char* name : {"?LOC:REKENINGTEONTVANGENFACTUREN:Prompt", "?LOC:REKENINGTEONTVANGENFACTUREN", "?LOC:REKENINGNAAM",
                           "?LOC:DAGBOEK:Prompt", "?LOC:DAGBOEK", "?LOC:DAGBOEKNAAM", "?LOC:JOURNAAL"})
    w.hide(w.id_of(name), !at_receipt);
  w.display();
}

// The controls hold bindings to the fields of r, so r must outlive the form.
std::vector<ui::ControlSpec> window_tabs(ReceiptWindow& r) {
  // The columns are bound to an empty placeholder; the cells come from show_preview through
  // fill_rows.
  std::vector<ui::ColumnSpec> columns = {ui::column("Rekening", ui::bind(r.blank), 36),
                                         ui::column("Naam", ui::bind(r.blank), 130),
                                         ui::column("Debet", ui::bind(r.blank), 56).align(ui::Align::Right),
                                         ui::column("Credit", ui::bind(r.blank), 56).align(ui::Align::Right)};
  return {ui::tab(
      "Algemeen",
      {ui::string("?TEKST1", "Met deze functie boekt u de ontvangen goederen binnen. De technische voorraad"),
       ui::string("?TEKST2", "wordt direct bijgewerkt. Het boeken van de financiële voorraad is afhankelijk van de"),
       ui::string("?TEKST3", "door u gekozen instelling."),
       ui::row({ui::prompt("&Datum:", "?LOC:DATUM:Prompt"),
                ui::entry("?LOC:DATUM", ui::bind(r.c.date), "@d6-b").tip("Geef hier de boekingsdatum op"),
                ui::calendar_button("?LOC:DATUM", std::string(CON::SELECTDATE))}),
       ui::row({ui::prompt("Koers:", "?VAL:KOERS:Prompt"),
                ui::string("?VAL:KOERS", ui::bind(r.rate))
                    .tip("De koers van de valuta per stuk t.o.v. de basisvaluta")}),
       ui::row({ui::prompt("Boeken financiële voorraad:", "?LOC:INKOOPVOORRAADFINANCIEEL:Prompt"),
                ui::drop_list("?LOC:INKOOPVOORRAADFINANCIEEL", ui::bind(r.moment), "bij inkoopfactuur|#I|bij ontvangst|#M")
                    .width(20)}),
       ui::row({ui::prompt("Rekening te ontv. facturen:", "?LOC:REKENINGTEONTVANGENFACTUREN:Prompt"),
                ui::entry("?LOC:REKENINGTEONTVANGENFACTUREN", ui::bind(r.account), Ovlogic::SETSCHEMANUMMERSTRING())
                    .tip("Geef hier de grootboekrekening nog te ontvangen facturen op"),
                ui::string("?LOC:REKENINGNAAM", ui::bind(r.account_name))}),
       ui::row({ui::prompt("Dagboek:", "?LOC:DAGBOEK:Prompt"),
                ui::entry("?LOC:DAGBOEK", ui::bind(r.journal), "@n3b").tip("Geef hier het dagboek op"),
                ui::string("?LOC:DAGBOEKNAAM", ui::bind(r.journal_name))}),
       ui::row({ui::prompt("&Omschrijving:", "?LOC:OMSCHRIJVING:Prompt"),
                ui::entry("?LOC:OMSCHRIJVING", ui::bind(r.c.description), "@s30")
                    .tip("Geef hier een korte omschrijving van het boekstuk op")}),
       ui::list("?LOC:JOURNAAL", columns, 5),
       ui::check("?LOC:MENGPRIJS", "Mengprijs toepassen", ui::bind(r.mix))
           .tip("Met deze optie verrekent u inkoopprijsverschillen in de magazijnprijs (v.v.p.)"),
       ui::check("?LOC:MUTATIEMAGAZIJNPRIJS", "Magazijnprijs bijwerken", ui::bind(r.mutation))
           .tip("Met deze optie past u de (mutatie)magazijnprijs aan van artikelen met een afwijkende inkoopprijs"),
       ui::check("?LOC:MUTATIEINKOOPPRIJS", "Inkoopprijs bijwerken", ui::bind(r.price_list))
           .tip("Met deze optie past u de bruto inkoopprijs aan in de prijslijst van uw leverancier")})};
}

}  // namespace

}  // namespace ovtrade::purchasing

void ProcessInkoopOrder(std::uint8_t) {
  using namespace ovtrade::purchasing;
  ovlogic::run_window({Relate::ARTIKEL, Relate::MEMOSYSTEEM, Relate::REGEL, Relate::INKOOPORDER, Relate::PRIJSINKOOP,
                       Relate::TEONTVANGENFACTUREN, Relate::DAGBOEK, Relate::SCHEMA, Relate::GROEP,
                       Relate::DAGBOEKJOURNAAL, Relate::GROOTBOEKJOURNAAL, Relate::VALUTA,
                       Relate::ARTIKELMUTATIEMAGAZIJNPRIJS, Relate::VOORRAAD},
                      Ovtrade::settings(), [](const rt::ui::Call& call) {
    // Shared ownership keeps the state alive for each callback that captures it, and for the code
    // after the form that reads the outcome.
    auto r = std::make_shared<ReceiptWindow>();
    r->c = receipt_defaults();
    r->refused_405 = call.is_refused(right_mixed_price);
    r->refused_62 = call.is_refused(right_purchase_price_list);
    r->mix_allowed = admin_number("MengprijsToegestaan") == 1;
    r->moment = std::string(1, r->c.moment);
    r->account = r->c.to_receive_account;
    r->journal = r->c.journal;
    r->rate = rt::format("@n-12`6", r->c.rate);
    refresh_names(*r);
    rt::ui::SettingsFormDecl d{.procedure = "ProcessInkoopOrder",
                               .caption = "Binnenboeken order (" + std::to_string(IKO.NUMMER.value()) + "-" +
                                          [] {
                                            // Pads the sequence to three digits: order 12 with
                                            // sequence 1 shows as 12-001, while 1234 stays whole.
                                            // The size test comes before the subtraction, which is
                                            // unsigned and would wrap for longer numbers.
                                            std::string s = std::to_string(IKO.VOLGNUMMER.value());
                                            return std::string(s.size() < 3 ? 3 - s.size() : 0, '0') + s;
                                          }() + ")",
                               .icon = "Icons\\lorry.ico"};
    d.ok_tip = "Accepteer bewerking";
    d.tabs = window_tabs(*r);
    d.on_open = [r](rt::ui::Window& w) {
      w.set_tooltip(w.id_of("?OK"), "Accepteer bewerking");
      w.set_tooltip(w.id_of("?Annuleren"), "Annuleer bewerking");
      // Moment, account and journal are shown but cannot be edited here, so the moment and account
      // from receipt_defaults hold for the whole run. The journal can still be replaced by
      // refresh_names.
      w.enable(w.id_of("?LOC:INKOOPVOORRAADFINANCIEEL"), false);
      w.enable(w.id_of("?LOC:REKENINGTEONTVANGENFACTUREN"), false);
      w.enable(w.id_of("?LOC:DAGBOEK"), false);
      // A rate of exactly 1 tells the user nothing, so its line is hidden.
      const bool rate_shown = r->c.rate != Decimal(1);
      w.hide(w.id_of("?VAL:KOERS"), !rate_shown);
      w.hide(w.id_of("?VAL:KOERS:Prompt"), !rate_shown);
      // Both warehouse price boxes start disabled; option_rules below enables what the rules
      // allow, once the preview has supplied the difference.
      w.enable(w.id_of("?LOC:MENGPRIJS"), false);
      w.enable(w.id_of("?LOC:MUTATIEMAGAZIJNPRIJS"), false);
      w.enable(w.id_of("?LOC:MUTATIEINKOOPPRIJS"), !r->refused_62);
      show_preview(w, *r);
      option_rules(w, *r);
    };
    d.on_accepted = [r](rt::ui::Window& w, const std::string& name) {
      // Only mixing is an input of the preview, so a change to the mutation box reruns just the
      // option rules.
      if (name == "?LOC:MENGPRIJS") show_preview(w, *r);
      if (name == "?LOC:MENGPRIJS" || name == "?LOC:MUTATIEMAGAZIJNPRIJS") option_rules(w, *r);
      refresh_names(*r);
      w.display();
    };
    d.check = [r]() -> rt::ui::Verdict {
      const rt::DateNum date = r->c.date;
      // An empty date is refused before its year and month are taken. Any nonzero answer from the
      // period check refuses the date field too.
      if (date == 0 || Ovlogic::CHECKBOEKINGSPERIODE(static_cast<std::int16_t>(rt::year_of(date)),
                                                     static_cast<std::uint8_t>(rt::month_of(date)), 5) != 0)
        return rt::ui::refuse("?LOC:DATUM");
      return rt::ui::passed();
    };
    d.save = [r]() -> rt::ui::Verdict {
      r->c.mix = r->mix != 0;
      r->c.mutation = r->mutation != 0;
      r->c.price_list = r->price_list != 0;
      // Copied back because refresh_names may have switched to the memorial journal after the
      // defaults were read.
      r->c.journal = r->journal;
      r->outcome = book_receipt(r->c);
      r->ran = true;
      // Passes even when the booking failed; the error is told after the form returns.
      return rt::ui::passed();
    };
    const rt::ui::Response answer = rt::ui::run_settings_form(d, call);
    if (!r->ran) return answer;
    if (!r->outcome.written) {
      ovlogic::tell(receipt_failure(r->outcome.error));
      return answer;
    }
    // The notices come before the follow-up steps. Those rely on IKO, which book_receipt leaves
    // holding the processed order.
    for (const rt::Message& m : r->outcome.notices) ovlogic::tell(m);
    // The supplier's invoice booked at once, on the processed order ("InkoopfactuurBoeken").
    if (admin_number("InkoopfactuurBoeken") != 0)
      (void)ovlogic::call_window([r] {
        (void)ovbase::call_procedure("DirectBoekenInkoopfactuur",
                                     {std::to_string(IKO.ID.value()), std::to_string(IKO.RELATIE.value()),
                                      std::to_string(r->c.date), trimmed(IKO.VALUTA.get_text()),
                                      r->preview.total.to_string(), std::to_string(r->c.to_receive_account)});
      }, rt::ui::Request::Insert);
    // The question is asked only when the receipt set a mutation price for some article; any
    // answer but yes leaves the procedure unstarted.
    if (r->outcome.mutation_changed &&
        ovlogic::ask({.title = "Magazijnprijs wijzigen", .text = "Wilt u de wijzigingen van de magazijnprijzen nu doorvoeren?",
                      .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo}))
      (void)ovbase::start_procedure("PresetMagazijnprijzen", {"", ""});
    return answer;
  });
}
