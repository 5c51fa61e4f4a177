/*
 * Multiplies the prices in one currency by a percentage factor and rounds them, through one walk
 * routine that serves both the sales prices and the agreements. The options window collects its
 * values in a BulkVenster; its save step turns them into a BulkPrijs and hands that to
 * run_prijs_bulk, which opens the tables, starts the transaction and calls walk for each table. A
 * BulkKant tells walk which table, key and price fields to use, and BulkProcess changes and writes
 * the rows one by one. walk itself neither commits nor rolls back: it reports in a Loop how it
 * ended, and its caller settles the transaction on that. The record buffers are shared program
 * state, so the currency, the group lookups and the group list's answer all pass through them.
 */
#include "ovtrade/prices/prijs_bulk.h"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/trade/groep.h"
#include "ovlogic/price_change.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/driver.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/status.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/event.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovtrade {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;

// One of the two walks: its table, its currency key, its prices and its window's texts.
struct BulkKant {
  rt::FileManager* file;
  rt::Record* buffer;
  // Has to be a key that starts with the currency, since walk limits its first component and
  // nothing else keeps other currencies out.
  const rt::Key* valuta_key;
  rt::FieldBase* valuta;
  // Pointers into the table's shared record buffer: assigning through them changes the very record
  // that the following update writes.
  std::array<rt::DecimalField*, 4> prijzen;  // the price, then breaks 2 to 4
  const char* procedure;
  const char* caption;
};

// The sales prices' side. The pointers refer to global managers and buffers, so the struct can be
// built anew for each walk and passed as a temporary.
BulkKant verkoopprijzen() {
  return {Access::PRIJSVERKOOP, &PRV, &PRV.ValutaKey, &PRV.VALUTA,
          {&PRV.PRIJS, &PRV.PRIJS2, &PRV.PRIJS3, &PRV.PRIJS4}, "UpdatePrijsVerkoopBulk", "Prijswijziging doorvoeren"};
}

// The agreements' side, with the same four price fields in the same order, so that take_record
// needs no knowledge of which table it is changing.
BulkKant prijsafspraken() {
  return {Access::PRIJSAFSPRAAK, &PRA, &PRA.ValutaKey, &PRA.VALUTA,
          {&PRA.PRIJS, &PRA.PRIJS2, &PRA.PRIJS3, &PRA.PRIJS4}, "UpdatePrijsAfsprakenBulk",
          "Prijswijziging (afspraken) doorvoeren"};
}

// The walk's progress window: each row's prices changed and the row written back; the first
// write that fails ends the walk.
class BulkProcess final : public ui::ProcessManager {
public:
  // The factor and the step are fixed for the whole walk, so every row is changed by the same
  // amount and rounded alike.
  BulkProcess(ui::Window& w, const BulkKant& kant, rt::View& view, Decimal factor, Decimal step)
      : ProcessManager(w, kant.procedure, view, *kant.file), kant_(kant), factor_(std::move(factor)),
        step_(std::move(step)) {}

  // Changes the four prices in the buffer, then writes the row once. Rows written earlier in the
  // walk stay in the open transaction when this one fails; it is the caller's rollback that undoes
  // them.
  ui::Next take_record() override {
    for (rt::DecimalField* prijs : kant_.prijzen) *prijs = ovlogic::changed_price(prijs->value(), factor_, step_);
    const Status st = kant_.file->try_update();
    if (st == Status::Ok) return ui::Next::Default;
    // The connection's own error text is preferred, and the general status text stands in when
    // there is no connection or it has nothing to say. The text matters beyond the message: walk
    // tells a failed write from a cancel by finding it filled.
    const rt::data::Connection* c = kant_.file->connection();
    std::string detail = c != nullptr ? c->last_error() : std::string();
    fout = detail.empty() ? std::string(rt::data::status_text(st)) : std::move(detail);
    return ui::Next::Close;
  }

  std::string fout;  // the failed write's text; empty while none failed

private:
  // A reference to the caller's temporary BulkKant. That holds because the process lives inside
  // walk, and the temporary lasts until the call to walk has returned.
  const BulkKant& kant_;
  Decimal factor_, step_;
};

