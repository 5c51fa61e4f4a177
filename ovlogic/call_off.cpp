/*
 * Works out how much of a call-off contract line the order lines drawing on it have used, and
 * picks the contract line whose price and discount an order line gets. Balances come from the
 * store's own sums where it can give them, and otherwise from walking the order lines in pages;
 * both ways have to count alike. The choice of a line narrows a relation's contracts to the active
 * ones, then to the article, and only then asks what remains. Look-ups go through the shared
 * buffers VAR and VAC, so what is needed after another look-up is copied out first.
 */
#include "ovlogic/call_off.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/prices.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"

namespace ovlogic {

namespace {

using rt::data::Status;
using Op = rt::data::Condition::Op;

// The lowest byte goes first: 300 in 2 bytes becomes 2C 01. Higher bytes that do not fit are
// dropped.
void put_le(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads back what put_le wrote. A byte past the end counts as 0, so a short or empty text gives a
// number without reading outside it.
std::uint32_t get_le(std::string_view bytes, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t k = at + static_cast<std::size_t>(i);
    if (k < bytes.size()) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])) << (8 * i);
  }
  return v;
}

// substr throws when its start lies past the end; an empty view instead lets a short packed text
// still be taken apart.
std::string_view tail(std::string_view bytes, std::size_t at) {
  return bytes.size() > at ? bytes.substr(at) : std::string_view();
}

// Every row of `view` in its order, each given to `take`; false when the rows could not be read.
template <class Row, class Take>
bool each_call_off_row(rt::View& view, Take take) {
  constexpr int page = 200;
  Status st = view.open();
  if (st == Status::Ok) st = view.first(page);
  while (st == Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) take(static_cast<const Row&>(view.row(i)));
    // A page that is not full is the last, which saves a read that would find nothing.
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  return st == Status::Ok;
}

// Every order line that draws on contract line `line` (on any line: 0), in REG:AfroepKey order,
// each given to `take` with only the fields a balance needs read. A line may be drawn on by a
// hundred thousand order lines: they come straight from the store into pages it fills again,
// not each copied into a view's rows. False when they could not be read.
template <class Take>
bool each_drawing_line(rt::FileManager& lines, std::uint16_t line, Take take) {
  rt::data::TableStore* store = lines.table_store();
  if (store == nullptr) return false;
  constexpr int page_rows = 200;
  rt::data::ReadSpec spec;
  spec.key = &lines.key_def(REG.AfroepKey);
  spec.limit = page_rows;
  // A line number selects its own order lines; 0 turns the test into "greater than 0", which
  // leaves out the order lines that draw on no contract.
  spec.conditions.push_back({.table = 0, .field = REG.AFROEPCONTRACT.number() - 1,
                             .op = line != 0 ? Op::Eq : Op::Gt, .value = std::int64_t{line}});
  const std::vector<const rt::FieldBase*> wanted = {&REG.AFROEPCONTRACT, &REG.BESTELD, &REG.REEDSGELEVERD,
                                                    &REG.GELEVERD, &REG.VERKOOPPAKBON};
  for (const rt::FieldBase* f : wanted) spec.fields.push_back(f->number() - 1);
  std::sort(spec.fields.begin(), spec.fields.end());
  // Kept per thread so that later calls reuse its rows. `take` must not start another
  // each_drawing_line on the same thread, as that would overwrite the rows being walked.
  thread_local rt::data::Page page;
  const std::unique_ptr<rt::Record> from = REG.make();
  while (true) {
    page.count = 0;
    const Status st = store->read(spec, page);
    // Running out of records is the normal end, also when nothing draws on the line at all, so it
    // counts as success.
    if (st == Status::NoRecord || st == Status::RecordNotAvailable) return true;
    if (st != Status::Ok) return false;
    for (int i = 0; i < page.count; ++i) take(static_cast<const REGEL&>(*page.rows[static_cast<std::size_t>(i)]));
    if (page.count < page_rows) return true;
    const auto last = static_cast<std::size_t>(page.count - 1);
    // The next read refills this page, so the row to go on from is copied out first. The row id
    // tells order lines with equal key values apart, and the start is excluded, or the last row of
    // a full page would be counted twice.
    from->copy_from(*page.rows[last]);
    spec.from = from.get();
    spec.from_row = page.ids[last];
    spec.inclusive = false;
  }
}

