#pragma once
// The frame the business documents share: what one run of a document keeps for itself (the
// layout's token values, the first-line controls, the image control), where its PDF goes and
// under which name, how a user layout is laid over its design, and how it goes out by mail.
// Each document declares its design on rt::report::Report with the design's numbers and calls
// these; nothing of a run is kept between runs or shared between threads.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ovprint/document_outcome.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/process_manager.h"

namespace rt {
class FileManager;
class Key;
class Record;
}  // namespace rt

namespace ovprint {

// What one document run shows through a layout's token controls (MOD:COLLI ...), the controls a
// layout shows with the first line only, and its image control. Each run has its own: two
// documents printed at once on two threads never see each other's values.
struct DocumentRun {
  std::map<std::string, std::string, std::less<>> tokens;  // by upper-case name
  std::vector<int> first_line_controls;
  int image_control = 0;  // the layout's control bound to ART:AFBEELDING1; 0 none
  // The order in VKO is urgent (VKO:MARKER 3): "MOD:SPOED" shows the urgency text.
  bool urgent = false;

  void set(std::string_view token, std::string value);
  std::string value(std::string_view token) const;
  // After the first detail: the first-line controls hidden, and forgotten.
  void hide_first_line_controls(rt::report::Report& report);
};

// The progress window of a document run ("Factuur afdrukken"): shown while the pages are made,
// its "Annuleren" ("Afdrukken annuleren") stopping the run between two lines; closed before the
// preview or the printer takes the pages.
class DocumentProgress {
 public:
  explicit DocumentProgress(std::string caption);
  bool cancelled() { return window_ && window_->cancelled(); }
  void close() { window_.reset(); }

 private:
  std::optional<rt::ui::WorkProgress> window_;
};

// A control's text prefixed for one print of its band and put back after it ("21% BTW").
class PrefixedText {
 public:
  PrefixedText(rt::report::Control& control, std::string_view prefix);
  ~PrefixedText();
  PrefixedText(const PrefixedText&) = delete;
  PrefixedText& operator=(const PrefixedText&) = delete;