// One walk's result. It starts as Klaar, so only a failure or a cancel has to set the ending; a
// walk that was never run also reads as Klaar with 0 rows.
struct Loop {
  BulkEinde einde = BulkEinde::Klaar;
  std::int64_t rijen = 0;
  std::string fout;
};

// One walk in the caller's transaction.
Loop walk(const BulkKant& kant, const BulkPrijs& run) {
  rt::View view(*kant.file);
  view.order(kant.valuta_key);
  // The range takes its limit from the buffer, so the buffer is cleared and the currency set
  // before range(1) is called. The 1 stands for the one leading key component that is fixed: with
  // "USD" set, the walk takes the USD rows only.
  kant.buffer->clear();
  kant.valuta->set_text(run.valuta);
  view.range(1);
  // The article by its code, and its usual supplier by number, for the filters alone: a filter
  // on either leaves out the rows that have none, as their joined values are blank; without a
  // filter every row of the currency is taken and nothing is joined.
  if (run.groep != 0 || !run.vreemde_valuta.empty()) {
    // The article is the first join and therefore has index 1 in the view. The group filter and
    // the supplier join below both refer to it by that number, so another join placed ahead of
    // this one would make them point at the wrong table.
    view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"});
    if (run.groep != 0) view.filter(1, "GROEP", rt::data::Condition::Op::Eq, std::int64_t{run.groep});
  }
  if (!run.vreemde_valuta.empty()) {
    // Joined from the article (the closing 1), not from the price row, because the supplier number
    // used here is the article's. The index returned is the one the currency filter needs.
    const int leverancier = view.join(*Access::RELATIE, REL.NummerKey, {"LEVERANCIER"}, false, 1);
    view.filter(leverancier, "VALUTA", rt::data::Condition::Op::Eq, run.vreemde_valuta);
  }

  ui::WindowSpec spec = ui::progress_window_spec(kant.caption, "Process annuleren");
  ui::Window w(std::move(spec));
  // The percentage is turned into a factor once, before the walk, and not again for each row.
  BulkProcess process(w, kant, view, ovlogic::price_change_factor(run.percentage), run.afronding);
  process.set_settings(Ovtrade::settings());
  process.set_progress_key(*kant.valuta_key);
  process.set_percent_suffix(" Voltooid");
  process.set_status("");
  process.run();

  Loop l;
  // Can only be read after run() has returned, as run() does the whole walk.
  l.rijen = process.rows_processed();
  using Outcome = ui::ProcessManager::Outcome;
  switch (process.outcome()) {
    case Outcome::Completed:
      break;
    // Finding nothing is reported to the user but leaves the ending at Klaar, so in run_prijs_bulk
    // an empty sales price walk is still followed by the agreements, and the transaction is
    // committed.
    case Outcome::NoRecords:
      l.rijen = 0;
      ovlogic::tell({.title = "Geen items", .text = "Er zijn geen gegevens gevonden voor verwerking.",
                     .icon = rt::MessageIcon::Exclamation});
      break;
    // The reading itself failed, as opposed to a write: a failed write lands in the default branch
    // with process.fout filled.
    case Outcome::Failed:
      l.einde = BulkEinde::Mislukt;
      l.fout = "De prijzen kunnen niet worden gelezen.";
      break;
    default:
      // Both a failed write and the user's cancel stop the process early and arrive here. Only
      // take_record fills fout, so a filled text means a failed write and an empty one a cancel.
      if (!process.fout.empty()) {
        l.einde = BulkEinde::Mislukt;
        l.fout = "Een fout (" + process.fout +
                 ") is opgetreden tijdens het wijzigen van een item in het bestand Process:View";
      } else {
        l.einde = BulkEinde::Geannuleerd;
      }
      break;
  }
  return l;
}

constexpr const char* nothing_changed = "Er is niets gewijzigd.";

}  // namespace

