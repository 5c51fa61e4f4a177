#include "ovlogic/stock.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/code_walk.h"
#include "ovlogic/prices.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovlogic {

namespace {

using rt::data::Condition;
using rt::data::Status;

constexpr int stock_page_rows = 1024;

// The lines that have not moved stock yet (no warehouse date), by article and warehouse: the
// claims, recomputed at every write of a line, are a range of this key, whatever the history of
// delivered lines an article has.
const std::string open_lines_key = rt::declared_sort<REGEL>({"ARTIKEL", "MAGAZIJNDATUM", "MAGAZIJN"});

template <class Take>
bool each_view_row(rt::View& view, Take take) {
  Status st = view.first(stock_page_rows);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) take(i);
    if (view.size() < stock_page_rows) return true;
    st = view.after(view.position(view.size() - 1), stock_page_rows);
  }
  return st == Status::NoRecord || st == Status::RecordNotAvailable;
}

// A code's sort form in a NOCASE key, the same for two codes that key holds as one: the batches'
// rows are found by it among the articles asked, compared byte for byte.
std::string code_key(std::string_view code) { return rt::nocase_sort_key(code); }

// The most articles one read asks for together: a caller over many articles (a receipt's
// thousand) reads theirs a batch at a time instead of a question per article.
constexpr std::size_t batch_articles = 64;

// The batches of `articles`, each handed to `read` in turn; the first that fails stops them,
// and its first article is passed to `failed`. False then.
template <class Read>
bool each_batch(const std::vector<std::string>& articles, Read read, std::string* failed = nullptr) {
  for (std::size_t from = 0; from < articles.size(); from += batch_articles) {
    const std::span<const std::string> batch(articles.data() + from, std::min(batch_articles, articles.size() - from));
    if (!read(batch)) {
      if (failed != nullptr) *failed = batch.front();
      return false;
    }
  }
  return true;
}

// Has `view` read only the rows whose `field` (a code of its primary table) is one of
// `articles` (at most batch_articles), beside its range and conditions: an equality each, ORed,
// which the stores find through a key that starts with the code. The batch is padded to the
// next of a few sizes with its last article, so that a store compiles a statement for each of
// those sizes instead of one for every number of articles.
void filter_articles(rt::View& view, const rt::FieldBase& field, std::span<const std::string> articles) {
  std::size_t padded = 4;
  while (padded < articles.size()) padded *= 4;
  // Each code as the field holds it, as a range on the field would ask it.
  const std::unique_ptr<rt::Record> scratch = field.record().make();
  rt::FieldBase& held = scratch->field(field.number());
  std::vector<rt::Filter> any;
  any.reserve(padded);
  for (std::size_t i = 0; i < padded; ++i) {
    held.set_text(articles[std::min(i, articles.size() - 1)]);
    any.push_back(rt::Filter::where(field, rt::Filter::Op::Eq, std::string(held.get_text()), true));
  }
  view.filter(rt::Filter::any(std::move(any)));
}

rt::Decimal open_quantity(const REGEL& line) {
  return ovlogic::open_quantity(line.BESTELD.value(), line.GELEVERD.value(), line.REEDSGELEVERD.value());
}

// The stock units per order unit of the supplier's price record of the article in the order's
// currency; 1 when there is none or it says 0.
class OrderRatios {
public:
  rt::Decimal ratio(std::int32_t supplier, const std::string& currency, const std::string& article) {
    if (const auto it = known_.find(Asked(supplier, currency, article)); it != known_.end()) return it->second;
    rt::Decimal r(1);
    // One view for every ratio asked: a receipt's claims ask one for each of its articles, and
    // setting up a view costs more than its read.
    if (!read_) read_ = std::make_unique<Read>();
    if (read_->use) {
      rt::View& view = read_->view;
      view.order(&read_->pri.RelatieKey);
      view.clear_filter();
      read_->pri.clear();
      read_->pri.RELATIE = supplier;
      read_->pri.ARTIKEL = article;
      read_->pri.VALUTA = currency;
      view.range(3);
      if (view.first(1) == Status::Ok && view.size() > 0) {
        const auto found = static_cast<const PRIJSINKOOP&>(view.row(0)).BESTELVERHOUDING.value();
        if (found != 0) r = rt::Decimal(static_cast<long long>(found));
      }
    }
    known_.emplace(std::make_tuple(supplier, currency, article), r);
    return r;
  }

  bool known(std::int32_t supplier, const std::string& currency, const std::string& article) const {
    return known_.contains(Asked(supplier, currency, article));
  }

  // The ratios of every (supplier, currency, article) of `wanted` not known yet, each
  // supplier's read for a batch of its articles at a time: a receipt's claims ask one for each
  // of its thousand articles. As ratio() asks them, one that cannot be read is 1.
  void read(const std::vector<std::tuple<std::int32_t, std::string, std::string>>& wanted) {
    std::map<std::int32_t, std::vector<const std::tuple<std::int32_t, std::string, std::string>*>> by_supplier;
    for (const auto& triple : wanted)
      if (!known_.contains(triple)) by_supplier[std::get<0>(triple)].push_back(&triple);
    if (by_supplier.empty()) return;
    if (!read_) read_ = std::make_unique<Read>();
    for (const auto& [supplier, triples] : by_supplier) {
      // The currencies and ratios found of each article.
      std::map<std::string, std::vector<std::pair<std::string, rt::Decimal>>> found;  // by code_key
      std::vector<std::string> articles;
      for (const auto* triple : triples)
        if (found.try_emplace(code_key(std::get<2>(*triple))).second) articles.push_back(std::get<2>(*triple));
      if (read_->use) {
        rt::View& view = read_->view;
        (void)each_batch(articles, [&](std::span<const std::string> batch) {
          view.order(&read_->pri.RelatieKey);
          view.clear_filter();
          read_->pri.clear();
          read_->pri.RELATIE = supplier;
          view.range(1);
          filter_articles(view, read_->pri.ARTIKEL, batch);
          return each_view_row(view, [&](int i) {
            const auto& row = static_cast<const PRIJSINKOOP&>(view.row(i));
            const auto found_ratio = row.BESTELVERHOUDING.value();
            if (const auto it = found.find(code_key(row.ARTIKEL.get_text())); it != found.end())
              it->second.emplace_back(row.VALUTA.get_text(),
                                      found_ratio != 0 ? rt::Decimal(static_cast<long long>(found_ratio)) : rt::Decimal(1));
          });
        });
      }
      for (const auto* triple : triples) {
        rt::Decimal r(1);
        for (const auto& [currency, ratio] : found[code_key(std::get<2>(*triple))])
          if (rt::collate_nocase(currency, std::get<1>(*triple)) == 0) r = ratio;
        known_.emplace(*triple, r);
      }
    }
  }

