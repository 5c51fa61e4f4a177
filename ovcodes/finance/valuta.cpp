/*
 * Runs the list and the form of the currencies, keeps the base currency's rate and rounding fixed,
 * and deals with what a change of code or rate means elsewhere. A new code for the base currency
 * is written to the administration record while the form saves, and reaches the session only after
 * the form has completed. A changed rate of a currency with ledger accounts leads to the offer to
 * revalue them, and the earlier rate is recorded per year. One FormState carries the code, the
 * rate and the request from the opening of the form to that last step.
 */
#include "ovcodes/finance/valuta.h"

#include <memory>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/finance/herwaardering.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/lookups.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
#include "runtime/core/thread.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

namespace {

constexpr const char* rate_picture = "@n10`6b";
constexpr const char* inverse_name = "?LOC:InverseKoers";

// Compares without padding, as either code may carry it. The session's value decides, so the
// answer for a given code changes once after_save has put a new code there.
bool is_base(std::string_view code) { return rt::stripped(code) == rt::stripped(GLO::ADMINVALUTA.get()); }

// What the form keeps from its opening to its end.
struct FormState {
  rt::ui::Window* window = nullptr;
  // Set by UpdateValuta from the global request. With None, as valuta_form leaves it, renames_base
  // is false and no administration record is touched.
  rt::ui::Request request = rt::ui::Request::None;
  std::string code_at_open;
  rt::Decimal rate_at_open{0};
  bool renamed = false;  // the base currency's code was stored under a new name
};

// The control and the prompt beside it, together.
void enable_with_prompt(rt::ui::Window& w, const char* name, bool on) {
  const rt::ui::ControlId id = w.find(name);
  if (id == 0) return;
  // Switches everything that shares the control's parent, which is how the prompt goes along. A
  // name that is not found changes nothing.
  for (rt::ui::ControlId c : w.children(w.control(id).parent)) w.enable(c, on);
}

// The currency rule: a foreign currency shows its inverse rate, the base currency is fixed at
// rate 1 and rounding 0.01 with its code, sign, rate and rounding closed.
void apply_currency_rule(FormState& s) {
  if (s.window == nullptr) return;
  rt::ui::Window& w = *s.window;
  const rt::ui::ControlId line = w.find(inverse_name);
  const bool base = is_base(VAL.CODE.str());
  // The values are put back each time the rule runs, so the base currency keeps rate 1 and
  // rounding 0.01 whatever its record held.
  if (base) {
    VAL.KOERS = rt::Decimal(1);
    VAL.AFRONDING = rt::Decimal::parse("0.01").value();
  }
  for (const char* name : {"?VAL:CODE", "?VAL:MUNT", "?VAL:KOERS", "?VAL:AFRONDING"})
    enable_with_prompt(w, name, !base);
  if (line != 0) {
    // The base currency has no inverse to show. For the others the line is computed from the rate,
    // hence read-only.
    w.hide(line, base);
    w.set_read_only(line);
  }
  w.display();
}

bool renames_base(const FormState& s) {
  // True only when an existing record was opened with the base code and now holds another, for
  // instance opened as EUR and changed to EUX. Opening a foreign currency never counts, whatever
  // its new code.
  return s.request == rt::ui::Request::Change && is_base(s.code_at_open) && !is_base(VAL.CODE.str());
}

// Other windows work with the base currency's code as the session holds it: while one is
// open the code cannot change under it.
bool other_windows_open() {
  const int me = rt::thread_number();
  for (const rt::ui::WindowRef& ref : rt::ui::open_windows()) {
    const auto snap = ref.snapshot();
    // Windows of this thread, the form itself among them, and the application frame do not count.
    // A window that gives no snapshot is passed over.
    if (snap && snap->thread != me && snap->kind != rt::ui::WindowKind::Frame) return true;
  }
  return false;
}

// Stores the new code of the base currency in the administration record, inside the form's
// transaction: the currency and the administration change together or not at all.
bool store_renamed_base(FormState& s) {
  // Reset first, so that a second attempt to save does not inherit the outcome of the first.
  s.renamed = false;
  if (!renames_base(s)) return true;
  // Tells the user and returns false in one step; that false goes back through on_save to the
  // form.
  const auto refuse = [](const char* why) {
    ovlogic::tell({.title = "Niet toegestaan",
                   .text = why,
                   .icon = rt::MessageIcon::Exclamation});
    return false;
  };
  rt::FileManager* basis = Access::BASIS;
  rt::RelationManager* relate = Relate::BASIS;
  const char* failed = "De code van de basisvaluta kan niet in de administratie worden opgeslagen.";
  if (basis == nullptr || relate == nullptr) return refuse(failed);
  const rt::OpenGuard use(*relate);
  if (!use) return refuse(failed);
  // Each failure from here on returns before the commit, and renamed stays false, so the session
  // keeps the old code.
  rt::Transaction tx({basis});
  if (tx.status() != rt::data::Status::Ok) return refuse(failed);
  // The buffer is emptied and given the administration's number, which is the key the fetch below
  // looks up.
  BAS.clear();
  BAS.NUMMER = GLO::ADMIN.load();
  if (basis->try_fetch(BAS.NummerKey) != rt::data::Status::Ok) return refuse(failed);
  BAS.VALUTA = VAL.CODE.str();
  if (relate->update(false) != rt::Severity::Benign) return refuse(failed);
  if (tx.commit() != rt::data::Status::Ok) return refuse(failed);
  // Set only after the commit. The session's own code is left alone here because renames_base
  // compares against it; changing it now would make the rename invisible to a repeated save.
  s.renamed = true;
  return true;
}

// Whether a ledger account is kept in the currency.
bool has_ledger_accounts(std::string_view code) {
  rt::FileManager* schema = Access::SCHEMA;
  if (schema == nullptr) return false;
  const rt::OpenGuard use(*schema, {.report = false, .keep_position = true});
  // A table that is missing or cannot be opened counts as having no accounts, so no revaluation is
  // offered.
  if (!use) return false;
  SCH.clear();
  SCH.VALUTA = std::string(code);
  // Finding one account by the currency key is enough; the others need not be read.
  return schema->try_fetch(SCH.ValutaKey) == rt::data::Status::Ok;
}

// After the form stored the currency.
void after_save(const FormState& s) {
  // Done before the early returns, because a rename must reach the session even when the rate has
  // not changed.
  if (s.renamed) GLO::ADMINVALUTA = VAL.CODE.str();
  const rt::Decimal rate = VAL.KOERS.value();
  // A new currency has no earlier rate to revalue from, and an unchanged rate leaves nothing to
  // do.
  if (s.request != rt::ui::Request::Change || rate == s.rate_at_open) return;
  const std::string code = rt::stripped(VAL.CODE.str());
  if (!has_ledger_accounts(code)) return;
  if (ovlogic::ask({.title = "Herwaarderen",
                    .text = "U heeft de valutakoers aangepast, wilt u grootboekrekening(en) herwaarderen?",
                    .icon = rt::MessageIcon::Question,
                    .buttons = rt::MessageButtons::YesNo})) {
    // The revaluation leaves the currency's row in the buffer as it found it.
    const std::string kept_code = VAL.CODE.str();
    // Clears the form's own request, so that the process does not start with Change still set.
    ovlogic::set_request(rt::ui::Request::None);
    ProcessValutaHerwaardering(code, s.rate_at_open, rate);
    VAL.CODE = kept_code;
    VAL.KOERS = rate;
  }
  // Recorded whether or not the user agreed to revalue. The rate from before the change is stored,
  // not the new one; a currency without ledger accounts never gets here.
  record_last_rate(code, s.rate_at_open);
}

// Takes the state from outside so that UpdateValuta can still read it after the form has closed.
rt::ui::FormDecl form_with(const std::shared_ptr<FormState>& s) {
  rt::ui::FormDecl f;
  f.procedure = "UpdateValuta";
  f.access = Access::VALUTA;
  f.relate = Relate::VALUTA;
  f.captions = {"Valutasoort raadplegen", "Nieuwe valutasoort aanmaken", "Valutasoort wijzigen"};
  auto inverse = rt::ui::bind(
      [] {
        return is_base(VAL.CODE.str()) ? std::string()
                                       : inverse_rate_line(GLO::ADMINVALUTA.get(), VAL.CODE.str(), VAL.KOERS.value());
      },
      nullptr);
  f.tabs = {{"Algemeen",
             {
                 rt::ui::entry({.prompt = "&Code:", .field = &VAL.CODE, .width = 3,
                                .tooltip = "Geef hier de (internationale) valutacode op"}),
                 rt::ui::entry({.prompt = "&Naam:", .field = &VAL.NAAM, .width = 30,
                                .tooltip = "Geef hier de naam van de valuta op"}),
                 rt::ui::entry({.prompt = "&Munt:", .field = &VAL.MUNT, .width = 1,
                                .tooltip = "Geef hier de munt aanduiding op"}),
                 rt::ui::entry({.prompt = "&Koers:", .field = &VAL.KOERS, .width = 12, .picture = rate_picture,
                                .tooltip = "De koers van de valuta per stuk t.o.v. de basisvaluta"}),
                 {.kind = Kind::Entry, .width = 30, .name = inverse_name, .value = inverse},
                 {.kind = Kind::DropList, .prompt = "&Afronding:", .field = &VAL.AFRONDING,
                  .choices = "0.01|#0.01|0.1|#0.10|1|#1.00|10|#10.00|100|#100.00|1000|#1000.00",
                  .tooltip = "Geef het aantal decimalen aan waarop moeten worden afgerond", .history = true,
                  .read_only_in_view = true},
             }}};
  f.saved_key = rt::ui::saved_key(B2B::SAVEVALUTA, VAL.CODE);
  f.list = [] { return valuta_browse(); };
  f.delete_guard = [] {
    if (!is_base(VAL.CODE.str())) return true;
    ovlogic::tell({.title = "Niet toegestaan",
                   .text = "U kunt de basisvaluta niet verwijderen",
                   .icon = rt::MessageIcon::Exclamation});
    return false;
  };
  f.before_show = [s](rt::ui::Window& w) {
    s->window = &w;
    // Kept before the record is primed: what the rate was before editing.
    s->code_at_open = VAL.CODE.str();
    s->rate_at_open = VAL.KOERS.value();
  };
  // Starting values for a new currency. Rate 1 already satisfies the rule below that a foreign
  // rate must be above 0.
  f.prime = [] {
    VAL.KOERS = rt::Decimal(1);
    VAL.AFRONDING = rt::Decimal::parse("0.01").value();
  };
  f.on_open = [s] { apply_currency_rule(*s); };
  f.on_accepted = [s](const rt::FieldBase& field) {
    // Accepting the rate runs the rule again, which redraws the window and with it the inverse
    // line.
    if (&field == &VAL.KOERS) apply_currency_rule(*s);
  };
  f.field_rule = [](const rt::FieldBase& field) -> std::string {
    // The base currency is exempt because its rate is fixed by apply_currency_rule. An empty text
    // means no objection.
    if (&field == &VAL.KOERS && !is_base(VAL.CODE.str()) && VAL.KOERS.value() <= rt::Decimal(0))
      return "De koers moet groter zijn dan 0.";
    return {};
  };
  f.hot_keys = {{rt::ui::ctrl(rt::ui::letter('u')), [s] {
                   if (s->window == nullptr) return;
                   rt::ui::Window& w = *s->window;
                   const rt::ui::ControlId code = w.find("?VAL:CODE");
                   // Toggles the code field, which the currency rule closes for the base currency.
                   // This is the way to rename it; the sign, rate and rounding stay closed.
                   if (code != 0) enable_with_prompt(w, "?VAL:CODE", !w.control(code).enabled);
                 }}};
  f.before_store = [s]() -> rt::ui::Verdict {
    // Checked before anything is stored, so that a refusal leaves both the currency and the
    // administration as they were.
    if (renames_base(*s) && other_windows_open())
      return rt::ui::refuse("?VAL:CODE", "Sluit eerst de andere vensters voordat u de code van de basisvaluta wijzigt.");
    return rt::ui::passed();
  };
  f.on_save = [s] { return store_renamed_base(*s); };
  return f;
}

}  // namespace

