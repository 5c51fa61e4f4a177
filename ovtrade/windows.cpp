#include "ovtrade/windows.h"

#include "runtime/ui/kit/registry.h"

namespace ovtrade {

void register_windows() {
  rt::ui::register_windows("Ovtrade", {
      // Sales prices
  });
}

}  // namespace ovtrade
