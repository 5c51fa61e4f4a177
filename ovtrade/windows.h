#pragma once

namespace ovtrade {

// Registers the trade library's declared windows (runtime/ui/kit/registry.h).
void register_windows();

}  // namespace ovtrade
