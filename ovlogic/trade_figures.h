#pragma once
// The figures of the trade analyses: pure rules over the rows they count, and the grouped
// questions the analysis windows ask of the store (rt::grouped_figures: one question where the
// store can answer it, the rows walked through the same rules where it cannot). Sums are exact
// decimals, never the DECIMAL(9,2) of a field.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/data/status.h"

namespace ovlogic {

// ---- Sales views: an invoice's turnover, ledger amounts by account kind, the periods of a
// ---- date or a ledger period by kind, and the turnover graph's grouped question.

// What an invoice counts with in the administration currency: its total without VAT less the
// shipping costs, times its rate, rounded to cents (half away from zero).
struct InvoiceTurnoverRow {
  rt::Decimal total_excluding;  // VKF:TotaalExclusief, invoice currency
  rt::Decimal shipping;         // VKF:Verzendkosten
  rt::Decimal rate;             // VKF:Koers
};
rt::Decimal invoice_turnover(const InvoiceTurnoverRow& invoice);

// What a ledger line counts with in a graph of its account: its amount, negated on a revenue
// account (kind 'W'), so that revenue shows positive.
struct LedgerAmountRow {
  rt::Decimal amount;       // GBJ:Bedrag
  char account_kind = ' ';  // SCH:Soort: 'B' balance sheet, 'V' loss, 'W' profit
};
rt::Decimal ledger_amount(const LedgerAmountRow& line);

// The periods a graph counts by: 'V' months, 'K' quarters, 'J' years.
enum class PeriodKind : char { Month = 'V', Quarter = 'K', Year = 'J' };
std::optional<PeriodKind> period_kind(char code);

// The period of a date: its month, quarter (1 to 4) or year; 0 for no date.
int period_of_date(rt::DateNum date, PeriodKind kind);
// The period of a ledger line: its period (0 the opening balance), its quarter (the opening
// balance in the first), or its fiscal year.
struct LedgerPeriodRow {
  int fiscal_year = 0;  // GBJ:Boekjaar
  int period = 0;       // GBJ:Periode, 0 to 12
};
int period_of_ledger(const LedgerPeriodRow& line, PeriodKind kind);

// The entries a graph fills before it counts: periods `first` to `last`; none (first > last)
// by year, where an entry comes with each year met. Months of a balance-sheet account's graph
// start at its opening balance, 0.
struct PeriodEntries {
  int first = 1;
  int last = 0;
};
PeriodEntries pre_filled_periods(PeriodKind kind, bool balance_sheet_account);

// The turnover graph's question: kind 'T' every numbered invoice, 'K' those of one customer,
// 'L' those of the customers of one country, 'G' the ledger lines of one account; by month or
// quarter of calendar (fiscal, for 'G') year `year` and, with `previous_year`, of the year
// before; by year over every year.
struct TurnoverGraphQuestion {
  char kind = 'T';
  PeriodKind periods = PeriodKind::Month;
  int year = 0;
  bool previous_year = false;
  std::int32_t relation = 0;  // 'K'
  std::string country;        // 'L', REL:Land compared as stored
  std::int32_t account = 0;   // 'G'
  char account_kind = ' ';    // 'G': the account's SCH:Soort
};
// One period's amount: the year it is of (calendar or fiscal; by year the year itself) and its
// period (month, quarter, or the year again).
struct PeriodTurnover {
  int year = 0;
  int period = 0;
  rt::Decimal amount;
  friend bool operator==(const PeriodTurnover&, const PeriodTurnover&) = default;
};
struct TurnoverGraphAnswer {
  std::vector<PeriodTurnover> periods;  // by year, then period; only those with rows
  bool cancelled = false;               // stopped between slices: no periods
  bool walked = false;                  // the store could not answer: the rows were read
};
// One grouped question, in slices of the dates (a quarter each by month and quarter) or of the
// fiscal years, `progress` told after each (false stops it). `sift`, where given, is a further
// test of each row in the buffers (VKF with REL joined, or GBJ) that no condition says: the
// rows are then read and counted here. Bad input (an unknown kind) is StoreError.
rt::data::Status turnover_per_period(const TurnoverGraphQuestion& question, TurnoverGraphAnswer& answer,
                                     const std::function<bool(int done, int of)>& progress = {},
                                     const std::function<bool()>& sift = {});

// The turnover queue (GLO:OMZETQUEUE), a value of the calling thread: per key the turnover and
// the cost of year index 1 to 3 (the from-year and the two after it) and month 1 to 12, exact.
struct TurnoverQueueEntry {
  std::string key;  // OQ:Sleutel
  std::array<std::array<rt::Decimal, 12>, 3> turnover{};  // OQ:Omzet[year index][month]
  std::array<std::array<rt::Decimal, 12>, 3> cost{};      // OQ:Kostprijs
};
struct TurnoverQueue {
  std::vector<TurnoverQueueEntry> entries;
  TurnoverQueueEntry buffer;  // the entry the last fill left, as the window reads it
};
TurnoverQueue& turnover_queue();
// Frees the calling thread's queue (the window that used it, at closing).
void free_turnover_queue();

// Fills the calling thread's queue with the entry of one key: kind "REL" the customer whose
// number `value` holds, "RAY" the invoices' territory, "LND" the customer's country; the
// numbered invoices dated in `from_year` to `to_year` (at most three years from the first),
// their turnover by the invoice's rule (invoice_turnover) and their cost as the sum of their
// lines' warehouse value, in two grouped questions. The entry replaces the key's entry before
// it and is left in the buffer. `sift` as turnover_per_period's (the invoice in VKF). A kind it
// does not know, or a customer number that is none, leaves the key's entry empty.
rt::data::Status fill_turnover_queue(std::string_view kind, std::string_view value, int from_year, int to_year,
                                     const std::function<bool()>& sift = {});

// ---- end of the sales views' figures.

// ---- Article total overview: the sold quantities per range, prices, margins, advice -------

// The days from `from` up to and with `to`.
struct DayRange {
  rt::DateNum from = 0, to = 0;
  bool holds(rt::DateNum day) const { return day >= from && day <= to; }
};

// The five ranges of a reference date, each on its own: an invoice counts in every range that
// holds its date, so one of the last days of December may count in the week of a reference
// date in January and in the previous year, and in neither the month nor the year.
struct OverviewRanges {
  DayRange week;      // the Sunday on or before the reference date, up to it
  DayRange month;     // the first day of its month, up to it
  DayRange quarter;   // the first day of its quarter (1 January, 1 April, 1 July, 1 October), up to it
  DayRange year;      // 1 January of its year, up to it
  DayRange previous;  // the whole calendar year before
};
OverviewRanges overview_ranges(rt::DateNum reference);

// The quantities sold in each range.
struct SoldQuantities {
  rt::Decimal week{0}, month{0}, quarter{0}, year{0}, previous{0};
  friend bool operator==(const SoldQuantities&, const SoldQuantities&) = default;
};
// Adds an invoiced quantity of `day` to each range that holds the day.
void count_sold(SoldQuantities& sold, const OverviewRanges& ranges, rt::DateNum day, const rt::Decimal& quantity);
// The ranges that hold `day`, one bit each: 1 week, 2 month, 4 quarter, 8 year, 16 previous
// year (for a walk over many lines that sums scaled integers).
inline constexpr unsigned in_week = 1, in_month = 2, in_quarter = 4, in_year = 8, in_previous = 16;
unsigned ranges_holding(const OverviewRanges& ranges, rt::DateNum day);

// A price less its discount per cent, rounded to the cent.
rt::Decimal net_price(const rt::Decimal& price, const rt::Decimal& discount);

// The purchase price per stock unit in the administration currency: the net price times the
// rate, rounded to the cent, then divided by the order ratio (stock units per order unit; 0
// leaves the price as it is) and rounded to the cent again.
rt::Decimal purchase_price_per_stock_unit(const rt::Decimal& price, const rt::Decimal& discount,
                                          const rt::Decimal& rate, std::int64_t ratio);

// An amount in a document's currency in the administration currency: times the rate, rounded
// to the cent.
rt::Decimal in_admin_currency(const rt::Decimal& amount, const rt::Decimal& rate);

// The margin per cent of a sales price over a cost price, with one decimal; 0 for a sales
// price of 0.
rt::Decimal margin_percent(const rt::Decimal& sales, const rt::Decimal& cost);

// The averages over the invoiced history: the sales price and the warehouse price per unit
// (to the cent) and the margin between them; all 0 without an invoiced quantity.
struct SalesAverages {
  rt::Decimal sales{0}, warehouse{0}, margin{0};
  friend bool operator==(const SalesAverages&, const SalesAverages&) = default;
};
SalesAverages sales_averages(const rt::Decimal& turnover, const rt::Decimal& quantity,
                             const rt::Decimal& warehouse_value);

// The order advice: below the minimum, what brings the economic stock up to the maximum (the
// minimum where no maximum is set), the fraction cut off; else 0.
std::int64_t overview_advice(const rt::Decimal& economic, std::int64_t minimum, std::int64_t maximum);

// ---- end of the article total overview.

// ---- Sales statistics: the EU supplies listing and the Intrastat declaration -------------

// The mass of a line in whole kilograms: quantity × weight per unit, half away from zero, so a
// credit line's is negative. The fixed-width files cannot say 0 kg: there it is 1.
rt::Decimal intrastat_mass(const rt::Decimal& quantity, const rt::Decimal& weight, bool text_file);

// The value of a line in whole units: in the administration's currency, and in the invoice's
// own where its rate is not 1 (else 0). Each rounded half away from zero, the conversion from
// the exact amount.
struct IntrastatValue {
  rt::Decimal value;
  rt::Decimal foreign;
};
IntrastatValue intrastat_value(const rt::Decimal& amount, const rt::Decimal& rate);

// An invoice's amount in the administration's currency: at its rate, rounded to cents, when
// its currency is another; else as it stands.
rt::Decimal in_admin_currency(const rt::Decimal& amount, const rt::Decimal& rate, bool foreign_currency);

// A line's amount in the administration's currency where the test is the invoice's rate: at
// a rate other than 1 the amount times the rate, rounded to cents; else as it stands.
rt::Decimal at_invoice_rate(const rt::Decimal& amount, const rt::Decimal& rate);

// The margin as a percentage of the revenue, to `places` decimals (one unless given), half
// away from zero; 0 where there is no revenue.
rt::Decimal margin_percentage(const rt::Decimal& margin, const rt::Decimal& revenue, int places = 1);

// ---- end of the sales statistics' figures.

// ---- Turnover per article and per customer: a line's turnover, the average price and share
// ---- of a row, the margin, and the per-article grouped question.

// A sales line's turnover in the administration currency: its amount at the invoice's rate,
// rounded to cents (half away from zero); the amount itself at rate 1 (at_invoice_rate).
rt::Decimal line_turnover(const rt::Decimal& amount, const rt::Decimal& rate);
// The average price of a row: the turnover over the quantity, to the cent; 0 for a quantity
// of 0 (turnover without delivered goods).
rt::Decimal average_sales_price(const rt::Decimal& turnover, const rt::Decimal& quantity);
// A row's share of the run's total in percent, to the hundredth; 0 for a total of 0.
rt::Decimal turnover_share(const rt::Decimal& turnover, const rt::Decimal& total);

// The per-article question: the invoice lines dated (by their invoice) within the period,
// of a line amount other than 0, of one article group, brand or customer where given (0: all).
struct ArticleTurnoverQuestion {
  rt::DateNum from = 0, to = 0;
  std::int16_t group = 0;      // ART:Groep
  std::int32_t brand = 0;      // ART:Merk
  std::int32_t customer = 0;   // VKF:Relatie
};
struct ArticleTurnover {
  std::string article;  // REG:Artikel as stored, trailing blanks off; empty for lines without one
  rt::Decimal quantity;  // the delivered quantities
  rt::Decimal turnover;  // line_turnover summed
  friend bool operator==(const ArticleTurnover&, const ArticleTurnover&) = default;
};
struct ArticleTurnoverAnswer {
  std::vector<ArticleTurnover> articles;  // by article code, byte for byte
  rt::Decimal total;                      // the turnover of all of them
  bool cancelled = false;                 // stopped between slices: no articles
  bool walked = false;
};
// One grouped question, in slices of a month of the invoice dates, `progress` told after
// each (false stops it). `sift` as turnover_per_period's (the line in REG, its invoice in VKF,
// its article in ART): the rows are then read and counted here.
rt::data::Status turnover_per_article(const ArticleTurnoverQuestion& question, ArticleTurnoverAnswer& answer,
                                      const std::function<bool(int done, int of)>& progress = {},
                                      const std::function<bool()>& sift = {});

// An invoice's turnover with its total and its shipping costs each at the invoice's rate,
// rounded to cents, before the shipping costs go off (the turnover per customer). Where the
// rate is 1, or the products have no fraction of a cent, invoice_turnover's answer.
rt::Decimal invoice_turnover_converted_apart(const InvoiceTurnoverRow& invoice);
// The margin of a row and its percentage of the turnover, to the hundredth; 0 for a turnover
// of 0.
rt::Decimal margin(const rt::Decimal& turnover, const rt::Decimal& cost);
rt::Decimal turnover_margin_percentage(const rt::Decimal& turnover, const rt::Decimal& cost);

// The per-customer question: the invoices dated within the period, of the customers of one
// relation group, one country or one line of business, of one territory (the invoice's), where
// given; with `cost` also the warehouse value of their lines.
struct CustomerTurnoverQuestion {
  rt::DateNum from = 0, to = 0;
  std::int16_t group = 0;     // REL:Groep
  std::string territory;      // VKF:Rayon, compared as stored
  std::string country;        // REL:Land, compared as stored
  std::int32_t branch = 0;    // a RELATIEBRANCHE link of the customer
  bool cost = false;
};
struct CustomerTurnover {
  std::int32_t customer = 0;
  rt::Decimal turnover;  // invoice_turnover_converted_apart summed
  rt::Decimal cost;      // REG:MagazijnPrijs summed; 0 without `cost`
  friend bool operator==(const CustomerTurnover&, const CustomerTurnover&) = default;
};
struct CustomerTurnoverAnswer {
  std::vector<CustomerTurnover> customers;  // by customer number
  rt::Decimal total;
  bool cancelled = false;
  bool walked = false;
};
// One grouped question for the turnover and, with `cost`, one for the lines' cost, in slices of
// a month of the invoice dates each, `progress` told after each slice of both (false stops
// it). `sift` as turnover_per_period's (the invoice in VKF, its customer in REL; for the cost
// the line in REG too).
rt::data::Status turnover_per_customer(const CustomerTurnoverQuestion& question, CustomerTurnoverAnswer& answer,
                                       const std::function<bool(int done, int of)>& progress = {},
                                       const std::function<bool()>& sift = {});

// ---- The twelve-month article trend.

// The twelve months that end with `month` of `year`: from the first day of the month after it
// one year before to the last day of it (month 12: the calendar year).
struct TrendPeriod {
  rt::DateNum from = 0, to = 0;
};
TrendPeriod trend_period(int year, int month);
// The column (1 the oldest, 12 the chosen month) of an invoice date among the twelve months
// ending with `month` of `year`; 0 outside them.
int trend_column(rt::DateNum date, int year, int month);

// The trend's question: the invoice lines with an article (a line without one belongs to no
// article and is left out) dated by their invoice within the twelve months, of one customer and
// one article group where given, hidden lines only with `hidden`; with `last_price` the price and
// discount of each article's last line (of the latest date, the last line read of it).
struct ArticleTrendQuestion {
  int year = 0, month = 12;
  std::int32_t customer = 0;
  std::int16_t group = 0;
  bool hidden = false;
  bool last_price = false;
};
struct ArticleTrend {
  std::string article;
  std::array<rt::Decimal, 12> months{};  // the delivered quantities, the oldest month first
  rt::Decimal total;
  rt::DateNum last_date = 0;
  rt::Decimal last_price, last_discount;
  friend bool operator==(const ArticleTrend&, const ArticleTrend&) = default;
};
struct ArticleTrendAnswer {
  std::vector<ArticleTrend> articles;  // by article code, byte for byte
  bool cancelled = false;
  bool walked = false;
};
// One grouped question in slices of a month, `progress` told after each (false stops it); the
// last prices, asked for, are read from the lines of the period in article order after it.
// `sift` as turnover_per_article's.
rt::data::Status article_trend(const ArticleTrendQuestion& question, ArticleTrendAnswer& answer,
                               const std::function<bool(int done, int of)>& progress = {},
                               const std::function<bool()>& sift = {});

// ---- end of the turnover per article and per customer.

}  // namespace ovlogic

namespace Ovlogic {

// ---- Sales views: the turnover queue's procedure (ovlogic::fill_turnover_queue).
void PROCESSOMZETQUEUE(std::string_view kind, std::string_view value, std::int16_t from_year, std::int16_t to_year);

}  // namespace Ovlogic
