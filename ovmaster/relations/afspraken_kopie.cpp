// ProcessCopyAfspraken: the window that copies one customer's price agreements to another, and
// the copy itself. The copy reads the source's rows before it writes anything, so the rows it
// adds never meet its own reading, and runs the delete and the adds as one transaction: the
// change triggers hand their web-shop and portal messages on at the commit, so a run that
// rolls back queues none.

#include "ovmaster/relations/afspraken_kopie.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/checks.h"
#include "ovlogic/lookups.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "ovpick/relatie.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

namespace ui = rt::ui;
using rt::data::Status;

// Cuts spaces at both ends only; inner spaces and tabs stay. For "  12 34 " the first kept place
// is 2 and the last 6, so 5 characters remain: "12 34". Text that is empty or all spaces returns
// early, as there is no first place to count from.
std::string blanks_cut(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// Reads the agreements of `relation` in key order, each in the buffer when `take` runs; false
// when a read failed.
template <class Take>
bool each_agreement(rt::FileManager& file, std::int32_t relation, Take take) {
  // With the buffer cleared and only the relation filled in, the reading starts where that
  // relation's rows begin in the key.
  PRA.clear();
  PRA.RELATIE = relation;
  file.set_from(PRA.RelatieKey);
  for (;;) {
    const Status st = file.try_next();
    // Running out of rows is a normal end and counts as success, also when take never ran.
    if (st == Status::RecordNotAvailable || st == Status::NoRecord) return true;
    if (st != Status::Ok) return false;
    // The key runs on into the next relation, so the first row of another one ends the loop. For
    // relation 12 and rows 12, 12, 15, take runs twice. It must not move the file, since try_next
    // goes on from where it stands.
    if (PRA.RELATIE.value() != relation) return true;
    take();
  }
}

// The relation's kind ("D"), or nothing when there is no such relation.
std::optional<std::string> kind_of_relation(std::int32_t number) {
  // Nothing also comes back when the manager is absent, the file does not open or the fetch fails
  // for another reason; copy_refusal words all of these as a relation that does not exist.
  rt::FileManager* file = Access::RELATIE;
  if (file == nullptr) return std::nullopt;
  const rt::OpenGuard use(*file, {.report = false, .keep_position = true});
  if (!use) return std::nullopt;
  REL.NUMMER = number;
  if (file->try_fetch(REL.NummerKey) != Status::Ok) return std::nullopt;
  return blanks_cut(REL.SOORT.str());
}

// The article goes before the group: a row with article "A100" is named "artikel A100", and one
// with a blank article and group 12 "artikelgroep 12".
std::string agreement_named(const PRIJSAFSPRAAK& row) {
  const std::string article = blanks_cut(row.ARTIKEL.str());
  if (!article.empty()) return "artikel " + article;
  return "artikelgroep " + std::to_string(row.GROEP.value());
}

// Opens each failure text of copy_agreements, mostly followed by "|" and the reason. It can say
// that nothing changed because each return that uses it comes without a successful commit.
constexpr const char* copy_not_done = "De afspraken zijn niet gekopieerd; er is niets gewijzigd.";

}  // namespace

// An empty text means the copy may go ahead. The two tests on the numbers alone come first, as
// they need no reading. Only the target must be of kind "D"; the source just has to exist, so a
// source of 0 is looked up like any other number.
std::string copy_refusal(std::int32_t from, std::int32_t to) {
  if (to == 0) return "Geef de klant op naar wie de afspraken worden gekopieerd.";
  if (to == from) return "De afspraken kunnen niet naar dezelfde klant worden gekopieerd.";
  const std::optional<std::string> kind = kind_of_relation(to);
  if (!kind) return "Klant " + std::to_string(to) + " bestaat niet.";
  if (*kind != "D")
    return "Relatie " + std::to_string(to) + " is geen klant: afspraken kunnen alleen naar een klant worden gekopieerd.";
  if (!kind_of_relation(from)) return "Klant " + std::to_string(from) + " bestaat niet.";
  return {};
}