// Opens the tables, then starts the transaction, then walks; each step that fails returns at once
// through fail. The result's counts are those of committed rows: every path that does not commit
// sets them back to 0.
BulkUitkomst run_prijs_bulk(const BulkPrijs& run, bool afspraken) {
  BulkUitkomst u;
  // Shared ending for all failures: records it, tells the user and returns a copy of the result.
  // It does not touch the transaction, so once one has begun the caller has to roll back first;
  // that way the transaction is not held open while the message waits for an answer.
  const auto fail = [&u](std::string text, const char* title) {
    u.einde = BulkEinde::Mislukt;
    u.fout = std::move(text);
    ovlogic::tell({.title = title, .text = u.fout + "|" + nothing_changed, .icon = rt::MessageIcon::Stop});
    u.prijzen = u.afspraken = 0;
    return u;
  };
  // Only the tables that will be written take part in the transaction. The article and relation
  // tables are opened below but merely read for the filters.
  std::vector<rt::FileManager*> tables = {Access::PRIJSVERKOOP};
  if (afspraken) tables.push_back(Access::PRIJSAFSPRAAK);
  // Declared before the transaction, so on every return the transaction is destroyed first and the
  // tables are released after it.
  std::vector<std::unique_ptr<rt::OpenGuard>> open;
  for (rt::FileManager* f : {Access::PRIJSVERKOOP, Access::PRIJSAFSPRAAK, Access::ARTIKEL, Access::RELATIE}) {
    // The guard's own report is switched off because fail shows the message here; otherwise one
    // failure could be told twice.
    open.push_back(std::make_unique<rt::OpenGuard>(*f, rt::OpenGuard::Options{.report = false, .keep_position = true}));
    if (!*open.back()) return fail("De prijzen kunnen niet worden geopend.", "Fout");
  }
  rt::Transaction tx(std::span<rt::FileManager* const>(tables), std::chrono::seconds(1));
  if (tx.status() != Status::Ok) return fail("Er kan geen transactieframe worden opgebouwd.", "Fout");

  const Loop prijzen = walk(verkoopprijzen(), run);
  u.prijzen = prijzen.rijen;
  Loop rest;
  // The agreements are walked only when the sales prices ended well. After a cancel or a failure
  // there is no point, as everything is about to be rolled back.
  if (prijzen.einde == BulkEinde::Klaar && afspraken) {
    rest = walk(prijsafspraken(), run);
    u.afspraken = rest.rijen;
  }
  // Picks the walk that decides the outcome. If the sales prices ended badly it is theirs;
  // otherwise it is the second walk's, which is still an untouched Klaar when no agreements were
  // asked for, so the code falls through to the commit.
  const Loop& ended = prijzen.einde != BulkEinde::Klaar ? prijzen : rest;
  if (ended.einde == BulkEinde::Mislukt) {
    tx.rollback();
    return fail(ended.fout, "Item niet gewijzigd");
  }
  if (ended.einde == BulkEinde::Geannuleerd) {
    tx.rollback();
    u.einde = BulkEinde::Geannuleerd;
    u.prijzen = u.afspraken = 0;
    ovlogic::tell({.title = "Geannuleerd",
                   .text = std::string("De prijswijziging is geannuleerd.|") + nothing_changed,
                   .icon = rt::MessageIcon::Exclamation});
    return u;
  }
  if (tx.commit() != Status::Ok) {
    // The error text is taken before the rollback, so that the message tells of the commit and not
    // of what came after it.
    const std::string detail = tx.error_text();
    tx.rollback();
    return fail("De prijswijziging kan niet worden vastgelegd" + (detail.empty() ? "" : " (" + detail + ")") + ".",
                "Fout");
  }
  return u;
}

