#pragma once
// The CLIEOP03 payment file of a telebanking entry: the fixed records of 50 characters that
// the Dutch banks read for orders between domestic account numbers, one batch a file and one
// transaction per order line, and the options window that names the file and counts it.
//
// The file is written under a temporary name beside the one chosen and takes that name only
// when its last record is in: a cancelled or failed run leaves no file, and the file number
// ("ClieOp03Teller") moves on only after a complete file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovledger::clieop03 {

// One order as the file needs it: the line and its relation's account, names and places.
struct Order {
  rt::Decimal line;         // the line number, to name the line in a refusal
  rt::Decimal amount;       // as booked: positive for a payment, negative for a collection
  std::string description;  // the payment reference
  std::int32_t relation = 0;
  std::string bank;  // the relation's domestic account: digits, or "P" and a giro number
  std::string name, holder, holder_place, place, place2;
};

// A domestic account number as the file counts it: all digits read as a number, "P" followed by
// digits the giro number without its "P"; none for anything else (blank, an IBAN, a "P" alone).
std::optional<std::int64_t> account_number(std::string_view account);
// Whether the account is a giro number ("P" and digits).
bool is_giro(std::string_view account);

// The file identification after `stored` ("ClieOp03DagID", four digits: day of month and the
// sequence of that day) on a day of the month `day`: the same day counts on, another starts at 01.
std::string next_day_id(std::string_view stored, int day);

// What a bank would refuse, found before anything is written: the own account and each order's
// relation need a domestic account that passes the eleven test, a payment a positive amount, a
// collection a negative one. Empty when the file can be written, else one Dutch message naming
// each relation and line.
std::string faults(bool collections, std::string_view own_account, const std::vector<Order>& orders);

// The records of one file, each 50 characters, built in turn. Texts go in the banks' Latin set
// and are cut at their fields; a field never runs into the next or past the record.
class Records {
public:
  struct Header {
    bool collections = false;
    rt::DateNum date = 0;       // the payment date
    std::string administration;  // GLO:ADMINNAME
    std::string day_id;          // the file identification
    std::string own_account;
  };
  explicit Records(Header header);

  // The file header, the batch header and the principal's record.
  std::vector<std::string> opening() const;
  // One order's records, counted into the trailer.
  std::vector<std::string> order(const Order& o);
  // The batch and file trailers over the orders so far.
  std::vector<std::string> closing() const;

  std::int64_t count() const { return count_; }

private:
  Header h_;
  std::int64_t own_ = 0;
  std::int64_t total_cents_ = 0;
  std::uint64_t hash_ = 0;  // its last ten digits
  std::int64_t count_ = 0;
};

// The file number after `stored` ("ClieOp03Teller"): one more, 999 followed by 1.
std::int16_t next_file_number(std::string_view stored);

// The day the file identification and the options window's "today" are taken from (the
// system's; tests fix it). An empty function gives the system's back.
void set_today(std::function<rt::DateNum()> today);
rt::DateNum today();

// The orders of the entry in the DAGBOEKJOURNAAL buffer (its lines other than line 0, in line
// order, each with its relation), or none with `read` false when they cannot be read.
std::vector<Order> entry_orders(bool& read);
// The same orders handed to `take` one at a time, read page by page, so that a walk over them
// holds none but the one at hand; `take` answers false to stop. False when the lines or a
// relation could not be read (the walk stopped there).
bool each_order(const std::function<bool(const Order&)>& take);

}  // namespace ovledger::clieop03

// Writes the file named in BST:EXPORT for the entry in the DAGBOEKJOURNAAL buffer, its own
// account in the DAGBOEK buffer, payment date `date`: 0 when the file is complete, 3 when it is
// refused, cancelled or a record cannot be written (the user was told; no file is left).
std::uint8_t ProcessTelebankierenClieOp03(rt::DateNum date);

// The options window of that file for the entry in the DAGBOEKJOURNAAL buffer (`count` and
// `total` are the caller's figures, not used): the file number written (1 to 999), else 0.
std::int16_t PresetTelebankierenClieop03(std::int32_t count, const rt::Decimal& total);
