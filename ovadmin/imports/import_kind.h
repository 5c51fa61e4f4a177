#pragma once
// What an import kind is, as data the import frame runs: the numbered targets it offers (label,
// the field or working value it fills, the rule that converts a cell), the tables it writes, what
// it does before the first line and how it stores one line. The frame reads the file, converts
// the linked cells and runs the kind's steps, in a transaction (import_run.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovadmin/imports/import_values.h"
#include "runtime/core/date.h"
#include "runtime/data/field.h"

namespace rt {
class FileManager;
}

namespace ovadmin::imports {

// The options the window offers; each kind reads those it shows.
struct ImportOptions {
  std::string separator = ";";
  std::string currency;            // LOC:VALUTA, the administration's by default
  std::string new_article = "A";   // "A" create, "B" ask, "N" ignore
  std::string weight_unit = "K";   // "K" kilograms, "G" grams
  std::uint8_t auto_number = 1;    // LOC:AUTONUM
  std::uint8_t auto_search = 0;    // LOC:AUTOZOEK
  std::uint8_t auto_group = 0;     // LOC:AUTOGROEP
  std::int16_t group = 0;          // LOC:GROEP
  std::string description;         // LOC:OMSCHRIJVING
  rt::DateNum date = 0;            // LOC:DATUM
  std::uint8_t journal = 0;        // LOC:DAGBOEK
  std::int32_t relation = 0;       // LOC:RELATIE
  std::int32_t supplier = 0;       // LOC:LEVERANCIER
  std::int32_t brand = 0;          // LOC:MERK
  std::uint8_t overwrite_groups = 0;  // LOC:GROEPOVERWRITE
  std::uint8_t warehouse = 0;      // LOC:MAGAZIJN
  // The articles' options.
  std::uint8_t auto_supplier = 0, auto_brand = 0;
  std::uint8_t preferred_supplier = 0;   // LOC:STANDAARDLEVERANCIER
  std::uint8_t extended_on_invoice = 0, extended_on_web = 0;
  std::uint8_t overwrite_description = 0, overwrite_unit = 0, overwrite_group = 0;
  std::uint8_t price_list = 0;      // LOC:PRIJSLIJST
  std::uint8_t stock_articles = 0;  // LOC:VOORRAAD
  std::uint8_t warehouse_price = 0; // LOC:MAGAZIJNPRIJS
  std::uint8_t remove_old = 0;        // LOC:OUDEAFSPRAKENVERVALLEN
  std::uint8_t purchase_is_sales = 0; // LOC:INKOOPISVERKOOP
  std::uint8_t supplier_code = 0;     // LOC:INKOOPCODE "L": the line names the supplier's order code
  std::uint8_t replace_prices = 0;    // LOC:RESETNULLWAARDE
  std::uint8_t check_price_unit = 0;  // LOC:CONTROLEPRIJSEENHEID
};

struct Target {
  std::string label;  // as the target list shows it
  rt::FieldBase* field = nullptr;
  Rule rule = Rule::Text;
  // A working value of the line in place of a field (a bank number compared, a flag word): the
  // cell's text without blanks at its end, cut at `width` characters.
  std::shared_ptr<std::string> slot = {};
  int width = 0;
};

// What storing one line came to.
struct Stored {
  enum class Kind : std::uint8_t { Added, Changed, Passed, Refused, Failed };
  Kind kind = Kind::Added;
  std::string reason;  // for Passed, Refused and Failed, in Dutch
  static Stored added() { return {}; }
  static Stored changed() { return {.kind = Kind::Changed}; }
  static Stored passed(std::string why) { return {.kind = Kind::Passed, .reason = std::move(why)}; }
  // A check of the kind refused the line: it is listed and never stored; the run goes on.
  static Stored refused(std::string why) { return {.kind = Kind::Refused, .reason = std::move(why)}; }
  // The store refused a write: nothing of the batch is kept.
  static Stored failed(std::string why) { return {.kind = Kind::Failed, .reason = std::move(why)}; }
};

struct ImportKind {
  std::string code;      // "D"
  std::string word;      // in the caption: "debiteuren"
  std::string options;   // the options tab it shows: "relaties", "artikelen", ...; empty for none
  std::vector<Target> targets;
  std::vector<rt::FileManager*> tables;  // what the run opens and writes, in one transaction
  // Checks of the options before anything is read; the refusal names the option's control.
  struct Refusal {
    std::string message;
    std::string control;
  };
  std::function<std::optional<Refusal>(const ImportOptions&)> pre_check;
  // A question of the line to ask before anything is stored (a changed bank number), with the
  // key under which its answer holds for every line of that key; empty for none. Asked outside
  // any transaction; a No leaves the line out.
  struct Question {
    std::string key;
    std::string text;
    bool yes_default = false;
  };
  std::function<std::optional<Question>(const ImportOptions&)> question;
  // Before the first line, inside the transaction (next numbers); a refusal text stops the run.
  std::function<std::string(const ImportOptions&)> before;
  // The working records emptied before each line's cells are assigned.
  std::function<void()> clear;
  std::function<Stored(const ImportOptions&)> store;
  // After the last line, inside the transaction, for a kind that writes one record of all its
  // lines (the opening balance's entry): Failed keeps nothing. `notes` take what the user is
  // to see before the store (a difference booked on the closing account).
  std::function<Stored(const ImportOptions&, std::vector<std::string>& notes)> finish;
  // What the closing message counts: "records", "relaties".
  std::string counted = "records";
};

// The kind of `code` for the first window ("B", "R", "G", "A", "X", "L", "D", "C", "P") or the
// second; nullptr for a code this program does not import.
std::unique_ptr<ImportKind> import_kind(const std::string& code);

// The kinds each window takes, in menu order.
const std::vector<std::string>& first_window_kinds();
const std::vector<std::string>& second_window_kinds();

// The relation kinds "D", "C" and "P".
std::unique_ptr<ImportKind> relation_kind(char kind);
// The second window's kinds of master data around articles and relations: "CAT", "ACG",
// "RGS", "RLA", "TLA", "WEB", "PXO", "IBAN" and "LOCATIE"; nullptr for another code.
std::unique_ptr<ImportKind> second_kind(const std::string& code);
// The opening balance "B": one entry of its journal with a line per file line.
std::unique_ptr<ImportKind> opening_balance_kind();
// The second window's sales "PRV" and purchase prices "PRI".
std::unique_ptr<ImportKind> sales_price_kind();
std::unique_ptr<ImportKind> purchase_price_kind();
// A customer's price agreements "X" and a supplier's price list "L".
std::unique_ptr<ImportKind> agreement_kind();
std::unique_ptr<ImportKind> price_list_kind();
// The articles "A", with their sales and purchase prices and stock locations.
std::unique_ptr<ImportKind> article_kind();
// The ledger chart "R" and the groups "G".
std::unique_ptr<ImportKind> chart_kind();
std::unique_ptr<ImportKind> group_kind();

// The text of a failed write of `file`: the store's reason, else "Fout: " with the code and its
// text.
std::string write_failure(rt::FileManager& file);
// What a failed write of `file` makes of its line: refused when the table's rules or a key
// refused the values (the line's own fault, which a trial shows), failed otherwise.
Stored write_refused(rt::FileManager& file);

}  // namespace ovadmin::imports
