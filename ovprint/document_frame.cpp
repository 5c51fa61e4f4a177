/*
 * Supplies the steps that business documents share around a report: it fills the thread's record
 * buffers, lays a user layout over the design, prints or adds common bands, picks the PDF's path
 * and mails the result. A layout is applied before the first row prints: the fixed controls are
 * restyled first, and then the layout's own controls are added and bound to buffer fields or to
 * values of the DocumentRun. Bindings to the run hold a reference to it, so the run has to outlive
 * the printing of its report. Values pass mostly through the global buffers (REL, REG, ART, LYC
 * and others), so the right row must be in them before a function here is called.
 */
#include "ovprint/document_frame.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/addresses.h"
#include "ovlogic/documents.h"
#include "ovlogic/layouts.h"
#include "ovlogic/salutation.h"
#include "ovlogic/settings.h"
#include "ovprint/plain_document.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovprint {

// The window is built inside the optional and lives until close() resets it; from then on
// cancelled() answers false, so a loop that still asks is not stopped.
DocumentProgress::DocumentProgress(std::string caption)
    : window_(std::in_place, std::move(caption), rt::ui::WorkProgress::Cancellable{"Afdrukken annuleren"}) {}

// The caller puts the key's values in the record buffer first, as the key is looked up from there.
// A file that does not open gives the same false as a row that is not found.
bool document_read(rt::FileManager* file, const rt::Key& key) {
  const rt::OpenGuard use(file, {.report = false, .keep_position = false});
  return use && file->try_fetch(key) == rt::data::Status::Ok;
}

// Clearing on a miss also wipes the key value the caller has just filled in, so a document shows a
// blank and not the number of a row that does not exist.
bool document_read_or_clear(rt::FileManager* file, const rt::Key& key, rt::Record& buffer) {
  if (document_read(file, key)) return true;
  buffer.clear();
  return false;
}

// Each buffer is cleared before its key is set, so nothing of an earlier document stays behind.
// The results of the reads are ignored on purpose: a missing row simply leaves its buffer empty
// and the document prints blanks there.
void read_document_records(std::int32_t relation, std::string_view territory, std::int64_t payment_condition,
                           std::int64_t shipping_method) {
  REL.clear();
  REL.NUMMER = relation;
  document_read_or_clear(Access::RELATIE, REL.NummerKey, REL);
  RAY.clear();
  RAY.CODE = territory;
  document_read_or_clear(Access::RAYON, RAY.CodeKey, RAY);
  BTC.clear();
  BTC.CODE = payment_condition;
  document_read_or_clear(Access::BETALINGSCONDITIE, BTC.CodeKey, BTC);
  VZW.clear();
  VZW.NUMMER = shipping_method;
  document_read_or_clear(Access::VERZENDWIJZE, VZW.NummerKey, VZW);
}

void goods_code_band(rt::report::PrintJob& job, rt::report::Report& report, bool group_intrastat,
                     std::string_view band, int country_label, int country_value) {
  // With grouping on, the administration's switch is not consulted at all: an article without an
  // HS code prints nothing, whatever its weight.
  if (group_intrastat) {
    if (ART.HSCODE.get_real() == 0) return;
    // The band shows STATISTIEKCODE, so the HS code is put there in the buffer. ART therefore no
    // longer holds its own code after this call; code that needs it must take it before or read
    // the article again.
    ART.STATISTIEKCODE = ART.HSCODE.get_real();
    LND.clear();
    LND.CODE = ART.LAND.get_text();
    // A blank country skips the read, and then both country controls stay hidden while the band
    // itself still prints.
    const bool country = !clip(ART.LAND.get_text()).empty() && document_read_or_clear(Access::LAND, LND.CodeKey, LND);
    report.control(country_label).hidden = !country;
    report.control(country_value).hidden = !country;
    job.print(band);
    // Both controls are hidden again after the print, so the band never carries this article's
    // country into a later line.
    report.control(country_label).hidden = true;
    report.control(country_value).hidden = true;
  } else if (GLO::INTRASTATFACTUUR.load() != 0) {
    // With the setting at "H" the HS code replaces the statistics code before the test below, so
    // an article with a weight but no code still gets its band, and one with neither gets none.
    if (clip(GLO::INTRASTATCODE.get()) == "H") ART.STATISTIEKCODE = ART.HSCODE.get_real();
    if (ART.STATISTIEKCODE.get_real() != 0 || !ART.GEWICHT.value().is_zero()) job.print(band);
  }
}

