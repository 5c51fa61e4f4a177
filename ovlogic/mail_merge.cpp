/*
 * Turns the relation in the REL buffer into text for a letter, by two routes. For a run over many
 * relations, merge_line_of_relation fills a MergeLine, merge_text quotes it, and MergeFile inserts
 * it as a record through the EXPORT table; read_merge_file later parses such a file back into
 * template records. For a single letter, SINGLEMAILMERGEWORD collects letter_values, has the
 * template engine fill a copy under a new name and opens the result. Both routes work on the
 * shared buffers REL, PER, LND and EXP, so the caller must have the relation in REL first, and a
 * MergeFile must be opened before lines are added.
 */
#include "ovlogic/mail_merge.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/adopted.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/documents.h"
#include "ovlogic/table_access.h"
#include "ovlogic/work_files.h"
#include "runtime/core/ini.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/plain_drivers.h"
#include "runtime/data/stores.h"

namespace ovlogic {

namespace {

namespace fs = std::filesystem;

// Limits the address lines and the salutation before quoting. csv_value may lengthen a value
// afterwards, so append still measures the whole line.
constexpr int merge_value_width = 60;

// The thread's manager of a table, or one of this library's own over the thread's buffer (a
// thread that the root library gave no managers).
rt::FileManager& file_of(rt::FileManager* given, rt::Record& buffer) {
  if (given != nullptr) return *given;
  // These managers live as long as the thread and are found again by the address of their buffer,
  // so each buffer gets one. The vector holds pointers, which keeps references handed out earlier
  // valid when it grows.
  thread_local std::vector<std::unique_ptr<rt::FileManager>> own;
  for (const auto& m : own)
    if (&m->buffer() == &buffer) return *m;
  own.push_back(std::make_unique<rt::FileManager>(buffer));
  // The error object is attached only when the manager is made; later calls return the manager
  // with whatever it got then.
  if (rt::ErrorObject* errors = adopted_errors()) own.back()->set_errors(*errors);
  return *own.back();
}

rt::FileManager& persoon_file() { return file_of(Access::PERSOON, PER); }
rt::FileManager& land_file() { return file_of(Access::LAND, LND); }
rt::FileManager& export_file() { return file_of(Access::EXPORT, EXP); }

// A value as a line of the address block holds it: line breaks become blanks (a slot is one
// line), without trailing blanks, at most 60 characters.
std::string slot_value(std::string_view value) {
  std::string v(value);
  // Replacing comes before trimming, so a line break at the end of a value disappears altogether,
  // while a CR LF inside it becomes two blanks.
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  return rt::fit_string(rt::rtrim(v), merge_value_width);
}

// Empty text counts as blank as well; the space is the only character looked at.
bool blank(std::string_view v) { return v.find_first_not_of(' ') == std::string_view::npos; }

std::string without_leading_blanks(std::string_view v) {
  const std::size_t start = v.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(v.substr(start));
}

// The default contact person of the relation in the buffer, read into PERSOON; false when the
// relation names none or it is missing (the buffer is then cleared).
bool fetch_contact() {
  // Clearing first means that a relation without a contact person does not leave the previous
  // relation's person in PER.
  PER.clear();
  if (REL.CONTACTPERSOON.value() == 0) return false;
  PER.NUMMER = REL.CONTACTPERSOON.value();
  return persoon_file().try_fetch(PER.NummerKey) == rt::data::Status::Ok;
}

std::string csv_value(std::string_view value) {
  // Quotes are added only where a reader would otherwise split or misread the value: Jansen stays
  // as it is, while a;b "c" becomes "a;b ""c""".
  if (value.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

// The header constant is one non-empty line, so there is always a first row to take; it gives
// eight names.
std::vector<std::string> merge_field_names() { return parse_separated(merge_header).front(); }

void tell_failure(std::string_view text) {
  rt::message_service()->show({.title = "Fout",
                               .text = std::string(text),
                               .icon = rt::MessageIcon::Stop,
                               .buttons = rt::MessageButtons::Ok});
}

namespace {

// The store of plain text files: where the program has chosen none, the standard one serves.
void ensure_text_store() {
  // A store that is already set stays in place, so calling this before every run is harmless.
  if (!rt::data::store(rt::Storage::Ascii))
    rt::data::set_store(rt::Storage::Ascii, std::make_shared<rt::data::AsciiStore>());
}

}  // namespace

std::string salutation(std::string_view geslacht, std::string_view tussenvoegsel, std::string_view naam) {
  std::string out = geslacht == "V" ? "mevrouw" : "heer";
  const std::string trimmed = without_leading_blanks(tussenvoegsel);
  const std::string infix(rt::rtrim(trimmed));
  // Without an infix only one blank separates title and surname: "heer" and "Jansen" give "heer
  // Jansen".
  if (!infix.empty()) {
    // Only the first letter: "van der" becomes "Van der".
    const std::string first = rt::fit_string(infix, 1);
    // first holds one character but its size counts bytes, so a first letter of more than one byte
    // is skipped whole and not split.
    out += ' ' + rt::upper(first) + infix.substr(first.size());
  }
  out += ' ';
  out += rt::rtrim(naam);
  return out;
}

// Fills the slots from the top in a fixed order: name, extra name, contact person, street,
// postcode with place, country. These are at most six parts for six slots, so a relation that has
// them all just fits, and each missing part moves the later ones up.
MergeLine merge_line_of_relation(bool contact, char adres, std::string_view own_country, bool contact_read) {
  MergeLine line;
  line.nummer = static_cast<std::int32_t>(REL.NUMMER.value());
  std::size_t slot = 0;
  const auto put = [&](std::string_view value) {
    // A skipped value does not advance the slot, which is how the lines close up.
    if (blank(value) || slot >= line.naw.size()) return;
    line.naw[slot++] = slot_value(value);
  };
  put(REL.NAAM.get_text());
  put(REL.NAAMEXTRA.get_text());
  // When the caller's view has already joined the person, PER is used only if its number matches
  // the relation's. The test for 0 is needed because a cleared PER and a relation without a
  // contact person would both hold 0 and so seem to match.
  const bool has_contact = contact && (contact_read ? REL.CONTACTPERSOON.value() != 0 &&
                                                          PER.NUMMER.value() == REL.CONTACTPERSOON.value()
                                                    : fetch_contact());
  if (has_contact) {
    put("t.a.v. " + Ovlogic::GETCONTACTPERSOON());
    // Without a contact person this is skipped and aanhef keeps the neutral default of MergeLine.
    line.aanhef = rt::fit_string(salutation(PER.GESLACHT.get_text(), PER.TUSSENVOEGSEL.get_text(), PER.NAAM.get_text()),
                                 merge_value_width);
  }
  // The postal street alone decides, and street, postcode and place then switch together, so the
  // block never mixes two addresses.
  const bool postal = adres == 'P' && !blank(REL.ADRES2.get_text());
  if (postal) {
    put(Ovlogic::FORMATADRESREGEL(REL.ADRES2.get_text(), static_cast<std::int32_t>(REL.HUISNUMMER2.value()),
                                  REL.TOEVOEGING2.get_text()));
    // With an empty postcode the joined text starts with the two separating blanks, which are
    // taken off here. When the place is empty they trail and slot_value cuts them, and when both
    // are empty nothing is left and put skips the line.
    put(without_leading_blanks(std::string(rt::rtrim(REL.POSTCODE2.get_text())) + "  " +
                               std::string(rt::rtrim(REL.PLAATS2.get_text()))));
  } else {
    put(Ovlogic::FORMATADRESREGEL(REL.ADRES.get_text(), static_cast<std::int32_t>(REL.HUISNUMMER.value()),
                                  REL.TOEVOEGING.get_text()));
    put(without_leading_blanks(std::string(rt::rtrim(REL.POSTCODE.get_text())) + "  " +
                               std::string(rt::rtrim(REL.PLAATS.get_text()))));
  }
  const std::string land(rt::rtrim(REL.LAND.get_text()));
  // Both codes are compared without trailing blanks, so a padded field does not make the own
  // country look foreign. When the code has no row in LAND, the address simply gets no country
  // line.
  if (land != rt::rtrim(own_country)) {
    LND.clear();
    LND.CODE = land;
    if (land_file().try_fetch(LND.CodeKey) == rt::data::Status::Ok) put(rt::upper(LND.NAAM.get_text()));
  }
  return line;
}

// Empty slots are written too, so each line has the header's eight fields. Number 12 with only a
// name gives 12;Jansen;;;;;;heer/mevrouw. The number needs no quoting, as it holds only digits and
// perhaps a minus sign.
std::string merge_text(const MergeLine& line) {
  std::string out = std::to_string(line.nummer);
  for (const std::string& v : line.naw) {
    out += merge_separator;
    out += csv_value(v);
  }
  out += merge_separator;
  out += csv_value(line.aanhef);
  return out;
}

// ------------------------------------------------------------------------------------------
// The data file

MergeFile::~MergeFile() { remove(); }

bool MergeFile::open() {
  ensure_text_store();
  // The thread's EXPORT already open on another file would take these lines into that one.
  if (export_file().opened()) {
    tell_failure(merge_add_failed);
    return false;
  }
  // The path is kept before the open is tried, so remove() also clears up after an open that
  // failed. BST::EXPORT must hold the name before try_open, since that is where the table finds
  // its file.
  path_ = Ovlogic::GETTEMPFILENAME(0);
  BST::EXPORT = path_.string();
  if (export_file().try_open() != rt::data::Status::Ok) {
    tell_failure(merge_add_failed);
    return false;
  }
  // Must be set before the header is written, because append refuses everything while it is false.
  // If the header then fails, the file stays open until close, remove or the destructor.
  open_ = true;
  return append(std::string(merge_header));
}

bool MergeFile::add(const MergeLine& line) {
  if (!append(merge_text(line))) return false;
  // Counted only after the insert succeeded. The header goes straight through append and so stays
  // out of the count.
  ++lines_;
  return true;
}

bool MergeFile::append(std::string text) {
  // A line the record cannot hold whole is not cut into a shorter one.
  if (!open_ || rt::char_count(text) > static_cast<std::size_t>(EXP.DATARECORD.size())) {
    tell_failure(merge_add_failed);
    return false;
  }
  // Starts each record from an empty buffer, so nothing of the previous line is left in it.
  EXP.clear();
  EXP.DATARECORD = std::move(text);
  if (export_file().try_insert() != rt::data::Status::Ok) {
    tell_failure(merge_add_failed);
    return false;
  }
  return true;
}

void MergeFile::close() {
  // Acts only on a file this object opened itself. When open() refused because EXPORT was in use
  // elsewhere, that other use is left alone.
  if (!open_) return;
  export_file().close();
  open_ = false;
}

// The file is closed before it is deleted. The destructor comes through here, so deletion uses the
// error code form, which reports a failure in ec instead of throwing; the result is ignored.
void MergeFile::remove() {
  close();
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove(path_, ec);
}

std::vector<std::vector<std::string>> parse_separated(std::string_view text, char separator) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted_field = false;  // inside quotes
  bool any = false;           // the line has content or a separator
  const auto end_field = [&] {
    row.push_back(std::move(field));
    field.clear();
  };
  const auto end_line = [&] {
    // A line without any character yields no row, but a line holding just "" does: the quote sets
    // any, and the row gets one empty field.
    if (any || !field.empty()) {
      end_field();
      rows.push_back(std::move(row));
    }
    // The row may have been moved from, which leaves its content unspecified, so it is cleared
    // before reuse.
    row.clear();
    field.clear();
    any = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted_field) {
      if (c == '"') {
        // Of two quotes in a row one is kept and both are consumed; a single quote ends the quoted
        // part. Separators and line breaks met before that are plain content.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted_field = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    // A quote switches the state wherever it stands, also in the middle of a field: ab"c" reads as
    // abc.
    if (c == '"') {
      quoted_field = true;
      any = true;
    } else if (c == separator) {
      end_field();
      any = true;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // The LF ends the line.
    } else if (c == '\n') {
      end_line();
    } else {
      field += c;
      any = true;
    }
  }
  // Takes in a last line that has no line end. After a text that does end in LF there is nothing
  // pending and no extra row appears.
  end_line();
  return rows;
}

std::vector<rt::office::TemplateRecord> read_merge_file(const fs::path& file) {
  // Binary mode keeps the CR LF pairs as they are in the file; parse_separated deals with them.
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<std::vector<std::string>> rows = parse_separated(rt::cp1252_to_utf8(bytes));
  std::vector<rt::office::TemplateRecord> out;
  if (rows.empty()) return out;
  const std::vector<std::string>& names = rows.front();
  out.reserve(rows.size() - 1);
  // Row 0 is the header. A row shorter than it is filled up with empty values, and values beyond
  // the header's names are dropped.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    rt::office::TemplateRecord record;
    record.reserve(names.size());
    for (std::size_t k = 0; k < names.size(); ++k)
      record.emplace_back(names[k], k < rows[r].size() ? rows[r][k] : std::string());
    out.push_back(std::move(record));
  }
  return out;
}

// ------------------------------------------------------------------------------------------
// The letter

rt::office::TemplateRecord relation_letter_values(const std::string& country) {
  const auto text = [](const rt::FieldBase& f) { return std::string(rt::rtrim(f.get_text())); };
  // Chooses postal street, postcode and place as one set. Without a postal street all three repeat
  // the visit address, even if a postal postcode is filled.
  const bool own_postal = !blank(REL.ADRES2.get_text());
  // The street with its number, as every other address line of the program prints it.
  const std::string visit = Ovlogic::FORMATADRESREGEL(REL.ADRES.get_text(), static_cast<std::int32_t>(REL.HUISNUMMER.value()),
                                                      REL.TOEVOEGING.get_text());
  const std::string postal = own_postal ? Ovlogic::FORMATADRESREGEL(REL.ADRES2.get_text(),
                                                                    static_cast<std::int32_t>(REL.HUISNUMMER2.value()),
                                                                    REL.TOEVOEGING2.get_text())
                                        : visit;
  return {
      {"naam", text(REL.NAAM)},
      {"naamextra", text(REL.NAAMEXTRA)},
      {"adres", visit},
      {"postadres", postal},
      {"postcode", text(REL.POSTCODE)},
      {"postpostcode", own_postal ? text(REL.POSTCODE2) : text(REL.POSTCODE)},
      {"plaats", text(REL.PLAATS)},
      {"postplaats", own_postal ? text(REL.PLAATS2) : text(REL.PLAATS)},
      {"land", country},
      {"telefoon", text(REL.TELEFOON)},
      {"telefax", text(REL.TELEFAX)},
      {"btw-nummer", text(REL.BTWREGNR)},
  };
}

rt::office::TemplateRecord letter_values() {
  const auto text = [](const rt::FieldBase& f) { return std::string(rt::rtrim(f.get_text())); };
  // Declared outside the block below so that the values outlive the guard: everything needed from
  // LND and PER is copied into these strings before the guard goes.
  std::string land, contact, aanhef, mobiel;
  {
    const rt::OpenGuard use({&land_file(), &persoon_file()}, use_silent);
    LND.clear();
    LND.CODE = REL.LAND.get_text();
    // The guard opens silently, so each table is checked for being open before it is read. If it
    // is not, its values stay empty and the letter is still made.
    if (!blank(REL.LAND.get_text()) && land_file().opened() && land_file().try_fetch(LND.CodeKey) == rt::data::Status::Ok)
      land = text(LND.NAAM);
    if (persoon_file().opened() && fetch_contact()) {
      contact = Ovlogic::GETCONTACTPERSOON();
      if (!blank(PER.TITEL.get_text()))
        aanhef = salutation(PER.GESLACHT.get_text(), PER.TUSSENVOEGSEL.get_text(), PER.NAAM.get_text());
      mobiel = text(PER.MOBIEL);
    }
  }
  // Needs only REL and the country name, so it can run after the guard is gone. It gives twelve
  // values, and the three of the contact person follow.
  rt::office::TemplateRecord values = relation_letter_values(land);
  values.insert(values.end(), {
      {"contactpersoon", contact},
      {"aanhef", aanhef},
      {"mobiel", mobiel},
  });
  return values;
}

// ------------------------------------------------------------------------------------------
// The example letter

namespace {

// Expects finished run markup, not plain text; an empty argument gives an empty line in the
// letter.
std::string paragraph(std::string_view runs) { return "<w:p>" + std::string(runs) + "</w:p>"; }

// The text goes into the XML unescaped, so callers pass only text without markup characters. The
// preserve attribute keeps blanks at the ends, such as the one after "Geachte ".
std::string text_run(std::string_view text) {
  return R"(<w:r><w:t xml:space="preserve">)" + std::string(text) + "</w:t></w:r>";
}

// A merge field as word processors write most of them: begin, instruction, separator, the
// shown name, end.
std::string complex_field(std::string_view name) {
  const std::string n(name);
  return R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
         R"(<w:r><w:instrText xml:space="preserve"> MERGEFIELD )" + n + R"( \* MERGEFORMAT </w:instrText></w:r>)"
         R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)"
         "<w:r><w:t>«" + n + "»</w:t></w:r>"
         R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
}

// And as some write the short ones: instruction and shown name in one element.
std::string simple_field(std::string_view name) {
  const std::string n(name);
  return R"(<w:fldSimple w:instr=" MERGEFIELD )" + n + R"( "><w:r><w:t>«)" + n + "»</w:t></w:r></w:fldSimple>";
}

}  // namespace

bool write_example_letter(const fs::path& file) {
  std::string body;
  // The address block: the merge file moves blank lines to its end, so the block never has a
  // gap, whichever lines a relation lacks.
  for (int i = 1; i <= 6; ++i) body += paragraph(complex_field("Naw" + std::to_string(i)));
  body += paragraph("") + paragraph("");
  body += paragraph(text_run("Relatienummer: ") + complex_field("Nummer"));
  body += paragraph(text_run("Betreft: voorbeeldbrief"));
  body += paragraph("");
  // The only field in the short form; with the address block in the long form, the example holds
  // both ways of writing a merge field.
  body += paragraph(text_run("Geachte ") + simple_field("Aanhef") + text_run(","));
  body += paragraph("");
  body += paragraph(text_run(
      "Dit is een voorbeeld van een brief die met de relaties wordt samengevoegd. Bij het samenvoegen "
      "krijgt iedere relatie een eigen brief, met haar naam en adres bovenaan en de aanhef hierboven."));
  body += paragraph("");
  body += paragraph(text_run(
      "Maak van deze brief een kopie onder een eigen naam en pas de tekst aan. De samenvoegvelden zijn "
      "Nummer, Naw1 tot en met Naw6 (naam en adres, regel voor regel) en Aanhef."));
  body += paragraph("");
  body += paragraph(text_run("Met vriendelijke groet,"));
  return rt::office::write_docx(file, body).ok;
}

std::string template_folder() {
  std::string working = GLO::SYSDIR.get();
  // Without a system folder the process's current folder serves as the base for the default. If
  // that cannot be read either, the base is empty.
  if (working.empty()) {
    std::error_code ec;
    working = fs::current_path(ec).string();
  }
  const SettingEntry& entry = appset_setting("TemplateFolder");
  // Without a preferences file the setting's default is worked out from the working folder;
  // otherwise the value is read from that file.
  const std::string folder = CON::VOORKEUREN.get().empty()
                                 ? setting_default(entry, working)
                                 : read_appset(rt::IniFile(CON::VOORKEUREN.get()), entry.key, working);
  std::error_code ec;
  // create_directories returns true only when it really made a folder, so the example letter goes
  // only into a new one. A letter that cannot be written does not matter here: the folder is
  // returned all the same.
  if (!folder.empty() && !fs::exists(fs::path(folder), ec)) {
    // A folder that cannot be made leaves the dialog to start where it can.
    if (fs::create_directories(fs::path(folder), ec) && !ec) write_example_letter(fs::path(folder) / example_letter_name);
  }
  return folder;
}

fs::path new_document_path(const fs::path& template_file) {
  const fs::path folder = Ovlogic::GETTEMPFOLDER();
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[96];
  // tm counts years from 1900 and months from 0, hence the two additions. The stamp goes between
  // stem and extension, so the new file keeps the template's type.
  std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  const std::string stem = template_file.stem().string() + stamp;
  const std::string extension = template_file.extension().string();
  fs::path candidate = folder / (stem + extension);
  std::error_code ec;
  // Numbering starts at 2 because the name without a number counts as the first.
  for (int n = 2; fs::exists(candidate, ec) && n < 1000; ++n)
    candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
  return candidate;
}

}  // namespace ovlogic

namespace Ovlogic {

bool SINGLEMAILMERGEWORD(std::string_view template_file, std::uint8_t) {
  namespace fs = std::filesystem;
  const fs::path source{std::string(rt::rtrim(template_file))};
  const fs::path target = ovlogic::new_document_path(source);
  // The engine writes to the new path and leaves the template as the source. Only a filled
  // document goes on to be opened; on failure the engine's own message is shown.
  const rt::office::TemplateResult made = rt::office::fill_template(source, target, ovlogic::letter_values());
  if (!made.ok) {
    ovlogic::tell_failure(made.message);
    return false;
  }
  return OPENDOCUMENT("", target.string());
}

}  // namespace Ovlogic
