/*
 * Turns the order lines of the entry in the DBJ buffer into a file of fixed-width payment or
 * collection records. ProcessTelebankierenClieOp03 walks the lines twice with each_order: first to
 * gather what would be refused and to count the orders, then to have Records build the lines,
 * which go through the CLI buffer into a temporary file. Records keeps the running total, hash and
 * count, so opening, order and closing must be written in that sequence for the trailer to cover
 * what stands before it. The walk borrows the shared GBJ and REL buffers and puts their contents
 * back.
 */
#include "ovledger/receivables/clieop03.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovledger/receivables/payment_files.h"
#include "ovlogic/bank_checks.h"
#include "ovlogic/bank_text.h"
#include "ovlogic/settings.h"
#include "ovlogic/temporary_text_file.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/core/platform.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/plain_drivers.h"
#include "runtime/data/stores.h"
#include "runtime/data/view.h"

namespace ovledger::clieop03 {

namespace {

using rt::data::Status;

constexpr int record_size = 50;
// Ten digits is also the width of the hash field in the 9990A record. Account numbers have at most
// ten digits, so adding two of them to a reduced hash stays far below the 64-bit limit.
constexpr std::uint64_t hash_modulus = 10'000'000'000ULL;  // its last ten digits

// An empty text is refused, so a blank account never counts as a number and the conversions behind
// this check always have a digit to read.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// One record being filled: blanks, with each field put at its 1-based position and cut at its
// width, so no field reaches into the next.
class Line {
public:
  explicit Line(std::string_view kind) : text_(record_size, ' ') { put(1, 5, kind); }
  // The position must lie within the record. As many characters are replaced as are put in, so the
  // length stays 50, and a value shorter than its field leaves the blanks to its right.
  Line& put(int from, int width, std::string_view value) {
    const auto at = static_cast<std::size_t>(from - 1);
    const std::size_t room = std::min<std::size_t>(static_cast<std::size_t>(width), text_.size() - at);
    text_.replace(at, std::min(room, value.size()), value.substr(0, std::min(room, value.size())));
    return *this;
  }
  // A text in the banks' set, left-aligned.
  Line& text(int from, int width, std::string_view value) {
    // The conversion comes before the cut in put, so the width is measured on the converted text.
    return put(from, width, ovlogic::bank_latin(rt::strip(value)));
  }
  // A number right-aligned with leading zeros, only its last `width` digits.
  Line& number(int from, int width, std::uint64_t value) {
    // With width 6, 1234 becomes "001234"; with width 4, 12345 loses its front and becomes "2345".
    std::string digits = std::to_string(value);
    if (digits.size() > static_cast<std::size_t>(width)) digits.erase(0, digits.size() - static_cast<std::size_t>(width));
    return put(from, width, std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits);
  }
  // Moves the text out, so it is the last call on a line.
  std::string done() { return std::move(text_); }

private:
  std::string text_;
};

// The last two digits of `n`.
std::string two(int n) {
  // Adding 100 before the second remainder keeps a negative number in range: -1 gives "99", which
  // ddmmyy needs for a year before 2000.
  const auto u = static_cast<unsigned>(n % 100 + 100) % 100;
  return std::string{static_cast<char>('0' + u / 10), static_cast<char>('0' + u % 10)};
}

// The payment date as day, month and two digits of the year.
std::string ddmmyy(rt::DateNum date) {
  return two(rt::day_of(date)) + two(rt::month_of(date)) + two(rt::year_of(date) - 2000);
}

// The first text that is not blank, returned with its own blanks. The third is returned unchecked,
// so the result can still be blank.
std::string filled(std::string_view first, std::string_view second, std::string_view third = {}) {
  if (!rt::strip(first).empty()) return std::string(first);
  if (!rt::strip(second).empty()) return std::string(second);
  return std::string(third);
}

// Rounding to two decimals comes first, so the product is already whole when it is converted:
// 12.34 gives 1234.
std::int64_t cents(const rt::Decimal& amount) { return (amount.round(2) * rt::Decimal(100)).to_int(); }

// Guards the function held by today_source; set_today and today both take it.
std::mutex today_mutex;
std::function<rt::DateNum()>& today_source() {
  static std::function<rt::DateNum()> source;
  return source;
}

}  // namespace

bool is_giro(std::string_view account) {
  const std::string_view a = rt::strip(account);
  return a.size() > 1 && (a[0] == 'P' || a[0] == 'p') && all_digits(a.substr(1));
}

// Leading zeros count towards the ten-digit limit but vanish from the result: "P0123" gives 123.
std::optional<std::int64_t> account_number(std::string_view account) {
  const std::string_view a = rt::strip(account);
  const std::string_view digits = is_giro(a) ? a.substr(1) : a;
  if (!all_digits(digits) || digits.size() > 10) return std::nullopt;
  return std::stoll(std::string(digits));
}

std::string next_day_id(std::string_view stored, int day) {
  const std::string s(rt::strip(stored));
  int sequence = 1;
  // Stored "1407" on day 14 gives "1408", and "1499" goes round to "1401". On day 15 either gives
  // "1501", as does a stored text that is not four digits.
  if (s.size() == 4 && all_digits(s) && std::stoi(s.substr(0, 2)) == day) sequence = std::stoi(s.substr(2)) % 99 + 1;
  return two(day) + two(sequence);
}

namespace {

// A giro number needs only its form; other numbers must also pass the eleven test, which is
// reached only with one to ten digits.
bool domestic(std::string_view account) {
  return account_number(account).has_value() && (is_giro(account) || ovlogic::passes_eleven_test(rt::strip(account)));
}

// What a bank would refuse of the own account and of one order, each added to `found`.
void add_own_account_faults(std::string_view own_account, std::vector<std::string>& found) {
  if (!domestic(own_account))
    found.push_back("de eigen rekening " + std::string(rt::strip(own_account)) +
                    " is geen binnenlands rekeningnummer dat de elfproef doorstaat");
}

// Adds nothing for a good order, so a caller can test `found` for emptiness. The second pass of
// the export uses it that way to notice changed lines.
void add_order_faults(bool collections, const Order& o, std::vector<std::string>& found) {
  const bool no_account = rt::strip(o.bank).empty();
  const bool foreign = !no_account && !domestic(o.bank);
  // Zero is wrong in both directions: a collection must be below it, a payment above it.
  const bool wrong_sign = collections ? o.amount.sign() >= 0 : o.amount.sign() <= 0;
  if (!no_account && !foreign && !wrong_sign) return;
  const std::string where = "relatie " + std::to_string(o.relation) +
                            (rt::strip(o.name).empty() ? "" : " " + std::string(rt::strip(o.name))) + " op regel " +
                            o.line.normalized().to_string();
  if (no_account)
    found.push_back(where + " heeft geen binnenlandse bankrekening");
  else if (foreign)
    found.push_back(where + ": rekening " + std::string(rt::strip(o.bank)) +
                    " is geen binnenlands rekeningnummer dat de elfproef doorstaat");
  // Stands apart from the account checks, so one order can add two faults.
  if (wrong_sign) found.push_back(where + (collections ? " is geen geldige incasso" : " is geen geldige betaling"));
}

// Gives an empty text when nothing was found, which callers of faults read as permission to write.
std::string refusal(const std::vector<std::string>& found) {
  if (found.empty()) return {};
  std::string text = "De opdrachten kunnen niet worden aangemaakt:";
  for (const std::string& f : found) text += "\n- " + f;
  return text;
}

}  // namespace

std::string faults(bool collections, std::string_view own_account, const std::vector<Order>& orders) {
  std::vector<std::string> found;
  add_own_account_faults(own_account, found);
  for (const Order& o : orders) add_order_faults(collections, o, found);
  return refusal(found);
}

// h_ is declared before own_, so the header is already in place when its account is read. An
// account that is no domestic number becomes 0, hence the check belongs before this.
Records::Records(Header header) : h_(std::move(header)), own_(account_number(h_.own_account).value_or(0)) {}

// Changes no totals. Both dated records carry the payment date, not the day on which the file is
// made.
std::vector<std::string> Records::opening() const {
  const std::string d = ddmmyy(h_.date);
  return {
      Line("0001A").put(6, 6, d).put(12, 8, "CLIEOP03").text(20, 5, h_.administration).put(25, 4, h_.day_id)
          .put(29, 1, "1").done(),
      Line("0010B").put(6, 2, h_.collections ? "10" : "00").number(8, 10, static_cast<std::uint64_t>(own_))
          .put(18, 4, "0001").put(22, 3, "EUR").done(),
      Line("0030B").put(6, 1, "1").put(7, 6, d).text(13, 30, h_.administration).put(48, 1, "P").done(),
  };
}

std::vector<std::string> Records::order(const Order& o) {
  const bool giro = is_giro(o.bank);
  const auto other = static_cast<std::uint64_t>(account_number(o.bank).value_or(0));
  const auto own = static_cast<std::uint64_t>(own_);
  // Collections are booked negative, so the sign is turned: -25.00 is written and totalled as 2500
  // cents.
  const rt::Decimal amount = h_.collections ? -o.amount : o.amount;
  const std::int64_t c = cents(amount);
  const std::string type = h_.collections ? (giro ? "1002" : "1001") : (giro ? "0000" : "0005");
  const std::string name = filled(o.holder, o.name);
  std::vector<std::string> out;
  // The account fields change places with the direction: a payment puts the own account first and
  // the relation's second, a collection the reverse.
  out.push_back(Line("0100A").put(6, 4, type).number(10, 12, static_cast<std::uint64_t>(c < 0 ? -c : c))
                    .number(22, 10, h_.collections ? other : own).number(32, 10, h_.collections ? own : other).done());
  // The sequence of records differs too: a collection gives name and place before the description,
  // a payment after it.
  if (h_.collections) {
    out.push_back(Line("0110B").text(6, 35, name).done());
    out.push_back(Line("0113B").text(6, 35, filled(o.holder_place, o.place)).done());
    out.push_back(Line("0150A").text(6, 16, o.description).done());
  } else {
    out.push_back(Line("0150A").text(6, 16, o.description).done());
    out.push_back(Line("0170B").text(6, 35, name).done());
    out.push_back(Line("0173B").text(6, 35, filled(o.holder_place, o.place, o.place2)).done());
  }
  total_cents_ += c;
  // The own account is added again for every order. With own account 500 and orders for 1000 and
  // 2000 the hash is 500 + 1000 + 500 + 2000 = 4000.
  hash_ = (hash_ + own % hash_modulus + other % hash_modulus) % hash_modulus;
  ++count_;
  return out;
}

// Reads the totals without resetting them, so it must follow the last order; before any order it
// gives zeros.
std::vector<std::string> Records::closing() const {
  return {
      Line("9990A").number(6, 18, static_cast<std::uint64_t>(total_cents_ < 0 ? -total_cents_ : total_cents_))
          .number(24, 10, hash_).number(34, 7, static_cast<std::uint64_t>(count_)).done(),
      Line("9999A").done(),
  };
}

void set_today(std::function<rt::DateNum()> today) {
  const std::scoped_lock lock(today_mutex);
  today_source() = std::move(today);
}

// The replacement function runs while the lock is held, so it must not itself call today or
// set_today.
rt::DateNum today() {
  const std::scoped_lock lock(today_mutex);
  return today_source() ? today_source()() : rt::today();
}

// The result tells only whether reading went well. A stop asked for by `take` also gives true, so
// a caller that stops must remember why.
bool each_order(const std::function<bool(const Order&)>& take) {
  rt::FileManager* lines = Access::GROOTBOEKJOURNAAL;
  rt::FileManager* relations = Access::RELATIE;
  if (lines == nullptr || relations == nullptr) return false;
  const rt::OpenGuard use_lines(*lines, {.report = false, .keep_position = true});
  const rt::OpenGuard use_relations(*relations, {.report = false, .keep_position = true});
  if (!use_lines || !use_relations) return false;
  // The walk overwrites both shared buffers, so their contents are kept here and copied back after
  // the loop, whichever way it ended. The returns above come before any change.
  const std::unique_ptr<rt::Record> keep_line = GBJ.clone();
  const std::unique_ptr<rt::Record> keep_relation = REL.clone();
  // The relations met so far, each read once however many lines it has; an entry of many
  // relations reads a relation again rather than keep them all.
  constexpr std::size_t known_most = 256;
  std::map<std::int32_t, Order> known;
  // The reference points into `known` and holds only until a later call clears the map, so the
  // caller copies it at once.
  const auto of_relation = [&](std::int32_t relation, Status& st) -> const Order& {
    if (const auto it = known.find(relation); it != known.end()) return it->second;
    if (known.size() >= known_most) known.clear();
    Order& r = known[relation];
    // Relation 0 and a relation that is not found yield an order with a blank account. The checks
    // then refuse it by line, where a read error would end the whole walk.
    if (relation == 0) return r;
    REL.clear();
    REL.NUMMER = relation;
    const Status found = relations->try_fetch(REL.NummerKey);
    if (found == Status::NoRecord || found == Status::RecordNotAvailable) return r;
    if (found != Status::Ok) {
      st = found;
      return r;
    }
    r = {.bank = std::string(REL.BANK.str()), .name = std::string(REL.NAAM.str()),
         .holder = std::string(REL.NAAMREKENINGHOUDER.str()), .holder_place = std::string(REL.PLAATSREKENINGHOUDER.str()),
         .place = std::string(REL.PLAATS.str()), .place2 = std::string(REL.PLAATS2.str())};
    return r;
  };
  rt::View v(*lines);
  v.order(&GBJ.IDkey);
  // Clearing first leaves no remains of an earlier line in the key; the range then rests on the
  // entry's ID alone.
  GBJ.clear();
  GBJ.ID = DBJ.ID.value();
  v.range(1);
  constexpr int page = 1024;
  Status st = v.first(page);
  bool going = true;
  while (st == Status::Ok && going) {
    for (int i = 0; i < v.size() && going; ++i) {
      const auto& row = static_cast<const GROOTBOEKJOURNAAL&>(v.row(i));
      if (row.REGEL.value().is_zero()) continue;
      Status relation_read = Status::Ok;
      // A copy, so the line's own fields filled in below do not end up in the remembered relation.
      Order o = of_relation(static_cast<std::int32_t>(row.RELATIE.value()), relation_read);
      if (relation_read != Status::Ok) {
        st = relation_read;
        going = false;
        break;
      }
      o.line = row.REGEL.value();
      o.amount = row.BEDRAG.value();
      o.description = std::string(row.OMSCHRIJVING.str());
      o.relation = static_cast<std::int32_t>(row.RELATIE.value());
      going = take(o);
    }
    // A page that is not full is the last: 2500 lines come as 1024, 1024 and 452. After a full
    // page the next read starts behind its last row.
    if (!going || v.size() < page) break;
    st = v.after(v.position(v.size() - 1), page);
  }
  GBJ.copy_from(*keep_line);
  REL.copy_from(*keep_relation);
  // Running out of records is the normal end of a walk and counts as success.
  return st == Status::Ok || st == Status::NoRecord || st == Status::RecordNotAvailable;
}

std::vector<Order> entry_orders(bool& read) {
  std::vector<Order> orders;
  read = each_order([&orders](const Order& o) {
    orders.push_back(o);
    return true;
  });
  // Orders gathered before a failed read are dropped, so a caller never gets part of an entry.
  if (!read) orders.clear();
  return orders;
}

}  // namespace ovledger::clieop03