void serial_number_bands(rt::report::PrintJob& job, std::string_view band) {
  const rt::OpenGuard use(Access::SERIENUMMER, {.report = true, .keep_position = true});
  if (!use) return;
  // The order and line are copied out of REG first; the loop compares every serial number row with
  // these copies, not with the live buffer.
  const auto order = REG.VERKOOPORDER.value();
  const rt::Decimal order_line = REG.VERKOOPORDERREGEL.value();
  SER.clear();
  SER.VERKOOPORDER = order;
  SER.VERKOOPREGEL = order_line;
  // The walk starts at the first row for this order line. Rows of one order line lie together in
  // this key, so the loop can stop at the first row that differs instead of reading the whole
  // file.
  Access::SERIENUMMER->set_from(SER.VerkoopKey);
  while (Access::SERIENUMMER->try_next() == rt::data::Status::Ok && SER.VERKOOPORDER.value() == order &&
         SER.VERKOOPREGEL.value() == order_line)
    job.print(band);
}

std::vector<std::string> seller_lines(bool on_paper) {
  if (on_paper) {
    // An empty setting and "0" both mean plain paper, so the lines are printed; any other value
    // suppresses them.
    const std::string letterhead = clip(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "Briefpapier"));
    if (!letterhead.empty() && letterhead != "0") return {};
  }
  // Empty parts are skipped and the separator is written only between two parts that are there:
  // name and place without a street give "Name - Place", with no loose dash.
  const auto joined = [](std::initializer_list<std::string> parts) {
    std::string line;
    for (const std::string& p : parts)
      if (!p.empty()) line += (line.empty() ? "" : " - ") + p;
    return line;
  };
  std::string place = clip(GLO::AANGEVERPOSTCODE.get());
  if (const std::string city = clip(GLO::AANGEVERPLAATS.get()); !city.empty()) place += (place.empty() ? "" : " ") + city;
  const std::string street = clip(Ovlogic::FORMATADRESREGEL(GLO::AANGEVERADRES.get(), GLO::AANGEVERHUISNUMMER.load(),
                                                             GLO::AANGEVERTOEVOEGING.get()));
  const std::int32_t kvk = GLO::AANGEVERKVK.load();
  char kvk_text[16] = {};
  // The number is stored as an integer and so loses its leading zeros; they are restored to eight
  // digits, 1234567 becoming "01234567". Zero or less counts as not filled in and leaves the text
  // out.
  if (kvk > 0) std::snprintf(kvk_text, sizeof kvk_text, "%08d", static_cast<int>(kvk));
  const std::string vat = clip(GLO::AANGEVERBTWNUMMER.get()), iban = clip(GLO::AANGEVERIBAN.get());
  std::vector<std::string> lines;
  // A line whose parts are all empty is dropped, so the result has two lines at most and may have
  // none.
  for (std::string line : {joined({clip(GLO::AANGEVERNAAM.get()), street, place}),
                           joined({kvk > 0 ? "KvK " + std::string(kvk_text) : std::string(),
                                   vat.empty() ? std::string() : "Btw-nr. " + vat,
                                   iban.empty() ? std::string() : "IBAN " + iban})})
    if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Only the amount column moves between documents. The "%" column ends at 6200 + 350 = 6550, so
// amount_x should not lie below that, and the table's right edge is amount_x + 950.
std::vector<LineHeader> priced_line_headers(int amount_x) {
  return {{.title = "Artikelcode", .x = 50, .width = 1200},
          {.title = "Omschrijving", .x = 1300, .width = 2500},
          {.title = "Aantal", .x = 3850, .width = 750, .right = true},
          {.title = "Eenheid", .x = 4700, .width = 600},
          {.title = "Prijs", .x = 5350, .width = 800, .right = true},
          {.title = "%", .x = 6200, .width = 350, .right = true},
          {.title = "Bedrag", .x = amount_x, .width = 950, .right = true}};
}

// Titles take consecutive numbers in column order: seven columns from number 40 become 40 to 46.
// Inserting a column shifts the numbers after it, and existing user layouts would then restyle the
// wrong title.
void add_line_headers(std::vector<rt::report::Control>& head, int y, int width, int box_number, int first_number,
                      const std::vector<LineHeader>& columns) {
  constexpr int band_height = 260, title_drop = 40;
  head.push_back(rt::report::box({0, y, width, band_height}).numbered(box_number).filled(0xE8E8E8));
  int number = first_number;
  for (const LineHeader& c : columns) {
    rt::report::Control title = rt::report::text(c.title, {c.x, y + title_drop, c.width, 0}).numbered(number++).bold();
    if (c.right) title.right();
    head.push_back(std::move(title));
  }
}

