#include "ovlogic/ledger.h"

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/adopted.h"
#include "ovlogic/table_access.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovlogic {

namespace {

using rt::data::Status;

rt::FileManager& journal_file() {
  if (rt::FileManager* thread_manager = Access::GROOTBOEKJOURNAAL) return *thread_manager;
  thread_local rt::FileManager own(GBJ);
  if (rt::ErrorObject* errors = adopted_errors()) own.set_errors(*errors);
  return own;
}

std::optional<rt::Decimal> sum_lines(std::int16_t year, std::int32_t account, std::uint8_t from, std::uint8_t to,
                                     bool foreign) {
  rt::FileManager& file = journal_file();
  const rt::OpenGuard use(file, use_silent);
  if (!use) return std::nullopt;
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
  rt::View view(file);
  view.order(&gbj.BoekjaarRekeningKey);
  gbj.clear();
  gbj.BOEKJAAR = year;
  gbj.REKENING = account;
  view.range(2);
  view.filter(0, "PERIODE", rt::data::Condition::Op::Ge, std::int64_t{from});
  view.filter(0, "PERIODE", rt::data::Condition::Op::Le, std::int64_t{to});
  // The store sums the lines in one question, as the exact decimals they are stored as; a
  // store that cannot has them read and summed here.
  const rt::FieldBase& amount = foreign ? static_cast<const rt::FieldBase&>(gbj.BEDRAGVV) : gbj.BEDRAG;
  std::int64_t scaled = 0;
  if (view.sum(amount, scaled) == Status::Ok) return rt::Decimal::from_scaled(scaled, 2);
  rt::Decimal total(0);
  constexpr int page = 2048;
  Status st = view.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& row = static_cast<const GROOTBOEKJOURNAAL&>(view.row(i));
      total = total + (foreign ? row.BEDRAGVV.value() : row.BEDRAG.value());
    }
    if (view.size() < page) return total;
    st = view.after(view.position(view.size() - 1), page);
  }
  if (st == Status::NoRecord || st == Status::RecordNotAvailable) return total;
  return std::nullopt;
}

}  // namespace

std::optional<rt::Decimal> ledger_balance(std::int16_t year, std::int32_t account, std::uint8_t from,
                                          std::uint8_t to) {
  return sum_lines(year, account, from, to, false);
}

}  // namespace ovlogic

namespace Ovlogic {

rt::Decimal GETGROOTBOEKSALDO(std::int16_t year, std::int32_t account, std::uint8_t from, std::uint8_t to,
                              std::uint8_t currency) {
  return ovlogic::sum_lines(year, account, from, to, currency == 2).value_or(rt::Decimal(0));
}

}  // namespace Ovlogic
