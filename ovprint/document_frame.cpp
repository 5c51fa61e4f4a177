#include "ovprint/document_frame.h"

#include <algorithm>
#include <system_error>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovprint/plain_document.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovprint {

bool document_read(rt::FileManager* file, const rt::Key& key) {
  const rt::OpenGuard use(file, {.report = false, .keep_position = false});
  return use && file->try_fetch(key) == rt::data::Status::Ok;
}

bool document_read_or_clear(rt::FileManager* file, const rt::Key& key, rt::Record& buffer) {
  if (document_read(file, key)) return true;
  buffer.clear();
  return false;
}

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
  if (group_intrastat) {
    if (ART.HSCODE.get_real() == 0) return;
    ART.STATISTIEKCODE = ART.HSCODE.get_real();
    LND.clear();
    LND.CODE = ART.LAND.get_text();
    const bool country = !clip(ART.LAND.get_text()).empty() && document_read_or_clear(Access::LAND, LND.CodeKey, LND);
    report.control(country_label).hidden = !country;
    report.control(country_value).hidden = !country;
    job.print(band);
    report.control(country_label).hidden = true;
    report.control(country_value).hidden = true;
  } else if (GLO::INTRASTATFACTUUR.load() != 0) {
    if (clip(GLO::INTRASTATCODE.get()) == "H") ART.STATISTIEKCODE = ART.HSCODE.get_real();
    if (ART.STATISTIEKCODE.get_real() != 0 || !ART.GEWICHT.value().is_zero()) job.print(band);
  }
}

void serial_number_bands(rt::report::PrintJob& job, std::string_view band) {
  const rt::OpenGuard use(Access::SERIENUMMER, {.report = true, .keep_position = true});
  if (!use) return;
  const auto order = REG.VERKOOPORDER.value();
  const rt::Decimal order_line = REG.VERKOOPORDERREGEL.value();
  SER.clear();
  SER.VERKOOPORDER = order;
  SER.VERKOOPREGEL = order_line;
  Access::SERIENUMMER->set_from(SER.VerkoopKey);
  while (Access::SERIENUMMER->try_next() == rt::data::Status::Ok && SER.VERKOOPORDER.value() == order &&
         SER.VERKOOPREGEL.value() == order_line)
    job.print(band);
}

std::string clip(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

void DocumentRun::set(std::string_view token, std::string value) { tokens[rt::upper(token)] = std::move(value); }

std::string DocumentRun::value(std::string_view token) const {
  const auto at = tokens.find(rt::upper(token));
  return at == tokens.end() ? std::string() : at->second;
}

void DocumentRun::hide_first_line_controls(rt::report::Report& r) {
  for (const int number : first_line_controls)
    if (rt::report::Control* c = r.find(number)) c->hidden = true;
  first_line_controls.clear();
}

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
    if (use && Access::LAYOUT->try_fetch(LAY.NummerKey) == rt::data::Status::Ok) {
      head.document = std::string(clip(LAY.DOCUMENT.get_text()));
      head.font = std::string(clip(LAY.FONT.get_text()));
      head.font_size = static_cast<std::uint8_t>(LAY.FONTSIZE.value());
      head.landscape = LAY.LANDSCAPE.value() != 0;
    }
  }
  if (head.document.empty()) head.document = std::string(clip(fallback));
  return head;
}

namespace {

// The band a layout row names by number; the page header when it names none.
rt::report::Band& band_of(rt::report::Report& r, int number) {
  if (rt::report::Band* b = r.find_band(number)) return *b;
  return r.header;
}

void lay_over(rt::report::Control& c) {
  c.at = {static_cast<int>(LYC.XPOS.value()), static_cast<int>(LYC.YPOS.value()), static_cast<int>(LYC.BREEDTE.value()),
          static_cast<int>(LYC.HOOGTE.value())};
  const std::string text(clip(LYC.TEKST.get_text()));
  if (c.kind == rt::report::ControlKind::Text && !text.empty() && !c.value && !c.page_number && !c.total) c.text = text;
  const std::string font(clip(LYC.FONT.get_text()));
  if (!font.empty()) c.font.family = font;
  if (LYC.FONTSIZE.value() != 0) c.font.size = static_cast<int>(LYC.FONTSIZE.value());
  c.font.bold = LYC.FONTBOLD.value() != 0;
  c.font.italic = LYC.FONTITALIC.value() != 0;
  c.colour = static_cast<rt::report::Colour>(LYC.FONTCOLOR.value());
  const std::string align(rt::upper(clip(LYC.UITLIJNING.get_text())));
  if (align == "R") c.align = rt::report::Align::Right;
  else if (align == "C") c.align = rt::report::Align::Center;
  else if (align == "L") c.align = rt::report::Align::Left;
  c.hidden = LYC.HIDE.value() != 0;
}

}  // namespace