// The band only ever grows. Two lines from y 100 are placed at 100 and 260, y ends at 420 and the
// band becomes at least 440 high; a band that was already higher keeps its height.
void add_seller_lines(rt::report::Band& footer, int y, int width, bool on_paper) {
  constexpr int line_height = 160;
  const std::vector<std::string> lines = seller_lines(on_paper);
  if (lines.empty()) return;
  for (const std::string& line : lines) {
    footer.controls.push_back(rt::report::text(line, {0, y, width, 0}).size(7).centered());
    y += line_height;
  }
  footer.height = std::max(footer.height, y + 20);
}

// The expression keeps a reference to `base`, not a copy: the caller's Decimal must stay alive
// until the last print of the band, and must not be a temporary.
rt::report::Control vat_base_control(const rt::Decimal& base, rt::report::Rect at) {
  return rt::report::expression([&base] { return "over " + money_text(base); }, "", at).right();
}

std::string clip(std::string_view text) { return rt::rtrimmed(text); }

// Names are stored in upper case and looked up the same way, so callers may write a token in
// either case. A second set replaces the first value.
void DocumentRun::set(std::string_view token, std::string value) { tokens[rt::upper(token)] = std::move(value); }

// A token that was never set gives an empty text, so a layout control bound to it prints blank and
// the run does not fail.
std::string DocumentRun::value(std::string_view token) const {
  const auto at = tokens.find(rt::upper(token));
  return at == tokens.end() ? std::string() : at->second;
}

// The list is emptied at the end, which makes a second call do nothing, so it can be called after
// every line. Numbers the report does not have are passed over.
void DocumentRun::hide_first_line_controls(rt::report::Report& r) {
  for (const int number : first_line_controls)
    if (rt::report::Control* c = r.find(number)) c->hidden = true;
  first_line_controls.clear();
}

// The original text is copied before the body overwrites it, and the destructor puts it back. The
// object holds a reference, so the control must stay where it is in memory while the prefix is
// active; a change made to its text in the meantime is lost.
PrefixedText::PrefixedText(rt::report::Control& control, std::string_view prefix) : control_(control), kept_(control.text) {
  control_.text = std::string(prefix) + kept_;
}
PrefixedText::~PrefixedText() { control_.text = std::move(kept_); }

LayoutHead layout_head(std::uint8_t layout, std::string_view fallback) {
  LayoutHead head;
  if (layout != 0) {
    const rt::OpenGuard use(Access::LAYOUT, {.report = false, .keep_position = true});
    LAY.clear();
    LAY.NUMMER = layout;
    // The font, size and landscape keep their defaults when the file does not open or the row is
    // missing.
    if (use && Access::LAYOUT->try_fetch(LAY.NummerKey) == rt::data::Status::Ok) {
      head.found = true;
      head.document = std::string(clip(LAY.DOCUMENT.get_text()));
      head.font = std::string(clip(LAY.FONT.get_text()));
      head.font_size = static_cast<std::uint8_t>(LAY.FONTSIZE.value());
      head.landscape = LAY.LANDSCAPE.value() != 0;
    }
  }
  // A layout that exists but has a blank document name takes the fallback too. Test `found` to
  // know whether the layout is there; a filled `document` does not prove it.
  if (head.document.empty()) head.document = std::string(clip(fallback));
  return head;
}

