#pragma once
// The users' list and form as declarations of the window kit (BROWSEUSERS, UPDATEUSERS and
// UPDATEUSERSBLK themselves are declared in ovadmin/ovadmin.h).

#include <string_view>

#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"

namespace ovadmin {

rt::ui::ListDecl users_browse(std::string_view argument = {});
// The user form for `request`, which decides what may be changed.
rt::ui::FormDecl users_form_for(rt::ui::Request request);
// The same for a change, as the registry of declared windows builds it.
rt::ui::FormDecl users_form();

}  // namespace ovadmin
