#pragma once
// The declarations of the administrations' list and form (BROWSEBASIS, UPDATEBASIS), built on
// the thread that runs them.

#include <string_view>

#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"

namespace ovadmin {

rt::ui::ListDecl basis_browse(std::string_view argument = {});
rt::ui::FormDecl basis_form();

}  // namespace ovadmin