// The balance of the order lines drawing on contract line `line`, each counted as
// add_to_balance counts it, summed by the store in one question through REG:AfroepKey; false
// where the store cannot sum (a plain file), and the caller reads the lines itself. The order
// line buffer is left alone: an order line form may be asking.
bool summed_balance(rt::FileManager& lines, std::uint16_t line, bool on_order, CallOffBalance& out) {
  const auto field = [](const rt::FieldBase& f) { return f.number() - 1; };
  // An order line meets just one of these two conditions: with a slip it counts as delivered,
  // without one as on order. add_to_balance makes the same split, so a change in one belongs in
  // the other too.
  const rt::data::Condition on_slip{.field = field(REG.VERKOOPPAKBON), .op = Op::Ne, .value = std::int64_t{0}};
  const rt::data::Condition no_slip{.field = field(REG.VERKOOPPAKBON), .op = Op::Eq, .value = std::int64_t{0}};
  std::vector<rt::data::SumFigure> figures = {{.first = {field(REG.GELEVERD)}, .when = {on_slip}}};
  if (on_order)
    figures.push_back({.first = {field(REG.BESTELD), field(REG.REEDSGELEVERD)},
                       .or_larger = {field(REG.GELEVERD)},
                       .when = {no_slip}});
  rt::View view(lines);
  view.order(&REG.AfroepKey);
  view.filter(rt::data::Condition{.field = field(REG.AFROEPCONTRACT), .op = Op::Eq, .value = std::int64_t{line}});
  std::vector<std::int64_t> scaled;
  if (view.sum_figures(figures, scaled) != Status::Ok) return false;
  // The sums arrive as whole numbers in the smallest unit, and the decimals of GELEVERD put the
  // point back: with 2 places, 1250 becomes 12.50. That one scale serves both figures.
  const int places = lines.table_store()->def().fields[static_cast<std::size_t>(field(REG.GELEVERD))].decimals;
  out.delivered = rt::Decimal::from_scaled(scaled[0], places);
  if (on_order) out.on_order = rt::Decimal::from_scaled(scaled[1], places);
  return true;
}

// Trailing blanks and capitals make no difference: "ab1  " matches "AB1".
bool same_article(std::string_view a, std::string_view b) { return rt::upper(rt::rtrim(a)) == rt::upper(rt::rtrim(b)); }

// `l` should be a copy and not VAR itself, because call_off_remaining clears VAR and fetches into
// it. The remaining quantity loses its fraction: 7.9 is given as 7.
CallOff answer(const VERKOOPAFROEPREGEL& l) {
  const rt::Decimal left = call_off_remaining(static_cast<std::uint16_t>(l.ID.value()));
  return {static_cast<std::uint16_t>(l.ID.value()), l.PRIJS.value(), l.KORTING.value(),
          static_cast<std::int32_t>(left.truncate(0).to_int())};
}

}  // namespace

rt::Decimal call_off_remaining(std::uint16_t line) {
  if (line == 0) return rt::Decimal(0);
  rt::FileManager& contract_lines = manager_of(Access::VERKOOPAFROEPREGEL, VAR);
  rt::FileManager& lines = manager_of(Access::REGEL, REG);
  const rt::OpenGuard use({contract_lines, lines}, use_silent);
  if (!use) return rt::Decimal(0);
  VAR.clear();
  VAR.ID = line;
  if (contract_lines.try_fetch(VAR.IdKey) != Status::Ok) return rt::Decimal(0);
  rt::Decimal left(VAR.AANTAL.value());
  CallOffBalance summed;
  if (summed_balance(lines, line, false, summed)) return left - summed.delivered;
  (void)each_drawing_line(lines, line, [&](const REGEL& l) {
    if (l.VERKOOPPAKBON.value() != 0) left -= l.GELEVERD.value();
  });
  return left;
}

// A line on a slip with nothing delivered plays no part. Without a slip it counts even at zero
// delivered, since its ordered quantity may still be open.
bool call_off_counts(const rt::Decimal& delivered, std::int32_t slip) { return slip == 0 || !delivered.is_zero(); }

// On a slip only the delivered quantity counts. Otherwise the larger of what is still open and
// what is now being delivered is on order: ordered 10 with 4 delivered before leaves 6, so
// delivering 3 now counts 6, and delivering 8 counts 8.
void add_to_balance(CallOffBalance& balance, const rt::Decimal& ordered, const rt::Decimal& delivered_before,
                    const rt::Decimal& delivered, std::int32_t slip) {
  if (!call_off_counts(delivered, slip)) return;
  if (slip != 0) {
    balance.delivered += delivered;
    return;
  }
  const rt::Decimal still = ordered - delivered_before;
  balance.on_order += still > delivered ? still : delivered;
}

