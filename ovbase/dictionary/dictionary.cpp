/*
 * Brings the register functions of all table groups together in a single step that fills the data
 * dictionary.
 */
#include "ovbase/dictionary/dictionary.h"

#include <mutex>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/crm_tables.h"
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

namespace ovbase {

// Threads that call this at the same time wait until the first one has finished, so each returns
// to a filled dictionary. If a group throws, the flag stays unset, the exception reaches the
// caller and the next call starts again from the first group.
void register_all_tables() {
  static std::once_flag once;
  std::call_once(once, [] {
    register_session_tables();
    register_layout_tables();
    register_relation_tables();
    register_code_tables();
    register_terms_tables();
    register_crm_tables();
    register_agri_tables();
    register_article_tables();
    register_price_tables();
    register_stock_tables();
    register_sync_tables();
    register_category_tables();
    register_sales_tables();
    register_purchase_tables();
    register_ledger_tables();
    register_receivables_tables();
  });
}

}  // namespace ovbase
