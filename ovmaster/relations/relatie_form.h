#pragma once
// The form of one relation of kind "D", "C" or "P": called with GLOBALREQUEST 1, 2, 3 or 6 and
// the relation in the thread's RELATIE buffer; answers 1 (saved) or 2 in GLOBALRESPONSE.
//
// The form is declared here with its tabs, fields and rules per kind; the buttons that act on
// the relation (relatie_acties.h) and the lists on its tabs (relatie_lijsten.h) are added to
// the declaration by their own files, which find the tabs by their captions.

#include <string_view>

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

// The whole declaration of the form for `kind`, on the calling thread's buffers and managers.
rt::ui::FormDecl relatie_form(std::string_view kind);

}  // namespace ovmaster

void UpdateRelatie(std::string_view kind);
