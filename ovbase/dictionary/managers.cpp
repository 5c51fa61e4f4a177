/*
 * Expands the one table list three times: into the Access pointers, the Relate pointers and an
 * array of accessor functions that every operation here loops over. Setup first makes a file
 * manager and relation manager per table, then sets the error object and publishes the Access
 * pointers. The relation manager is the way back to its file manager, so teardown and error
 * changes go through Relate. A flag per thread makes repeated setup or teardown harmless.
 */
#include "ovbase/dictionary/managers.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/sync_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "runtime/data/relation_manager.h"

namespace Access {
#define OVBASE_DEFINE_ACCESS(label, prefix) thread_local rt::FileManager* label = nullptr;
OVBASE_TABLES(OVBASE_DEFINE_ACCESS)
#undef OVBASE_DEFINE_ACCESS
}  // namespace Access

namespace Relate {
#define OVBASE_DEFINE_RELATE(label, prefix) thread_local rt::RelationManager* label = nullptr;
OVBASE_TABLES(OVBASE_DEFINE_RELATE)
#undef OVBASE_DEFINE_RELATE
}  // namespace Relate

namespace ovbase {

namespace {

// One table's thread-local objects. They are reached through functions because the address of
// a thread-local object is the calling thread's own, known only on that thread.
struct TableSlots {
  rt::Record& (*record)();
  // Returns the address of the pointer, not its value, so that setup and teardown can assign it.
  rt::FileManager** (*access)();
  rt::RelationManager** (*relate)();
};

#define OVBASE_TABLE_SLOTS(label, prefix)                     \
  TableSlots{[]() -> rt::Record& { return ::prefix; },        \
             []() -> rt::FileManager** { return &Access::label; }, \
             []() -> rt::RelationManager** { return &Relate::label; }},
// Can be constexpr because the lambdas capture nothing and become plain function pointers; no
// thread-local address is taken until one is called.
constexpr TableSlots all_tables[] = {OVBASE_TABLES(OVBASE_TABLE_SLOTS)};
#undef OVBASE_TABLE_SLOTS

constexpr std::size_t table_count = std::size(all_tables);
// Changing the number of tables in the list stops compilation here until this count is changed
// too.
static_assert(table_count == 108);

// The managers are made and set up in groups of this many tables, one group after the other.
constexpr std::size_t group_size = 20;

// Runs in list order. With 108 tables there are five groups of 20 and a last one of 8, indexes 100
// to 107, where std::min cuts off the end.
template <class Step>
void by_groups(Step step) {
  for (std::size_t first = 0; first < table_count; first += group_size) {
    const std::size_t end = std::min(first + group_size, table_count);
    for (std::size_t i = first; i < end; ++i) step(all_tables[i]);
  }
}

thread_local bool t_ready = false;

}  // namespace

void init_thread_managers(rt::ErrorObject& errors) {
  if (t_ready) return;
  // The managers find each other's tables by label in the dictionary.
  register_all_tables();
  try {
    by_groups([](const TableSlots& t) {
      // Owned here until the relation manager exists: if that constructor throws, the slot is
      // still null and teardown could not find this object to delete it.
      auto file = std::make_unique<rt::FileManager>(t.record());
      *t.relate() = new rt::RelationManager(*file);
      file.release();
    });
    by_groups([&errors](const TableSlots& t) {
      rt::FileManager& file = (*t.relate())->file();
      file.set_errors(errors);
      *t.access() = &file;
    });
  } catch (...) {
    // Teardown returns at once while the flag is false, so it is raised first; teardown lowers it
    // again and a later call can start afresh.
    t_ready = true;
    kill_thread_managers();
    throw;
  }
  t_ready = true;
}

void kill_thread_managers() {
  if (!t_ready) return;
  by_groups([](const TableSlots& t) {
    rt::RelationManager* relate = *t.relate();
    // Null for the tables that an interrupted setup did not reach.
    if (!relate) return;
    // Must be fetched before the relation manager is deleted, since it is reached through it.
    rt::FileManager* file = &relate->file();
    *t.access() = nullptr;
    *t.relate() = nullptr;
    delete relate;
    delete file;
  });
  t_ready = false;
}

void set_thread_errors(rt::ErrorObject& errors) {
  if (!t_ready) return;
  by_groups([&errors](const TableSlots& t) { (*t.relate())->file().set_errors(errors); });
}

bool thread_managers_ready() { return t_ready; }

}  // namespace ovbase
