#pragma once

namespace ovcontact {

// Registers the customer relationship library's declared windows (runtime/ui/kit/registry.h).
void register_windows();

}  // namespace ovcontact