  void forget() { known_.clear(); }
  // A ratio the caller read itself, as ratio() would answer it.
  void know(std::tuple<std::int32_t, std::string, std::string> key, const rt::Decimal& r) { known_.emplace(std::move(key), r); }

private:
  struct Read {
    rt::FileManager& file = manager_of(Access::PRIJSINKOOP, PRI);
    rt::OpenGuard use{file, use_silent};
    PRIJSINKOOP& pri = static_cast<PRIJSINKOOP&>(file.buffer());
    rt::View view{file};
    // What the ratios take of a price row, not its descriptions.
    Read() { view.fields({&pri.RELATIE, &pri.ARTIKEL, &pri.VALUTA, &pri.BESTELVERHOUDING}); }
  };
  // Asked without copying the codes: a receipt's claims ask one for each purchase line.
  using Asked = std::tuple<std::int32_t, std::string_view, std::string_view>;
  std::map<std::tuple<std::int32_t, std::string, std::string>, rt::Decimal, std::less<>> known_;
  std::unique_ptr<Read> read_;
};

// Which figures a reading needs: each leaves out the lines that only the other concerns, so that
// the claims, recomputed at every save of an order line, never read an article's history.
enum class Figures { Technical, Claims, All };

// The lines' figures of article after article, through one opening of the tables and one view:
// a caller that sums many articles (a receipt's thousand) pays for the view's set-up once.
class LineSums {
public:
  explicit LineSums(Figures figures)
      : figures_(figures),
        lines_(manager_of(Access::REGEL, REG)),
        orders_(manager_of(Access::VERKOOPORDER, VKO)),
        purchases_(manager_of(Access::INKOOPORDER, IKO)),
        repairs_(manager_of(Access::REPARATIE, REP)),
        use_({lines_, orders_, purchases_, repairs_}, use_silent),
        view_(lines_) {
    if (!use_) return;
    const bool claims = figures != Figures::Technical;
    auto& reg = static_cast<REGEL&>(lines_.buffer());
    if (claims) {
      sales_order_ = view_.join(orders_, {{"VERKOOPORDER", "NUMMER"}});
      purchase_order_ = view_.join(purchases_, {{"INKOOPID", "ID"}});
      repair_ = view_.join(repairs_, {{"REPARATIE", "NUMMER"}});
    }
    // The claims are summed at every write of an order line: a line is read with what the sums
    // take of it and of its headers, not whole with the three of them.
    std::vector<const rt::FieldBase*> wanted{&reg.MAGAZIJN,      &reg.MAGAZIJNDATUM, &reg.GELEVERD,  &reg.BESTELD,
                                             &reg.REEDSGELEVERD, &reg.BACKORDER,     &reg.ARTIKEL,   &reg.VERKOOPORDER,
                                             &reg.VERKOOPPAKBON, &reg.REPARATIE,     &reg.INKOOPID,  &reg.VERKOOPFACTUUR};
    if (claims) {
      const auto& iko = static_cast<const INKOOPORDER&>(purchases_.buffer());
      wanted.insert(wanted.end(), {&static_cast<const VERKOOPORDER&>(orders_.buffer()).STATUS,
                                   &static_cast<const REPARATIE&>(repairs_.buffer()).STATUS, &iko.STATUS,
                                   &iko.RELATIE, &iko.VALUTA});
    }
    view_.fields(wanted);
  }
  explicit operator bool() const { return static_cast<bool>(use_); }

  // Reads kept from one caller's question to its next: a ratio is asked anew each time.
  void forget_ratios() { ratios_.forget(); }
  // Ratios the caller read in its transaction, taken instead of read (ClaimsKnown::ratios).
  void know_ratios(const std::map<std::tuple<std::int32_t, std::string, std::string>, std::int64_t>& ratios) {
    for (const auto& [key, ratio] : ratios) ratios_.know(key, ratio != 0 ? rt::Decimal(static_cast<long long>(ratio)) : rt::Decimal(1));
  }

  // The figures per warehouse of the article's lines (one warehouse, or all when 0).
  bool sum(std::string_view article_text, std::uint8_t warehouse, rt::DateNum date,
           std::map<std::uint8_t, StockFigures>& out) {
    // Callers pass the code straight from a record buffer, often REGEL's, which the range below
    // overwrites.
    const std::string article(article_text);
    auto& reg = static_cast<REGEL&>(lines_.buffer());
    view_.clear_filter();
    if (figures_ == Figures::Claims) {
      view_.order(lines_.def().find_key(open_lines_key));
    } else if (warehouse != 0) {
      view_.order(&reg.MagazijnKey);
    } else {
      view_.order(&reg.ArtikelKey);
    }
    reg.clear();
    reg.ARTIKEL = article;
    reg.MAGAZIJN = warehouse;
    if (figures_ == Figures::Claims) view_.range(warehouse != 0 ? 3 : 2);
    else view_.range(warehouse != 0 ? 2 : 1);
    if (warehouse == 0) view_.filter(0, "MAGAZIJN", Condition::Op::Ne, std::int64_t{0});
    if (figures_ == Figures::Technical) view_.filter(0, "MAGAZIJNDATUM", Condition::Op::Ne, std::int64_t{0});
    return each_view_row(view_, [&](int i) { count(i, date, out); });
  }

