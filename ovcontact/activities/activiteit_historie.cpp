/*
 * Shows the activities that share one BINDING number as a list, with the note of the highlighted
 * one beside it, and opens the activity form on them. The declaration's callbacks share a small
 * state holding the chain's number and whether the list was opened only to look. As the
 * highlighted row changes owner, the buttons are set again from the level at which that owner
 * shares his agenda.
 */
#include "ovcontact/activities/activiteit_historie.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>

#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcontact/activities/activiteit_form.h"
#include "ovcontact/ovcontact.h"
#include "ovlogic/agenda.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovcontact {

namespace {

using rt::ui::ListHandle;
using rt::ui::Request;
using rt::ui::Response;

// The number arrives as text. Spaces are trimmed at both ends because from_chars does not skip
// them; text without a leading number gives 0.
std::int32_t number_of(std::string_view text) {
  text = rt::rtrim(text);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::int32_t n = 0;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}

struct HistoryState {
  std::int32_t chain = 0;
  bool viewing = false;  // the list itself was opened to look only
};

}  // namespace

// Level 0 allows nothing, level 1 only looking, and level 2 or higher everything.
HistoryButtons history_buttons(int level) {
  const bool change = level >= 2;
  return {.insert = change, .change = change, .remove = change, .view = level >= 1};
}

rt::ui::ListDecl activiteit_historie(std::string_view binding) {
  auto st = std::make_shared<HistoryState>();
  st->chain = number_of(binding);
  rt::ui::ListDecl d;
  d.procedure = "BrowseActiviteitHistorie";
  d.access = Access::ACTIVITEIT;
  d.relate = Relate::ACTIVITEIT;
  d.caption = "Historie";
  d.select_caption = "Selecteer een taak of afspraak";
  d.columns = {
      {.header = "Datum", .field = &ACT.DATUMSTART, .width = 50, .picture = "@d6-b", .align = rt::ui::Align::Right,
       .header_align = rt::ui::Align::Center, .icon = rt::ui::bind(ACT.MARKER)},
      {.header = "Onderwerp", .field = &ACT.ONDERWERP, .width = 160},
      {.header = "Gebruiker", .field = &USR.NAAM, .width = 120},
  };
  d.icons = {"Icons\\bolpaars.ico", "Icons\\bolblauw.ico", "Icons\\bolgroen.ico",
             "Icons\\bolgeel.ico",  "Icons\\boloranje.ico", "Icons\\bolrood.ico"};
  // Each activity's user code is looked up in USERS, which supplies the name for the third column.
  d.joins = {{.table = Access::USERS, .key = &USR.CodeKey, .fields = {"GEBRUIKER"}}};
  d.orders = {{.tab = "Algemeen", .key = &ACT.BindingKey, .locator = false}};
  d.conditions = rt::Filter::where(ACT.BINDING, rt::Filter::Op::Eq, std::int64_t{st->chain});
  d.tips = {.insert = "Een nieuwe taak of afspraak aanmaken",
            .change = "Geselecteerde taak of afspraak wijzigen",
            .remove = "Geselecteerde taak of afspraak verwijderen",
            .view = "Geselecteerde taak of afspraak raadplegen"};
  d.print = false;
  d.close_text = "Sluiten";
  // The note of the highlighted activity beside the rows.
  d.panel = rt::ui::ListPanel{.controls = {rt::ui::text_box(ACT.NOTITIE, 8).read_only().width(160)},
                              .on_row = [](ListHandle&, bool) {}};
  // An activity of a colleague is changed only as far as his agenda is shared.
  d.on_buttons = [st](ListHandle& h) {
    rt::ui::Window& w = h.window();
    // Once set this is never cleared, so the list stays read-only for as long as it is open.
    if (h.request() == Request::View) st->viewing = true;
    const auto* row = static_cast<const ACTIVITEIT*>(h.selected_row());
    // Without a highlighted row there is no owner to ask about, and the buttons keep the state
    // they had.
    if (row == nullptr) return;
    const HistoryButtons b = history_buttons(Ovlogic::GETGEDEELDEAGENDA(row->GEBRUIKER.str()));
    w.enable(w.id_of("?Toevoegen"), b.insert && !st->viewing);
    w.enable(w.id_of("?Wijzigen"), b.change && !st->viewing);
    w.enable(w.id_of("?Verwijderen"), b.remove && !st->viewing);
    w.enable(w.id_of("?Raadplegen"), b.view);
  };
  d.form_call = [st](Request r, ListHandle&) {
    if (st->viewing) return Response::Cancelled;
    // A new activity joins the chain; the user, day and time are the user's to choose.
    if (r == Request::Insert) {
      // Clearing also empties the user, so the code read below is blank and the form opens without
      // an owner, day or time. For the other requests the buffer must keep the chosen activity, as
      // the form works on it.
      ACT.clear();
      ACT.BINDING = st->chain;
    }
    const std::string user(rt::rtrim(ACT.GEBRUIKER.str()));
    const auto binding = static_cast<std::int32_t>(ACT.BINDING.value());
    return ovlogic::call_window([&] { UpdateActiviteit(user, binding, 0, 0, 0); }, r);
  };
  return d;
}

}  // namespace ovcontact

void BrowseActiviteitHistorie(std::string_view binding) {
  ovlogic::run_list(ovcontact::activiteit_historie(binding), Ovcontact::settings());
}
