#pragma once

namespace ovpick {

// Registers the lookup library's declared windows (runtime/ui/kit/registry.h).
void register_windows();

}  // namespace ovpick