  // The lines of article after article in code order, every warehouse, now: `article` comes
  // after the one asked before it (the caller sees to that). The lines that moved stock need
  // nothing of their headers and are read without them; the open lines, which the claims need
  // with their headers' status, are a second read beside it in the key of open lines. Each
  // reads each of its lines once.
  // With a `date`, the lines that moved stock count when they moved on or before it; the
  // technical figures alone skip the open lines.
  // With a `warehouse` only its lines are read, the moved ones through the key of a
  // warehouse's lines by article; the first question fixes it for the walk.
  bool walk_to(const std::string& article, std::map<std::uint8_t, StockFigures>& out, rt::DateNum date = 0,
               std::uint8_t warehouse = 0) {
    const bool claims = figures_ != Figures::Technical;
    if (!walking_) {
      walking_ = true;
      auto& reg = static_cast<REGEL&>(lines_.buffer());
      moved_.emplace(lines_);
      if (warehouse != 0) {
        moved_->order(&reg.MagazijnKey);
        reg.clear();
        reg.MAGAZIJN = warehouse;
        moved_->range(1);
      } else {
        moved_->order(&reg.ArtikelKey);
        moved_->filter(0, "MAGAZIJN", Condition::Op::Ne, std::int64_t{0});
      }
      moved_->filter(0, "MAGAZIJNDATUM", Condition::Op::Ne, std::int64_t{0});
      moved_->fields({&reg.MAGAZIJN, &reg.MAGAZIJNDATUM, &reg.GELEVERD, &reg.ARTIKEL, &reg.VERKOOPORDER, &reg.REPARATIE});
      moved_walk_.emplace(*moved_, lines_.buffer(), "ARTIKEL", warehouse != 0);
    }
    if (!open_ && claims) {
      view_.clear_filter();
      view_.order(lines_.def().find_key(open_lines_key));
      view_.filter(0, "MAGAZIJNDATUM", Condition::Op::Eq, std::int64_t{0});
      if (warehouse != 0) view_.filter(0, "MAGAZIJN", Condition::Op::Eq, std::int64_t{warehouse});
      else view_.filter(0, "MAGAZIJN", Condition::Op::Ne, std::int64_t{0});
      open_.emplace(view_, lines_.buffer(), "ARTIKEL");
    }
    // The ratios are those of the article's own purchase lines: never asked again after it.
    ratios_.forget();
    return moved_walk_->to(article, [&](int i) { count(*moved_, i, date, out); }) &&
           (!claims || open_->to(article, [&](int i) { count(view_, i, 0, out); }));
  }

  // The claims of each of `articles` (at most batch_articles; claims figures only) per
  // warehouse, added to `out` under its article, in one read of their open lines: a caller over
  // many articles (a receipt's, an order's) asks once for a batch instead of once an article.
  // Every article asked has its entry, none where it has no open lines.
  using PerArticle = std::map<std::string, std::map<std::uint8_t, StockFigures>>;  // by code_key
  bool claims_of(std::span<const std::string> articles, PerArticle& out) {
    auto& reg = static_cast<REGEL&>(lines_.buffer());
    view_.clear_filter();
    view_.order(lines_.def().find_key(open_lines_key));
    view_.filter(0, "MAGAZIJNDATUM", Condition::Op::Eq, std::int64_t{0});
    filter_articles(view_, reg.ARTIKEL, articles);
    for (const std::string& article : articles) out[code_key(article)];
    // The order ratios of the purchase lines are read together once the lines are.
    std::vector<Deferred> deferred;
    // The rows come in the key's order of articles, most after one of the same article.
    auto at = out.end();
    std::string last;
    if (!each_view_row(view_, [&](int i) {
          const std::string_view article = static_cast<const REGEL&>(view_.row(i)).ARTIKEL.get_text();
          if (at == out.end() || article != last) {
            at = out.find(code_key(article));
            last = article;
          }
          if (at != out.end()) count(view_, i, 0, at->second, &deferred);
        }))
      return false;
    if (deferred.empty()) return true;
    std::vector<std::tuple<std::int32_t, std::string, std::string>> wanted;
    wanted.reserve(deferred.size());
    for (const Deferred& d : deferred) wanted.emplace_back(d.supplier, d.currency, d.article);
    ratios_.read(wanted);
    for (const Deferred& d : deferred) d.figures->on_order += d.open * ratios_.ratio(d.supplier, d.currency, d.article);
    return true;
  }

private:
  // A placed purchase line counted once its order ratio is read.
  struct Deferred {
    StockFigures* figures;
    rt::Decimal open;
    std::int32_t supplier;
    std::string currency, article;
  };

  void count(int i, rt::DateNum date, std::map<std::uint8_t, StockFigures>& out) { count(view_, i, date, out); }

  // Adds what row i of the view counts to the figures of its warehouse; a purchase line whose
  // ratio is not known yet goes to `deferred` where given.
  void count(const rt::View& view, int i, rt::DateNum date, std::map<std::uint8_t, StockFigures>& out,
             std::vector<Deferred>* deferred = nullptr) {
    const bool claims = figures_ != Figures::Technical;
    const auto& line = static_cast<const REGEL&>(view.row(i));
    StockFigures& f = out[static_cast<std::uint8_t>(line.MAGAZIJN.value())];
    const rt::DateNum moved = line.MAGAZIJNDATUM;
    if (moved != 0) {
      if (date == 0 || moved <= date) f.technical += moved_quantity(line);
      return;
    }
    if (!claims) return;
    if (line.VERKOOPORDER.value() != 0) {
      const auto status = static_cast<const VERKOOPORDER&>(view.joined(sales_order_, i)).STATUS.value();
      if (line.VERKOOPPAKBON.value() != 0 || (status != 4 && status != 5)) return;
      f.sold += open_quantity(line);
      f.back_orders += line.BACKORDER.value();
    } else if (line.REPARATIE.value() != 0) {
      const auto status = static_cast<const REPARATIE&>(view.joined(repair_, i)).STATUS.value();
      if (line.VERKOOPFACTUUR.value() != 0 || (status != 2 && status != 3)) return;
      f.sold += line.GELEVERD.value();
    } else if (line.INKOOPID.value() != 0) {
      const auto& order = static_cast<const INKOOPORDER&>(view.joined(purchase_order_, i));
      if (order.STATUS.value() != 4) return;
      const auto supplier = static_cast<std::int32_t>(order.RELATIE.value());
      const rt::Decimal open = line.BESTELD.value() - line.REEDSGELEVERD.value();
      if (deferred != nullptr && !ratios_.known(supplier, order.VALUTA.str(), line.ARTIKEL.str())) {
        deferred->push_back({&f, open, supplier, order.VALUTA.str(), line.ARTIKEL.str()});
        return;
      }
      f.on_order += open * ratios_.ratio(supplier, order.VALUTA.str(), line.ARTIKEL.str());
    }
  }

