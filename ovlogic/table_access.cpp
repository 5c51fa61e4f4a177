/*
 * Keeps one file manager per thread for each of five tables, and a process-wide count of BASISVAR
 * reads. Each access function passes its manager through with_errors before handing it out.
 */
#include "ovlogic/table_access.h"

#include <atomic>

#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/adopted.h"

namespace ovlogic {

namespace {

// The thread's manager over the thread's record buffer of the table, reporting through the
// adopted error object.
rt::FileManager& with_errors(rt::FileManager& file) {
  // Set on each access, because the manager outlives the call and the adopted object may differ by
  // then; with none adopted, the manager's setting is left alone.
  if (rt::ErrorObject* errors = adopted_errors()) file.set_errors(*errors);
  return file;
}

}  // namespace

namespace {
std::atomic<std::uint64_t> basisvar_read_count{0};
}  // namespace

// Relaxed order is enough: the count stays exact across threads and orders no other data.
void count_basisvar_read() { basisvar_read_count.fetch_add(1, std::memory_order_relaxed); }
std::uint64_t basisvar_reads() { return basisvar_read_count.load(std::memory_order_relaxed); }

rt::FileManager& basisvar_file() {
  // Built on the thread's first call and reused until the thread ends, so the returned reference
  // must not be handed to another thread.
  thread_local rt::FileManager file(BAV);
  return with_errors(file);
}

rt::FileManager& configuratie_file() {
  thread_local rt::FileManager file(CFG);
  return with_errors(file);
}

rt::FileManager& usersbev_file() {
  thread_local rt::FileManager file(USB);
  return with_errors(file);
}

rt::FileManager& iphold_file() {
  thread_local rt::FileManager file(IPH);
  return with_errors(file);
}

rt::FileManager& userstmp_file() {
  thread_local rt::FileManager file(UST);
  return with_errors(file);
}

}  // namespace ovlogic