namespace {

using rt::report::Control;
using rt::report::ControlKind;

// A control's text in upper case without its trailing blanks: how tokens and placeholders compare.
std::string upper_clipped(std::string_view text) { return rt::upper(clip(text)); }

// The control a row adds, of the row's kind: a value string shows a value through its picture, a
// text box wraps; an unknown kind is a text.
Control added_control(LayoutControlKind kind) {
  // Value and Text both end in the default: a value control starts as an ordinary text and becomes
  // a value when bind_token gives it one.
  switch (kind) {
    case LayoutControlKind::Image:
      return rt::report::image({}, {});
    case LayoutControlKind::Line:
      return rt::report::line(0, 0, 0, 0);
    case LayoutControlKind::Box:
      return rt::report::box({});
    case LayoutControlKind::TextBox:
      return rt::report::text({}, {}).wrapping();
    default:
      return rt::report::text({}, {});
  }
}

// A date or a time of the moment the control is made, through the row's picture (its default
// where the row's is none).
std::string moment_text(bool date, const std::string& picture) {
  const std::string fallback = date ? "@d6-" : "@t1";
  // The row's own picture is tried first. A picture the formatter rejects with invalid_argument
  // falls through to the default, so a typing error in a layout does not stop the document; if
  // that fails too the text is empty.
  for (const std::string& p : {picture, fallback}) {
    if (p.empty()) continue;
    try {
      return date ? rt::format_date(p, rt::today()) : rt::format_time(p, rt::clock_time());
    } catch (const std::invalid_argument&) {
    }
  }
  return {};
}

// The field a token shows, in the order the tokens are tested; null for a token of the run or
// one that matches nothing.
rt::FieldBase* token_field(std::string_view token) {
  // The table is built on every call because it holds addresses in the thread's buffers; a static
  // one would keep those of the thread that came first. A token's prefix is no guide to the field
  // behind it: "LOC:GELEVERD" shows REG.GELEVERD and "KLANT#" shows REL.NUMMER.
  const std::pair<std::string_view, rt::FieldBase*> fields[] = {
      {"REL:TELEFOON", &REL.TELEFOON},         {"REL:TELEFAX", &REL.TELEFAX},
      {"REL:EMAIL", &REL.EMAIL},               {"PER:EMAIL", &PER.EMAIL},
      {"REL:BTWNUMMER", &REL.BTWREGNR},        {"REL:ID", &REL.ID},
      {"MEST#", &REL.KLANTNUMMER},             {"KLANT#", &REL.NUMMER},
      {"RAY:NAAM", &RAY.NAAM},                 {"REG:LEVERDATUM", &REG.LEVERDATUM},
      {"REG:BTWCODE", &REG.BTWCODE},           {"VKB:BTWCODE", &VKB.BTWCODE},
      {"VKB:BEDRAG", &VKB.BEDRAG},             {"LOC:BACKORDER", &REG.BACKORDER},
      {"LOC:GELEVERD", &REG.GELEVERD},         {"PRI:BESTELCODE", &PRI.BESTELCODE},
      {"ART:OEM", &ART.OEM},                   {"ART:EAN", &ART.EAN},
      {"ART:STATCODE", &ART.STATISTIEKCODE},   {"HSCODE", &ART.HSCODE},
      {"ART:VOLUME", &ART.VOLUME},             {"ART:GEWICHT", &ART.GEWICHT},
      {"ART:EENHEID", &ART.EENHEID},           {"ART:VERPAKKING", &ART.EENHEIDVERPAKKING},
      {"ART:VERVANGARTIKEL", &ART.VERVANGARTIKEL}, {"VRD:LOCATIE", &VRD.LOCATIE},
      {"REG:EENHEIDPRIJS", &REG.EENHEIDPRIJS}, {"VKO:NUMMER", &VKO.NUMMER},
      {"REG:VERKOOPORDER", &REG.VERKOOPORDER}, {"VKO:REFERENTIE", &VKO.REFERENTIE},
      {"IKO:VOLGNUMMER", &IKO.VOLGNUMMER},     {"VAL:MUNT", &VAL.MUNT},
      {"VKF:ID", &VKF.ID},                     {"VKP:GEWICHT", &VKP.GEWICHT},
      {"VKP:COLLI", &VKP.COLLI},               {"VKP:PAKKETNUMMER", &VKP.PAKKETNUMMER},
      {"INKOOPORDERREGEL", &REG.INKOOPREGEL},  {"VERKOOPORDERREGEL", &REG.VERKOOPORDERREGEL},
      {"VERKOOPPAKBONREGEL", &REG.VERKOOPPAKBONREGEL},
  };
  // The comparison is exact, so the token must arrive in upper case without trailing blanks, as
  // upper_clipped leaves it.
  for (const auto& [name, field] : fields)
    if (name == token) return field;
  return nullptr;
}

// The report values a run fills; they show as the run keeps them.
bool run_token(std::string_view token) {
  // Tokens must be listed here to reach a layout: a value the run sets under another name is not
  // bound by bind_token. A listed token the run has not set shows as blank.
  static constexpr std::string_view tokens[] = {
      "VKP:VOLUME", "MOD:COLLI", "MOD:COLLITOTAAL", "MOD:NKG", "MOD:NKGTOTAAL", "MOD:BKG", "MOD:BKGTOTAAL",
      "MOD:CBM", "MOD:CBMTOTAAL", "MOD:ADRPUNTEN", "MOD:ADRTOTAAL", "MOD:LEVERWEEK", "MOD:LEVERWEEKREGEL",
      "MOD:TEKST", "MOD:LEVEREN", "MOD:ARTIKELCODEKLANT", "MOD:UFI",
  };
  for (std::string_view t : tokens)
    if (t == token) return true;
  return false;
}

// Binds an added control to what its token names. The control keeps its text when the token
// names nothing.
void bind_token(Control& c, const std::string& token, const std::string& picture, int number, DocumentRun& run) {
  if (token == "ADRESLABEL") {
    c.named("?Adreslabel");
  } else if (token == "ART:AFBEELDING1") {
    c.kind = ControlKind::Image;
    // One image control is remembered per run; if a layout has two rows with this token, the last
    // one bound is kept.
    run.image_control = number;
  } else if (token == "MOD:SPOED") {
    if (run.urgent) c.value = rt::ui::bind([&run] { return run.value("MOD:SPOED"); }, nullptr);
  } else if (token == "MOD:DATUM" || token == "MOD:TIJD") {
    // The text is made once, here, and copied into the binding, so all pages show the same moment
    // even if printing runs past a minute or past midnight.
    c.value = rt::ui::bind([text = moment_text(token == "MOD:DATUM", picture)] { return text; }, nullptr);
  } else if (token == "VAR:CONTRACT" || token == "VAC:REFERENTIE") {
    // The call-off line of the line, and its contract, as they stand now; cleared when missing.
    VAR.clear();
    VAR.ID = REG.AFROEPCONTRACT.value();
    document_read_or_clear(Access::VERKOOPAFROEPREGEL, VAR.IdKey, VAR);
    if (token == "VAR:CONTRACT") {
      c.value = rt::ui::bind(VAR.CONTACT);
    } else {
      // VAC is looked up by the contract number in VAR, so the call-off line has to be read first.
      VAC.clear();
      VAC.NUMMER = VAR.CONTACT.value();
      document_read_or_clear(Access::VERKOOPAFROEPCONTRACT, VAC.NummerKey, VAC);
      c.value = rt::ui::bind(VAC.REFERENTIE);
    }
  } else if (run_token(token)) {
    // The run is captured by reference so that the control follows values set later, line by line;
    // the token is copied because the caller's string is gone by the time the band prints.
    c.value = rt::ui::bind([&run, token] { return run.value(token); }, nullptr);
  } else if (rt::FieldBase* field = token_field(token)) {
    c.value = rt::ui::bind(*field);
  }
  if (c.value) c.picture = picture;
}

// Restyles a control from the row in LYC: place, size, text, font, style, alignment, the two
// switches that are only ever set, and the placeholders of a whole text.
void lay_over(Control& c, const LayoutHead& head, const ovlogic::LayoutScale& scale) {
  const auto kind = static_cast<LayoutControlKind>(LYC.TYPE.value());
  const bool line = kind == LayoutControlKind::Line || c.kind == ControlKind::Line;
  const std::string row_font(clip(LYC.FONT.get_text()));
  // The row's settings are combined with the layout's default font and size in one place; the
  // fields of `look` that come back empty or zero leave the control's own font in place below.
  const ovlogic::LayoutRowLook look =
      ovlogic::layout_row_look({.font = row_font,
                                .size = static_cast<int>(LYC.FONTSIZE.value()),
                                .bold = LYC.FONTBOLD.value() != 0,
                                .italic = LYC.FONTITALIC.value() != 0,
                                .width = static_cast<int>(LYC.BREEDTE.value()),
                                .height = static_cast<int>(LYC.HOOGTE.value()),
                                .line = line,
                                .hidden = LYC.HIDE.value() != 0},
                               head.font, head.font_size);
  c.at.x = scale.to_report(static_cast<int>(LYC.XPOS.value()));
  c.at.y = scale.to_report(static_cast<int>(LYC.YPOS.value()));
  // Automatic is 0 to the report: as high as one line, as wide as the text; a line keeps its
  // height.
  if (look.height) c.at.height = scale.to_report(*look.height);
  else if (!line) c.at.height = 0;
  c.at.width = look.width ? scale.to_report(*look.width) : 0;
  const std::string text(clip(LYC.TEKST.get_text()));
  // What TEKST means depends on the control: the file of an image, the picture of a bound value,
  // or the text itself. Page numbers and totals keep what the design gave them, and so does every
  // control whose row has a blank TEKST.
  if (!text.empty()) {
    if (c.kind == ControlKind::Image) c.file = text;
    else if (c.value) c.picture = text;
    else if (!c.page_number && !c.total) c.text = text;
  }
  if (!look.font.empty()) c.font.family = look.font;
  if (look.size != 0) c.font.size = look.size;
  // Zero stands for "no colour chosen" and keeps the design's colour, so a row cannot set the
  // colour value 0.
  if (LYC.FONTCOLOR.value() != 0) c.colour = static_cast<rt::report::Colour>(LYC.FONTCOLOR.value());
  if (look.styled) {
    c.font.bold = look.bold;
    c.font.italic = look.italic;
  }
  // A blank or unknown alignment matches none of the three letters and leaves the design's
  // alignment.
  const std::string align(rt::upper(clip(LYC.UITLIJNING.get_text())));
  if (align == "R") c.align = rt::report::Align::Right;
  else if (align == "C") c.align = rt::report::Align::Center;
  else if (align == "L") c.align = rt::report::Align::Left;
  if (LYC.TRANSPARANT.value() != 0) c.fill = rt::report::no_colour;
  if (look.hidden) c.hidden = true;
  // Placeholders are filled for unbound controls only, and the whole text must match, in either
  // case: "[auto_aanhef]" is replaced, while "Dear [AUTO_AANHEF]," prints as typed.
  if (!c.value) {
    const std::string whole = upper_clipped(c.text);
    if (whole == "[AUTO_AANHEF]") c.text = Ovlogic::GETAANHEF();
    else if (whole == "[AUTO_GEBRUIKER]") c.text = clip(GLO::USERNAME.get());
  }
}

}  // namespace