void REPLACEREPORTCONTROLS(rt::report::Report& r, std::uint8_t layout, int first, int last, DocumentRun& run) {
  run.first_line_controls.clear();
  run.image_control = 0;
  run.set("MOD:LEVERWEEK", {});
  if (layout == 0) return;
  const LayoutHead head = layout_head(layout, {});
  if (!head.font.empty()) r.font.family = head.font;
  if (head.font_size != 0) r.font.size = head.font_size;
  r.page.landscape = head.landscape;

  const rt::OpenGuard use(Access::LAYOUTCONTROL, {.report = true, .keep_position = true});
  if (!use) return;
  LYC.clear();
  LYC.LAYOUT = layout;
  Access::LAYOUTCONTROL->set_from(LYC.LayoutKey);
  while (Access::LAYOUTCONTROL->try_next() == rt::data::Status::Ok && LYC.LAYOUT.value() == layout) {
    const std::string name(rt::upper(clip(LYC.OMSCHRIJVING.get_text())));
    const int number = static_cast<int>(LYC.CONTROL.value());
    if (name == "KOP PAGINA") {
      r.header.height = static_cast<int>(LYC.HOOGTE.value());
    } else if (name == "STAART PAGINA") {
      r.detail_top = r.header.height;
      r.detail_height = std::max(0, static_cast<int>(LYC.YPOS.value()) - r.header.height);
    } else if (number >= 100) {
      // An added control: its text, or the value of the token or field it names for this run.
      const std::string token(rt::upper(clip(LYC.DATABASEVELD.get_text())));
      rt::report::Control c;
      if (token == "ART:AFBEELDING1") {
        c = rt::report::image({}, {});
        run.image_control = number;
      } else if (token.starts_with("MOD:")) {
        c = rt::report::expression([&run, token] { return run.value(token); }, "", {});
      } else {
        c = rt::report::text({}, {});
      }
      c.numbered(number);
      lay_over(c);
      if (LYC.SYSTEM.value() == 2) run.first_line_controls.push_back(number);
      band_of(r, LYC.BAND.value()).controls.push_back(std::move(c));
    } else if (number >= first && number <= last) {
      if (rt::report::Control* c = r.find(number)) lay_over(*c);
    }
  }
}

DocumentFile document_file_in(const std::filesystem::path& folder, std::string_view name, std::int32_t number, FileRule rule) {
  const std::string base(clip(name));
  // The name comes from a layout anyone may edit: it names a file in the folder, never another folder.
  if (base.empty() || base.find_first_of("\\/:") != std::string::npos || base.find("..") != std::string::npos ||
      base.find('\0') != std::string::npos)
    return {.path = {}, .message = "De documentnaam \"" + base + "\" van de layout is geen geldige bestandsnaam."};
  const std::string stem = number != 0 ? base + std::to_string(number) : base;
  std::filesystem::path file = folder / (stem + ".pdf");
  std::error_code ec;
  if (rule == FileRule::Counter)
    for (int n = 1; std::filesystem::exists(file, ec); ++n) file = folder / (stem + "-" + std::to_string(n) + ".pdf");
  return {.path = file, .message = {}};
}

DocumentFile document_file(std::int32_t relation, std::string_view name, std::int32_t number, FileRule rule) {
  const std::string folder(clip(Ovlogic::GETDOCUMENTPATH(relation, 1)));
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec))
    return {.path = {}, .message = "De documentenmap " + folder + " bestaat niet en kan niet worden aangemaakt."};
  return document_file_in(folder, name, number, rule);
}

std::vector<std::filesystem::path> mail_attachments(const std::filesystem::path& document, const MailRequest& request) {
  std::vector<std::filesystem::path> files;
  if (!document.empty()) files.push_back(document);
  for (const ovbase::Attachment& a : GLO::BIJLAGEQUEUE)
    if (a.TAG == 1 && !clip(a.BESTAND).empty()) files.emplace_back(std::string(clip(a.BESTAND)));
  if (!clip(request.extra).empty()) files.emplace_back(std::string(clip(request.extra)));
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
  DocumentOutcome outcome = DocumentOutcome::Failed;
  const std::string subject = rt::fit_string(std::string(clip(SMTP::SUBJECT.get())), 40);
  if (ovbase::find_procedure("WINDOWSENDMAIL")) {
    // The mail window attaches BST:EXPORT, the queue, the extra file, terms and flyer itself, and
    // takes the body from the file that the administration's setting names.
    BST::EXPORT = document.string();
    const std::string body_name = clip(Ovlogic::GETBASISVAR(GLO::ADMIN, request.body_setting));
    const std::string body = body_name.empty() ? std::string() : Ovlogic::document_path({}, body_name).string();
    GLOBALRESPONSE = 0;
    ovbase::call_procedure("WINDOWSENDMAIL", {request.recipient, body, request.extra, std::to_string(request.terms),
                                              std::to_string(request.flyer)});
    outcome = GLOBALRESPONSE == 1 ? DocumentOutcome::Mailed : DocumentOutcome::Cancelled;
  } else if (mail_files(request.recipient, subject, request.body_setting, mail_attachments(document, request)) == 1) {
    outcome = DocumentOutcome::Mailed;
  }
  // What the caller chose to send along went with this mail, or not at all.
  GLO::BIJLAGEQUEUE.clear();
  return outcome;
}

std::string FINDREPLACE(std::string_view text, std::string_view name, std::string_view value) {
  const std::string placeholder = "[" + std::string(name) + "]";
  std::string out(text);
  if (const auto at = out.find(placeholder); at != std::string::npos) out.replace(at, placeholder.size(), value);
  return out;
}

std::string money_text(const rt::Decimal& value) {
  std::string t(clip(rt::format("@n-15`2", value.round(2))));
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

}  // namespace ovprint
