#pragma once
// The rules of a repair order (REPARATIE with its lines in REGEL, REG:REPARATIE set) that its
// windows share, as functions of the thread's buffers: a new repair primed, stored and given up,
// its lines and their next number, its totals, the questions of its completion, and the lines a
// scanned barcode adds. They show nothing: questions go through the asker, refusals come back as
// Dutch texts or false. Every write over several records is one transaction with the stock
// claims of the lines it touched, so that a store that refuses leaves everything as it was.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ovlogic/money.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"
#include "runtime/net/smtp.h"

namespace rt {
class FieldBase;
}

namespace ovrepair {

// The workshop statuses (REP:STATUS).
inline constexpr std::uint8_t status_rma = 0;        // "RMA": authorised, not yet received
inline constexpr std::uint8_t status_received = 1;   // "Ontvangst"
inline constexpr std::uint8_t status_treatment = 2;  // "Behandeling"
inline constexpr std::uint8_t status_ready = 3;      // "Gereed"
inline constexpr std::uint8_t status_handled = 9;    // "Historie": invoiced or returned, only shown

// The bit of the printed-documents mask (REP:AFGEDRUKT) of the work order.
inline constexpr std::uint8_t printed_work_order = 128;

// Yes (true) or No to a question.
using Asker = std::function<bool(const rt::Message& question)>;

// The caption of the repair form: "Raadplegen", "Aanmaken nieuwe" or "Wijzigen", then " RMA "
// or " reparatie " and the number.
enum class Mode : std::uint8_t { View, Insert, Change };
std::string repair_caption(Mode mode, std::uint8_t status, std::int64_t number);

// A new repair in REP's buffer as the list primed it (its status): dated on the booking date;
// one primed past the RMA comes in on that day as received.
void prime_repair(rt::DateNum booking_date);

// Stores the repair in REP's buffer as a new one, numbered after the highest. The number, or why
// it could not be written.
ovlogic::Outcome<std::int64_t> insert_repair();

// A stored line of a repair, as the totals, the claims and the line numbers read it.
struct RepairLine {
  rt::Decimal number;
  std::string article;
  std::uint8_t warehouse = 0;
  rt::Decimal quantity;  // REG:GELEVERD
  std::int16_t vat_code = 0;
  rt::Decimal amount;
  std::int32_t account = 0;
  bool hidden = false;
};
// The stored lines of repair `number` in line order; the REGEL buffer and position are kept.
std::vector<RepairLine> repair_lines(std::int32_t number);

// A main line's number after the highest of the lines: INT(highest) + 1, 1 for the first.
ovlogic::Outcome<rt::Decimal> next_repair_line(const std::vector<RepairLine>& lines);

// Recomputes the claims of every (article, warehouse) the lines name from the stored lines, in
// the caller's transaction; false when a row could not be written.
bool refresh_repair_claims(const std::vector<RepairLine>& lines);

// Removes repair `number` with all its lines (follow-up and component lines too), and their
// claims on the stock with them, in one transaction: a new repair given up. False (nothing
// removed) when the store refused.
bool discard_repair(std::int32_t number);

// The figures of the totals panel: the lines, the shipping costs of the repair's method, and the
// VAT on both, through the one VAT calculator of documents.
struct RepairTotals {
  rt::Decimal subtotal, shipping, total_excl, vat, total_incl;
};
// Of the lines, for the repair in REP's buffer (its customer, shipping method and currency).
ovlogic::Outcome<RepairTotals> repair_totals(const std::vector<RepairLine>& lines);

// The questions of OK (and of the buttons that complete as OK does), before the repair is
// written: booking an RMA in, reporting a repair ready, or putting it back in treatment. They
// change REP:STATUS (and REP:ACTIE) in the buffer as the answers say.
struct Completion {
  bool go = true;                       // false: the completion stops, the form stays open
  const rt::FieldBase* focus = nullptr;  // the field questioned
  bool untick_ready = false;            // "Gereed" is to be unticked
};
Completion complete_repair(bool ready_ticked, const Asker& ask);

// A scanned barcode: the article of that EAN added to the repair in REP's buffer as a new line,
// priced for its customer, with the line's claims and its follow-up line, in one transaction.
// Answers empty, or the message to show (title "Fout"): an EAN no article has, or a line that
// could not be stored.
std::string add_scanned_article(const rt::Decimal& ean);

// The serial number of the repair in REP's buffer against the register, when the serial field is
// accepted (`typed`) or found changed at a refresh: an unknown number is added on Yes; a sold
// one brings the article of its sales line and, on Yes, the customer of its order. Answers false
// when the number is unknown and not added (or could not be), the field to be selected again;
// at a refresh the number is then cleared.
bool check_serial_number(bool typed, const Asker& ask);

// The status mail to the customer of the repair in REP's buffer ("Info klant"): to the contact
// person's address, else the customer's; the administration's text "DocReparatieStatus" as its
// HTML body with the salutation, the user's name, the repair's number and its current action
// put in for "[AUTO_AANHEF]", "[AUTO_GEBRUIKER]", "[NUMMER]" and "[STATUS]".
rt::net::MailMessage status_mail();

// The room of the complaint and the work done (REP:KLACHT, REP:INTERVENTIE), in characters.
inline constexpr std::size_t text_room = 2000;
// `existing` with the text of `file` after it on a line of its own (or the text alone where
// `existing` is empty): the file read as UTF-8, or as code page 1252 where it is not. Refused,
// the file named, when the two together would not fit in `room` characters or the file cannot
// be read.
ovlogic::Outcome<std::string> with_text_file(std::string_view existing, const std::filesystem::path& file,
                                             std::size_t room = text_room);

// A line of the repair as its form opened it: what the claims and the follow-up line it had
// were taken for.
struct LineStart {
  std::string article;
  std::uint8_t warehouse = 0;
  rt::Decimal quantity;
  rt::Decimal number;
};
// The line in REG's buffer.
LineStart line_start();

// How a line's free stock is checked, by the first character of "ControleVrijeVoorraad": "G"
// not at all, "B" a shortage refused, anything else (also none) asked about.
enum class StockCheck : std::uint8_t { None, Refuse, Ask };
StockCheck stock_check();
// Whether the line in REG's buffer, a stock article's with a quantity, fits the free stock of
// its warehouse, counting what the line itself held when it still has its starting article.
bool fits_free_stock(const LineStart& start);

// After the line in REG's buffer was written, in the same transaction: the claims of its pair
// and of the pair it started with, and its follow-up line (added, or kept in step). False when a
// row could not be written: the transaction is then to be rolled back.
bool after_line_saved(bool added, const LineStart& start);

// Deletes the line `start` of the repair in REP's buffer with its component and follow-up lines
// (numbered after it under the same main line), and the claims of every pair they held, in one
// transaction. False (nothing removed) when the store refused.
bool delete_repair_line(const LineStart& start);

}  // namespace ovrepair
