/*
 * Turns the tab-separated text embedded at build time into a list of entries and checks callers
 * against it. The text is parsed once, on the first question, and a row with a wrong number of
 * cells, a bad count or an unknown result type raises a fault instead of being skipped. The lookup
 * by name serves the three checks, which answer an empty string when the caller agrees with the
 * table.
 */
#include "ovlogic/procedure_table.h"

#include <charconv>
#include <vector>

#include "runtime/core/fault.h"
#include "runtime/core/text.h"

namespace ovlogic {

namespace {

// The data file, embedded when the build is configured (procedure_table.tsv).
constexpr std::string_view g_procedure_data =
#include "ovlogic/procedure_table_data.inc"
    ;

// The whole cell must be digits: an empty cell, a sign or trailing characters as in "2x" raise the
// fault, which quotes the full line.
std::size_t procedure_count(std::string_view text, std::string_view line) {
  std::size_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size())
    rt::fault("procedure table: no number in \"" + std::string(line) + "\"");
  return n;
}

std::vector<ProcedureEntry> parse_procedure_table() {
  std::vector<ProcedureEntry> out;
  std::string_view rest = g_procedure_data;
  bool header = true;
  while (!rest.empty()) {
    const std::size_t eol = rest.find('\n');
    const std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
    if (line.empty() || line.front() == '#') continue;
    // The first line that is neither blank nor a # comment holds the column names and is dropped,
    // so comments may stand above it.
    if (header) {
      header = false;
      continue;
    }
    // The cells are views into the embedded text. A tab at the end of a line still opens one more,
    // empty cell, so four cells and a tab count as five.
    std::vector<std::string_view> cells;
    for (std::string_view l = line;;) {
      const std::size_t tab = l.find('\t');
      cells.push_back(l.substr(0, tab));
      if (tab == std::string_view::npos) break;
      l.remove_prefix(tab + 1);
    }
    // A procedure that answers nothing leaves the result cell off.
    if (cells.size() != 4 && cells.size() != 5)
      rt::fault("procedure table: four or five cells expected in \"" + std::string(line) + "\"");
    const std::optional<rt::ui::ArgType> result = cells.size() == 5 ? rt::ui::result_type(cells[4]) : std::nullopt;
    if (cells.size() == 5 && !result) rt::fault("procedure table: no result type in \"" + std::string(line) + "\"");
    out.push_back({.name = std::string(cells[0]),
                   .library = std::string(cells[1]),
                   .arguments = procedure_count(cells[2], line),
                   .optional = procedure_count(cells[3], line),
                   .result = result});
  }
  return out;
}

// Filled on first use and not changed afterwards, so the span and the entry pointers handed out
// stay valid while the program runs.
const std::vector<ProcedureEntry>& procedure_entries() {
  static const std::vector<ProcedureEntry> entries = parse_procedure_table();
  return entries;
}

}  // namespace

std::span<const ProcedureEntry> procedure_table() { return procedure_entries(); }

const ProcedureEntry* find_procedure_entry(std::string_view name) {
  const std::string wanted = rt::upper(name);
  for (const ProcedureEntry& e : procedure_entries())
    if (rt::upper(e.name) == wanted) return &e;
  return nullptr;
}

std::string call_fault(std::string_view name, std::size_t count) {
  const ProcedureEntry* e = find_procedure_entry(name);
  if (e == nullptr) return "no procedure is named " + std::string(name);
  // Adding the optional count keeps the unsigned numbers from wrapping below zero. With 3
  // arguments of which 1 is optional, 2 and 3 pass, while 1 (1 + 1 < 3) and 4 do not.
  if (count > e->arguments || count + e->optional < e->arguments)
    return std::string(name) + " takes " +
           (e->optional > 0 ? std::to_string(e->arguments - e->optional) + " to " : std::string()) +
           std::to_string(e->arguments) + " arguments, not " + std::to_string(count);
  return {};
}

std::string result_fault(std::string_view name, std::optional<rt::ui::ArgType> result) {
  const ProcedureEntry* e = find_procedure_entry(name);
  if (e == nullptr) return "no procedure is named " + std::string(name);
  // Two empty optionals compare equal, so expecting no answer matches a procedure that gives none.
  if (e->result == result) return {};
  const auto named = [](std::optional<rt::ui::ArgType> t) { return t ? std::string(rt::ui::result_name(t)) : std::string("nothing"); };
  return std::string(name) + " answers " + named(result) + ", but the procedure answers " + named(e->result);
}

std::string parameters_fault(std::string_view name, std::span<const rt::ui::Parameter> parameters) {
  const ProcedureEntry* e = find_procedure_entry(name);
  if (e == nullptr) return "no procedure is named " + std::string(name);
  // Counts back from the end and stops at the first required parameter, so an optional one
  // standing before a required one is not counted.
  std::size_t optional = 0;
  while (optional < parameters.size() && parameters[parameters.size() - 1 - optional].optional) ++optional;
  if (parameters.size() == e->arguments && optional == e->optional) return {};
  return std::string(name) + " has " + std::to_string(parameters.size()) + " parameters (" + std::to_string(optional) +
         " to leave off), but takes " + std::to_string(e->arguments) + " (" + std::to_string(e->optional) + ")";
}

}  // namespace ovlogic
