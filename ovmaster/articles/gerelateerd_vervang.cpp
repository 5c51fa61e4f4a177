// WindowVervangGerelateerdArtikel: another article in place of one related article, in every
// relation. The rows are found first and then changed in one transaction, so that the walk
// never meets a row it changed itself and a row the store refuses leaves every row as it was.
// Each row's web-shop and portal messages go out at the commit, with the old main and related
// article the row was written with.

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/gerelateerd_artikel.h"
#include "ovmaster/ovmaster.h"
#include "ovpick/artikel.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovmaster {

namespace {

namespace ui = rt::ui;
using rt::data::Status;
using ui::Next;

bool same_code(std::string_view a, std::string_view b) { return rt::upper(rt::rtrim(a)) == rt::upper(rt::rtrim(b)); }

// The hand-over values blanked however the run ends.
struct HandOver {
  ~HandOver() {
    B2B::SAVEGERELATEERDPARENT.clear();
    B2B::SAVEGERELATEERDCHILD.clear();
  }
};

}  // namespace

Replacement replace_related(std::string_view old_code, std::string_view new_code) {
  Replacement r;
  const std::string from = rt::rtrimmed(old_code), to = rt::rtrimmed(new_code);
  rt::FileManager& rows = *Access::GERELATEERDARTIKEL;
  const rt::OpenGuard use({Access::ARTIKEL, &rows}, {.report = false});
  if (!use) {
    r.refusal = "(volledig) bijgewerkt|De gerelateerde artikelen kunnen niet worden geopend.";
    return r;
  }
  ART.clear();
  ART.CODE = to;
  if (to.empty() || Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) {
    r.refusal = "gevonden";
    return r;
  }
  if (ART.WEB.value() == 0 && ART.ONLINE.value() == 0) {
    r.refusal = "online beschikbaar";
    return r;
  }

  std::vector<rt::RecordPosition> found;
  GRA.clear();
  GRA.ARTIKEL = from;
  rows.set_from(GRA.ArtikelKey);
  for (;;) {
    const Status st = rows.try_next();
    if (st == Status::RecordNotAvailable || st == Status::NoRecord) break;
    if (st != Status::Ok) {
      r.refusal = "(volledig) bijgewerkt|De gerelateerde artikelen kunnen niet worden gelezen.|Er is niets gewijzigd.";
      return r;
    }
    if (!same_code(GRA.ARTIKEL.str(), from)) break;
    found.push_back(rows.position());
  }

  const HandOver blanked;
  rt::Transaction tx({&rows});
  if (tx.status() != Status::Ok) {
    r.refusal = "(volledig) bijgewerkt|Er kan geen transactie worden gestart (" + tx.error_text() + ").|Er is niets gewijzigd.";
    return r;
  }
  for (const rt::RecordPosition& at : found) {
    // A row another user changed or deleted since it was found counts as refused.
    Status st = rows.try_reget(at);
    const std::string main = rt::rtrimmed(GRA.GERELATEERD.str());
    const std::int64_t position = GRA.VOLGORDE.value();
    if (st == Status::Ok && !same_code(GRA.ARTIKEL.str(), from)) st = Status::RecordChanged;
    if (st == Status::Ok) {
      B2B::SAVEGERELATEERDPARENT = main;
      B2B::SAVEGERELATEERDCHILD = from;
      GRA.ARTIKEL = to;
      st = rows.try_update();
    }
    if (st != Status::Ok) {
      tx.rollback();
      const std::string why = rows.refused_text();
      r.count = 0;
      r.refusal = "(volledig) bijgewerkt|De relatie met hoofdartikel " + main + " (nr. " + std::to_string(position) +
                  ") kan niet worden gewijzigd" + (why.empty() ? std::string(".") : ": " + why) + "|Er is niets gewijzigd.";
      return r;
    }
    ++r.count;
  }
  if (tx.commit() != Status::Ok) {
    r.count = 0;
    r.refusal = "(volledig) bijgewerkt|De wijzigingen kunnen niet worden vastgelegd (" + tx.error_text() +
                ").|Er is niets gewijzigd.";
  }
  return r;
}