  Figures figures_;
  rt::FileManager &lines_, &orders_, &purchases_, &repairs_;
  rt::OpenGuard use_;
  rt::View view_;
  int sales_order_ = 0, purchase_order_ = 0, repair_ = 0;
  OrderRatios ratios_;
  // A walk's two reads: the moved lines through their own view, the open ones through view_.
  bool walking_ = false;
  std::optional<rt::View> moved_;
  std::optional<CodeWalk> moved_walk_, open_;
};

// The figures of every warehouse together.
StockFigures summed(const std::map<std::uint8_t, StockFigures>& per_warehouse) {
  StockFigures total;
  for (const auto& [number, f] : per_warehouse) {
    total.technical += f.technical;
    total.sold += f.sold;
    total.on_order += f.on_order;
    total.back_orders += f.back_orders;
  }
  return total;
}

bool sum_lines(std::string_view article, std::uint8_t warehouse, rt::DateNum date, Figures figures,
               std::map<std::uint8_t, StockFigures>& out) {
  LineSums sums(figures);
  return sums && sums.sum(article, warehouse, date, out);
}

// Reads the index row of the pair (made when missing), lets `change` set its figures, writes it.
bool write_row(std::string_view article_text, std::uint8_t warehouse, const std::function<void(VOORRAAD&)>& change) {
  const std::string article(article_text);
  rt::FileManager& file = manager_of(Access::VOORRAAD, VRD);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return false;
  auto& vrd = static_cast<VOORRAAD&>(file.buffer());
  vrd.clear();
  vrd.ARTIKEL = article;
  vrd.MAGAZIJN = warehouse;
  const Status found = file.try_fetch(vrd.ArtikelKey);
  if (found == Status::Ok) {
    change(vrd);
    return file.try_update() == Status::Ok;
  }
  if (found != Status::NoRecord && found != Status::RecordNotAvailable) return false;
  vrd.clear();
  vrd.ARTIKEL = article;
  vrd.MAGAZIJN = warehouse;
  change(vrd);
  return file.try_insert() == Status::Ok;
}

void set_claims(VOORRAAD& row, const StockFigures& f) {
  row.VERKOPEN = f.sold;
  row.VERKOPENBACKORDER = f.back_orders;
  row.INKOPEN = f.on_order;
}

bool blank(std::string_view article) {
  return article.find_first_not_of(' ') == std::string_view::npos;
}

// The index rows of an article (one warehouse, or all when 0), through one view kept for every
// article asked: a caller that asks many (a receipt's thousand) sets it up once.
class IndexRows {
public:
  IndexRows()
      : file_(manager_of(Access::VOORRAAD, VRD)), use_(file_, use_silent), view_(file_) {}
  explicit operator bool() const { return static_cast<bool>(use_); }

  // Each row of the article.
  template <class Take>
  bool each(const std::string& article, std::uint8_t warehouse, Take take) {
    auto& vrd = static_cast<VOORRAAD&>(file_.buffer());
    view_.order(&vrd.ArtikelKey);
    view_.clear_filter();
    vrd.clear();
    vrd.ARTIKEL = article;
    vrd.MAGAZIJN = warehouse;
    view_.range(warehouse != 0 ? 2 : 1);
    return each_view_row(view_, [&](int i) { take(static_cast<const VOORRAAD&>(view_.row(i))); });
  }
  // The row of the pair, as read (it holds its values for the write that takes it up): none
  // when there is none; false when it could not be read.
  bool find(const std::string& article, std::uint8_t warehouse, rt::RecordPosition& at) {
    at = {};
    auto& vrd = static_cast<VOORRAAD&>(file_.buffer());
    view_.order(&vrd.ArtikelKey);
    view_.clear_filter();
    vrd.clear();
    vrd.ARTIKEL = article;
    vrd.MAGAZIJN = warehouse;
    view_.range(1);
    return each_view_row(view_, [&](int i) {
      if (static_cast<const VOORRAAD&>(view_.row(i)).MAGAZIJN.value() == warehouse) at = view_.position(i);
    });
  }
  // The rows of each of `articles` (at most batch_articles) by warehouse, as read, added to
  // `out` under their article, in one read: none where an article has none.
  using Found = std::map<std::string, std::map<std::uint8_t, rt::RecordPosition>>;  // by code_key
  bool find(std::span<const std::string> articles, Found& out) {
    return each(articles, [&](const VOORRAAD& row, int i) {
      out[code_key(row.ARTIKEL.get_text())][static_cast<std::uint8_t>(row.MAGAZIJN.value())] = view_.position(i);
    });
  }
  // Row i of the view's page as read, to be taken up for its write.
  rt::RecordPosition position(int i) const { return view_.position(i); }
  // Each row of `articles` (at most batch_articles), with its number in the view's page.
  template <class Take>
  bool each(std::span<const std::string> articles, Take take) {
    auto& vrd = static_cast<VOORRAAD&>(file_.buffer());
    view_.order(&vrd.ArtikelKey);
    view_.clear_filter();
    filter_articles(view_, vrd.ARTIKEL, articles);
    return each_view_row(view_, [&](int i) { take(static_cast<const VOORRAAD&>(view_.row(i)), i); });
  }

private:
  rt::FileManager& file_;
  rt::OpenGuard use_;
  rt::View view_;
};

// The sum of the article's index rows (of the `regular` warehouses only, where given).
// Adds an index row's figures to `total`.
void add_index_row(StockFigures& total, const VOORRAAD& row) {
  total.technical += row.AANTAL.value();
  total.sold += row.VERKOPEN.value();
  total.on_order += row.INKOPEN.value();
  total.back_orders += row.VERKOPENBACKORDER.value();
}