void REPLACEREPORTCONTROLS(rt::report::Report& r, std::uint8_t layout, int first, int last, DocumentRun& run) {
  // The run is reset before the first return, so its state is also right for a document without a
  // layout. The order must already be in VKO, because its marker decides the urgency here.
  run.first_line_controls.clear();
  run.image_control = 0;
  run.urgent = VKO.MARKER.value() == 3;
  run.set("MOD:SPOED", run.urgent ? "Deze order zal met spoed worden behandeld." : "");
  run.set("MOD:LEVERWEEK", {});
  if (layout == 0) return;
  const LayoutHead head = layout_head(layout, {});
  // A layout that is not there leaves the report as designed.
  if (!head.found) return;
  r.page.landscape = head.landscape;
  const ovlogic::LayoutScale scale = ovlogic::layout_scale(r.page.body_width(), head.landscape);

  const rt::OpenGuard use(Access::LAYOUTCONTROL, {.report = false, .keep_position = true});
  if (!use) return;
  std::array<int, 16> bands{};  // the report's band of each of the layout's bands 1 to 15
  std::optional<int> header_bottom, footer_top;
  struct Added {
    int number, band;
  };
  // Added controls are put aside during the walk because the band row they depend on may come
  // later in the key. Only the number and band are kept; the row is read again below.
  std::vector<Added> added;
  LYC.clear();
  LYC.LAYOUT = layout;
  // The control number is still cleared here, so the walk starts at the layout's first row and
  // ends when another layout's number appears.
  Access::LAYOUTCONTROL->set_from(LYC.LayoutKey);
  while (Access::LAYOUTCONTROL->try_next() == rt::data::Status::Ok && LYC.LAYOUT.value() == layout) {
    const int number = static_cast<int>(LYC.CONTROL.value());
    const int band = static_cast<int>(LYC.BAND.value());
    if (number >= first && number <= last) {
      // This links the two numberings: a band row with CONTROL 12 and BAND 3 sets bands[3] to 12,
      // so an added control with BAND 3 lands in the report's band 12.
      if (LYC.TYPE.value() == 0 && band >= 1 && band <= 15) bands[static_cast<std::size_t>(band)] = number;
      const std::string name(upper_clipped(LYC.OMSCHRIJVING.get_text()));
      if (name == "KOP PAGINA")
        header_bottom = scale.to_report(static_cast<int>(LYC.YPOS.value()) + static_cast<int>(LYC.HOOGTE.value()));
      else if (name == "STAART PAGINA") footer_top = scale.to_report(static_cast<int>(LYC.YPOS.value()));
      // The number is looked up among the controls first, and only a band row without such a
      // control sets a band's height. A height of 0 keeps the designed one.
      if (Control* c = r.find(number)) {
        lay_over(*c, head, scale);
      } else if (LYC.TYPE.value() == 0 && LYC.HOOGTE.value() != 0) {
        if (rt::report::Band* b = r.find_band(number)) b->height = scale.to_report(static_cast<int>(LYC.HOOGTE.value()));
      }
    } else if (number >= 100 && number <= 255) {
      // An added control's number is kept in a byte: none above 255.
      added.push_back({number, band});
    }
  }
  // The page's geometry once every fixed row is read, whatever their order.
  if (header_bottom) r.detail_top = *header_bottom;
  // A header ending at 900 and a footer starting at 10000 leave 9100 for the details. Without a
  // header row nothing is subtracted and detail_top stays as designed; a footer above the header
  // gives 0, not a negative height.
  if (footer_top) r.detail_height = std::max(0, *footer_top - header_bottom.value_or(0));

  for (const Added& a : added) {
    LYC.clear();
    LYC.LAYOUT = layout;
    LYC.CONTROL = static_cast<std::uint16_t>(a.number);
    // The buffer is filled anew for each control, since lay_over reads from LYC and the walk has
    // left another row there. A row that can no longer be read is skipped.
    if (Access::LAYOUTCONTROL->try_fetch(LYC.LayoutKey) != rt::data::Status::Ok) continue;
    // A band outside the layout's fifteen, or one without its band row, has nowhere to go.
    if (a.band < 1 || a.band > 15 || bands[static_cast<std::size_t>(a.band)] == 0) continue;
    rt::report::Band* band = r.find_band(bands[static_cast<std::size_t>(a.band)]);
    if (band == nullptr) continue;
    // Only the number is remembered, as the control itself is about to be moved into its band;
    // hide_first_line_controls finds it again by that number.
    if (LYC.SYSTEM.value() == 2) run.first_line_controls.push_back(a.number);
    Control c = added_control(static_cast<LayoutControlKind>(LYC.TYPE.value()));
    c.numbered(a.number);
    c.hidden = false;
    const std::string token(upper_clipped(LYC.DATABASEVELD.get_text()));
    // Binding must come before lay_over, which looks at the control's kind and value to decide
    // whether TEKST is a file, a picture or a text.
    if (!token.empty()) bind_token(c, token, std::string(clip(LYC.TEKST.get_text())), a.number, run);
    lay_over(c, head, scale);
    band->controls.push_back(std::move(c));
  }
}

