#pragma once
// The SEPA payment files: credit transfers (pain.001.001.03) and direct debits
// (pain.008.001.02) of one telebanking entry, written through the XML file writer and checked
// against the official schema before the file takes its name. What a bank would refuse is
// found before anything is written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/decimal.h"

namespace ovledger::sepa {

// The administration's own company as the file names it.
struct Declarant {
  std::string name, address, place, country, iban, bic;
  std::int32_t kvk = 0;
  std::int16_t location = 0;
};

// One order: a line of the entry with its relation.
struct Order {
  rt::Decimal line;  // the line number, for the messages
  std::int32_t relation = 0;
  std::int32_t invoice = 0;
  std::string description;
  rt::Decimal amount;  // positive for a payment, negative for a collection
  std::string name, iban, bic, mandate;
  std::int32_t mandate_date = 0;
  std::string holder_name, holder_place, address, postcode, place, country;
};

struct Batch {
  bool collection = false;
  std::int32_t date = 0;  // of execution or collection
  std::int16_t number = 0;
  bool batch_booking = false;
  std::string sequence = "RCUR", type = "CORE";
  std::int16_t admin = 0;
  // What the caller counted: the file is refused when its own lines say otherwise.
  std::int32_t count = 0;
  rt::Decimal total;
  std::string comment;  // the program, its version and build
};

// The SEPA creditor identifier (ISO 7064 mod 97-10): the country, the check, "ZZZ", the chamber
// of commerce number in eight digits and its location in four. Empty when the number is 0 or
// longer than eight digits, or the location longer than four.
std::string creditor_identifier(std::string_view country, std::int32_t kvk, std::int32_t location);

// The message id: the administration in three digits, the day number of `today` and the batch
// in four digits ("001" "82529" "0042").
std::string message_id(std::int16_t admin, std::int32_t today, std::int16_t batch);

// A text in the SEPA Latin set: accents to their base letter, any other sign a blank, trailing
// blanks removed.
std::string latin(std::string_view text);

// An amount as the file writes it: a point, two decimals.
std::string amount_text(const rt::Decimal& amount);

// Everything of `orders` a bank would refuse, and what the declarant lacks, in one Dutch
// message naming relation and line; empty when the file can be written.
std::string refusal(const Batch& batch, const Declarant& declarant, const std::vector<Order>& orders);

// Why `file` does not satisfy its schema (the first fault with its line and element), empty
// when it does. `collection` picks the schema.
std::string schema_fault(const std::filesystem::path& file, bool collection);

// Writes the file under a temporary name beside `target`, checks it against its schema and
// gives it its name. `go_on` is asked before each order (false: the user stopped). Empty when
// the file is there; else why not, and no file.
std::string write(const std::filesystem::path& target, const Batch& batch, const Declarant& declarant,
                  const std::vector<Order>& orders, const std::function<bool(std::size_t done)>& go_on = {});

}  // namespace ovledger::sepa
