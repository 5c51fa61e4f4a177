/*
 * Looks for a received but unbooked line of one purchase document by walking REGEL through the
 * shared buffer, which it then puts back.
 */
#include "ovlogic/purchase_orders.h"

#include <memory>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "runtime/data/file_manager.h"

namespace ovlogic {

bool has_received_lines(std::int32_t id) {
  bool any = false;
  rt::FileManager& lines = *Access::REGEL;
  const rt::FileManager::State kept = lines.save_state();
  const std::unique_ptr<rt::Record> buffer = REG.clone();
  REG.clear();
  REG.INKOOPID = id;
  lines.set_from(REG.InkoopKey);
  // Stops at the first match, at another document's line or at a failed read.
  while (!any && lines.try_next() == rt::data::Status::Ok && REG.INKOOPID.value() == id)
    any = REG.MAGAZIJNDATUM.get_int() == 0 && !REG.GELEVERD.value().is_zero();
  REG.copy_from(*buffer);
  lines.restore_state(kept);
  return any;
}

}  // namespace ovlogic
