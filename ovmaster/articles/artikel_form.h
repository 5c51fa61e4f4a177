#pragma once
// The article form: one ARTIKEL row with its eight tabs, opened by the article list on its own
// thread with the request in GLOBALREQUEST and the article in the ARTIKEL buffer. Its side
// lists (artikel_lijsten.h), category tree (artikel_boom.h) and command buttons and actions
// (artikel_acties.h) are added to the declaration this file builds.

#include <memory>
#include <string>

#include "runtime/ui/kit/call.h"

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

// What the form's parts share while it is open.
struct ArtikelFormState {
  rt::ui::Request request = rt::ui::Request::None;  // the request the form took over
  std::string code;            // ART:Code the side lists are ranged on: as opened, then as saved
  bool code_unlocked = false;  // Ctrl+W pressed: the code entry takes a new code
  // Members the parts add go below, each with its comment.
};

// The declaration of the form on the calling thread's buffers.
rt::ui::FormDecl artikel_form();

// The state of the article form open on the calling thread; null when none is.
std::shared_ptr<ArtikelFormState> artikel_form_state();

}  // namespace ovmaster

void UpdateArtikel();
