#pragma once
// The stock of an article per warehouse, by one rule for every window, report and document:
//
//  - technical: the lines that moved stock (a warehouse and a warehouse date): sales-order and
//    repair lines take their delivered quantity out, every other line (receipts, already in
//    stock units, and mutations, signed) puts it in;
//  - sold: what open sales orders (status 4 and 5, lines not yet on a packing slip) and open
//    repairs (status 2 and 3, lines not yet invoiced) claim; back orders: the back-ordered part
//    of those sales lines; quotes and orders awaiting approval claim nothing;
//  - on order: what placed purchase orders (status 4) have not received yet, in stock units;
//  - economic = technical - sold + on order, available = technical - sold.
//
// The stock index (VOORRAAD) keeps these four figures per article and warehouse. Callers move
// the technical figure with each stock-moving line and have the claims recomputed from the
// stored lines after they wrote a line and its header, inside their own transaction: nothing
// here opens a transaction or talks to the user, and a failed index write dooms the caller's
// transaction, so the line and its index change are kept together or not at all.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/data/file_manager.h"

struct REGEL;

namespace ovlogic {

struct StockFigures {
  rt::Decimal technical{0};
  rt::Decimal sold{0};
  rt::Decimal on_order{0};
  rt::Decimal back_orders{0};

  rt::Decimal available() const { return technical - sold; }
  rt::Decimal economic() const { return technical - sold + on_order; }
  friend bool operator==(const StockFigures&, const StockFigures&) = default;
};

// The 24-byte record callers read by position: technical, sold, on order and back orders, each
// a DECIMAL(11,2) packed as the runtime packs it (the price records' layout). A figure beyond
// eleven digits is held at the largest the field takes; a short record reads as zeros.
inline constexpr std::size_t stock_record_size = 24;
std::string pack_stock(const StockFigures& figures);
StockFigures unpack_stock(std::string_view bytes);

// The figures of `article` in `warehouse` (0: every warehouse) summed from the lines. With a
// `date` the technical stock counts only the lines moved on or before it (the claims are those
// of now); without `claims` only the technical figure is read. Nullopt when the lines could not
// be read.
std::optional<StockFigures> stock_from_lines(std::string_view article, std::uint8_t warehouse, rt::DateNum date = 0,
                                             bool claims = true);

// The sum of the stored index rows of `article` in `warehouse` (0: all), with `regular_only`
// only those of the regular warehouses. Nullopt when the index could not be read.
std::optional<StockFigures> stock_from_index(std::string_view article, std::uint8_t warehouse,
                                             bool regular_only = false);
// The same over every warehouse, article after article, through one view kept open while the
// function lives: for a caller that asks it of many articles (a receipt's mixed prices).
using StockIndex = std::function<std::optional<StockFigures>(std::string_view article)>;
StockIndex stock_index();
// The same, with the rows of `articles` read together at the first question, a batch of
// articles a read, and answered from there (an article not among them is read when asked): for
// a caller that asks most of them and writes none of their rows meanwhile (a receipt, which
// brings the index up to date at its end).
StockIndex stock_index(std::vector<std::string> articles);

// What a caller's transaction read of the stock index and the suppliers' prices and has not
// written since, for refresh_stock_claims over many pairs to take instead of reading it again
// (a receipt reads both for its mixed prices and its lines before it refreshes the claims).
struct ClaimsKnown {
  // The index rows of `articles`, every warehouse, as read (each to be taken up for its write);
  // by nocase sort key (rt::nocase_sort_key). Filled by stock_index over a list of articles.
  struct Rows {
    std::set<std::string> articles;
    std::map<std::string, std::map<std::uint8_t, rt::RecordPosition>> rows;
  } index;
  // The order ratios (the supplier's price record's BESTELVERHOUDING, 0 where it has none) of
  // (supplier, currency, article), the codes as a line's and its order's fields hold them.
  std::map<std::tuple<std::int32_t, std::string, std::string>, std::int64_t> ratios;
};
// The same as stock_index(articles), keeping the rows it reads in `kept` (which outlives it).
StockIndex stock_index(std::vector<std::string> articles, ClaimsKnown::Rows* kept);

// The figures of article after article, every warehouse, now (as GETVOORRAADNEW(0, article, 0,
// 0) gives them), through one read of their lines in code order: for a run over many articles
// in code order (the order advice over the assortment), where a question per article would set
// up a read of the lines as often. The read moves on with the articles asked and skips ahead to
// each, so a run over a few articles reads their lines alone. An article asked before one asked
// earlier is summed on its own. With a `warehouse` the figures are those of that warehouse
// alone (as GETVOORRAADNEW(warehouse, article, 0, 0)). With a `date` the technical figure counts
// the lines moved on or before it, the claims being those of now (as GETVOORRAADNEW(warehouse,
// article, date, 0)); `technical_only` reads the technical figure alone, the others 0, without
// the open lines (as mode 1). Nullopt when the lines could not be read.
using StockWalk = std::function<std::optional<StockFigures>(std::string_view article)>;
StockWalk stock_walk(std::uint8_t warehouse = 0, rt::DateNum date = 0, bool technical_only = false);
// The same for a report that reads its articles in code order and may read them again from the
// first (its check for rows, then its run): an article before the one asked last starts the
// walk anew, so that the second pass too reads the lines in one go, not article by article.
StockWalk restarting_stock_walk(std::uint8_t warehouse = 0, rt::DateNum date = 0, bool technical_only = false);

// The technical stock of article after article in each warehouse it has lines in, by the same
// one read of the lines in code order as stock_walk (an article asked before the one asked
// last is summed on its own). Only warehouses with a stock-moving line of the article are
// there, so an article that never moved stock is answered an empty map; lines of warehouse 0
// hold no stock, as the index keeps none for it. With a `date` only the lines moved on or
// before it count. Nullopt when the lines could not be read.
using StockPerWarehouse = std::map<std::uint8_t, rt::Decimal>;
using StockPerWarehouseWalk = std::function<std::optional<StockPerWarehouse>(std::string_view article)>;
StockPerWarehouseWalk stock_walk_per_warehouse(rt::DateNum date = 0);

// The free stock of article after article in `warehouse` (0: all), each as
// GETVOORRAADBESCHIKBAAR answers it: from the index when the workstation keeps it up to date
// after every commit, else from the lines through one stock_walk. For a run in code order (a
// stock list), where a question per article would set up a read of the lines as often.
using AvailableStockWalk = std::function<rt::Decimal(std::string_view article)>;
AvailableStockWalk available_stock_walk(std::uint8_t warehouse);

// -1 when `line` takes stock out as it moves (a sales-order or repair line), else +1.
int stock_direction(const REGEL& line);
// What `line` adds to the technical stock of its warehouse, signed by its direction: 0 for a
// line that moved nothing yet (no warehouse date) or moved in warehouse 0, which holds no
// stock. For a report that reads the lines itself once and works out stock at its dates with
// the rule every walk counts by.
rt::Decimal moved_quantity(const REGEL& line);

// What an open sales line claims of the stock, signed: the quantity to deliver when it exceeds
// what is left of the order (ordered less delivered earlier), else what is left.
rt::Decimal open_quantity(const rt::Decimal& ordered, const rt::Decimal& delivered, const rt::Decimal& earlier);

// Adds `quantity` in the direction of the line in the thread's REGEL buffer to the technical
// figure of the index row (made when missing). False when the row could not be written.
bool book_stock_movement(std::string_view article, std::uint8_t warehouse, const rt::Decimal& quantity);

// Recomputes sold, back orders and on order of the index row from the stored lines.
bool refresh_stock_claims(std::string_view article, std::uint8_t warehouse);
// The same, and the technical figure moved by `technical_change` (signed as the lines moved it,
// each in its direction), in one write of the row: for a caller whose lines of one transaction
// moved the pair, instead of a book_stock_movement per line.
bool refresh_stock_claims(std::string_view article, std::uint8_t warehouse, const rt::Decimal& technical_change);

// The same for many pairs, each with its technical change: for a caller whose transaction
// touched many articles (a goods receipt, an order's processing). The open lines, their order
// ratios and the index rows are read a batch of articles at a time, one read each, not a
// question per pair; the rows are all read before any is written, and inside a transaction a
// data server takes the writes together. When false, `failed` (if given) names the pair that
// could not be done: a batch that could not be read is told as the first pair of its first
// article, a failure among the writes sent together as the first pair's.
// With `known`, the index rows and order ratios it holds are taken as read.
bool refresh_stock_claims(const std::map<std::pair<std::string, std::uint8_t>, rt::Decimal>& pairs,
                          std::pair<std::string, std::uint8_t>* failed = nullptr, const ClaimsKnown* known = nullptr);
// While one lives on the thread, refresh_stock_claims over many pairs keeps its reads (their views
// and the rows those fill) from call to call instead of setting them up at each: for a caller
// that refreshes the claims of run after run (order processing, order after order). Every call
// still reads the lines, ratios and rows anew; nothing is kept but the reading.
class StockClaimsReads {
public:
  StockClaimsReads();
  ~StockClaimsReads();
  StockClaimsReads(const StockClaimsReads&) = delete;
  StockClaimsReads& operator=(const StockClaimsReads&) = delete;

