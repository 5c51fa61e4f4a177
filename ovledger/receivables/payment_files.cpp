/*
 * Settles where an export file of payment or collection orders goes, which number it gets and
 * whether it may replace an existing file, and reports progress and failure to the user. The
 * functions stand on their own and share no state; the progress window belongs to the Progress
 * object and lives as long as it does.
 */
#include "ovledger/receivables/payment_files.h"

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/ini.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"

namespace ovledger::payment_files {

namespace fs = std::filesystem;

std::string caption(bool collections) {
  return collections ? "Incasso-opdrachten exporteren" : "Betalingsopdrachten exporteren";
}

// Tries the administration's own setting first, then the workstation's "ExportFolder". The working
// folder is handed along as the base of that second setting: SYSDIR, or the current directory
// where SYSDIR is empty.
fs::path folder(std::string_view setting) {
  const std::string own = rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), setting));
  if (!own.empty()) return fs::path(own);
  std::string working = GLO::SYSDIR.get();
  if (working.empty()) {
    std::error_code ec;
    working = fs::current_path(ec).string();
  }
  const std::string ini = CON::VOORKEUREN.get();
  return fs::path(rt::stripped(ini.empty() ? ovlogic::setting_default(ovlogic::appset_setting("ExportFolder"), working)
                                           : ovlogic::read_appset(rt::IniFile(ini), "ExportFolder", working)));
}

// With `last` 99, "41" gives 42 and "99" gives 1. The narrowing cast fits because n + 1 is taken
// only for n below `last`.
std::int16_t next_number(std::string_view stored, std::int16_t last) {
  const std::int64_t n = ovlogic::setting_integer(stored, 0, last);
  return static_cast<std::int16_t>(n >= last ? 1 : n + 1);
}

// A path whose existence cannot be checked counts as absent, so no question is asked for it.
bool may_write(const std::string& file) {
  std::error_code ec;
  return !fs::exists(fs::path(file), ec) ||
         ovlogic::ask({.title = "Bestand bestaat al",
                       .text = "Het bestand " + file + " bestaat al, wilt u dit overschrijven?",
                       .icon = rt::MessageIcon::Question,
                       .buttons = rt::MessageButtons::YesNo,
                       .default_answer = rt::MessageAnswer::No});
}

bool Progress::go_on(std::size_t done, std::size_t of) {
  if (!shown_)
    shown_.emplace(caption(collections_), rt::ui::WorkProgress::Cancellable{
                                              .tip = "Opdracht annuleren", .status = {}, .percent_suffix = " Voltooid"});
  // Reported before the stop is read, so the count is up to date even on the call that returns
  // false.
  shown_->report(static_cast<std::int64_t>(done), static_cast<std::int64_t>(of));
  return !shown_->cancelled();
}

void tell_failed() {
  ovlogic::tell({.title = "Export mislukt",
                 .text = "De opdrachten zijn niet juist aangemaakt, probeer het opnieuw.",
                 .icon = rt::MessageIcon::Exclamation});
}

}  // namespace ovledger::payment_files