namespace {

namespace fs = std::filesystem;
using rt::data::Status;
namespace cl = ovledger::clieop03;

void tell_stop(std::string text) {
  ovlogic::tell({.title = "Fout", .text = std::move(text), .icon = rt::MessageIcon::Stop});
}


std::string failed_write(Status st) {
  return "Foutcode: " + std::to_string(static_cast<int>(st)) + " " + std::string(rt::data::status_text(st));
}

}  // namespace

std::uint8_t ProcessTelebankierenClieOp03(rt::DateNum date) {
  constexpr std::uint8_t written = 0, not_written = 3;
  const bool collections = rt::stripped(DBJ.OPDRACHT.str()) == "I";
  const std::string own_account(rt::strip(DGB.BANKREKENING.str()));
  const std::string unreadable = "De regels van de journaalpost kunnen niet worden gelezen.";
  // First the checks, over the orders one at a time, keeping only what a refusal names; the
  // records follow in a second pass, so the memory does not grow with the lines.
  std::vector<std::string> found;
  cl::add_own_account_faults(own_account, found);
  std::size_t count = 0;
  // This callback never stops the walk, so false here can only mean that reading failed.
  if (!cl::each_order([&](const cl::Order& o) {
        cl::add_order_faults(collections, o, found);
        ++count;
        return true;
      })) {
    tell_stop(unreadable);
    return not_written;
  }
  if (!found.empty()) {
    tell_stop(cl::refusal(found));
    return not_written;
  }
  rt::FileManager* file = Access::CLIEOP03;
  if (file == nullptr || rt::strip(BST::EXPORT).empty()) {
    tell_stop("Het uitvoerbestand kan niet worden aangemaakt.");
    return not_written;
  }
  // A store that is already registered stays in use; the plain one is set only when there is none.
  if (!rt::data::store(rt::Storage::Dos)) rt::data::set_store(rt::Storage::Dos, std::make_shared<rt::data::DosStore>());

  // The identification moves on as the writing starts, also for a file that then fails: a bank
  // that saw a half file once refuses its identification again.
  const std::int16_t admin = GLO::ADMIN.load();
  // Counts by the current day, not the payment date, so files made on one day get successive
  // numbers even when their payment dates differ.
  const std::string day_id = cl::next_day_id(Ovlogic::GETBASISVAR(admin, "ClieOp03DagID"), rt::day_of(cl::today()));
  (void)Ovlogic::PUTBASISVAR(admin, "ClieOp03DagID", day_id);

  ovledger::payment_files::Progress progress(collections);
  const std::string target = rt::stripped(BST::EXPORT);
  ovlogic::TemporaryTextFile out(*file, fs::path(target));
  if (const Status st = out.open(); st != Status::Ok) {
    tell_stop(failed_write(st));
    return not_written;
  }
  cl::Records records({.collections = collections, .date = date, .administration = GLO::ADMINNAME.get(),
                       .day_id = day_id, .own_account = own_account});
  // Each record passes through the CLI buffer and gets its line end here, outside the 50
  // characters. A failure is told on the spot, so callers only have to return.
  const auto add_all = [&out](const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
      CLI.clear();
      CLI.DATA = l + "\r\n";
      if (const Status st = out.insert(); st != Status::Ok) {
        tell_stop(failed_write(st));
        return false;
      }
    }
    return true;
  };
  if (!add_all(records.opening())) return not_written;
  // The told failure of the second pass: a record not written, the user's stop, or lines that
  // changed since they were checked (another workstation), each leaving no file.
  enum class Stop : std::uint8_t { None, Told, Cancelled, Changed } stop = Stop::None;
  std::size_t done = 0;
  const bool read = cl::each_order([&](const cl::Order& o) {
    std::vector<std::string> changed;
    cl::add_order_faults(collections, o, changed);
    // Reaching `count` before this order is written means a line was added since the check: after
    // 10 checked orders, an eleventh stops the run. Fewer lines show up only after the walk.
    if (!changed.empty() || done == count) {
      stop = Stop::Changed;
      return false;
    }
    if (!add_all(records.order(o))) {
      stop = Stop::Told;
      return false;
    }
    if (!progress.go_on(++done, count)) {
      stop = Stop::Cancelled;
      return false;
    }
    return true;
  });
  // Reached without a stop, a failed read becomes Told and a short count Changed. The Told case
  // then speaks only when reading failed, since add_all has already reported a failed write.
  if (stop == Stop::None && (!read || done != count)) stop = read ? Stop::Changed : Stop::Told;
  switch (stop) {
    case Stop::None: break;
    case Stop::Told:
      if (!read) tell_stop(unreadable);
      return not_written;
    case Stop::Cancelled:
      ovlogic::tell({.title = "Export mislukt", .text = "De export is afgebroken.", .icon = rt::MessageIcon::Exclamation});
      return not_written;
    case Stop::Changed:
      tell_stop("De regels van de journaalpost zijn gewijzigd terwijl het bestand werd aangemaakt; er is geen bestand "
                "gemaakt.");
      return not_written;
  }
  if (!add_all(records.closing())) return not_written;
  // Only here does the finished file take the chosen name, so this must come after the trailers
  // are written.
  if (!out.keep()) {
    tell_stop("Het bestand " + target + " kan niet worden aangemaakt.");
    return not_written;
  }
  return written;
}