std::optional<StockFigures> index_sums(IndexRows& rows, const std::string& article, std::uint8_t warehouse,
                                       const std::set<std::int64_t>* regular) {
  StockFigures total;
  if (!rows || !rows.each(article, warehouse, [&](const VOORRAAD& row) {
        if (regular == nullptr || regular->contains(row.MAGAZIJN.value())) add_index_row(total, row);
      }))
    return std::nullopt;
  return total;
}

// The largest figure a DECIMAL(11,2) holds: a larger one is held there rather than cut.
rt::Decimal held_in_field(const rt::Decimal& value) {
  static const rt::Decimal largest = *rt::Decimal::parse("999999999.99");
  return std::clamp(value, -largest, largest);
}

}  // namespace

std::string pack_stock(const StockFigures& figures) {
  std::string out;
  for (const rt::Decimal* figure : {&figures.technical, &figures.sold, &figures.on_order, &figures.back_orders})
    put_packed_decimal(out, held_in_field(*figure), 11, 2);
  return out;
}

StockFigures unpack_stock(std::string_view bytes) {
  const auto figure = [&](std::size_t n) {
    return get_packed_decimal(bytes.size() > 6 * n ? bytes.substr(6 * n) : std::string_view(), 11, 2);
  };
  return {figure(0), figure(1), figure(2), figure(3)};
}

int stock_direction(const REGEL& line) {
  return line.VERKOOPORDER.value() != 0 || line.REPARATIE.value() != 0 ? -1 : 1;
}

rt::Decimal moved_quantity(const REGEL& line) {
  if (static_cast<rt::DateNum>(line.MAGAZIJNDATUM) == 0 || line.MAGAZIJN.value() == 0) return rt::Decimal(0);
  return stock_direction(line) < 0 ? -line.GELEVERD.value() : line.GELEVERD.value();
}

rt::Decimal open_quantity(const rt::Decimal& ordered, const rt::Decimal& delivered, const rt::Decimal& earlier) {
  const rt::Decimal left = ordered - earlier;
  return delivered > left ? delivered : left;
}

namespace {

// The technical figure of the article's lines summed by the store in one question, each line
// in its direction (stock_direction: a sales-order or repair line out, every other in): what
// moved in all, less twice what moved out. Nullopt where the store cannot sum (a plain file),
// and the caller reads the lines itself. An article of many movements (a card's total) then
// costs its sum, not the reading of every line.
std::optional<rt::Decimal> summed_technical(std::string_view article_text, std::uint8_t warehouse, rt::DateNum date) {
  using Op = Condition::Op;
  const std::string article(article_text);
  rt::FileManager& lines = manager_of(Access::REGEL, REG);
  const rt::OpenGuard use(lines, use_silent);
  if (!use) return std::nullopt;
  auto& reg = static_cast<REGEL&>(lines.buffer());
  const auto field = [](const rt::FieldBase& f) { return f.number() - 1; };
  const Condition sales{.field = field(reg.VERKOOPORDER), .op = Op::Ne, .value = std::int64_t{0}};
  const Condition no_sales{.field = field(reg.VERKOOPORDER), .op = Op::Eq, .value = std::int64_t{0}};
  const Condition repair{.field = field(reg.REPARATIE), .op = Op::Ne, .value = std::int64_t{0}};
  const std::vector<rt::data::SumFigure> figures = {{.first = {field(reg.GELEVERD)}},
                                                    {.first = {field(reg.GELEVERD)}, .when = {sales}},
                                                    {.first = {field(reg.GELEVERD)}, .when = {no_sales, repair}}};
  rt::View view(lines);
  reg.clear();
  reg.ARTIKEL = article;
  reg.MAGAZIJN = warehouse;
  if (warehouse != 0) {
    view.order(&reg.MagazijnKey);
    view.range(2);
  } else {
    view.order(&reg.ArtikelKey);
    view.range(1);
    view.filter(0, "MAGAZIJN", Op::Ne, std::int64_t{0});
  }
  view.filter(0, "MAGAZIJNDATUM", Op::Ne, std::int64_t{0});
  if (date != 0) view.filter(0, "MAGAZIJNDATUM", Op::Le, std::int64_t{date});
  std::vector<std::int64_t> scaled;
  if (view.sum_figures(figures, scaled) != Status::Ok || scaled.size() != 3) return std::nullopt;
  const int places = lines.table_store()->def().fields[static_cast<std::size_t>(field(reg.GELEVERD))].decimals;
  return rt::Decimal::from_scaled(scaled[0] - 2 * (scaled[1] + scaled[2]), places);
}

}  // namespace

std::optional<StockFigures> stock_from_lines(std::string_view article, std::uint8_t warehouse, rt::DateNum date,
                                             bool claims) {
  StockFigures total;
  if (blank(article)) return total;
  if (!claims)
    if (const std::optional<rt::Decimal> technical = summed_technical(article, warehouse, date)) {
      total.technical = *technical;
      return total;
    }
  std::map<std::uint8_t, StockFigures> per_warehouse;
  if (!sum_lines(article, warehouse, date, claims ? Figures::All : Figures::Technical, per_warehouse))
    return std::nullopt;
  return summed(per_warehouse);
}

std::optional<StockFigures> stock_from_index(std::string_view article_text, std::uint8_t warehouse,
                                             bool regular_only) {
  const std::string article(article_text);
  StockFigures total;
  if (blank(article)) return total;
  std::set<std::int64_t> regular;
  if (regular_only) {
    rt::FileManager& file = manager_of(Access::MAGAZIJN, MAG);
    const rt::OpenGuard use(file, use_silent);
    if (!use) return std::nullopt;
    rt::View view(file);
    if (!each_view_row(view, [&](int i) {
          const auto& m = static_cast<const MAGAZIJN&>(view.row(i));
          if (m.REGULIER.value() != 0) regular.insert(m.NUMMER.value());
        }))
      return std::nullopt;
  }
  IndexRows rows;
  return index_sums(rows, article, warehouse, regular_only ? &regular : nullptr);
}

StockIndex stock_index() {
  auto rows = std::make_shared<IndexRows>();
  return [rows](std::string_view article_text) -> std::optional<StockFigures> {
    const std::string article(article_text);
    if (blank(article)) return StockFigures{};
    return index_sums(*rows, article, 0, nullptr);
  };
}

