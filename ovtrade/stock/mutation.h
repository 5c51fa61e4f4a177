#pragma once
// A manual stock mutation of one article: a removal from a warehouse, an addition to one, a
// transfer between two, or only a new storage location, with the memo entry that books a
// removal or addition of value against the correction account. The rules alone: the form asks
// here and shows what is answered; nothing here talks to the user.
//
// Every mutation of stock that belongs to no document, manual or imported, is stored as a
// stock mutation line: a REGEL record with all document numbers 0 that holds the article, the
// description, the signed quantity in REG:Geleverd (positive in, negative out), the warehouse
// and the mutation date. add_mutation_line is its one writer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ovlogic/money.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovtrade::stock {

// A journal, account or switch as the administration's settings hold it (its leading whole
// number; 0 when there is none), as the stock windows and runs read their defaults.
std::int64_t stock_setting(std::string_view text);

// Adds the stock mutation line and books it in the stock index, inside the caller's transaction
// over REGEL and VOORRAAD; the thread's REGEL buffer holds the new line after. `description` is
// cut to the field's 40 characters. Without `book` the index is left to the caller, which books
// the lines of its transaction together (ovlogic::refresh_stock_claims over their pairs).
enum class LineWrite { Ok, LineRefused, IndexRefused };
LineWrite add_mutation_line(std::string_view article, std::string_view description, const rt::Decimal& quantity,
                            std::uint8_t warehouse, rt::DateNum date, bool book = true);

// The storage location of the article in the warehouse: `location` ("*" blanks it) on its index
// row; a missing row is made with that location and no stock, except for "*". False when the row
// could not be read or written.
bool set_stock_location(std::string_view article, std::uint8_t warehouse, std::string_view location);

// The kinds of mutation, as the form's drop list names them.
inline constexpr char remove_stock = 'A', add_stock = 'B', transfer_stock = 'O', change_location = 'L';

struct StockMutation {
  char kind = remove_stock;
  bool opening = false;  // opening stock: dated 1 January by the form, never booked
  std::string article;
  std::uint8_t warehouse = 0;  // the warehouse the form was opened for
  std::uint8_t from = 0, to = 0;
  rt::Decimal quantity;  // always positive
  rt::DateNum date = 0;
  std::string description;
  std::string location;  // blank: left as it is; "*": removed
  std::uint8_t journal = 0;
  std::int32_t stock_account = 0, correction_account = 0;
  bool correction_booking = true;  // the setting "VoorraadCorrectBoeking"
};

// The field a refusal puts the focus on.
enum class MutationField { None, Quantity, Date, From, To, Location, Journal, StockAccount, CorrectionAccount };

struct MutationRefusal {
  std::string text;
  MutationField field = MutationField::None;
};

// The article's figures a mutation is valued by.
struct MutationArticle {
  std::string code;
  rt::Decimal warehouse_price, price_unit;
  bool multiply = false;
};
// The article as stored; nullopt when there is none of that code.
std::optional<MutationArticle> mutation_article(std::string_view code);

// The form's checks on OK, in their order; the first that fails is answered, none: nullopt.
std::optional<MutationRefusal> check_mutation(const StockMutation& m, const MutationArticle& article);

// What a booked mutation's memo entry is worth on the stock account: the value at warehouse
// price of the quantity, negative for a removal.
rt::Decimal mutation_value(const StockMutation& m, const MutationArticle& article);
// Whether the mutation books a memo entry: a removal or addition of value, not opening stock,
// with the correction booking switched on.
bool books_entry(const StockMutation& m, const MutationArticle& article);

// What a posted mutation wrote: the memo entry's DBJ:ID, 0 when it booked none.
struct MutationPosted {
  std::int32_t entry = 0;
};

// Checks and posts the mutation. A location change is one write; a removal, addition or
// transfer is one transaction over REGEL, VOORRAAD, DAGBOEKJOURNAAL and GROOTBOEKJOURNAAL that
// waits at most a second for them: its lines, their index bookings, the memo entry and the
// location are kept together or not at all. The Dutch message of the first check or write that
// failed, nothing stored then; the form adds ", probeer opnieuw." to a failed write's.
ovlogic::Outcome<MutationPosted> post_mutation(const StockMutation& m);
// The same, with the refusal's field.
ovlogic::Outcome<MutationPosted> post_mutation(const StockMutation& m, MutationField* field);

// A date as the messages show it, dd-mm-yyyy.
std::string shown_date(rt::DateNum date);
// The header of a stock run's memorial entry in the primed DBJ buffer: its year, journal,
// date, period and description, in the administration's currency, with the counter account
// the entry form keeps in a memorial entry's header, so that opening the entry there and
// saving it changes nothing.
void prime_memo_header(std::int16_t year, std::uint8_t period, std::int32_t journal, rt::DateNum date,
                       std::string_view description);
// The largest amount a ledger line holds (GBJ:Bedrag, eleven digits with two decimals).
const rt::Decimal& largest_line_amount();

}  // namespace ovtrade::stock
