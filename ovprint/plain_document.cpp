/*
 * Delivers a document made of a title, an address, fields, columns, lines, totals and notes to
 * paper, a PDF, a spreadsheet or e-mail. A letter in the delivery picks the route. Paper and mail
 * share one report layout and one print loop; mail first prints to a PDF in the relation's
 * document folder and then sends that file with the tagged attachments, through the desktop's mail
 * program or over SMTP. The routes answer 1 when they succeeded and 0 when they did not.
 */
#include "ovprint/plain_document.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/checks.h"
#include "ovlogic/documents.h"
#include "ovlogic/report_texts.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovprint/ovprint.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/net/smtp.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"

namespace ovprint {

namespace {

namespace fs = std::filesystem;
namespace report = rt::report;
using report::mm;

// The sheet of this library's documents; a thread writes one at a time.
constexpr std::int32_t sheet_ole = 110;

// A text without its trailing blanks.
std::string clipped(std::string s) {
  // For a text that is empty or all blanks the search gives npos, and npos + 1 wraps to 0, so
  // everything is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A document's name with its number; one without a number (a proforma) by its name alone.
std::string numbered(std::string_view name, std::int32_t number) {
  return number != 0 ? std::string(name) + std::to_string(number) : std::string(name);
}

void tell(std::string title, std::string text) {
  rt::message_service()->show({.title = std::move(title), .text = std::move(text), .icon = rt::MessageIcon::Exclamation});
}

// What the report shows of the row being printed.
struct Printing {
  // The detail controls are bound to these strings one by one. The vector gets its size once,
  // before the binding; after that its elements may be overwritten but it must not be resized,
  // which could move them.
  std::vector<std::string> cells;
  std::string total_label, total_value, note;
};

// The columns' widths on paper: a column of width 0 takes what the others leave.
std::vector<int> widths(const PlainDocument& d, int body) {
  std::vector<int> out;
  int fixed = 0, open = 0;
  for (const LineColumn& c : d.columns) {
    out.push_back(mm(c.width_mm));
    fixed += mm(c.width_mm);
    open += c.width_mm == 0;
  }
  // With a body of 190 mm, 130 mm of fixed columns and two open ones, each open column gets 30 mm.
  // None gets less than 20 mm, even if the line then becomes wider than the body.
  for (std::size_t i = 0; i < out.size(); ++i)
    if (d.columns[i].width_mm == 0) out[i] = std::max(mm(20), (body - fixed) / std::max(open, 1));
  return out;
}

// Title, address and fields go in as they are now; cells, totals and notes are bound to p and read
// when their band prints. So p must outlive the report.
report::Report plain_report(const PlainDocument& d, Printing& p) {
  using namespace report;
  using rt::ui::bind;
  Report r;
  r.info = DocumentInfo{.title = d.title, .subject = d.title, .author = GLO::USERNAME.get(), .keywords = {},
                        .creator = std::string(CON::APPLICATIE), .producer = std::string(CON::APPLICATIE)};
  const int width = r.page.body_width();
  const int address_x = width - mm(75);
  std::vector<Control> header = {
      text(d.title, {0, 0, address_x - 200, 0}).named("?Titel").size(14).bold(),
      text(Ovlogic::GETBASISID(GLO::BOEKJAAR.load()), {0, 320, address_x - 200, 0}).named("?BASISID").size(9),
      text(rt::format_date("@d6-", rt::today()) + "  " + rt::format_time("@t1", rt::clock_time()),
           {0, 500, 2400, 0}).named("?DATUM").size(9),
      page_number("@n~blad: ~_9", {2500, 500, 1500, 0}).named("?Blad").size(9),
      text(d.address, {address_x, 0, mm(75), mm(30)}).named("?ADRESLABEL").wrapping(),
  };
  if (d.copy) header.push_back(text("KOPIE", {0, 700, 2000, 0}).named("?Kopie").bold());
  // The fields start below the address block, which is 30 mm high from the top of the page.
  int y = std::max(mm(34), 900);
  for (const auto& [label, value] : d.fields) {
    header.push_back(text(label, {0, y, 1500, 0}));
    header.push_back(text(value, {1500, y, 4000, 0}));
    y += 200;
  }
  const int head_y = y + 100;
  header.push_back(box({0, head_y, width, 260}).filled(0xE0E0E0));
  // Must come before the loop below, which binds a control to each element.
  p.cells.assign(d.columns.size(), {});
  std::vector<Control> detail;
  const std::vector<int> w = widths(d, width);
  int x = 0;
  for (std::size_t i = 0; i < d.columns.size(); ++i) {
    const Rect cell{x + inset, 0, w[i] - 2 * inset, 0};
    Control title = text(d.columns[i].title, {cell.x, head_y + 40, cell.width, 0}).bold();
    // The description may run over lines; codes and figures keep to one.
    Control value = report::value(bind(p.cells[i]), "", cell).wrapping(d.columns[i].width_mm == 0);
    if (d.columns[i].right) {
      title.right();
      value.right();
    }
    header.push_back(std::move(title));
    detail.push_back(std::move(value));
    x += w[i];
  }
  r.header = band("HEADER", head_y + 320, std::move(header));
  r.footer = band("FOOTER", 400, {
      line(0, 50, width, 50),
      text(Ovlogic::GETPRINTSTRINGREPORTFOOTER(), {0, 120, width / 2, 0}).size(8),
      text(GLO::ADMINNAME.get(), {width / 2, 120, width / 2, 0}).size(8).right(),
  });
  r.bands.push_back(band("DETAIL", 200, std::move(detail)));
  // Totals line up with the last column: the amount stands inside it and the caption ends just
  // left of it. Without columns the whole width is used.
  const int last = d.columns.empty() ? width : w.back();
  // A rule between the lines and their totals.
  r.bands.push_back(band("SCHEIDING", 160, {line(width - last - mm(50), 60, width, 60)}).on_request());
  r.bands.push_back(band("TOTAAL", 220, {
      value(bind(p.total_label), "", {0, 0, width - last - inset, 0}).right(),
      value(bind(p.total_value), "", {width - last + inset, 0, last - 2 * inset, 0}).right().bold(),
  }).on_request());
  r.bands.push_back(band("NOTITIE", 220, {value(bind(p.note), "", {0, 0, width, 0}).wrapping()}).on_request());
  return r;
}

// Prints in a fixed order: lines, rule, totals, notes. The bound fields in p are filled just
// before each band goes out. The answer is 0 when the job does not open or ends in anything but
// Printed.
std::uint8_t to_paper_or_pdf(const PlainDocument& d, report::Output output) {
  Printing p;
  report::Report r = plain_report(d, p);
  report::PrintJob job(r, std::move(output));
  if (!job.open()) return 0;
  for (const std::vector<Cell>& line : d.lines) {
    // Every cell is written for each line: a line shorter than the columns gets blanks instead of
    // the previous line's text, and cells beyond the last column are ignored.
    for (std::size_t i = 0; i < p.cells.size(); ++i) p.cells[i] = i < line.size() ? line[i].text : std::string();
    job.row();
  }
  if (!d.totals.empty()) job.print("SCHEIDING");
  for (const auto& [label, value] : d.totals) {
    p.total_label = label;
    p.total_value = value.text;
    job.print("TOTAAL");
  }
  for (const std::string& note : d.notes) {
    p.note = note;
    job.print("NOTITIE");
  }
  return job.finish() == report::Outcome::Printed ? 1 : 0;
}

// The sheet: the title and number in row 1, the column titles in row 3, the lines under them,
// the totals with their caption in the column before the last.
std::uint8_t to_sheet(const PlainDocument& d, const Delivery& delivery) {
  Ovlogic::EXCELWERKBLAD(sheet_ole, 1);
  Ovlogic::EXCELCEL(sheet_ole, 1, 1, d.title + " " + std::to_string(delivery.number), "A");
  Ovlogic::EXCELRIJVET(sheet_ole, 1);
  const int columns = static_cast<int>(d.columns.size());
  for (int c = 1; c <= columns; ++c) {
    const LineColumn& col = d.columns[c - 1];
    // Paper widths become sheet widths at two thirds, with a minimum of 8: 18 mm gives 12, while
    // 10 mm would give 6 and gets 8. The open column gets 40. Left-aligned columns have the text
    // format "@", so a code such as "007" keeps its zeros.
    Ovlogic::EXCELKOLOM(sheet_ole, c, "", col.width_mm == 0 ? 40 : std::max(8, col.width_mm * 2 / 3),
                        col.right ? "#.##0,00" : "@", col.right ? "R" : "L");
    Ovlogic::EXCELCEL(sheet_ole, 3, c, col.title, "A");
  }
  Ovlogic::EXCELRIJVET(sheet_ole, 3);
  int row = 4;
  auto cell = [](int at_row, int column, const Cell& c) {
    // A cell with a number goes in as a figure with its own count of decimals, so 12.50 is written
    // with "D2"; one without goes in as text.
    if (c.number) Ovlogic::EXCELCEL(sheet_ole, at_row, column, c.number->to_string(), "D" + std::to_string(std::max(c.number->scale(), 0)));
    else Ovlogic::EXCELCEL(sheet_ole, at_row, column, c.text, "A");
  };
  for (const std::vector<Cell>& line : d.lines) {
    for (int c = 1; c <= columns && c <= static_cast<int>(line.size()); ++c) cell(row, c, line[c - 1]);
    ++row;
  }
  // Leaves one row empty: three lines fill rows 4 to 6, and the first total comes in row 8.
  ++row;
  for (const auto& [label, value] : d.totals) {
    // With a single column the caption stays in column 1 and the amount moves to column 2, so they
    // never share a cell.
    Ovlogic::EXCELCEL(sheet_ole, row, std::max(columns - 1, 1), label, "A");
    cell(row, std::max(columns, 2), value);
    ++row;
  }
  // The row is raised before each note, which leaves a blank row after the totals: with totals in
  // rows 8 and 9 the first note stands in row 11.
  for (const std::string& note : d.notes) Ovlogic::EXCELCEL(sheet_ole, ++row, 1, note, "A");
  Ovlogic::EXCELWERKBLAD(sheet_ole, 255);
  return 1;
}

// A file that cannot be opened gives an empty text, so the mail then goes without a body. Binary
// mode keeps the line ends as they are in the file.
std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The installation's outgoing mail, as the session loaded it.
rt::net::SmtpSettings mail_settings() {
  rt::net::SmtpSettings s;
  s.server = clipped(SMTP::SERVER.get());
  // The port is kept in a SHORT: one above 32767 reads back negative.
  s.port = static_cast<std::uint16_t>(SMTP::PORT.load());
  s.user = clipped(SMTP::USER.get());
  s.password = SMTP::PASSWORD.get();
  s.helo = clipped(SMTP::HELO.get());
  s.secure = SMTP::SECURE.get();
  // Needs an administration to be chosen as well as a setting that begins with "1"; with
  // administration 0 the setting is not even read.
  s.plain_login_here = GLO::ADMIN != 0 && Ovlogic::GETBASISVAR(GLO::ADMIN, "SMTP:PlainLocal").starts_with("1");
  s.sender_name = SMTP::SENDERNAME.get();
  s.sender_address = SMTP::SENDERADDRESS.get();
  return s;
}

std::uint8_t mail(const PlainDocument& d, const Delivery& delivery) {
  const std::string folder = Ovlogic::GETDOCUMENTPATH(delivery.relation, 1);
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) {
    tell("E-mail", "De documentenmap " + folder + " bestaat niet en kan niet worden aangemaakt.");
    return 0;
  }
  // Either an unused name is sought, so earlier PDFs stay, or the document has one fixed name and
  // the earlier file is removed before the new one is written.
  fs::path file = delivery.keep_earlier ? free_file_name(folder, delivery.file_name, delivery.number)
                                        : fs::path(folder) / (numbered(delivery.file_name, delivery.number) + ".pdf");
  if (!delivery.keep_earlier) fs::remove(file, ec);
  BST::EXPORT = file.string();
  // The PDF has to be finished before it can be attached, so a job that did not end as printed
  // stops the mail here.
  if (to_paper_or_pdf(d, {.to = report::Destination::Pdf, .file = file}) != 1) return 0;

  const std::string subject =
      rt::fit_string(delivery.number != 0 ? d.title + " " + std::to_string(delivery.number) : d.title, 40);
  // The document itself goes first, because mail_files names the first file in its messages. Only
  // queue entries with TAG 1 and a file name that is not blank follow it.
  std::vector<fs::path> files = {file};
  for (const ovbase::Attachment& a : GLO::BIJLAGEQUEUE)
    if (a.TAG == 1 && !rt::rtrim(a.BESTAND).empty()) files.emplace_back(std::string(rt::rtrim(a.BESTAND)));
  return mail_files(delivery.recipient, subject, delivery.mail_text_setting, files);
}

}  // namespace

rt::net::SmtpSettings outgoing_mail_settings() { return mail_settings(); }

// files must hold at least one path, since the first is taken without a test. The setting does not
// hold the mail text but the name of the file with that text; when it is empty the mail has no
// text.
std::uint8_t mail_files(const std::string& recipient, const std::string& subject, const std::string& text_setting,
                        const std::vector<std::filesystem::path>& files) {
  const fs::path& file = files.front();
  const std::string text_file = clipped(Ovlogic::GETBASISVAR(GLO::ADMIN, text_setting));
  const std::string text = text_file.empty() ? std::string() : file_text(Ovlogic::document_path({}, text_file));
  if (GLO::SENDBYOUTLOOK != 0) {
    // The desktop's mail program takes the recipient as an argument of its own: what is not an
    // address (a typed note, an option) never reaches it.
    if (const ovlogic::ValueCheck address = ovlogic::check_email(recipient); address.refused()) {
      tell("E-mail", address.text + "|Het document staat in " + file.string() + ".");
      return 0;
    }
    // A 1 from this branch means that the mail program took the message, not that it has been
    // sent.
    if (rt::office::compose_mail({.recipient = recipient, .subject = subject, .text = text, .attachments = files}))
      return 1;
    tell("E-mail", "Het e-mailprogramma kon niet worden geopend met de e-mail aan " + recipient +
                       ".|Het document staat in " + file.string() + ".");
    return 0;
  }
  rt::net::MailMessage message{.recipient = recipient, .recipient_name = {}, .subject = subject, .text = text,
                               .attachments = {}};
  // All files are read before anything is sent, so one unreadable attachment stops the whole mail
  // and no incomplete one goes out.
  for (const fs::path& f : files) {
    rt::net::MailAttachment a;
    if (!rt::net::attach_file(f, a)) {
      tell("E-mail", "De bijlage " + f.string() + " kan niet worden gelezen; de e-mail is niet verzonden.");
      return 0;
    }
    message.attachments.push_back(std::move(a));
  }
  const std::string error = rt::net::send_mail(mail_settings(), message);
  if (!error.empty()) {
    tell("E-mail", "Verzenden van de e-mail aan " + recipient + " is mislukt.||" + error);
    return 0;
  }
  return 1;
}

// Rounding comes before the test for zero, so 0.004 at two places counts as zero and gives an
// empty cell if blank_zero is set. The cell keeps the rounded number beside the text, so paper and
// sheet show the same value: 1234.567 is 1234.57 on both.
Cell figure(const rt::Decimal& value, int places, bool blank_zero) {
  const rt::Decimal v = value.round(places);
  if (blank_zero && v.is_zero()) return {};
  const std::string picture = "@n-15`" + std::to_string(places);
  std::string text = clipped(rt::format(places == 0 ? std::string("@n-15") : picture, v));
  text.erase(0, text.find_first_not_of(' '));
  return {.text = std::move(text), .number = v};
}

// If "Nota12.pdf" exists the next names tried are "Nota12-1.pdf", "Nota12-2.pdf" and so on. The
// file is not created here.
fs::path free_file_name(const fs::path& folder, std::string_view name, std::int32_t number) {
  const std::string base = numbered(name, number);
  std::error_code ec;
  fs::path file = folder / (base + ".pdf");
  for (int n = 1; fs::exists(file, ec); ++n) file = folder / (base + "-" + std::to_string(n) + ".pdf");
  return file;
}

std::string document_name(std::uint8_t layout, std::string_view kind, std::string_view fallback) {
  std::string name;
  if (layout != 0) {
    const rt::OpenGuard use(Access::LAYOUT, {.report = false, .keep_position = true});
    LAY.clear();
    LAY.NUMMER = layout;
    // The layout's own document name counts only if the record is found and its kind matches,
    // upper and lower case alike. In all other cases, and when that name is blank, the fallback is
    // used.
    if (use && Access::LAYOUT->try_fetch(LAY.NummerKey) == rt::data::Status::Ok &&
        rt::compare_nocase(rt::rtrim(LAY.SOORT.get_text()), kind) == 0)
      name = std::string(rt::rtrim(LAY.DOCUMENT.get_text()));
  }
  if (name.empty()) name = std::string(fallback);
  // Done for the fallback as well: these characters cannot stand in a Windows file name, and a
  // slash would point to another folder. "Nota/kopie" becomes "Nota kopie".
  for (char& c : name)
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = ' ';
  return name;
}

std::uint8_t deliver(const PlainDocument& document, const Delivery& delivery) {
  // Case and trailing blanks do not matter, so "m " also means mail. Any letter other than E or M,
  // or none, goes to paper.
  const std::string output(rt::upper(rt::rtrim(delivery.output)));
  if (output == "E") return to_sheet(document, delivery);
  if (output == "M") return mail(document, delivery);
  return to_paper_or_pdf(document, paper_output(delivery.skip_preview));
}

// Skipping the preview names the printer as destination and turns the question off; otherwise the
// destination keeps its default and the job gets the settings.
report::Output paper_output(bool skip_preview) {
  report::Output paper;
  if (skip_preview) {
    paper.to = report::Destination::Printer;
    paper.ask = false;
  } else {
    paper.settings = Ovprint::settings();
  }
  return paper;
}

}  // namespace ovprint