CallOffBalance call_off_balance(std::uint16_t line) {
  CallOffBalance out;
  rt::FileManager& contract_lines = manager_of(Access::VERKOOPAFROEPREGEL, VAR);
  rt::FileManager& lines = manager_of(Access::REGEL, REG);
  const rt::OpenGuard use({contract_lines, lines}, use_silent);
  if (!use) return out;
  // The caller may be working in VAR, so its contents are put back once the contracted quantity
  // has been read.
  const std::unique_ptr<rt::Record> kept = VAR.clone();
  VAR.clear();
  VAR.ID = line;
  if (contract_lines.try_fetch(VAR.IdKey) == Status::Ok) out.contracted = rt::Decimal(VAR.AANTAL.value());
  VAR.copy_from(*kept);
  if (summed_balance(lines, line, true, out)) return out;
  (void)each_drawing_line(lines, line, [&](const REGEL& l) {
    add_to_balance(out, l.BESTELD.value(), l.REEDSGELEVERD.value(), l.GELEVERD.value(),
                   static_cast<std::int32_t>(l.VERKOOPPAKBON.value()));
  });
  return out;
}

// Only contract lines that some order line draws on get an entry, and `contracted` is not filled
// in here. After false the map may hold part of the balances.
bool call_off_balances(std::unordered_map<std::uint16_t, CallOffBalance>& out) {
  out.clear();
  rt::FileManager& lines = manager_of(Access::REGEL, REG);
  const rt::OpenGuard use({lines}, use_silent);
  if (!use) return false;
  // This pointer stays good while the map grows, because an unordered_map does not move its
  // elements when it rehashes.
  CallOffBalance* current = nullptr;
  std::uint16_t current_line = 0;
  return each_drawing_line(lines, 0, [&](const REGEL& l) {
    const auto line = static_cast<std::uint16_t>(l.AFROEPCONTRACT.value());
    // The key keeps a line's order lines together: one look-up per contract line.
    if (current == nullptr || line != current_line) {
      current = &out[line];
      current_line = line;
    }
    add_to_balance(*current, l.BESTELD.value(), l.REEDSGELEVERD.value(), l.GELEVERD.value(),
                   static_cast<std::int32_t>(l.VERKOOPPAKBON.value()));
  });
}

CallOff call_off_for(std::int32_t relation, std::string_view article, std::uint16_t current, bool hidden,
                     rt::DateNum today) {
  rt::FileManager& contracts = manager_of(Access::VERKOOPAFROEPCONTRACT, VAC);
  rt::FileManager& contract_lines = manager_of(Access::VERKOOPAFROEPREGEL, VAR);
  const rt::OpenGuard use({contracts, contract_lines}, use_silent);
  if (!use) return {};
  // A hidden request keeps the current line whatever its contract's status, dates, article or
  // remaining quantity. If that line no longer exists, the normal search follows.
  if (hidden && current != 0) {
    VAR.clear();
    VAR.ID = current;
    if (contract_lines.try_fetch(VAR.IdKey) == Status::Ok) {
      const auto kept = std::unique_ptr<rt::Record>(VAR.clone());
      return answer(static_cast<const VERKOOPAFROEPREGEL&>(*kept));
    }
  }
  std::vector<std::int64_t> active;
  {
    rt::View view(contracts);
    view.order(&VAC.RelatieKey);
    VAC.clear();
    VAC.RELATIE = relation;
    view.range(1);
    each_call_off_row<VERKOOPAFROEPCONTRACT>(view, [&](const VERKOOPAFROEPCONTRACT& c) {
      const auto start = static_cast<rt::DateNum>(c.DATUMSTART), end = static_cast<rt::DateNum>(c.DATUMEIND);
      // Status 2 with today inside the period, both end days included; an end date of 0 leaves the
      // contract open-ended.
      if (c.STATUS.value() == 2 && start <= today && (end == 0 || today <= end)) active.push_back(c.NUMMER.value());
    });
  }
  std::vector<std::unique_ptr<rt::Record>> counted;
  for (const std::int64_t contract : active) {
    rt::View view(contract_lines);
    view.order(&VAR.ContractKey);
    VAR.clear();
    VAR.CONTACT = contract;
    view.range(1);
    each_call_off_row<VERKOOPAFROEPREGEL>(view, [&](const VERKOOPAFROEPREGEL& l) {
      // Cloned because the row belongs to the view, which is gone before the candidates are
      // compared.
      if (same_article(l.ARTIKEL.str(), article)) counted.push_back(l.clone());
    });
  }
  const auto line_of = [](const std::unique_ptr<rt::Record>& r) -> const VERKOOPAFROEPREGEL& {
    return static_cast<const VERKOOPAFROEPREGEL&>(*r);
  };
  // The current line wins over an older one as long as it is among the candidates, even with
  // nothing left on it.
  for (const auto& r : counted)
    if (current != 0 && line_of(r).ID.value() == current) return answer(line_of(r));
  const VERKOOPAFROEPREGEL* oldest = nullptr;
  for (const auto& r : counted) {
    const VERKOOPAFROEPREGEL& l = line_of(r);
    if ((oldest == nullptr || l.ID.value() < oldest->ID.value()) &&
        call_off_remaining(static_cast<std::uint16_t>(l.ID.value())).sign() > 0)
      oldest = &l;
  }
  return oldest != nullptr ? answer(*oldest) : CallOff{};
}