StockIndex stock_index(std::vector<std::string> articles) { return stock_index(std::move(articles), nullptr); }

StockIndex stock_index(std::vector<std::string> articles, ClaimsKnown::Rows* kept) {
  struct Rows {
    IndexRows rows;
    std::vector<std::string> articles;
    bool read = false;
    std::map<std::string, StockFigures> sums;  // by code_key
  };
  auto rows = std::make_shared<Rows>();
  rows->articles = std::move(articles);
  std::erase_if(rows->articles, [](const std::string& article) { return blank(article); });
  return [rows, kept](std::string_view article_text) -> std::optional<StockFigures> {
    const std::string article(article_text);
    if (blank(article)) return StockFigures{};
    if (!rows->read && rows->rows) {
      // All of them at the first question, a batch a read; where that fails, each on its own.
      rows->read = true;
      for (const std::string& a : rows->articles) rows->sums[code_key(a)];
      const bool read = each_batch(rows->articles, [&](std::span<const std::string> batch) {
        return rows->rows.each(batch, [&](const VOORRAAD& row, int i) {
          const auto it = rows->sums.find(code_key(row.ARTIKEL.get_text()));
          if (it == rows->sums.end()) return;
          add_index_row(it->second, row);
          if (kept != nullptr) kept->rows[it->first][static_cast<std::uint8_t>(row.MAGAZIJN.value())] = rows->rows.position(i);
        });
      });
      if (!read) rows->sums.clear();
      if (kept != nullptr) {
        if (read)
          for (const auto& [key, sums] : rows->sums) kept->articles.insert(key);
        else
          kept->rows.clear();
      }
    }
    if (const auto it = rows->sums.find(code_key(article)); it != rows->sums.end()) return it->second;
    return index_sums(rows->rows, article, 0, nullptr);
  };
}

bool book_stock_movement(std::string_view article_text, std::uint8_t warehouse, const rt::Decimal& quantity) {
  const std::string article(article_text);
  if (blank(article) || warehouse == 0) return true;
  const rt::Decimal delta = stock_direction(REG) < 0 ? -quantity : quantity;
  return write_row(article, warehouse, [&](VOORRAAD& row) { row.AANTAL = row.AANTAL.value() + delta; });
}

bool refresh_stock_claims(std::string_view article, std::uint8_t warehouse) {
  return refresh_stock_claims(article, warehouse, rt::Decimal(0));
}

bool refresh_stock_claims(std::string_view article_text, std::uint8_t warehouse, const rt::Decimal& technical_change) {
  const std::string article(article_text);
  if (blank(article) || warehouse == 0) return true;
  std::map<std::uint8_t, StockFigures> per_warehouse;
  if (!sum_lines(article, warehouse, 0, Figures::Claims, per_warehouse)) return false;
  const StockFigures f = per_warehouse[warehouse];
  return write_row(article, warehouse, [&](VOORRAAD& row) {
    set_claims(row, f);
    if (!technical_change.is_zero()) row.AANTAL = row.AANTAL.value() + technical_change;
  });
}

namespace {

thread_local StockClaimsReads* kept_claims_reads = nullptr;

struct ClaimsReads : StockClaimsReads::Kept {
  LineSums sums{Figures::Claims};
  IndexRows index;
};

}  // namespace

StockClaimsReads::StockClaimsReads() : outer_(kept_claims_reads) { kept_claims_reads = this; }

StockClaimsReads::~StockClaimsReads() { kept_claims_reads = outer_; }

bool refresh_stock_claims(const std::map<std::pair<std::string, std::uint8_t>, rt::Decimal>& pairs,
                          std::pair<std::string, std::uint8_t>* failed, const ClaimsKnown* known) {
  const auto refuse = [failed](const std::pair<std::string, std::uint8_t>& pair) {
    if (failed != nullptr) *failed = pair;
    return false;
  };
  // The reads a caller keeps over its runs, or this call's own.
  std::unique_ptr<ClaimsReads> own;
  ClaimsReads* reads = nullptr;
  if (kept_claims_reads != nullptr) {
    if (!kept_claims_reads->kept_) kept_claims_reads->kept_ = std::make_unique<ClaimsReads>();
    reads = static_cast<ClaimsReads*>(kept_claims_reads->kept_.get());
    reads->sums.forget_ratios();
  } else {
    own = std::make_unique<ClaimsReads>();
    reads = own.get();
  }
  LineSums& sums = reads->sums;
  if (known != nullptr) sums.know_ratios(known->ratios);
  IndexRows& index = reads->index;
  rt::FileManager& file = manager_of(Access::VOORRAAD, VRD);
  const rt::OpenGuard use(file, use_silent);
  if (!sums || !use || !index) return pairs.empty() || refuse(pairs.begin()->first);
  auto& vrd = static_cast<VOORRAAD&>(file.buffer());
  // Every row is read and worked out before the first is written: a data server then takes the
  // writes together, without an answer for each.
  struct Row {
    const std::pair<std::string, std::uint8_t>* pair;
    rt::RecordPosition at;  // none: the row is made
    std::unique_ptr<rt::Record> values;
  };
  // The claims and the index rows of all the pairs' articles, a batch of articles a read: a
  // question per pair cost the data server a round trip each. A batch that cannot be read is
  // told as the first pair of its first article.
  std::vector<std::string> articles, unread_rows;  // the latter: those whose index rows the caller did not read
  std::set<std::string> named;  // by code_key
  LineSums::PerArticle claims;
  IndexRows::Found found;
  for (const auto& [pair, technical_change] : pairs) {
    if (blank(pair.first) || pair.second == 0) continue;
    std::string key = code_key(pair.first);
    if (!named.insert(key).second) continue;
    articles.push_back(pair.first);
    if (known == nullptr || !known->index.articles.contains(key)) {
      unread_rows.push_back(pair.first);
    } else if (const auto rows = known->index.rows.find(key); rows != known->index.rows.end()) {
      found.emplace(std::move(key), rows->second);
    }
  }
  std::string unread;
  if (!each_batch(articles, [&](std::span<const std::string> batch) { return sums.claims_of(batch, claims); }, &unread) ||
      !each_batch(unread_rows, [&](std::span<const std::string> batch) { return index.find(batch, found); }, &unread)) {
    for (const auto& [pair, technical_change] : pairs)
      if (pair.second != 0 && rt::collate_nocase(pair.first, unread) == 0) return refuse(pair);
    return refuse(pairs.begin()->first);
  }
  std::vector<Row> rows;
  for (const auto& [pair, technical_change] : pairs) {
    const auto& [article, warehouse] = pair;
    if (blank(article) || warehouse == 0) continue;
    const std::string key = code_key(article);
    const auto claimed = claims.find(key);
    const StockFigures f = claimed != claims.end() && claimed->second.contains(warehouse) ? claimed->second.at(warehouse)
                                                                                          : StockFigures{};
    Row row{.pair = &pair, .at = {}, .values = nullptr};
    if (const auto stored = found.find(key); stored != found.end())
      if (const auto at = stored->second.find(warehouse); at != stored->second.end()) row.at = at->second;
    if (row.at) {
      vrd.copy_from(*row.at.values);
    } else {
      vrd.clear();
      vrd.ARTIKEL = article;
      vrd.MAGAZIJN = warehouse;
    }
    set_claims(vrd, f);
    if (!technical_change.is_zero()) vrd.AANTAL = vrd.AANTAL.value() + technical_change;
    row.values = vrd.make();
    row.values->copy_from(vrd);
    rows.push_back(std::move(row));
  }
  if (rows.empty()) return true;
  rt::data::Connection* connection = file.connection();
  if (connection != nullptr) connection->defer_write_answers();
  for (const Row& row : rows) {
    Status st = Status::Ok;
    if (row.at) {
      st = file.try_take(row.at);
      if (st == Status::Ok) {
        vrd.copy_from(*row.values);
        st = file.try_update();
      }
    } else {
      vrd.copy_from(*row.values);
      st = file.try_insert();
    }
    if (st != Status::Ok) {
      if (connection != nullptr) (void)connection->answer_deferred_writes();
      return refuse(*row.pair);
    }
  }
  // A failure among the writes sent together is told as the first row's.
  if (connection != nullptr && connection->answer_deferred_writes() != Status::Ok) return refuse(*rows.front().pair);
  return true;
}