DocumentFile document_file_in(const std::filesystem::path& folder, std::string_view name, std::int32_t number, FileRule rule) {
  const std::string base(clip(name));
  // The name comes from a layout anyone may edit: it names a file in the folder, never another folder.
  if (base.empty() || base.find_first_of("\\/:") != std::string::npos || base.find("..") != std::string::npos ||
      base.find('\0') != std::string::npos)
    return {.path = {}, .message = "De documentnaam \"" + base + "\" van de layout is geen geldige bestandsnaam."};
  // "Factuur" with number 1023 gives "Factuur1023.pdf"; number 0 adds nothing and gives
  // "Factuur.pdf".
  const std::string stem = number != 0 ? base + std::to_string(number) : base;
  std::filesystem::path file = folder / (stem + ".pdf");
  std::error_code ec;
  // When "Factuur1023.pdf" exists, "Factuur1023-1.pdf" is tried, then "-2", until a name is free.
  // With the error code, a failing check answers false and ends the loop without throwing. The
  // other two rules return the plain path; replacing the earlier file is left to whoever writes
  // the PDF.
  if (rule == FileRule::Counter)
    for (int n = 1; std::filesystem::exists(file, ec); ++n) file = folder / (stem + "-" + std::to_string(n) + ".pdf");
  return {.path = file, .message = {}};
}

