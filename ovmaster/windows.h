#pragma once

namespace ovmaster {

// Registers the master-data library's declared windows (runtime/ui/kit/registry.h).
void register_windows();

}  // namespace ovmaster
