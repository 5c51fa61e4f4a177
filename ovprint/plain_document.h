#pragma once
// The plain form of a sales document (quote, confirmation, packing slip, invoice) until the
// document layouts give each its designed pages: a title, the address, a few header fields, a
// table of lines, totals and notes. One routine puts any of them out the way the print windows
// ask: "P" to the preview or the printer, "E" as a sheet, "M" as a PDF in the relation's
// document folder that goes out by mail.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/decimal.h"
#include "runtime/report/print_job.h"

namespace rt::net {
struct SmtpSettings;
}

namespace ovprint {

// A cell of the table: what it shows, and for a figure the number a sheet keeps.
struct Cell {
  std::string text;
  std::optional<rt::Decimal> number;
};
// A figure shown with a decimal comma and thousands points, `places` decimals; blank for 0
// when `blank_zero`.
Cell figure(const rt::Decimal& value, int places = 2, bool blank_zero = false);

struct LineColumn {
  std::string title;
  int width_mm = 20;  // on paper; a sheet takes the same in characters, roughly
  bool right = false;
};

struct PlainDocument {
  std::string title;    // "Offerte": on top, the PDF's title, the mail's subject with the number
  std::string address;  // the address block, lines parted by "\n"
  std::vector<std::pair<std::string, std::string>> fields;  // "Offerte:" "4711"
  bool copy = false;                                         // "KOPIE" beside the title
  std::vector<LineColumn> columns;
  std::vector<std::vector<Cell>> lines;  // a cell per column
  std::vector<std::pair<std::string, Cell>> totals;  // under the figure column at the right
  std::vector<std::string> notes;                    // under the totals: a payment link
};

// How the document goes out. `output`: "E" a sheet, "M" mail, anything else paper.
struct Delivery {
  std::string output;
  bool skip_preview = false;  // paper: straight to the printer without asking
  std::string recipient;      // "M": the mail's address
  // "M": the PDF in the relation's document folder (GETDOCUMENTPATH), named `file_name`
  // followed by `number` (none when 0) and ".pdf".
  std::int32_t relation = 0;
  std::string file_name;
  std::int32_t number = 0;
  // A taken name: true keeps the earlier file and adds "-1", "-2" ...; false writes over it.
  bool keep_earlier = true;
  std::string mail_text_setting;  // the administration setting naming the file of the mail's text
};

// Paper: the preview (keeping its place in the library's settings), or with `skip_preview`
// straight to the current printer without asking.
rt::report::Output paper_output(bool skip_preview);

// Puts the document out. 1 when it went out (printed, written and opened, mailed or handed to
// the mail program), 0 when the user cancelled or it failed; a failure is told in Dutch.
std::uint8_t deliver(const PlainDocument& document, const Delivery& delivery);

// The outgoing-mail settings as the session loaded them from the open administration.
rt::net::SmtpSettings outgoing_mail_settings();

// Mails `files` (the document first) to `recipient` with `subject`, the body the file that the
// administration setting `text_setting` names (HTML when it is an .htm file): through the
// desktop's mail client with GLO:SENDBYOUTLOOK, else by SMTP. 1 when it went, else 0 (told).
std::uint8_t mail_files(const std::string& recipient, const std::string& subject, const std::string& text_setting,
                        const std::vector<std::filesystem::path>& files);

// The first free name "<name><number>.pdf", "<name><number>-1.pdf", ... in `folder`.
std::filesystem::path free_file_name(const std::filesystem::path& folder, std::string_view name, std::int32_t number);

// The layout's document name (LAY:Document of layout `layout` of kind `kind`), or `fallback`
// when it has none; characters a file name cannot hold become blanks.
std::string document_name(std::uint8_t layout, std::string_view kind, std::string_view fallback);

}  // namespace ovprint
