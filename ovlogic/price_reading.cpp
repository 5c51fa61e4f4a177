#include "ovlogic/price_reading.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/table.h"

namespace ovlogic {

namespace {

using rt::data::Status;

rt::FileManager& sales_price_file() { return manager_of(Access::PRIJSVERKOOP, PRV); }
rt::FileManager& agreement_file() { return manager_of(Access::PRIJSAFSPRAAK, PRA); }
rt::FileManager& relation_file() { return manager_of(Access::RELATIE, REL); }
rt::FileManager& group_file() { return manager_of(Access::GROEP, GRP); }
rt::FileManager& article_file() { return manager_of(Access::ARTIKEL, ART); }

ListRow list_row(const PRIJSVERKOOP& row) {
  return {breaks_of(row), std::string(rt::rtrim(row.STAFFELS.str())), row.ADVIESPRIJS.value(), row.ACTIEPRIJS.value(),
          row.ACTIEDATUMIN, row.ACTIEDATUMUIT};
}

AgreementRow agreement_row(const PRIJSAFSPRAAK& row) { return {breaks_of(row), row.STAFFEL.value(), row.MUTATIEDATUM}; }

// An agreement's key as the key compares it: currency, article (folded) and group.
std::string price_agreement_key(std::string_view folded_currency, std::string_view folded_article, std::int16_t group) {
  std::string key;
  key.reserve(folded_currency.size() + folded_article.size() + 8);
  key.append(folded_currency).append(1, '\x1f').append(folded_article).append(1, '\x1f').append(std::to_string(group));
  return key;
}

// A stretch of a key read ahead of a run that asks in the key's order: the rows from `start`
// up to `last` (the last row read; to the key's end when `to_end`), each by its code, in
// `fixed` (the currency of the list prices). A code in the stretch without a row has none.
template <class Value>
struct PriceStretch {
  static constexpr int size = 128;
  bool read = false;
  std::string fixed, start, last;
  bool to_end = false;
  // False when the stretch holds some rows of its range only (one group's): a code it covers
  // but lacks may still have a row.
  bool complete = true;
  std::vector<std::pair<std::string, Value>> rows;
  // Where the next question's row most likely is: the row asked last, which a run asks again
  // for its other figures, else the one after it.
  std::size_t next = 0;

