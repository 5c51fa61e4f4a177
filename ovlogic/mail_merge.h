#pragma once
// The merge data file of relations: a semicolon-separated text file whose first line names the
// fields and whose every further line is one relation's address block and salutation. The
// relation prints and the CRM selections write it alike; the template engine merges it into a
// letter. Also the letter to one relation, its fifteen bracketed placeholders filled from the
// buffers.
//
// The file goes through the EXPORT table (code page 1252, lines ended by CR LF). A value that
// holds the separator, a double quote or a line break is put between double quotes with its
// quotes doubled, so that no value shifts the fields after it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/office/templates.h"

namespace ovlogic {

inline constexpr std::string_view merge_header = "Nummer;Naw1;Naw2;Naw3;Naw4;Naw5;Naw6;Aanhef";
inline constexpr char merge_separator = ';';
// What the user is told when a line cannot be added; the run stops at it.
inline constexpr std::string_view merge_add_failed = "Record kan niet worden toegevoegd.";

// The fields of the file, as its header names them.
std::vector<std::string> merge_field_names();

// A failure of a merge or a letter told to the user: title "Fout", the stop icon, "OK".
void tell_failure(std::string_view text);

// One relation's line.
struct MergeLine {
  std::int32_t nummer = 0;
  std::array<std::string, 6> naw;  // address lines, blank ones left out so only the last are empty
  std::string aanhef = "heer/mevrouw";
  friend bool operator==(const MergeLine&, const MergeLine&) = default;
};

// "mevrouw" for gender 'V', else "heer"; then the infix with its first letter a capital, when
// there is one; then the surname ("mevrouw Van der Berg", "heer Jansen").
std::string salutation(std::string_view geslacht, std::string_view tussenvoegsel, std::string_view naam);

// The line of the relation in the RELATIE buffer. With `contact` the relation's default contact
// person is read (PERSOON, by number) for a "t.a.v." line and the salutation; `adres` 'P'
// takes the postal address where its street is filled; a country other than `own_country`
// gives the country's name in capitals (LAND, by code). The caller keeps PERSOON and LAND open.
// `contact_read`: the view the relation came from joined its contact person into PERSOON
// (cleared where it has none), which then is not read again.
MergeLine merge_line_of_relation(bool contact, char adres, std::string_view own_country, bool contact_read = false);

// The line as the file holds it, without its line end.
std::string merge_text(const MergeLine& line);

// The data file of one run: a new temporary file named in the thread's BST::EXPORT, its header
// written when it opens. Every failure to add a line is told to the user once, with
// merge_add_failed; the caller then stops. The file is removed when the writer goes.
class MergeFile {
public:
  MergeFile() = default;
  MergeFile(const MergeFile&) = delete;
  MergeFile& operator=(const MergeFile&) = delete;
  ~MergeFile();

  // Names and opens the file and writes the header; false (told) when that fails.
  bool open();
  // Appends one line; false (told) when it cannot be written.
  bool add(const MergeLine& line);
  // Closes the file (it stays until removed).
  void close();
  // Closes and removes the file.
  void remove();
  const std::filesystem::path& path() const { return path_; }
  std::int64_t lines() const { return lines_; }

private:
  bool append(std::string text);
  std::filesystem::path path_;
  bool open_ = false;
  std::int64_t lines_ = 0;  // relations written, the header not counted
};

// The records of a file written by MergeFile (any semicolon-separated file with a header), as
// the template engine takes them: each line's values under the header's names. Quoted values
// may hold separators, doubled quotes and line breaks. Empty when the file cannot be read.
std::vector<rt::office::TemplateRecord> read_merge_file(const std::filesystem::path& file);

// The fields of semicolon-separated text (code page 1252 already read as UTF-8), line by line.
std::vector<std::vector<std::string>> parse_separated(std::string_view text, char separator = merge_separator);

// The fifteen placeholders of the letter to the relation in the RELATIE buffer, in their order:
// names, visit and postal address, country name (LAND by the relation's code), phone, fax, VAT
// number and, from the default contact person (PERSOON by number), the name, the salutation
// (only where the person has a title) and the mobile number; a value that does not apply is
// empty. The buffers of PERSOON and LAND are left as they were.
rt::office::TemplateRecord letter_values();
// The relation's part of a letter's values, from REL in the buffer: "naam" to "btw-nummer", the
// visit and postal address lines with their numbers, the postal ones falling back on the visit
// ones, and `country` as "land".
rt::office::TemplateRecord relation_letter_values(const std::string& country);

// The letter that comes with the program, put in a template folder that the program makes: a
// Dutch letter whose address block and salutation are the merge file's fields.
inline constexpr std::string_view example_letter_name = "Voorbeeldbrief.docx";
bool write_example_letter(const std::filesystem::path& file);

// The workstation's folder of letter templates (setting "TemplateFolder", by default the working
// folder's "Sjablonen"), where the template dialogs start. A folder that does not exist yet is
// made, with the example letter in it; one that exists is left as the user keeps it.
std::string template_folder();

// The folder a finished document goes to before the desktop opens it, and a new name there:
// the template's name, the date and time, and a number where that name is taken.
std::filesystem::path new_document_path(const std::filesystem::path& template_file);

}  // namespace ovlogic

namespace Ovlogic {

// A new document from the template with the letter's placeholders filled for the relation in
// the RELATIE buffer, opened with the desktop's program; a template the engine cannot fill is
// told to the user. The byte is not used. True when the document was made and opened.
bool SINGLEMAILMERGEWORD(std::string_view template_file, std::uint8_t unused);

}  // namespace Ovlogic
