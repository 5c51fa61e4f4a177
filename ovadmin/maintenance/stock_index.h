#pragma once
// The stock index rebuilt from the lines: the four figures of every stock-keeping article (or
// one) in one warehouse worked out again, held against the stored row, written where they
// differ or the row is missing, and each difference logged. The articles are read in code
// order beside one walk of their lines and one read of the warehouse's rows in the same
// order, so a run costs a few reads of the tables, not a question per article.
//
// Callable without a window (rebuild_stock_index) and as the progress window that the
// maintenance, the stock card, the stock browse's reminder and the sales analysis open
// (ProcessVoorraadIndexeren). The warehouse's check date is kept once a run has gone through
// every article, never after a stop.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ovlogic/stock.h"

namespace ovadmin {

// One logged difference: the stored figures ("before", empty for a row that was missing) and
// the computed ones, as the log list shows them, and "Nieuw" or "Verschil".
struct StockIndexLogRow {
  std::string article;
  std::string on_hand_before, on_hand_after;
  std::string sold_before, sold_after;
  std::string back_orders_before, back_orders_after;
  std::string on_order_before, on_order_after;
  std::string remark;
};

struct StockIndexOutcome {
  // Every article was gone through (false: stopped, or the lines or rows could not be read).
  bool completed = false;
  // No article passed the filter.
  bool no_articles = false;
  // The lines or the index could not be read: the run stopped there.
  bool unreadable = false;
  int differences = 0;
  int corrections = 0;
  std::vector<StockIndexLogRow> log;
  // Asked for: the rows of warehouse 0 and those without an article were deleted.
  bool cleaned = false;
  // The articles whose row could not be written, in the order met.
  std::vector<std::string> failed;
};

// The figures of one article as the log shows them.
std::string stock_index_figure(const rt::Decimal& value);

// Rebuilds the index rows of `warehouse` for `article` (empty: every stock-keeping article),
// looking at `stop` between articles. A row that cannot be written is named in `failed` and the
// run goes on; the check date is kept when the run completed. Without `clean_up` the rows of
// warehouse 0 and those without an article stay (see clean_stock_index).
StockIndexOutcome rebuild_stock_index(std::string_view article, std::uint8_t warehouse, bool clean_up = false,
                                      const std::atomic<bool>* stop = nullptr);

// Deletes every index row of warehouse 0 and every row without an article, in one transaction.
// False when they could not be read or deleted (nothing is deleted then).
bool clean_stock_index();

// The closing message's text: "Het indexeren is voltooid.|..." with both counts.
std::string stock_index_closing_text(int differences, int corrections);

}  // namespace ovadmin

// The rebuild's progress window "Voorraad indexeren": the run over the articles, its log of
// differences kept open for review with "OK" when not `silent` and anything was logged, then
// the clean-up (not silent, warehouse not 0) and the closing message (not silent, completed).
// GLOBALRESPONSE: Completed, or Cancelled after "Annuleren".
void ProcessVoorraadIndexeren(std::string_view article, std::uint8_t warehouse, std::uint8_t silent = 0);
