#pragma once
// The document layouts' list "Variabele lay-outs" (all layouts, or in a lookup those of one
// kind that the open administration may use), the header form of one layout, and the window
// that copies a layout with all its rows under a new number. Each takes its request from
// GLOBALREQUEST and answers in GLOBALRESPONSE (see ovlogic/windows.h).

#include <cstdint>
#include <string_view>

#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"

namespace ovadmin {

// `kind`: a kind letter, or empty for every layout of every administration.
rt::ui::ListDecl layout_browse(std::string_view kind = {});
rt::ui::FormDecl layout_form();
// The copy of the layout in the buffer; `number` is the number proposed, as text.
rt::ui::FormDecl layout_copy_form(std::string_view number);
// The print-once flag of the added control in the LAYOUTCONTROL buffer; only a change.
rt::ui::FormDecl layout_control_form();

}  // namespace ovadmin
