// The options window of the CLIEOP03 payment file: own account, payment date and file, then
// the writer; the file number counts on only after a complete file.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovledger/ovledger.h"
#include "ovledger/receivables/clieop03.h"
#include "ovledger/receivables/payment_files.h"
#include "ovlogic/bank_checks.h"
#include "ovlogic/checks.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovledger::clieop03 {

namespace {

namespace ui = rt::ui;

// The binding names tie three places together: the entry is made under one, the handlers compare
// or look it up, and a refusal in the check names it.
constexpr const char* account_field = "?DGB:BANKREKENING";
constexpr const char* date_field = "?LOC:DATUM";
constexpr const char* file_field = "?LOC:BESTAND";

// The form's bindings and callbacks refer to this one object. A result still 0 at the end means no
// complete file was written, which also covers a cancelled window.
struct Values {
  bool collections = false;
  std::string account;
  std::int32_t date = 0;
  std::string file;
  std::int16_t number = 0;
  std::int16_t result = 0;
};

// A domestic number that fails the eleven test; a giro number is not tested.
bool fails_eleven_test(const std::string& account) {
  // The emptiness test must come first, because a[0] is read right after it. An empty account
  // therefore does not fail here and callers have to test for it themselves; "P123456" returns
  // false without reaching CHECK11PROEF.
  const std::string a = rt::stripped(account);
  return !a.empty() && a[0] != 'P' && a[0] != 'p' && Ovlogic::CHECK11PROEF(a) != 0;
}

ui::ControlSpec field_row(std::string prompt, const char* name, std::shared_ptr<ui::Binding> value,
                          std::string picture, int width, std::string tip) {
  // The prompt takes the entry's name plus a suffix, so "?LOC:DATUM" gets "?LOC:DATUM:Prompt".
  return ui::row({ui::prompt(std::move(prompt), std::string(name) + ":Prompt"),
                  ui::entry(name, std::move(value), std::move(picture)).width(width).tip(std::move(tip))});
}

// The lambdas capture v by reference, so v must outlive the returned declaration.
ui::SettingsFormDecl options_form(Values& v) {
  ui::SettingsFormDecl d{.procedure = "PresetTelebankierenClieop03",
                         .caption = payment_files::caption(v.collections)};
  d.ok_tip = "Opdrachten bestand aanmaken";
  d.tabs = {ui::tab(
      "Algemeen",
      {
          ui::string("?LOC:UITLEG1", "Met deze functie kunt u uw opdrachten exporteren naar CLIEOP03-formaat."),
          ui::string("?LOC:UITLEG2", "Vervolgens kunt u deze aanbieden via de software van uw bank."),
          field_row("&Eigen rekening:", account_field, ui::bind(v.account), "@s10", 60,
                    "Geef hier de bankrekening op waaraan het dagboek is gekoppeld"),
          ui::with_calendar(field_row(v.collections ? "&Incassodatum:" : "&Betaaldatum:", date_field, ui::bind(v.date),
                                      "@d6-b", 50, ""),
                            std::string(CON::SELECTDATE)),
          field_row("&Uitvoerbestand:", file_field, ui::bind(v.file), "@s80", 220,
                    "Geef hier de naam van het uitvoerbestand op"),
      })};
  d.on_open = [](ui::Window& w) {
    w.set_tooltip(w.id_of("?Annuleren"), "Opdracht annuleren");
    w.select(w.id_of(account_field));
  };
  // A failing number is wiped as soon as it is entered and the field selected again. An empty
  // field passes, so the user can still move on; the check below catches it later.
  d.on_accepted = [&v](ui::Window& w, const std::string& name) {
    if (name != account_field || !fails_eleven_test(v.account)) return;
    v.account.clear();
    w.display(w.id_of(account_field));
    w.select(w.id_of(account_field));
  };
  // Emptiness is tested before the eleven test, which lets an empty account through. A date equal
  // to today is accepted; only an earlier one is refused.
  d.check = [&v]() -> ui::Verdict {
    if (rt::stripped(v.account).empty()) {
      Ovlogic::FOUTIEVEINVOER("U heeft uw eigen bankrekening niet opgegeven.");
      return ui::refuse(account_field);
    }
    if (fails_eleven_test(v.account)) return ui::refuse(account_field);
    if (v.date < today()) return ui::refuse(date_field, "De opgegeven datum ligt in het verleden.");
    const std::string file = rt::stripped(v.file);
    if (file.empty()) return ui::refuse(file_field, "Geef hier de naam van het uitvoerbestand op");
    if (!payment_files::may_write(file)) return ui::refuse(file_field);
    return ui::passed();
  };
  d.save = [&v]() -> ui::Verdict {
    // The account typed serves this file only: the journal keeps its own.
    const std::string journal_account(DGB.BANKREKENING.str());
    // The writer is passed only the date, so the account and the path have to be in these globals
    // before the call.
    DGB.BANKREKENING = rt::stripped(v.account);
    BST::EXPORT = rt::stripped(v.file);
    const std::uint8_t outcome = ProcessTelebankierenClieOp03(v.date);
    // Put back before the outcome is looked at, so failure and success both leave the journal's
    // own account in the record.
    DGB.BANKREKENING = journal_account;
    if (outcome != 0) {
      payment_files::tell_failed();
      // The counter is not stored on this path, so the next run proposes the same number again.
      v.result = 0;
      return ui::passed();
    }
    (void)Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "ClieOp03Teller", std::to_string(v.number));
    // Returned and stored number are both v.number, even when the user typed another file name.
    v.result = v.number;
    return ui::passed();
  };
  return d;
}

}  // namespace

// 999 is the largest number that fits the three digits of the proposed file name.
std::int16_t next_file_number(std::string_view stored) { return payment_files::next_number(stored, 999); }

}  // namespace ovledger::clieop03

// The DBJ record must already hold the batch: its kind, date and journal are read from it. Returns
// the file number, or 0 without a file.
std::int16_t PresetTelebankierenClieop03(std::int32_t /*count*/, const rt::Decimal& /*total*/) {
  using namespace ovledger::clieop03;
  Values v;
  ovlogic::run_window({Relate::DAGBOEK, Relate::GROOTBOEKJOURNAAL, Relate::RELATIE}, Ovledger::settings(),
                      [&v](const ui::Call& call) {
    v.collections = rt::stripped(DBJ.OPDRACHT.str()) == "I";
    // The later of the two dates, so the proposal itself passes the date check: a batch dated last
    // week is offered with today's date.
    v.date = std::max<std::int32_t>(static_cast<std::int32_t>(DBJ.DATUM.get_int()), today());
    v.number = next_file_number(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "ClieOp03Teller"));
    // Number 7 gives "ClieOp03.007", 12 characters and the terminator; even the longest 16-bit
    // value, -32768, just fits in 16 bytes.
    char name[16];
    std::snprintf(name, sizeof name, "ClieOp03.%03d", static_cast<int>(v.number));
    v.file = (ovledger::payment_files::folder("ClieOp03Folder") / name).string();
    // Cleared before the key is filled, and again when the fetch fails, so the proposed account
    // comes from this journal or is empty, never from a record read earlier.
    DGB.clear();
    DGB.NUMMER = DBJ.DAGBOEK.value();
    if (Access::DAGBOEK->try_fetch(DGB.NummerKey) != rt::data::Status::Ok) DGB.clear();
    v.account = rt::stripped(DGB.BANKREKENING.str());
    const ui::SettingsFormDecl d = options_form(v);
    return ui::run_settings_form(d, call);
  });
  return v.result;
}