DocumentFile document_file(std::int32_t relation, std::string_view name, std::int32_t number, FileRule rule) {
  const std::string folder(clip(Ovlogic::GETDOCUMENTPATH(relation, 1)));
  std::error_code ec;
  // The error code keeps an unreachable folder from throwing: it is reported through the message
  // like one that does not exist.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec))
    return {.path = {}, .message = "De documentenmap " + folder + " bestaat niet en kan niet worden aangemaakt."};
  return document_file_in(folder, name, number, rule);
}

std::vector<std::filesystem::path> mail_attachments(const std::filesystem::path& document, const MailRequest& request) {
  std::vector<std::filesystem::path> files;
  if (!document.empty()) files.push_back(document);
  // Queue entries go along only with TAG 1 and a filled file name; the rest of the queue is passed
  // over.
  for (const ovbase::Attachment& a : GLO::BIJLAGEQUEUE)
    if (a.TAG == 1 && !clip(a.BESTAND).empty()) files.emplace_back(std::string(clip(a.BESTAND)));
  if (!clip(request.extra).empty()) files.emplace_back(std::string(clip(request.extra)));
  // The value 2 takes VOORWAARDENDOCINKOOP and any other value but 0 takes VOORWAARDENDOC. A blank
  // setting adds nothing, even with the switch on.
  if (request.terms != 0) {
    const std::string terms(clip(request.terms == 2 ? GLO::VOORWAARDENDOCINKOOP.get() : GLO::VOORWAARDENDOC.get()));
    if (!terms.empty()) files.emplace_back(terms);
  }
  if (request.flyer != 0) {
    const std::string flyer(clip(GLO::FLYERDOC.get()));
    if (!flyer.empty()) files.emplace_back(flyer);
  }
  return files;
}

