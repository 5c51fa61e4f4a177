#pragma once
// The article form: one ARTIKEL row with its eight tabs, opened by the article list on its own
// thread with the request in GLOBALREQUEST and the article in the ARTIKEL buffer. Its side
// lists (artikel_lijsten.h), category tree (artikel_boom.h) and command buttons and actions
// (artikel_acties.h) are added to the declaration this file builds.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/ui/kit/call.h"

namespace rt::ui {
struct FormDecl;
struct FormTab;
class Window;
}  // namespace rt::ui

namespace ovmaster {

// What the form's parts share while it is open.
struct ArtikelFormState {
  rt::ui::Request request = rt::ui::Request::None;  // the request the form took over
  std::string code;            // ART:Code the side lists are ranged on: as opened, then as saved
  bool code_unlocked = false;  // Ctrl+W pressed: the code entry takes a new code
  // Members the parts add go below, each with its comment.

  // The form's own values (B).
  bool view = false;                   // only shown: nothing is saved
  std::int64_t price_unit_at_open = 0;  // ART:EenheidPrijs as opened, scaled (1,00 is 100)
  std::string reset_price = "0";       // LOC:ResetMagazijnprijs: "1" = the pending price is zero
  std::string supplier_name;           // LOC:Leverancier
  // Settings read at opening.
  bool caps_unit = false;              // "CAPSeenheid" 1
  bool price_unit_choice = false;      // "PrijseenheidKeuze" 1
  bool outer_ean = false;              // "EanOmverpakking" "1"
  // Rights blocked for the user (GETBEVOEGDHEID nonzero): sales history (205), purchase
  // history (310), stock and stock card (401), new warehouse price (405).
  bool refused_205 = false, refused_310 = false, refused_401 = false, refused_405 = false;
  // The code differs from `code`: the Prijzen and Talen tabs and the buttons of the windows
  // keyed by the article (histories, stock, stock card, composition, related articles) are
  // off from the next refresh on.
  bool code_changed = false;
  bool web_id_shown = false;           // WCKOPPELING has a row for the article (its id shown)
  std::string web_id;                  // WCK:Id as shown
  std::string nitrogen_text, phosphate_text;  // the feed texts beside the entries
  rt::ui::Window* window = nullptr;    // from before_show on
  // Refreshes what follows the buffer (names, the feed texts, the follow-up quantity, the
  // remembered code) and the window: the parts call it after a window they started returns.
  std::function<void()> refresh;
};

// The declaration of the form on the calling thread's buffers.
rt::ui::FormDecl artikel_form(const rt::ui::Call& call);

// The state of the article form open on the calling thread; null when none is.
std::shared_ptr<ArtikelFormState> artikel_form_state();

}  // namespace ovmaster

void UpdateArtikel();