namespace {

// The options window's values.
struct BulkVenster {
  Decimal percentage;
  // Kept as text because it has to equal one of the drop list's values, "0.01" up to "100"; the
  // save step parses it into a number.
  std::string afronding = "0.01";
  std::uint8_t filter_groep = 0;
  std::int32_t groep = 0;
  std::uint8_t filter_valuta = 0;
  std::string valuta;
  std::uint8_t afspraken = 0;
  std::string prijs_valuta;  // the price list's
};

// The name shown beside the group number, blank for 0, for an unknown number or when the table
// cannot be opened. It runs whenever the window displays, so it puts the shared GRP buffer back as
// it found it; without that, a redisplay could overwrite a group some other code is holding there.
std::string group_name(std::int32_t nummer) {
  if (nummer == 0) return {};
  const std::unique_ptr<rt::Record> kept = GRP.clone();
  const rt::OpenGuard use(*Access::GROEP, {.report = false, .keep_position = true});
  GRP.NUMMER = nummer;
  std::string naam;
  if (use && Access::GROEP->try_fetch(GRP.NummerKey) == Status::Ok) naam = GRP.NAAM.str();
  GRP.copy_from(*kept);
  return std::string(rt::rtrim(naam));
}

// Tests the fetch, not the name, so a group with a blank name counts as existing. A table that
// cannot be opened gives false, and choose_group then offers the list as for an unknown number.
// GRP is restored here too.
bool group_exists(std::int32_t nummer) {
  if (nummer == 0) return false;
  const std::unique_ptr<rt::Record> kept = GRP.clone();
  const rt::OpenGuard use(*Access::GROEP, {.report = false, .keep_position = true});
  GRP.NUMMER = nummer;
  const bool found = use && Access::GROEP->try_fetch(GRP.NummerKey) == Status::Ok;
  GRP.copy_from(*kept);
  return found;
}

// The currency codes for the supplier-currency combo.
std::string currency_choices() {
  std::string out;
  const rt::OpenGuard use(*Access::VALUTA, {.report = false, .keep_position = true});
  if (!use) return out;
  VAL.clear();
  // Clearing the buffer and setting the file on the code key makes the loop start at the first
  // code and run in code order.
  Access::VALUTA->set(&VAL.CodeKey);
  while (Access::VALUTA->try_next() == Status::Ok) {
    const std::string code = rt::stripped(VAL.CODE.str());
    if (code.empty()) continue;
    if (!out.empty()) out += "|";
    // Each code appears twice, as the shown text and as the value after "#": the codes EUR and USD
    // give "EUR|#EUR|USD|#USD". A blank code is skipped, since it would add an empty choice.
    out += code + "|#" + code;
  }
  return out;
}

// Makes the group and currency controls follow their check boxes. It is called on opening and
// after each accepted control, so the handlers need only change the values and leave the enabling
// to this.
void bulk_states(ui::Window& w, const BulkVenster& v) {
  for (const char* c : {"?LOC:Groep:Prompt", "?LOC:Groep", "?ZoekGroep"}) w.enable(w.id_of(c), v.filter_groep != 0);
  for (const char* c : {"?LOC:VreemdeValuta:Prompt", "?LOC:VreemdeValuta"}) w.enable(w.id_of(c), v.filter_valuta != 0);
  w.display();
}

// The handlers keep references to v and call, so both must outlive the returned declaration. The
// caller meets this by holding v on its stack until the form has finished.
ui::SettingsFormDecl bulk_window(BulkVenster& v, const ui::Call& call) {
  ui::SettingsFormDecl d{.procedure = "PresetPrijsVerkoopBulk", .caption = "Prijswijzigingen (bulk) doorvoeren",
                         .icon = "Icons\\money_euro.ico"};
  d.ok_tip = "Prijswijziging doorvoeren";
  d.tabs = {ui::tab(
      "&Algemeen",
      {
          ui::row({ui::image("?Info", "Icons\\information.ico"),
                   ui::group("", {ui::string("?Uitleg1", "Met deze functie kunt u de verkoopprijzen met een vast percentage"),
                                  ui::string("?Uitleg2", "verhogen of verlagen. U kunt de wijzigingen ook per artikelgroep"),
                                  ui::string("?Uitleg3", "doorvoeren.")})}),
          ui::row({ui::prompt("&Percentage:", "?LOC:Percentage:Prompt"),
                   ui::entry("?LOC:Percentage", ui::bind(v.percentage), "@n-8`2~%~")
                       .width(60)
                       .tip("Geef hier het percentage op")}),
          ui::row({ui::prompt("&Afronding:", "?LOC:AFRONDING:Prompt"),
                   ui::drop_list("?LOC:AFRONDING", ui::bind(v.afronding), "0.01|#0.01|0.1|#0.1|1|#1|10|#10|100|#100")
                       .width(60)
                       .tip("Bepaal de afronding van de prijzen")}),
          ui::check("?LOC:FilterGroep", "Slechts één artikelgroep bijwerken", ui::bind(v.filter_groep)),
          ui::row({ui::prompt("&Groep:", "?LOC:Groep:Prompt"),
                   ui::entry("?LOC:Groep", ui::bind(v.groep), "@n4b").width(36).tip("Filter op groep"),
                   ui::button("?ZoekGroep", "").icon("Icons\\magnifier.ico").tip("Selecteer een artikelgroep").width(14).lookup(),
                   ui::string("?GroepNaam", ui::bind([&v] { return group_name(v.groep); }, nullptr))}),
          ui::check("?LOC:FILTERVREEMDEVALUTA", "Filter op inkoop in vreemde valuta", ui::bind(v.filter_valuta))
              .tip("Alleen artikel bijwerken die standaard in vreemde valuta worden ingekocht"),
          ui::row({ui::prompt("Valuta:", "?LOC:VreemdeValuta:Prompt"),
                   ui::drop_combo("?LOC:VreemdeValuta", ui::bind(v.valuta), currency_choices())
                       .width(50)
                       .striped()
                       .tip("Geef hier de (internationale) valutacode op")}),
          ui::check("?LOC:BULKUPDATEAFSPRAKEN", "Bulkupdate ook uitvoeren voor prijsafspraken", ui::bind(v.afspraken))
              .tip("Prijswijziging doorvoeren op alle netto prijsafspraken")
              .disabled(),
      })};
  // Ctrl+B offers the agreements, and takes the offer back; either way the box starts clear.
  d.keys = {{ui::ctrl(ui::letter('B')), [&v](ui::Window& w) {
               const ui::ControlId box = w.id_of("?LOC:BULKUPDATEAFSPRAKEN");
               w.enable(box, !w.control(box).enabled);
               v.afspraken = 0;
               w.display();
             }}};
  d.on_open = [&v](ui::Window& w) { bulk_states(w, v); };
  // A number that names no group opens the list; a chosen row replaces it, a cancel keeps the focus.
  const auto choose_group = [&v, &call](ui::Window& w, bool only_unknown) {
    // When the number was typed, 0 or an existing group needs no list. The search button passes
    // false and opens the list in any case.
    if (only_unknown && (v.groep == 0 || group_exists(v.groep))) return;
    GRP.clear();
    // GRP carries the number both ways: the typed one is put in before the list opens, and the
    // chosen one is read back only when the list answers Completed. After a cancel v.groep keeps
    // its value.
    GRP.NUMMER = v.groep;
    if (call.call_procedure([] { BrowseGroep("A"); }, ui::Request::Select) == ui::Response::Completed)
      v.groep = static_cast<std::int32_t>(GRP.NUMMER.value());
    else if (only_unknown)
      w.select(w.id_of("?LOC:Groep"));
    w.display();
  };
  d.on_accepted = [&v, choose_group](ui::Window& w, const std::string& name) {
    // Unticking a filter also wipes its value, so that ticking it again starts empty instead of
    // bringing back an old choice unnoticed.
    if (name == "?LOC:FilterGroep" && v.filter_groep == 0) v.groep = 0;
    if (name == "?LOC:FILTERVREEMDEVALUTA" && v.filter_valuta == 0) v.valuta.clear();
    if (name == "?LOC:Groep") choose_group(w, true);
    if (name == "?ZoekGroep") choose_group(w, false);
    bulk_states(w, v);
  };
  // Without a percentage, or with a group filter without a group, OK does nothing but show
  // where to look.
  d.check = [&v]() -> ui::Verdict {
    if (v.percentage.is_zero()) return ui::refuse("?LOC:Percentage");
    if (v.filter_groep != 0 && v.groep == 0) return ui::refuse("?LOC:Groep");
    return ui::passed();
  };
  // Always passes, whatever the run came to: run_prijs_bulk has already told the user of a cancel
  // or a failure, so its result is not needed here.
  d.save = [&v]() -> ui::Verdict {
    BulkPrijs run;
    run.valuta = v.prijs_valuta;
    // A filter that is not ticked goes over as blank, or as 0 for the group, which walk reads as
    // no filter.
    run.vreemde_valuta = v.filter_valuta != 0 ? rt::stripped(v.valuta) : std::string();
    run.percentage = v.percentage;
    // Text that does not parse falls back to 1 scaled by two decimals, that is 0.01, the same step
    // the window starts with.
    run.afronding = rt::Decimal::parse(v.afronding).value_or(rt::Decimal::from_scaled(1, 2));
    run.groep = v.filter_groep != 0 ? static_cast<std::int16_t>(v.groep) : std::int16_t{0};
    run_prijs_bulk(run, v.afspraken != 0);
    return ui::passed();
  };
  return d;
}

// The currency to walk: the one given, without its padding, or the administration's own when that
// is blank. walk ranges on exactly this value, so a blank one would look for rows without a
// currency.
std::string price_currency(std::string_view valuta) {
  std::string code = rt::stripped(valuta);
  if (!code.empty()) return code;
  const std::string admin = GLO::ADMINVALUTA.get();
  return rt::stripped(admin);
}

// Runs a single walk for the two public Update procedures. The sales prices can go through
// run_prijs_bulk without agreements, but that function always walks the sales prices first, so the
// agreements alone need a transaction of their own here.
void run_alone(bool afspraken, std::string_view valuta, std::string_view vreemde_valuta, const Decimal& percentage,
               const Decimal& afronding, std::int16_t groep) {
  const BulkPrijs run{.valuta = price_currency(valuta), .vreemde_valuta = rt::stripped(vreemde_valuta),
                      .percentage = percentage, .afronding = afronding, .groep = groep};
  if (!afspraken) {
    run_prijs_bulk(run, false);
    return;
  }
  // The agreements alone: the same walk without the prices first.
  ovlogic::run_window({Relate::PRIJSAFSPRAAK}, Ovtrade::settings(), [&run](const ui::Call&) {
    const rt::OpenGuard use(*Access::PRIJSAFSPRAAK, {.report = false, .keep_position = true});
    rt::Transaction tx({Access::PRIJSAFSPRAAK}, std::chrono::seconds(1));
    if (!use || tx.status() != Status::Ok) {
      ovlogic::tell({.title = "Fout", .text = "Er kan geen transactieframe worden opgebouwd.", .icon = rt::MessageIcon::Stop});
      return ui::Response::Cancelled;
    }
    const Loop l = walk(prijsafspraken(), run);
    // The order of the test matters: commit is tried only when the walk ended as Klaar, so a
    // cancelled or failed walk goes straight to the rollback.
    if (l.einde != BulkEinde::Klaar || tx.commit() != Status::Ok) {
      tx.rollback();
      ovlogic::tell({.title = l.einde == BulkEinde::Geannuleerd ? "Geannuleerd" : "Item niet gewijzigd",
                     .text = (l.einde == BulkEinde::Geannuleerd ? std::string("De prijswijziging is geannuleerd.")
                                                                 : l.fout) + "|" + nothing_changed,
                     .icon = rt::MessageIcon::Stop});
      return ui::Response::Cancelled;
    }
    return ui::Response::Completed;
  });
}

}  // namespace

}  // namespace ovtrade

