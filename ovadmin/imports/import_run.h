#pragma once
// The import frame's work on a file: the header row as the source list, the linking of targets
// by label ("AUTO"), and the run of a kind over every further row, either as a trial in a
// transaction that is rolled back (every conversion, check and write really tried) or as the one
// batch that stores every accepted line, or nothing when the store refuses a write.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ovadmin/imports/import_kind.h"
#include "runtime/core/table_source.h"

namespace ovadmin::imports {

// A source column's name as the list shows it: blanks at both ends dropped, runs of blanks
// inside one, cut at 30 characters.
std::string source_name(std::string_view heading);
std::vector<std::string> source_names(const std::vector<std::string>& header);

// Per target (from 0) the column (from 1) it is linked to, 0 when not linked. For each source
// in order the first target of the same label that no source before it took is linked to it
// (the first of that label when all are taken), as the window's "AUTO" links.
std::vector<std::size_t> auto_links(const ImportKind& kind, const std::vector<std::string>& sources);

// A line the run refused or warned about.
struct Remark {
  std::size_t line = 0;    // of the file (or sheet row)
  std::size_t column = 0;  // from 1; 0 for the line as a whole
  std::string target;      // the target's label, empty for the line as a whole
  std::string cell;
  std::string reason;
};

struct RunReport {
  std::size_t lines = 0;  // data lines read
  std::size_t added = 0, changed = 0, passed = 0;
  std::vector<Remark> refused;   // lines not stored, the first reason of each
  std::vector<Remark> warnings;  // stored as told (a text cut)
  std::vector<Remark> passed_over;  // lines passed over by the kind, with why
  std::vector<std::string> notes;   // what the kind has the user see before the store
  // The write the store refused, or the transaction that could not begin or commit: then
  // nothing was stored. Line 0 for the transaction.
  bool failed = false;
  Remark failure;
  std::size_t stored() const { return added + changed; }
};

enum class RunMode { Trial, Store };

// The kind's questions over the file, before any run: per line that has one, its key and text.
struct LineQuestion {
  std::size_t line = 0;
  std::string key;
  std::string text;
  bool yes_default = false;
};
std::vector<LineQuestion> line_questions(ImportKind& kind, const ImportOptions& options, rt::TableSource& rows,
                                         const std::vector<std::size_t>& links);

// Runs the kind over every row after the first. `links`: per target, the column feeding it.
// `skip`: lines the user agreed to leave out (those a trial refused); in a store run any other
// refused line is left out as well.
RunReport run_import(ImportKind& kind, const ImportOptions& options, rt::TableSource& rows,
                     const std::vector<std::size_t>& links, RunMode mode, const std::set<std::size_t>& skip = {});

}  // namespace ovadmin::imports