// Returns an empty text on success and the message to show otherwise. It does not compare or look
// up the two numbers itself: the caller must have put them through copy_refusal first, as the
// window's check does.
std::string copy_agreements(std::int32_t from, std::int32_t to) {
  rt::FileManager* file = Access::PRIJSAFSPRAAK;
  if (file == nullptr) return copy_not_done;
  const rt::OpenGuard use(*file, {.report = false, .keep_position = true});
  if (!use) return std::string(copy_not_done) + "|De prijsafspraken kunnen niet worden geopend.";
  // Declared after the open guard and so destroyed before it: on an early return the transaction
  // ends while the file is still held open.
  rt::Transaction tx({file});
  if (tx.status() != Status::Ok)
    return std::string(copy_not_done) + "|Er kan geen transactie worden gestart" +
           (tx.error_text().empty() ? std::string(".") : " (" + tx.error_text() + ").");

  // The source's rows are cloned because each read overwrites the one PRA buffer. Of the target's
  // rows the position is enough, as each is read again before it is deleted.
  std::vector<std::unique_ptr<rt::Record>> copies;
  std::vector<rt::RecordPosition> old;
  if (!each_agreement(*file, from, [&] { copies.push_back(PRA.clone()); }) ||
      !each_agreement(*file, to, [&] { old.push_back(file->position()); }))
    return std::string(copy_not_done) + "|De prijsafspraken kunnen niet worden gelezen.";
  // Reading the row back puts it in PRA, where the delete and the message find it. The target
  // keeps none of its own agreements: with 3 at the source and 5 at the target it ends with 3, and
  // with none at the source it ends with none.
  for (const rt::RecordPosition& at : old) {
    if (file->try_reget(at) != Status::Ok || file->try_delete_record() != Status::Ok)
      return std::string(copy_not_done) + "|De afspraak voor " + agreement_named(PRA) + " van klant " + std::to_string(to) +
             " kan niet worden verwijderd.";
  }
  for (const std::unique_ptr<rt::Record>& row : copies) {
    // The whole row is copied first and the two fields set after it; the other way round, the
    // source's number and date would come back.
    PRA.copy_from(*row);
    PRA.RELATIE = to;
    PRA.MUTATIEDATUM = rt::today();
    if (file->try_insert() != Status::Ok) {
      const std::string why = file->refused_text();
      return std::string(copy_not_done) + "|De afspraak voor " + agreement_named(PRA) + " kan niet worden toegevoegd" +
             (why.empty() ? std::string(".") : ": " + why);
    }
  }
  // Until this succeeds none of the deletes and adds is final, so a failure here is reported like
  // the earlier ones.
  if (tx.commit() != Status::Ok)
    return std::string(copy_not_done) + "|De wijzigingen kunnen niet worden vastgelegd" +
           (tx.error_text().empty() ? std::string(".") : " (" + tx.error_text() + ").");
  return {};
}

