#include "ovledger/windows.h"

#include "runtime/ui/kit/registry.h"

namespace ovledger {

void register_windows() {
  rt::ui::register_windows("Ovledger", {});
}

}  // namespace ovledger