std::string inverse_rate_line(std::string_view base, std::string_view code, const rt::Decimal& rate) {
  // Parsed once and then reused. The result is dereferenced without a test, so rate_picture must
  // remain a picture that parses.
  static const rt::Picture picture = *rt::Picture::parse(rate_picture);
  // A rate of 0 has no inverse: the line shows none.
  const rt::Decimal inverse = rate == rt::Decimal(0) ? rt::Decimal(0) : (rt::Decimal(1) / rate).round(6);
  return "1 " + rt::stripped(base) + " = " + rt::stripped(picture.format(inverse)) + " " + std::string(code);
}

std::string last_rate_key(int year, std::string_view code) {
  // Year and code follow each other without a separator: 2024 and USD make "LaatsteKoers2024USD".
  return "LaatsteKoers" + std::to_string(year) + std::string(code);
}

void record_last_rate(std::string_view code, const rt::Decimal& before) {
  const std::string value = before.normalized().to_string();
  // The year comes from the booking date of the session, not from today's date.
  const int year = rt::year_of(GLO::BOEKINGSDATUM.load());
  const std::int16_t admin = GLO::ADMIN.load();
  Ovlogic::PUTBASISVAR(admin, last_rate_key(year, code), value);
  // Before the lowest fiscal year there is no earlier year to fill in.
  if (year <= Ovlogic::GETBOEKJAARLAAG()) return;
  const std::string previous_key = last_rate_key(year - 1, code);
  const std::optional<rt::Decimal> previous = rt::Decimal::parse(Ovlogic::GETBASISVAR(admin, previous_key));
  // Only fills a gap: a usable rate of the year before is kept. With booking year 2024 and an
  // earlier rate of 1.08, the 2024 entry becomes 1.08, and the 2023 entry too if it did not parse
  // or was 0.
  if (!previous || previous->is_zero()) Ovlogic::PUTBASISVAR(admin, previous_key, value);
}