  bool covers(std::string_view in, std::string_view code) const {
    return read && fixed == in && rt::collate_nocase(start, code) <= 0 &&
           (to_end || rt::collate_nocase(code, last) <= 0);
  }
  // The row of the code when it is the one asked last or the one after it, spelt as stored: a
  // run in code order asks so nearly always, and is answered without comparing as the key does.
  const Value* at_hand(std::string_view in, std::string_view code) {
    if (!read || fixed != in) return nullptr;
    const std::string_view asked = rt::rtrim(code);
    for (std::size_t i = next; i < rows.size() && i < next + 2; ++i)
      if (rt::rtrim(rows[i].first) == asked) {
        next = i;
        return &rows[i].second;
      }
    return nullptr;
  }
  // The row of the code, which the stretch covers; null: it has none.
  const Value* find(std::string_view code) {
    for (std::size_t n = 0; n < rows.size(); ++n) {
      const std::size_t i = (next + n) % rows.size();
      if (rt::collate_nocase(rows[i].first, code) == 0) {
        next = i;
        return &rows[i].second;
      }
    }
    return nullptr;
  }
};

// The rows a PriceRun has read, by their keys as the keys compare them.
struct RunRows {
  PriceRun::Order order = PriceRun::Order::Any;
  std::int16_t group = 0;  // a run by code over this group's articles alone
  std::unordered_map<std::string, std::optional<std::int16_t>> article_groups;
  std::unordered_map<std::int16_t, std::optional<GroupRow>> groups;
  std::unordered_map<std::int32_t, std::optional<CustomerRow>> customers;
  std::unordered_map<std::string, std::optional<ListRow>> lists;  // article, 0x1F, currency
  // Every agreement of a relation, by agreement_key (the first of equal keys, in key order).
  std::unordered_map<std::int32_t, std::unordered_map<std::string, AgreementRow>> agreements;
  // Read ahead in a run by code, in place of the two maps above.
  PriceStretch<std::int16_t> article_stretch;
  PriceStretch<ListRow> list_stretch;
  // The article the caller holds (PriceRun::article_at_hand), by its code as given.
  std::string hand_code;
  std::int16_t hand_group = 0;
  // Its list price row in one currency, read beside it: the currency as the caller named it
  // and folded as the key compares it (empty: no row was handed), and the row, none where the
  // article has none there.
  std::string hand_currency_named, hand_currency;
  std::optional<ListRow> hand_list;
  // The currencies asked, folded once for the run: every question names one.
  std::deque<std::pair<std::string, std::string>> currencies;  // a deque: answers stay put
};

thread_local RunRows* active_run = nullptr;

// One group's articles in code order, read from that group's own part of a key instead of
// sifted from every article in code order (the article list orders by the same sort).
const std::string group_code_key = rt::declared_sort<ARTIKEL>({"GROEP", "CODE"});

// Memoised in the run when there is one; `read` asks the tables.
template <class Map, class Key, class Read>
auto remembered(Map RunRows::*map, const Key& key, Read read) -> typename Map::mapped_type {
  if (active_run == nullptr) return read();
  Map& rows = active_run->*map;
  if (auto it = rows.find(key); it != rows.end()) return it->second;
  return rows.emplace(key, read()).first->second;
}

}  // namespace

PriceRun::PriceRun(Order order, std::int16_t group) {
  if (active_run != nullptr) return;
  active_run = new RunRows;
  active_run->order = order;
  active_run->group = group;
  active_run->article_stretch.complete = active_run->list_stretch.complete = group == 0;
  owner_ = true;
}

void PriceRun::article_at_hand(std::string_view code, std::int16_t group) {
  if (active_run == nullptr) return;
  active_run->hand_code.assign(rt::rtrim(code));
  active_run->hand_group = group;
  active_run->hand_currency.clear();
}

void PriceRun::article_at_hand(std::string_view code, std::int16_t group, std::string_view currency,
                               const PRIJSVERKOOP* list) {
  if (active_run == nullptr) return;
  RunRows& run = *active_run;
  run.hand_code.assign(rt::rtrim(code));
  run.hand_group = group;
  // A list names the same currency for every article: folded once for the run.
  if (run.hand_currency.empty() || run.hand_currency_named != currency) {
    run.hand_currency_named.assign(currency);
    run.hand_currency = rt::fold_nocase(currency_or_base(currency));
  }
  if (list != nullptr) run.hand_list = list_row(*list);
  else run.hand_list.reset();
}

PriceRun::~PriceRun() {
  if (!owner_) return;
  delete active_run;
  active_run = nullptr;
}

PriceTables::PriceTables(For question) {
  using List = std::initializer_list<rt::OpenGuard::Table>;
  // The reads leave the buffers alone, so there is nothing to put back.
  constexpr rt::OpenGuard::Options quiet{.report = false, .keep_position = false};
  if (question == For::Sales)
    guard_.emplace(List{sales_price_file(), agreement_file(), relation_file(), group_file(), article_file()}, quiet);
  else
    guard_.emplace(List{agreement_file(), relation_file(), article_file()}, quiet);
}

namespace {

// The read of one key value into a page of the thread's own, past the table's buffer. The
// probe is a record of the table that holds the key's values.
template <class Row>
const Row* read_key(rt::FileManager& file, const Row& probe, const rt::Key& key) {
  rt::data::TableStore* store = file.table_store();
  if (store == nullptr) return nullptr;
  const rt::KeyDef& k = file.key_def(key);
  rt::data::ReadSpec spec;
  spec.key = &k;
  spec.limit = 1;
  for (const rt::KeyPartDef& part : k.parts) {
    const rt::FieldBase& value = probe.field(part.field + 1);
    // No stored record holds a value its field refuses.
    if (value.check() != Status::Ok) return nullptr;
    spec.conditions.push_back(rt::data::equal_to(0, part.field, value, k.nocase()));
  }
  thread_local rt::data::Page page;
  page.count = 0;
  if (store->read(spec, page) != Status::Ok || page.count == 0) return nullptr;
  return static_cast<const Row*>(page.rows[0].get());
}

template <class Row>
Row& probe_of() {
  thread_local Row probe;
  probe.clear();
  return probe;
}

}  // namespace

const PRIJSVERKOOP* PriceTables::list(std::string_view article, std::string_view currency) {
  auto& probe = probe_of<PRIJSVERKOOP>();
  probe.ARTIKEL = article;
  probe.VALUTA = currency;
  return read_key(sales_price_file(), probe, probe.ArtikelKey);
}

const PRIJSAFSPRAAK* PriceTables::agreement(std::int32_t relation, std::string_view currency, std::string_view article,
                                            std::int16_t group) {
  auto& probe = probe_of<PRIJSAFSPRAAK>();
  probe.RELATIE = relation;
  probe.VALUTA = currency;
  probe.ARTIKEL = article;
  probe.GROEP = group;
  return read_key(agreement_file(), probe, probe.RelatieKey);
}

const RELATIE* PriceTables::relation(std::int32_t number) {
  auto& probe = probe_of<RELATIE>();
  probe.NUMMER = number;
  return read_key(relation_file(), probe, probe.NummerKey);
}

const GROEP* PriceTables::group(std::int16_t number) {
  auto& probe = probe_of<GROEP>();
  probe.NUMMER = number;
  return read_key(group_file(), probe, probe.NummerKey);
}

const ARTIKEL* PriceTables::article(std::string_view code) {
  auto& probe = probe_of<ARTIKEL>();
  probe.CODE = code;
  return read_key(article_file(), probe, probe.CodeKey);
}

std::vector<const PRIJSAFSPRAAK*> PriceTables::agreements(std::int32_t relation) {
  std::vector<const PRIJSAFSPRAAK*> rows;
  rt::FileManager& file = agreement_file();
  rt::data::TableStore* store = file.table_store();
  if (store == nullptr) return rows;
  const rt::KeyDef& k = file.key_def(PRA.RelatieKey);
  auto& probe = probe_of<PRIJSAFSPRAAK>();
  probe.RELATIE = relation;
  thread_local rt::data::Page page;
  rt::data::ReadSpec spec;
  spec.key = &k;
  spec.limit = 1000000;  // a customer's agreements: hundreds at most
  spec.conditions.push_back(rt::data::equal_to(0, k.parts.front().field, probe.RELATIE, k.nocase()));
  page.count = 0;
  if (store->read(spec, page) != Status::Ok) return rows;
  for (int i = 0; i < page.count; ++i)
    rows.push_back(static_cast<const PRIJSAFSPRAAK*>(page.rows[static_cast<std::size_t>(i)].get()));
  return rows;
}

namespace {

// Up to `n` rows of `file` in `key` order from the position `from` holds, meeting `conditions`,
// with only `fields` read (empty: all), through `joins`.
template <class Row>
std::vector<const Row*> read_price_rows_from(rt::FileManager& file, const Row& from, const rt::KeyDef& key,
                                  std::vector<rt::data::Condition> conditions, std::vector<int> fields, int n,
                                  std::vector<rt::data::Join> joins = {}) {
  std::vector<const Row*> rows;
  rt::data::TableStore* store = file.table_store();
  if (store == nullptr) return rows;
  rt::data::ReadSpec spec;
  spec.key = &key;
  spec.from = &from;
  spec.from_row = 0;
  spec.inclusive = true;
  spec.limit = n;
  spec.conditions = std::move(conditions);
  spec.fields = std::move(fields);
  spec.joins = std::move(joins);
  thread_local rt::data::Page page;
  page.count = 0;
  if (store->read(spec, page) != Status::Ok) return rows;
  for (int i = 0; i < page.count; ++i) rows.push_back(static_cast<const Row*>(page.rows[static_cast<std::size_t>(i)].get()));
  return rows;
}

}  // namespace

std::vector<const ARTIKEL*> PriceTables::articles_from(std::string_view code, int n, std::int16_t group) {
  auto& from = probe_of<ARTIKEL>();
  from.CODE = code;
  if (from.CODE.check() != Status::Ok) return {};
  rt::FileManager& file = article_file();
  const int group_field = file.key_def(from.GroepKey).parts.front().field;
  std::vector<int> fields = {file.key_def(from.CodeKey).parts.front().field, group_field};
  std::sort(fields.begin(), fields.end());
  if (group == 0) return read_price_rows_from(file, from, file.key_def(from.CodeKey), {}, std::move(fields), n);
  const rt::KeyDef* by_group = file.def().find_key(group_code_key);
  if (by_group == nullptr) return {};
  from.GROEP = group;
  return read_price_rows_from(
      file, from, *by_group,
      {{.table = 0, .field = group_field, .op = rt::data::Condition::Op::Eq, .value = std::int64_t{group}}},
      std::move(fields), n);
}

std::vector<const PRIJSVERKOOP*> PriceTables::lists_from(std::string_view article, std::string_view currency, int n,
                                                         std::int16_t group, std::vector<const ARTIKEL*>* articles) {
  auto& from = probe_of<PRIJSVERKOOP>();
  from.ARTIKEL = article;
  if (from.ARTIKEL.check() != Status::Ok) return {};
  rt::FileManager& file = sales_price_file();
  const rt::KeyDef& k = file.key_def(from.ArtikelKey);
  std::vector<rt::data::Condition> only = {rt::data::Condition{.table = 0,
                                                               .field = k.parts[1].field,  // VALUTA
                                                               .op = rt::data::Condition::Op::Eq,
                                                               .value = std::string(rt::rtrim(currency)),
                                                               .nocase = k.nocase()}};
  if (group == 0) return read_price_rows_from(file, from, k, std::move(only), {}, n);
  // One group's rows: read from that group's articles, each with its price row. Read from the
  // price rows, the match with an article ran for the rows of every group between them, ten
  // times the group's own; the articles are read from the group's part of its key in code
  // order, so that the read walks the group's articles alone.
  rt::data::TableStore* article_store = article_file().table_store();
  rt::data::TableStore* prices = file.table_store();
  const rt::KeyDef* by_group = article_file().def().find_key(group_code_key);
  if (article_store == nullptr || prices == nullptr || by_group == nullptr) return {};
  auto& start = probe_of<ARTIKEL>();
  start.CODE = article;
  start.GROEP = group;
  if (start.CODE.check() != Status::Ok) return {};
  const int code_field = article_file().key_def(start.CodeKey).parts.front().field;
  const int group_field = article_file().key_def(start.GroepKey).parts.front().field;
  only.front().table = 1;
  only.push_back({.table = 0, .field = group_field, .op = rt::data::Condition::Op::Eq, .value = std::int64_t{group}});
  rt::data::ReadSpec spec;
  spec.key = by_group;
  spec.from = &start;
  spec.from_row = 0;
  spec.inclusive = true;
  spec.limit = n;
  spec.conditions = std::move(only);
  spec.fields = {std::min(code_field, group_field), std::max(code_field, group_field)};
  spec.joins = {rt::data::Join{
      .store = prices, .left = 0, .left_fields = {code_field}, .right_fields = {k.parts[0].field}, .inner = true}};
  thread_local rt::data::Page page;
  page.count = 0;
  std::vector<const PRIJSVERKOOP*> rows;
  if (article_store->read(spec, page) != Status::Ok || page.joined.empty()) return rows;
  for (int i = 0; i < page.count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    rows.push_back(static_cast<const PRIJSVERKOOP*>(page.joined[0][at].get()));
    if (articles != nullptr) articles->push_back(static_cast<const ARTIKEL*>(page.rows[at].get()));
  }
  return rows;
}

PriceTables& SalesRows::tables() {
  if (!tables_) tables_.emplace(PriceTables::For::Sales);
  return *tables_;
}

std::optional<std::int16_t> SalesRows::article_group(std::string_view code) {
  if (active_run != nullptr && !active_run->hand_code.empty() && active_run->hand_code == rt::rtrim(code))
    return active_run->hand_group;
  if (active_run != nullptr && active_run->order == PriceRun::Order::ByCode) {
    PriceStretch<std::int16_t>& s = active_run->article_stretch;
    if (const std::int16_t* group = s.at_hand({}, code)) return *group;
    if (!s.covers({}, code) && tables()) {
      const std::vector<const ARTIKEL*> rows = tables().articles_from(code, s.size, active_run->group);
      s.read = true;
      s.start = code;
      s.to_end = static_cast<int>(rows.size()) < s.size;
      s.rows.clear();
      s.next = 0;
      for (const ARTIKEL* row : rows) s.rows.emplace_back(row->CODE.str(), static_cast<std::int16_t>(row->GROEP.value()));
      s.last = s.rows.empty() ? std::string(code) : s.rows.back().first;
    }
    if (s.covers({}, code)) {
      if (const std::int16_t* group = s.find(code)) return *group;
      if (s.complete) return std::nullopt;
    }
  }
  return remembered(&RunRows::article_groups, active_run ? folded(code) : std::string(), [&]() -> std::optional<std::int16_t> {
    const ARTIKEL* row = tables() ? tables().article(code) : nullptr;
    if (row == nullptr) return std::nullopt;
    return static_cast<std::int16_t>(row->GROEP.value());
  });
}

std::optional<GroupRow> SalesRows::group(std::int16_t number) {
  return remembered(&RunRows::groups, number, [&]() -> std::optional<GroupRow> {
    const GROEP* row = tables() ? tables().group(number) : nullptr;
    if (row == nullptr) return std::nullopt;
    return GroupRow{row->AFSPRAAKKORTING.value(), row->AFSPRAAKSTAFFEL.value()};
  });
}

std::optional<CustomerRow> SalesRows::customer(std::int32_t number) {
  return remembered(&RunRows::customers, number, [&]() -> std::optional<CustomerRow> {
    const RELATIE* row = tables() ? tables().relation(number) : nullptr;
    if (row == nullptr) return std::nullopt;
    return CustomerRow{static_cast<std::int16_t>(row->GROEP.value()), row->KORTING.value(), row->STAFFEL.value()};
  });
}

std::optional<ListRow> SalesRows::list(std::string_view article, std::string_view currency) {
  if (active_run != nullptr && !active_run->hand_currency.empty() && active_run->hand_code == rt::rtrim(article) &&
      active_run->hand_currency == folded_currency(currency))
    return active_run->hand_list;
  if (active_run != nullptr && active_run->order == PriceRun::Order::ByCode) {
    PriceStretch<ListRow>& s = active_run->list_stretch;
    const std::string& in = folded_currency(currency);
    if (const ListRow* row = s.at_hand(in, article)) return *row;
    if (!s.covers(in, article) && tables()) {
      std::vector<const ARTIKEL*> articles;
      const std::vector<const PRIJSVERKOOP*> rows =
          tables().lists_from(article, currency, s.size, active_run->group, &articles);
      s.read = true;
      s.fixed = in;
      s.start = article;
      s.to_end = static_cast<int>(rows.size()) < s.size;
      s.rows.clear();
      s.next = 0;
      for (const PRIJSVERKOOP* row : rows) s.rows.emplace_back(row->ARTIKEL.str(), list_row(*row));
      s.last = s.rows.empty() ? std::string(article) : s.rows.back().first;
      // One group's read brought the articles of these rows: their groups are what the price
      // asks next. The articles without a price here stay out, read alone when asked.
      if (!articles.empty()) {
        PriceStretch<std::int16_t>& a = active_run->article_stretch;
        a.read = true;
        a.start = s.start;
        a.to_end = s.to_end;
        a.rows.clear();
        a.next = 0;
        for (const ARTIKEL* row : articles) a.rows.emplace_back(row->CODE.str(), static_cast<std::int16_t>(row->GROEP.value()));
        a.last = a.rows.back().first;
      }
    }
    if (s.covers(in, article)) {
      if (const ListRow* row = s.find(article)) return *row;
      if (s.complete) return std::nullopt;
    }
  }
  return remembered(&RunRows::lists, active_run ? folded(article) + '\x1f' + folded_currency(currency) : std::string(),
                    [&]() -> std::optional<ListRow> {
                      const PRIJSVERKOOP* row = tables() ? tables().list(article, currency) : nullptr;
                      if (row == nullptr) return std::nullopt;
                      return list_row(*row);
                    });
}

std::optional<AgreementRow> SalesRows::agreement(std::int32_t relation, std::string_view currency,
                                                 std::string_view article, std::int16_t group) {
  if (active_run == nullptr) {
    const PRIJSAFSPRAAK* row = tables() ? tables().agreement(relation, currency, article, group) : nullptr;
    if (row == nullptr) return std::nullopt;
    return agreement_row(*row);
  }
  auto it = active_run->agreements.find(relation);
  if (it == active_run->agreements.end()) {
    // All of the customer's agreements at once, in one range of the key.
    std::unordered_map<std::string, AgreementRow> rows;
    if (tables())
      for (const PRIJSAFSPRAAK* row : tables().agreements(relation))
        rows.emplace(price_agreement_key(rt::fold_nocase(row->VALUTA.str()), rt::fold_nocase(row->ARTIKEL.str()),
                                   static_cast<std::int16_t>(row->GROEP.value())),
                     agreement_row(*row));
    it = active_run->agreements.emplace(relation, std::move(rows)).first;
  }
  if (it->second.empty()) return std::nullopt;
  const auto found = it->second.find(price_agreement_key(folded_currency(currency), folded(article), group));
  if (found == it->second.end()) return std::nullopt;
  return found->second;
}

const std::string& SalesRows::folded(std::string_view text) {
  for (const auto& [as_given, as_compared] : folded_)
    if (as_given == text) return as_compared;
  return folded_.emplace_back(std::string(text), rt::fold_nocase(text)).second;
}

const std::string& SalesRows::folded_currency(std::string_view currency) {
  if (active_run == nullptr) return folded(currency);
  for (const auto& [as_given, as_compared] : active_run->currencies)
    if (as_given == currency) return as_compared;
  return active_run->currencies.emplace_back(std::string(currency), rt::fold_nocase(currency)).second;
}

std::string currency_or_base(std::string_view currency) {
  std::string code(rt::rtrim(currency));
  if (!code.empty()) return code;
  const std::string base = GLO::ADMINVALUTA.get();
  return std::string(rt::rtrim(base));
}

rt::FileManager& purchase_price_file() { return manager_of(Access::PRIJSINKOOP, PRI); }

}  // namespace ovlogic