std::string pack_call_off(const CallOff& c) {
  std::string out;
  put_le(out, c.line, 2);
  put_packed_decimal(out, c.price, 9, 2);
  put_packed_decimal(out, c.discount, 5, 2);
  put_le(out, static_cast<std::uint32_t>(c.remaining), 4);
  return out;
}

CallOff unpack_call_off(std::string_view bytes) {
  return {static_cast<std::uint16_t>(get_le(bytes, 0, 2)), get_packed_decimal(tail(bytes, 2), 9, 2),
          get_packed_decimal(tail(bytes, 7), 5, 2), static_cast<std::int32_t>(get_le(bytes, 10, 4))};
}

}  // namespace ovlogic

namespace Ovlogic {

// Goes through call_off_balance, so order lines without a slip are gathered as well, which
// call_off_remaining leaves out.
std::int32_t GETRESTANTAFROEPCONTRACT(std::uint16_t line) {
  return static_cast<std::int32_t>(ovlogic::call_off_balance(line).to_order().truncate(0).to_int());
}

// Adds up the article's contract lines over all relations, under the same status and date rules as
// call_off_for. A blank article gives 0.
std::int32_t GETRESTANTAFROEPARTIKEL(std::string_view article) {
  const std::string code = rt::rtrimmed(article);
  if (code.empty()) return 0;
  rt::FileManager& contracts = ovlogic::manager_of(Access::VERKOOPAFROEPCONTRACT, VAC);
  rt::FileManager& contract_lines = ovlogic::manager_of(Access::VERKOOPAFROEPREGEL, VAR);
  const rt::OpenGuard use({contracts, contract_lines}, ovlogic::use_silent);
  if (!use) return 0;
  std::vector<std::pair<std::uint16_t, std::int64_t>> lines;  // line, its contract
  {
    rt::View view(contract_lines);
    view.order(&VAR.ArtikelKey);
    VAR.clear();
    VAR.ARTIKEL = code;
    view.range(1);
    ovlogic::each_call_off_row<VERKOOPAFROEPREGEL>(view, [&](const VERKOOPAFROEPREGEL& l) {
      lines.emplace_back(static_cast<std::uint16_t>(l.ID.value()), l.CONTACT.value());
    });
  }
  const rt::DateNum today = rt::today();
  rt::Decimal remaining;
  for (const auto& [line, contract] : lines) {
    VAC.clear();
    VAC.NUMMER = static_cast<std::int32_t>(contract);
    if (contracts.try_fetch(VAC.NummerKey) != rt::data::Status::Ok) continue;
    const auto start = static_cast<rt::DateNum>(VAC.DATUMSTART), end = static_cast<rt::DateNum>(VAC.DATUMEIND);
    if (VAC.STATUS.value() != 2 || start > today || (end != 0 && today > end)) continue;
    const rt::Decimal left = ovlogic::call_off_balance(line).to_order();
    // A line that is overdrawn does not eat into the others: 5 and -2 give 5, not 3.
    if (left.sign() > 0) remaining += left;
  }
  // The fraction is dropped from the total, not per line, so 1.5 and 1.5 give 3.
  return static_cast<std::int32_t>(remaining.truncate(0).to_int());
}

std::string CHECKAFROEPCONTRACT(std::int32_t relation, std::string_view article, std::uint16_t current,
                                std::uint8_t hidden) {
  return ovlogic::pack_call_off(ovlogic::call_off_for(relation, article, current, hidden != 0, rt::today()));
}

}  // namespace Ovlogic