namespace {

// The form's entries and functions refer to this object, so it must stay in place for as long as
// the form runs.
struct CopyWindowValues {
  std::int32_t from = 0;
  std::int32_t to = 0;
  std::string source_name;
  // Set by check once the user has said yes, and required by save.
  bool confirmed = false;
  // Null until the window opens; save tests it before use.
  ui::Window* window = nullptr;
};

// The declaration keeps references to v and call in its functions, so both must outlive it.
ui::SettingsFormDecl copy_window_decl(CopyWindowValues& v, const ui::Call& call) {
  ui::SettingsFormDecl d{.procedure = "ProcessCopyAfspraken",
                         .caption = "Prijs-,korting- en staffelafspraken kopiëren",
                         .icon = "Icons\\copy.ico"};
  d.ok_tip = "Afspraken kopiëren";
  d.tabs = {ui::tab(
      "Algemeen",
      {
          ui::row({ui::image("?Info", "Icons\\information.ico"),
                   ui::group("", {ui::string("?Uitleg1", "Met deze functie kopieert u de prijsafspraken van klant A naar"),
                                  ui::string("?Uitleg2", "klant B. (de bestaande afspraken worden overschreven)")})}),
          ui::row({ui::prompt("Van klant:", "?LOC:VAN:Prompt"),
                   ui::entry("?LOC:VAN", ui::bind(v.from), "@n_8").width(40).read_only(),
                   ui::string("?NAAM", ui::bind(v.source_name))}),
          ui::row({ui::prompt("Naar klant:", "?LOC:NAAR:Prompt"),
                   ui::entry("?LOC:NAAR", ui::bind(v.to), "@n_8b").width(40),
                   ui::button("?CALLLOOKUP:NAAR", "").icon("Icons\\magnifier.ico").tip("Selecteer een klant").width(14).lookup(),
                   ui::string("?REL:NAAM", ui::bind([&v] { return Ovlogic::LOOKUPRELATIE(v.to); }, nullptr))}),
      })};

  // An unknown number opens the customers' lookup; a chosen customer replaces it, a cancelled
  // choice puts the cursor back on the entry. The button opens it at the number typed.
  const auto choose = [&v, &call](ui::Window& w, bool only_unknown) {
    // After typing, 0 or a number with a known name needs no lookup. The button passes false and
    // opens the lookup whatever was typed.
    if (only_unknown && (v.to == 0 || !Ovlogic::LOOKUPRELATIE(v.to).empty())) return;
    // REL carries the number both ways: the typed one into the lookup and the chosen one back out
    // of it.
    REL.clear();
    REL.NUMMER = v.to;
    if (call.call_procedure(SelectRelatie, "K", ui::Request::Select) ==
        ui::Response::Completed)
      v.to = static_cast<std::int32_t>(REL.NUMMER.value());
    else if (only_unknown)
      w.select(w.id_of("?LOC:NAAR"));
    // Shows the new number, and the name that is looked up from it, after a choice as well as
    // after a cancel.
    w.display();
  };
  // Kept because save is called without the window and needs it to show that the copy is busy.
  d.on_open = [&v](ui::Window& w) { v.window = &w; };
  d.on_accepted = [choose](ui::Window& w, const std::string& name) {
    if (name == "?LOC:NAAR") choose(w, true);
    if (name == "?CALLLOOKUP:NAAR") choose(w, false);
  };
  d.check = [&v]() -> ui::Verdict {
    // Cleared first, so a yes to an earlier attempt does not count for this one, which may have
    // another target.
    v.confirmed = false;
    if (const std::string refusal = copy_refusal(v.from, v.to); !refusal.empty()) {
      Ovlogic::FOUTIEVEINVOER(refusal);
      return ui::refuse("?LOC:NAAR");
    }
    // Asked only once the numbers have passed, so the user never confirms a copy that would be
    // refused straight away.
    if (!ovlogic::ask({.title = "Kopiëren",
                       .text = "Weet u zeker dat u de afspraken wilt kopiëren?",
                       .icon = rt::MessageIcon::Question}))
      return ui::refuse("?LOC:NAAR");
    v.confirmed = true;
    return ui::passed();
  };
  d.save = [&v]() -> ui::Verdict {
    if (!v.confirmed) return ui::refuse("?LOC:NAAR");
    // The busy state is published before the copy starts, because the copy then runs inside this
    // same call until it is done.
    if (v.window != nullptr) {
      v.window->set_busy(true);
      v.window->publish();
    }
    const std::string error = copy_agreements(v.from, v.to);
    // Ended before the result is looked at, so the window is no longer busy when an error message
    // appears.
    if (v.window != nullptr) v.window->set_busy(false);
    if (error.empty()) return ui::passed();
    ovlogic::tell(
        {.title = "Fout", .text = error, .icon = rt::MessageIcon::Stop, .buttons = rt::MessageButtons::Ok});
    return ui::refuse("?LOC:NAAR");
  };
  return d;
}

}  // namespace

}  // namespace ovmaster

// Takes the customer as text and opens the window even when that gives no usable number; v.from is
// then 0 and the name stays empty.
void ProcessCopyAfspraken(std::string_view source) {
  ovlogic::run_window({Relate::PRIJSAFSPRAAK, Relate::RELATIE}, Ovmaster::settings(), [&](const rt::ui::Call& call) {
    ovmaster::CopyWindowValues v;
    const std::string number = ovmaster::blanks_cut(source);
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    // The whole text must be one number from 1 to INT32_MAX. " 1234 " gives 1234, while "12a"
    // (digits not to the end), "-5" and a blank text leave 0. Reading into 64 bits lets 3000000000
    // parse and then fail the range test instead of being cut down to a wrong number.
    if (ec == std::errc() && end == number.data() + number.size() && n > 0 && n <= INT32_MAX)
      v.from = static_cast<std::int32_t>(n);
    REL.NUMMER = v.from;
    if (v.from != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok)
      v.source_name = ovmaster::blanks_cut(REL.NAAM.str());
    // Runs the form while v is still in scope, which the references in the declaration need.
    return rt::ui::run_settings_form(ovmaster::copy_window_decl(v, call), call);
  });
}
