#pragma once
// Letters from a word processor's template: a .docx or .odt file whose placeholders are filled
// with a record's values, or whose body is repeated once per record (a mail merge), written as
// a new file beside nothing else: the template itself is never changed.
//
// A placeholder is found however the word processor split it over runs or spans of different
// formatting; its value takes the format of the run it starts in. Both formats' merge fields
// and names in square brackets ("[naam]") are placeholders; names compare without regard to
// case, and one the record does not name stays as it is. A value's line ends become line breaks.
// Every other part of the package is copied as it stands.
//
// Accepted are .docx and .odt packages; an old .doc (or anything else) is refused with a Dutch
// message that asks for one of them. A merge whose template names a merge field that its records
// lack is refused too, with the names it lacks and those it has: its letters would show the
// field's name instead of a value.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt::office {

// One record: placeholder names (without brackets) and their values, in order.
using TemplateRecord = std::vector<std::pair<std::string, std::string>>;

struct TemplateResult {
  bool ok = false;
  std::string message;  // Dutch, for the user, when not ok
};

// Why `source` cannot serve as a template (it does not exist, is an old .doc, is no .docx or
// .odt, or names merge fields other than `fields` when these are given), for the user in
// Dutch; empty when it may. A part damaged inside shows only when a letter is made.
std::string template_problem(const std::filesystem::path& source, const std::vector<std::string>& fields = {});

// The template with one record's values, written to `target` (a new file; nothing is left
// there on failure).
TemplateResult fill_template(const std::filesystem::path& source, const std::filesystem::path& target,
                             const TemplateRecord& values);

// The template's body once per record, a page break between them, written to `target`. When
// the page headers or footers name fields, each record's copy gets headers of its own instead
// (a section of its own in .docx, master pages of its own in .odt), as letters of a merge do.
TemplateResult merge_template(const std::filesystem::path& source, const std::filesystem::path& target,
                              std::vector<TemplateRecord> records);

// A new .docx of one A4 page format whose body is `body` (paragraphs in the word-processing
// markup), for documents the program brings along; written whole or not at all.
TemplateResult write_docx(const std::filesystem::path& target, std::string_view body);

}  // namespace rt::office