// The argument is ignored; it has no name and the list shows all currencies.
rt::ui::ListDecl valuta_browse(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseValuta";
  b.access = Access::VALUTA;
  b.relate = Relate::VALUTA;
  b.caption = "Valutasoorten";
  b.select_caption = "Selecteer een valuta";
  b.columns = {
      {.header = "Code", .field = &VAL.CODE, .width = 27, .align = Align::Center, .header_align = Align::Center},
      {.header = "Naam", .field = &VAL.NAAM, .width = 120},
      {.header = "", .field = &VAL.MUNT, .width = 14, .align = Align::Center},
      {.header = "Koers", .field = &VAL.KOERS, .width = 40, .picture = "@n10`6", .align = Align::Right,
       .header_align = Align::Right},
  };
  b.orders = {{"Algemeen", &VAL.CodeKey}};
  b.tips = {
      .insert = "Een nieuwe valuta aanmaken",
      .change = "Geselecteerde valuta wijzigen",
      .remove = "Geselecteerde valuta verwijderen",
      .view = "Geselecteerde valuta raadplegen",
      .select = "Kies geselecteerde valuta's",
      .print = "Lijst afdrukken of exporteren",
  };
  b.right = 7;
  b.form = UpdateValuta;
  b.print_options = PresetValuta;
  b.reread_after_print = true;
  return b;
}

rt::ui::FormDecl valuta_form() { return form_with(std::make_shared<FormState>()); }

}  // namespace ovcodes

void BrowseValuta() { ovlogic::run_list(ovcodes::valuta_browse(), Ovcodes::settings()); }

void UpdateValuta() {
  auto state = std::make_shared<ovcodes::FormState>();
  // Noted before the form runs, because the global request may have another value by the time
  // after_save needs to know what was asked.
  state->request = static_cast<rt::ui::Request>(GLOBALREQUEST);
  // The currency form keeps no window position of its own.
  ovlogic::run_form(ovcodes::form_with(state), nullptr);
  const rt::ui::Response answer = ovlogic::last_response();
  // A cancelled form stored nothing, and after a deletion there is no currency left to revalue.
  if (answer == rt::ui::Response::Completed && state->request != rt::ui::Request::Delete) {
    ovcodes::after_save(*state);
    // The question and the revaluation may have set a response of their own; the caller must get
    // the form's answer.
    ovlogic::set_response(answer);
  }
}