StockWalk restarting_stock_walk(std::uint8_t warehouse, rt::DateNum date, bool technical_only) {
  struct Walk {
    StockWalk walk;
    std::string last;  // the article asked last
  };
  auto w = std::make_shared<Walk>();
  return [w, warehouse, date, technical_only](std::string_view article) {
    if (!w->walk || (!w->last.empty() && rt::collate_nocase(article, w->last) < 0))
      w->walk = stock_walk(warehouse, date, technical_only);
    w->last = std::string(article);
    return w->walk(article);
  };
}

StockWalk stock_walk(std::uint8_t warehouse, rt::DateNum date, bool technical_only) {
  // The article asked last and its figures: asked again, it is answered again.
  struct Walk {
    explicit Walk(Figures figures) : sums(figures) {}
    LineSums sums;
    std::string last;
    StockFigures figures;
  };
  auto walk = std::make_shared<Walk>(technical_only ? Figures::Technical : Figures::All);
  return [walk, warehouse, date, technical_only](std::string_view article_text) -> std::optional<StockFigures> {
    std::string article(rt::rtrim(article_text));
    if (blank(article)) return StockFigures{};
    if (!walk->last.empty()) {
      const int c = rt::collate_nocase(article, walk->last);
      if (c == 0) return walk->figures;
      if (c < 0) return stock_from_lines(article, warehouse, date, !technical_only);
    }
    if (!walk->sums) return std::nullopt;
    std::map<std::uint8_t, StockFigures> per_warehouse;
    if (!walk->sums.walk_to(article, per_warehouse, date, warehouse)) return std::nullopt;
    walk->last = std::move(article);
    walk->figures = warehouse == 0 ? summed(per_warehouse) : per_warehouse[warehouse];
    return walk->figures;
  };
}

StockPerWarehouseWalk stock_walk_per_warehouse(rt::DateNum date) {
  struct Walk {
    LineSums sums{Figures::Technical};
    std::string last;
    StockPerWarehouse figures;
  };
  const auto technical = [](const std::map<std::uint8_t, StockFigures>& per_warehouse) {
    StockPerWarehouse out;
    for (const auto& [number, f] : per_warehouse) out[number] = f.technical;
    return out;
  };
  auto walk = std::make_shared<Walk>();
  return [walk, date, technical](std::string_view article_text) -> std::optional<StockPerWarehouse> {
    std::string article(rt::rtrim(article_text));
    if (blank(article)) return StockPerWarehouse{};
    std::map<std::uint8_t, StockFigures> per_warehouse;
    if (!walk->last.empty()) {
      const int c = rt::collate_nocase(article, walk->last);
      if (c == 0) return walk->figures;
      if (c < 0) {
        if (!sum_lines(article, 0, date, Figures::Technical, per_warehouse)) return std::nullopt;
        return technical(per_warehouse);
      }
    }
    if (!walk->sums) return std::nullopt;
    if (!walk->sums.walk_to(article, per_warehouse, date)) return std::nullopt;
    walk->last = std::move(article);
    walk->figures = technical(per_warehouse);
    return walk->figures;
  };
}

AvailableStockWalk available_stock_walk(std::uint8_t warehouse) {
  if (GLO::REALTIMESYNCVOORRAADINDEX.load() != 0)
    return [warehouse](std::string_view article) { return Ovlogic::GETVOORRAADBESCHIKBAAR(warehouse, article); };
  return [walk = stock_walk(warehouse)](std::string_view article) {
    const std::optional<StockFigures> f = walk(article);
    return f ? f->available() : rt::Decimal(0);
  };
}

bool refresh_stock_row(std::string_view article_text, std::uint8_t warehouse) {
  const std::string article(article_text);
  if (blank(article) || warehouse == 0) return true;
  const std::optional<StockFigures> f = stock_from_lines(article, warehouse);
  if (!f) return false;
  return write_row(article, warehouse, [&](VOORRAAD& row) {
    row.AANTAL = f->technical;
    set_claims(row, *f);
  });
}

}  // namespace ovlogic