// Opens the options window inside run_window, with v on the stack for as long as the form runs. A
// group passed in also ticks the group filter; without the tick the save step would send group 0
// and the whole currency would be changed.
void PresetPrijsVerkoopBulk(std::string_view valuta, std::int16_t groep) {
  ovlogic::run_window({Relate::PRIJSVERKOOP, Relate::GROEP}, Ovtrade::settings(), [&](const rt::ui::Call& call) {
    ovtrade::BulkVenster v;
    v.prijs_valuta = ovtrade::price_currency(valuta);
    v.groep = groep;
    v.filter_groep = groep != 0 ? 1 : 0;
    return rt::ui::run_settings_form(ovtrade::bulk_window(v, call), call);
  });
}

void UpdatePrijsVerkoopBulk(std::string_view valuta, std::string_view vreemde_valuta, const rt::Decimal& percentage,
                            const rt::Decimal& afronding, std::int16_t groep) {
  ovtrade::run_alone(false, valuta, vreemde_valuta, percentage, afronding, groep);
}

void UpdatePrijsAfsprakenBulk(std::string_view valuta, std::string_view vreemde_valuta, const rt::Decimal& percentage,
                              const rt::Decimal& afronding, std::int16_t groep) {
  ovtrade::run_alone(true, valuta, vreemde_valuta, percentage, afronding, groep);
}