 private:
  rt::report::Control& control_;
  std::string kept_;
};

// The kinds of control a layout row names (LYC:TYPE), as the layout designer writes them.
enum class LayoutControlKind : std::uint8_t {
  Band = 0,       // the row describes a band: its number is the report's for that band
  Value = 1,      // shows a value through a display picture
  Text = 2,       // a fixed text of one line
  Image = 3,
  Line = 5,
  Box = 6,
  TextBox = 17,   // a text of several lines
};

// Lays user layout `layout` over the report before its first row. Rows numbered first..last
// restyle the report's own control of that number (place; size, 0 automatic but a line keeps its
// height; text, or a value's picture; font, else the layout's; colour when set; bold and italic
// when either is set; alignment; transparent and hidden, never cleared; a text that is exactly
// "[AUTO_AANHEF]" or "[AUTO_GEBRUIKER]" becomes the salutation or the user's name). Band rows
// (kind 0) of that range give the report's band of each of the layout's bands 1 to 15; "KOP
// PAGINA" ends the page header at its Y plus height, where the details start, and "STAART
// PAGINA" ends them at its Y, both once every row is read. Rows numbered 100 to 255 add a control
// of their kind to the report's band of their layout band (none: the row is skipped), bound by
// the token in LYC:DATABASEVELD to a field of the thread's buffers, to a value of the run, or
// to the article's picture (the run's image control); "ADRESLABEL" names it "?Adreslabel". The
// run's first-line controls become the added ones marked system 2; its urgency follows
// VKO:MARKER 3, and its delivery week is cleared. Nothing changes for layout 0 or one that is
// not there; the report's landscape follows the layout's.
void REPLACEREPORTCONTROLS(rt::report::Report& report, std::uint8_t layout, int first, int last, DocumentRun& run);

// How a document's PDF takes the place of an earlier one of the same name.
enum class FileRule : std::uint8_t {
  Counter,    // keeps earlier files: "-1", "-2" ... before ".pdf"
  Replace,    // removes the earlier file first
  Overwrite,  // writes a temporary file beside it, renamed over it once complete
};

// Where a document's PDF goes: the relation's document folder (GETDOCUMENTPATH(relation, 1))
// joined with `name` and `number` (none when 0) and ".pdf". `message` says in Dutch why there is
// none: a folder that cannot be made, or a name with a folder separator or "..".
struct DocumentFile {
  std::filesystem::path path;
  std::string message;
  explicit operator bool() const { return message.empty(); }
};
DocumentFile document_file(std::int32_t relation, std::string_view name, std::int32_t number, FileRule rule);
// The same name checked and joined to a folder, for callers that have the folder.
DocumentFile document_file_in(const std::filesystem::path& folder, std::string_view name, std::int32_t number,
                              FileRule rule);

// The layout's document name (LAY:DOCUMENT, trailing blanks off) of layout `layout`, or
// `fallback` when there is none; its font name and landscape switch.
struct LayoutHead {
  std::string document, font;
  std::uint8_t font_size = 0;
  bool landscape = false;
  bool found = false;  // the layout is there
};
LayoutHead layout_head(std::uint8_t layout, std::string_view fallback);

// The mail a document hands to the mail window: to `recipient`, the body from the file the
// administration setting `body_setting` names (HTML when it ends in ".htm"), the document's PDF
// (BST:EXPORT) first, then the tagged GLO:BIJLAGEQUEUE entries, `extra`, the terms and flyer
// documents when switched on; subject SMTP:SUBJECT, at most 40 characters.
struct MailRequest {
  std::string recipient;
  std::string body_setting;
  std::string extra;
  std::uint8_t terms = 0;
  std::uint8_t flyer = 0;
};
// The attachments in the order the mail carries them.
std::vector<std::filesystem::path> mail_attachments(const std::filesystem::path& document, const MailRequest& request);
// Hands the request to WINDOWSENDMAIL where the program has it; until then sends it as the order
// windows do (SMTP, or the desktop's mail client with GLO:SENDBYOUTLOOK). The attachment queue
// is emptied afterwards, whatever came of it.
DocumentOutcome send_document_mail(const std::filesystem::path& document, const MailRequest& request);

// Fills the first placeholder "[name]" in `text` with `value`: the name as typed between the
// brackets without its blanks, at most 20 characters, compared with `name` (case counts,
// trailing blanks not). Text without it comes back as it is; the result is never cut, however
// long it grows.
std::string FINDREPLACE(std::string_view text, std::string_view name, std::string_view value);

// A text without its trailing blanks, as the stored fields hold them.
std::string clip(std::string_view text);

// A money amount as documents write it into running text: a leading minus, two decimals, a
// comma as decimal mark and a period between thousands ("-1.234,50").
std::string money_text(const rt::Decimal& value);

// Reads one record by its key into the thread's buffer, where a document shows it; false when it
// is not there (the buffer then holds what it held). `document_read_or_clear` clears it then.
bool document_read(rt::FileManager* file, const rt::Key& key);
bool document_read_or_clear(rt::FileManager* file, const rt::Key& key, rt::Record& buffer);

// The records a sales document shows beside its own, read into the thread's buffers whatever
// the caller's buffers held: the relation, its territory, payment condition and shipping method
// (each buffer cleared where its row is missing).
void read_document_records(std::int32_t relation, std::string_view territory, std::int64_t payment_condition,
                           std::int64_t shipping_method);

// The goods-code band `band` after a line (the line in REG, its article in ART): by the
// relation's group only for articles with an HS code, with their country of origin in the two
// controls `country_label` and `country_value`; else by the administration's switch for a code
// or a weight.
void goods_code_band(rt::report::PrintJob& job, rt::report::Report& report, bool group_intrastat,
                     std::string_view band, int country_label, int country_value);

// The band `band` once for each serial number of the line in REG (its order and order line).
void serial_number_bands(rt::report::PrintJob& job, std::string_view band);

// The seller's details that a Dutch invoice must carry, from the administration's own data
// (GLO:AANGEVER...): its name and address on one line, its KvK number, VAT number and IBAN on
// the next, each only where the administration has it. None `on_paper` when the
// administration's setting "Briefpapier" says its paper carries them already; a PDF has no
// letterhead and always carries them.
std::vector<std::string> seller_lines(bool on_paper);
// Adds those lines to the band `footer` from `y`, `width` wide, small and centred, and makes the
// band as high as they need; nothing when there are none.
void add_seller_lines(rt::report::Band& footer, int y, int width, bool on_paper);

// One column of the band of line headers above a document's lines: its title and the place of
// the line's value below it.
struct LineHeader {
  std::string title;
  int x = 0, width = 0;
  bool right = false;  // over a figure, aligned as the figure
};
// The columns of a priced line: code, description, quantity, unit, price, discount and the
// amount at `amount_x`, as the sales and purchase documents print them.
std::vector<LineHeader> priced_line_headers(int amount_x);
// Adds the band of line headers at `y` to the page header `head`: a grey box `width` wide
// numbered `box_number`, and the titles in bold numbered from `first_number` in their order, so
// that a user layout finds each under its number.
void add_line_headers(std::vector<rt::report::Control>& head, int y, int width, int box_number, int first_number,
                      const std::vector<LineHeader>& columns);

// The taxable amount of one VAT rate, printed beside its VAT ("over 1.234,50"): `base` as it
// holds when the band prints.
rt::report::Control vat_base_control(const rt::Decimal& base, rt::report::Rect at);

}  // namespace ovprint