  struct Kept {
    virtual ~Kept() = default;
  };

private:
  friend bool refresh_stock_claims(const std::map<std::pair<std::string, std::uint8_t>, rt::Decimal>& pairs,
                                   std::pair<std::string, std::uint8_t>* failed, const ClaimsKnown* known);
  std::unique_ptr<Kept> kept_;  // made at the first refresh
  StockClaimsReads* outer_;
};
// Rewrites all four figures of the index row from the stored lines.
bool refresh_stock_row(std::string_view article, std::uint8_t warehouse);

// How old the index of a warehouse may grow: its last check is kept per warehouse under the
// administration's setting "IndexControleMagazijn" and the warehouse number (a day number; none
// yet counts as never), and the reminder is due when "ReminderVoorraadIndex" is 'O' ("Ouder
// dan") and `today` lies more than "ReminderVoorraadIndexDagen" days after that check. The
// browse's reminder and the economic stock both ask here.
std::string index_check_key(std::uint8_t warehouse);
rt::DateNum index_checked_on(std::uint8_t warehouse);
bool index_check_due(std::uint8_t warehouse, rt::DateNum today);
// Keeps `day` as the warehouse's last check: for a completed index run only. False when the
// setting could not be written.
bool keep_index_checked(std::uint8_t warehouse, rt::DateNum day);

}  // namespace ovlogic