namespace ovlogic {

std::string index_check_key(std::uint8_t warehouse) { return "IndexControleMagazijn" + std::to_string(warehouse); }

rt::DateNum index_checked_on(std::uint8_t warehouse) {
  const std::string text = Ovlogic::GETBASISVAR(GLO::ADMIN.load(), index_check_key(warehouse));
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  rt::DateNum day = 0;
  for (std::size_t i = first; i < text.size() && text[i] != ' '; ++i) {
    if (text[i] < '0' || text[i] > '9' || day > 100000000) return 0;
    day = day * 10 + (text[i] - '0');
  }
  return day;
}

bool index_check_due(std::uint8_t warehouse, rt::DateNum today) {
  std::string reminder = GLO::REMINDERVOORRAADINDEX.get();
  reminder.erase(reminder.find_last_not_of(' ') + 1);
  if (reminder != "O" && reminder != "o") return false;
  return today - index_checked_on(warehouse) > GLO::REMINDERVOORRAADINDEXDAGEN.load();
}

bool keep_index_checked(std::uint8_t warehouse, rt::DateNum day) {
  return Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), index_check_key(warehouse), std::to_string(day)) == 0;
}

}  // namespace ovlogic

namespace Ovlogic {

ovlogic::StockFigures GETVOORRAADNEW(std::uint8_t warehouse, std::string_view article_text, rt::DateNum date,
                                     std::uint8_t mode, std::uint8_t realtime) {
  const std::string article(article_text);
  ovlogic::StockFigures total;
  if (ovlogic::blank(article)) return total;
  const bool rewrite = realtime != 0 && date == 0;
  std::map<std::uint8_t, ovlogic::StockFigures> per_warehouse;
  const auto figures = mode != 1 || rewrite ? ovlogic::Figures::All : ovlogic::Figures::Technical;
  if (!ovlogic::sum_lines(article, warehouse, date, figures, per_warehouse)) return total;
  if (rewrite) {
    // Rows the article has in warehouses it no longer has lines in are set to nothing too.
    if (warehouse == 0) {
      rt::FileManager& file = ovlogic::manager_of(Access::VOORRAAD, VRD);
      const rt::OpenGuard use(file, ovlogic::use_silent);
      if (use) {
        auto& vrd = static_cast<VOORRAAD&>(file.buffer());
        rt::View view(file);
        view.order(&vrd.ArtikelKey);
        vrd.clear();
        vrd.ARTIKEL = article;
        view.range(1);
        ovlogic::each_view_row(view, [&](int i) {
          per_warehouse[static_cast<std::uint8_t>(static_cast<const VOORRAAD&>(view.row(i)).MAGAZIJN.value())];
        });
      }
    } else {
      per_warehouse[warehouse];
    }
    for (const auto& [number, f] : per_warehouse)
      if (number != 0)
        ovlogic::write_row(article, number, [&f](VOORRAAD& row) {
          row.AANTAL = f.technical;
          ovlogic::set_claims(row, f);
        });
  }
  total = ovlogic::summed(per_warehouse);
  if (mode == 1) total.sold = total.on_order = total.back_orders = rt::Decimal(0);
  return total;
}

ovlogic::StockFigures GETVOORRAADINDEXNEW(std::string_view article, std::uint8_t warehouse, std::uint8_t regular_only) {
  return ovlogic::stock_from_index(article, warehouse, regular_only != 0).value_or(ovlogic::StockFigures{});
}

rt::Decimal GETVOORRAADBESCHIKBAAR(std::uint8_t warehouse, std::string_view article) {
  const std::optional<ovlogic::StockFigures> f = GLO::REALTIMESYNCVOORRAADINDEX.load() != 0
                                                     ? ovlogic::stock_from_index(article, warehouse)
                                                     : ovlogic::stock_from_lines(article, warehouse);
  return f ? f->available() : rt::Decimal(0);
}

rt::Decimal CHECKVOORRAADBESCHIKBAAR(std::string_view article, const rt::Decimal& delivery, const rt::Decimal& held,
                                     std::uint8_t warehouse) {
  const rt::Decimal free = GETVOORRAADBESCHIKBAAR(warehouse, article) + held;
  return std::max(rt::Decimal(0), std::min(delivery, free));
}

std::string GETVOORRAADSUBLOCATIES(std::string_view article_text, std::uint8_t warehouse) {
  const std::string article(article_text);
  std::string out;
  rt::FileManager& file = ovlogic::manager_of(Access::VOORRAADSUB, VRL);
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use || ovlogic::blank(article)) return out;
  auto& vrl = static_cast<VOORRAADSUB&>(file.buffer());
  rt::View view(file);
  view.order(&vrl.ArtikelKey);
  vrl.clear();
  vrl.ARTIKEL = article;
  vrl.MAGAZIJN = warehouse;
  view.range(2);
  ovlogic::each_view_row(view, [&](int i) {
    std::string location = static_cast<const VOORRAADSUB&>(view.row(i)).LOCATIE.str();
    location.erase(location.find_last_not_of(' ') + 1);
    if (location.empty()) return;
    if (!out.empty()) out += ", ";
    out += location;
  });
  if (out.size() > 255) out.resize(255);
  return out;
}

void UPDATEVOORRAADINDEX(std::string_view article, std::uint8_t warehouse, const rt::Decimal& quantity) {
  ovlogic::book_stock_movement(article, warehouse, quantity);
}

void UPDATEVOORRAADINDEXECONOMISCHNEW(std::string_view, std::uint8_t, std::string_view new_article_text,
                                      std::uint8_t new_warehouse, const rt::Decimal&, const rt::Decimal&,
                                      std::string_view old_article_text, std::uint8_t old_warehouse,
                                      const rt::Decimal&, const rt::Decimal&) {
  const std::string new_article(new_article_text), old_article(old_article_text);
  ovlogic::refresh_stock_claims(new_article, new_warehouse);
  if (old_warehouse != new_warehouse || !rt::data::same_name(old_article, new_article))
    ovlogic::refresh_stock_claims(old_article, old_warehouse);
}

}  // namespace Ovlogic