DocumentOutcome send_document_mail(const std::filesystem::path& document, const MailRequest& request) {
  // Failed stands unless a branch below changes it, which is the case when mail_files answers
  // something other than 1.
  DocumentOutcome outcome = DocumentOutcome::Failed;
  const std::string subject = rt::fit_string(std::string(clip(SMTP::SUBJECT.get())), 40);
  if (ovbase::find_procedure("WINDOWSENDMAIL")) {
    // The mail window attaches BST:EXPORT, the queue, the extra file, terms and flyer itself, and
    // takes the body from the file that the administration's setting names.
    BST::EXPORT = document.string();
    const std::string body_name = clip(Ovlogic::GETBASISVAR(GLO::ADMIN, request.body_setting));
    const std::string body = body_name.empty() ? std::string() : Ovlogic::document_path({}, body_name).string();
    // The response is global and may still hold the answer of an earlier window; without this
    // reset an old 2 would be read as a cancelled mail.
    GLOBALRESPONSE = 0;
    ovbase::call_procedure("WINDOWSENDMAIL", {request.recipient, body, request.extra, std::to_string(request.terms),
                                              std::to_string(request.flyer)});
    // The window answers 1 sent, 2 not; a procedure in its place that answers nothing took the mail.
    outcome = GLOBALRESPONSE == 2 ? DocumentOutcome::Cancelled : DocumentOutcome::Mailed;
  } else if (mail_files(request.recipient, subject, request.body_setting, mail_attachments(document, request)) == 1) {
    outcome = DocumentOutcome::Mailed;
  }
  // What the caller chose to send along went with this mail, or not at all.
  GLO::BIJLAGEQUEUE.clear();
  return outcome;
}

std::string FINDREPLACE(std::string_view text, std::string_view name, std::string_view value) {
  const std::string wanted = clip(name);
  // The walked view starts at the same place as `text`, so the indexes found in it are valid there
  // too; the result is cut from `text` and keeps its trailing blanks.
  const std::string_view walked = std::string_view(text).substr(0, clip(text).size());
  constexpr std::size_t name_room = 20;
  bool inside = false;
  std::size_t start = 0;
  std::string collected;
  for (std::size_t i = 0; i < walked.size(); ++i) {
    const char c = walked[i];
    // A new '[' starts the name afresh: in "[a [naam]" the placeholder found is "[naam]", and the
    // earlier "[a " stays in the text.
    if (c == '[') {
      inside = true;
      start = i;
      collected.clear();
    } else if (c == ']') {
      // Only a name that a '[' opened: a stray ']' fills nothing.
      if (inside && clip(collected) == wanted)
        return std::string(text.substr(0, start)) + std::string(value) + std::string(text.substr(i + 1));
      // A closed name that differs ends here and the search goes on, so placeholders for other
      // names are left for later calls.
      inside = false;
    } else if (inside) {
      // A blank is kept only until the next character: blanks inside a name fall away.
      collected = clip(collected);
      // Characters beyond the twentieth are ignored, so a longer placeholder is compared by its
      // first twenty, and a `name` of more than twenty never matches.
      if (collected.size() < name_room) collected += c;
    }
  }
  return std::string(text);
}

std::string money_text(const rt::Decimal& value) {
  // The picture pads the amount to a fixed width, so the blanks in front are removed to let it
  // stand in running text. Rounding to two decimals comes first.
  std::string t(clip(rt::format("@n-15`2", value.round(2))));
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

}  // namespace ovprint