namespace Ovlogic {

// The four figures of `article` in `warehouse` (0: all) at `date` (0: now). Mode 1 asks for the
// technical stock only (the others are 0). With `realtime` set and no date, the index rows of
// the article (in that warehouse, or in every warehouse it has lines or a row in) are brought
// up to date with what is answered.
ovlogic::StockFigures GETVOORRAADNEW(std::uint8_t warehouse, std::string_view article, rt::DateNum date,
                                     std::uint8_t mode, std::uint8_t realtime = 0);

// The sum of the stored index rows (one warehouse or all; `regular_only`: regular ones).
ovlogic::StockFigures GETVOORRAADINDEXNEW(std::string_view article, std::uint8_t warehouse, std::uint8_t regular_only);

// Free stock, technical - sold, which may be negative: from the index when the workstation keeps
// it up to date after every commit, else from the lines.
rt::Decimal GETVOORRAADBESCHIKBAAR(std::uint8_t warehouse, std::string_view article);

// How much of `delivery` can be delivered: the free stock plus what the line already holds,
// never below 0 nor above `delivery`.
rt::Decimal CHECKVOORRAADBESCHIKBAAR(std::string_view article, const rt::Decimal& delivery, const rt::Decimal& held,
                                     std::uint8_t warehouse);

// The extra storage locations of the article in the warehouse, joined with ", " (at most 255
// characters).
std::string GETVOORRAADSUBLOCATIES(std::string_view article, std::uint8_t warehouse);

// Books one stock-moving line in the index, in the caller's transaction. The direction is the
// line's in the thread's REGEL buffer, whatever sign the caller gave the quantity: delivery and
// repair lines pass what left stock, receipts what came in, mutations a signed quantity, and
// each is the line's delivered quantity.
void UPDATEVOORRAADINDEX(std::string_view article, std::uint8_t warehouse, const rt::Decimal& quantity);

// After a line of a sales order ("VKO"), purchase order ("IKO") or repair ("REP") was written or
// deleted: recomputes sold, back orders and on order of each (article, warehouse) pair named,
// old and new, from the stored lines. The kind, status and quantities are not needed for that
// and are ignored, so the callers' different argument orders all come to the same.
void UPDATEVOORRAADINDEXECONOMISCHNEW(std::string_view kind, std::uint8_t status, std::string_view new_article,
                                      std::uint8_t new_warehouse, const rt::Decimal& new_quantity,
                                      const rt::Decimal& new_back_order, std::string_view old_article,
                                      std::uint8_t old_warehouse, const rt::Decimal& old_quantity,
                                      const rt::Decimal& old_back_order);

}  // namespace Ovlogic
