#include "ovlogic/price_reading.h"

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"

namespace ovlogic {

namespace {

using rt::data::Status;

// The thread's manager of the table where the thread has one; else one of this library's own
// over the same buffer (a thread that the root library gave no managers, such as a test's).
template <class Table>
rt::FileManager& price_manager(rt::FileManager* thread_manager, Table& buffer) {
  if (thread_manager != nullptr) return *thread_manager;
  thread_local rt::FileManager own(buffer);
  if (rt::ErrorObject* errors = adopted_errors()) own.set_errors(*errors);
  return own;
}

rt::FileManager& sales_price_file() { return price_manager(Access::PRIJSVERKOOP, PRV); }
rt::FileManager& agreement_file() { return price_manager(Access::PRIJSAFSPRAAK, PRA); }
rt::FileManager& relation_file() { return price_manager(Access::RELATIE, REL); }
rt::FileManager& group_file() { return price_manager(Access::GROEP, GRP); }
rt::FileManager& article_file() { return price_manager(Access::ARTIKEL, ART); }

}  // namespace

std::string currency_or_base(std::string_view currency) {
  std::string code(rt::rtrim(currency));
  if (!code.empty()) return code;
  const std::string base = GLO::ADMINVALUTA.get();
  return std::string(rt::rtrim(base));
}

rt::FileManager& purchase_price_file() { return price_manager(Access::PRIJSINKOOP, PRI); }

PriceTables::PriceTables(For question) {
  using List = std::initializer_list<rt::OpenGuard::Table>;
  if (question == For::Sales)
    guard_.emplace(List{sales_price_file(), agreement_file(), relation_file(), group_file(), article_file()},
                   use_silent);
  else
    guard_.emplace(List{agreement_file(), relation_file(), article_file()}, use_silent);
}

bool PriceTables::list(std::string_view article, std::string_view currency) {
  PRV.clear();
  PRV.ARTIKEL = article;
  PRV.VALUTA = currency;
  return sales_price_file().try_fetch(PRV.ArtikelKey) == Status::Ok;
}

bool PriceTables::agreement(std::int32_t relation, std::string_view currency, std::string_view article,
                            std::int16_t group) {
  PRA.clear();
  PRA.RELATIE = relation;
  PRA.VALUTA = currency;
  PRA.ARTIKEL = article;
  PRA.GROEP = group;
  return agreement_file().try_fetch(PRA.RelatieKey) == Status::Ok;
}

bool PriceTables::relation(std::int32_t number) {
  REL.clear();
  REL.NUMMER = number;
  return relation_file().try_fetch(REL.NummerKey) == Status::Ok;
}

bool PriceTables::group(std::int16_t number) {
  GRP.clear();
  GRP.NUMMER = number;
  return group_file().try_fetch(GRP.NummerKey) == Status::Ok;
}

bool PriceTables::article(std::string_view code) {
  ART.clear();
  ART.CODE = code;
  return article_file().try_fetch(ART.CodeKey) == Status::Ok;
}

}  // namespace ovlogic