namespace {

// The window: the old article, the new one with its lookup, and the result of a run.
class ReplaceWindow final : public ui::WindowManager {
public:
  ReplaceWindow(ui::Window& w, std::string old_code, std::string& new_code)
      : WindowManager(w, "WindowVervangGerelateerdArtikel"), old_(std::move(old_code)), new_(new_code) {
    set_ok_control(w.id_of("?OK"));
    set_cancel_control(w.id_of("?Annuleren"));
  }

  bool done = false;

  Next take_accepted(const ui::Event& e) override {
    const std::string& name = window().control(e.control).name;
    if (name == "?LOC:Nieuw") {
      choose(true);
      return Next::Handled;
    }
    if (name == "?CallLookup") {
      choose(false);
      return Next::Handled;
    }
    return WindowManager::take_accepted(e);
  }

  Next take_completed() override {
    ui::Window& w = window();
    const Replacement r = replace_related(old_, new_);
    if (!r.refusal.empty()) {
      ovlogic::tell({.title = "Fout",
                     .text = "Het gekozen artikel is niet " + r.refusal,
                     .icon = rt::MessageIcon::Stop});
      w.select(w.id_of("?LOC:Nieuw"));
      return Next::Handled;
    }
    done = true;
    for (const char* c : {"?Door", "?LOC:Nieuw", "?CallLookup"}) w.disable(w.id_of(c));
    w.hide(w.id_of("?Omschrijving"));
    w.set_text(w.id_of("?Resultaat"), "Er zijn " + std::to_string(r.count) + " gerelateerde artikelen vervangen.");
    w.unhide(w.id_of("?Resultaat"));
    w.hide(w.id_of("?OK"));
    w.set_text(w.id_of("?Annuleren"), "Klaar");
    w.display();
    return Next::Handled;
  }

private:
  // An unknown code (`only_unknown`) or the button opens the article lookup; a chosen article
  // replaces the entry, a cancelled choice of an unknown code puts the cursor back on it.
  void choose(bool only_unknown) {
    ui::Window& w = window();
    if (only_unknown) {
      const std::string code = rt::rtrimmed(new_);
      if (code.empty()) return;
      ART.clear();
      ART.CODE = code;
      if (Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok) {
        w.display();
        return;
      }
    }
    ART.clear();
    ART.CODE = rt::rtrimmed(new_);
    if (ovlogic::call_window([] { SelectArtikel(""); }, ui::Request::Select) == ui::Response::Completed)
      new_ = rt::rtrimmed(ART.CODE.str());
    else if (only_unknown)
      w.select(w.id_of("?LOC:Nieuw"));
    w.display();
  }

  std::string old_;
  std::string& new_;
};

}  // namespace

}  // namespace ovmaster

void WindowVervangGerelateerdArtikel() {
  namespace ui = rt::ui;
  const std::string old_code = rt::rtrimmed(GRA.ARTIKEL.str());
  ovlogic::run_window({Relate::ARTIKEL, Access::GERELATEERDARTIKEL}, Ovmaster::settings(), [&](const ui::Call& call) {
    std::string new_code;
    const std::string old_description = ovmaster::article_description(old_code);
    ui::WindowSpec spec{.caption = "Vervang artikel " + old_code + " " + old_description,
                        .icon = "Icons\\database_edit.ico"};
    spec.controls = {
        ui::string("?Tekst1", "Met deze functie wordt bij elke configuratie van gerelateerde artikelen"),
        ui::string("?Tekst2", "het (bij)artikel " + old_code + " vervangen door het artikel dat u hieronder opgeeft."),
        ui::row({ui::prompt("Door:", "?Door"), ui::entry("?LOC:Nieuw", ui::bind(new_code), "@s14").width(60),
                 ui::button("?CallLookup", "").icon("Icons\\magnifier.ico").tip("Selecteer een artikel").width(14).lookup(),
                 ui::string("?Omschrijving", ui::bind([&new_code] { return ovmaster::article_description(new_code); }, nullptr))}),
        ui::string("?Resultaat", "").hidden(),
        ui::row({ui::button("?OK", "OK").default_button(), ui::button("?Annuleren", "Annuleren")}),
    };
    ui::Window w(spec);
    ovmaster::ReplaceWindow m(w, old_code, new_code);
    m.set_settings(call.settings);
    m.run();
    return m.done ? ui::Response::Completed : ui::Response::Cancelled;
  });
}
