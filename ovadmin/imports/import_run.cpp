/*
 * Runs an import: it matches column headings to the targets of a kind, converts the cells of each
 * line into the kind's working record and has the kind store it. Links hold one entry per target,
 * a column counted from 1 or 0 for none, and both passes over the rows use them in column order.
 * line_questions only collects what the user must be asked, while run_import stores everything in
 * one transaction. A trial takes the same steps and is rolled back at the end.
 */
#include "ovadmin/imports/import_run.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovadmin::imports {

using rt::data::Status;

// A blank is noted and written only when another character follows, so blanks at both ends vanish
// and a run of them, line breaks included, becomes one space: "  Bank \n nummer " gives "Bank
// nummer".
std::string source_name(std::string_view heading) {
  std::string name;
  bool blank = false;
  for (char c : heading) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = !name.empty();
      continue;
    }
    if (blank) name += ' ';
    blank = false;
    name += c;
  }
  // Labels pass through this function too in auto_links, so a heading and a label longer than 30
  // characters still match after the cut.
  return rt::fit_string(name, 30);
}

std::vector<std::string> source_names(const std::vector<std::string>& header) {
  std::vector<std::string> names;
  names.reserve(header.size());
  for (const std::string& h : header) names.push_back(source_name(h));
  return names;
}

// Columns with the same heading are spread over the targets with that label. With targets A, B, A
// and three columns A, the first takes target 0, the second target 2, and the third finds none
// free and replaces the first, giving 3, 0, 2.
std::vector<std::size_t> auto_links(const ImportKind& kind, const std::vector<std::string>& sources) {
  std::vector<std::size_t> links(kind.targets.size(), 0);
  for (std::size_t s = 0; s < sources.size(); ++s) {
    // links.size() stands for "none found" in both.
    std::size_t first = links.size(), free = links.size();
    for (std::size_t t = 0; t < kind.targets.size(); ++t)
      if (source_name(kind.targets[t].label) == sources[s]) {
        if (first == links.size()) first = t;
        if (links[t] == 0) {
          free = t;
          break;
        }
      }
    if (free != links.size()) links[free] = s + 1;
    else if (first != links.size()) links[first] = s + 1;
  }
  return links;
}

std::string write_failure(rt::FileManager& file) {
  const std::string why = file.refused_text();
  if (!why.empty()) return why;
  const Status s = file.last_status();
  return "Fout: " + std::to_string(static_cast<int>(s)) + " " + std::string(rt::data::status_text(s));
}

Stored write_refused(rt::FileManager& file) {
  const Status s = file.last_status();
  if (s == Status::InvalidValue || s == Status::DuplicateKey) return Stored::refused(write_failure(file));
  return Stored::failed(write_failure(file));
}

namespace {

// The linked targets in column order, so that where two columns feed one field the later one
// wins.
std::vector<std::pair<std::size_t, std::size_t>> fed_targets(const ImportKind& kind, const std::vector<std::size_t>& links) {
  std::vector<std::pair<std::size_t, std::size_t>> fed;  // (column, target)
  // A target with neither field nor slot is dropped here, which lets assign_row use the field
  // without a check when there is no slot.
  for (std::size_t t = 0; t < kind.targets.size() && t < links.size(); ++t)
    if (links[t] != 0 && (kind.targets[t].field != nullptr || kind.targets[t].slot)) fed.emplace_back(links[t], t);
  std::stable_sort(fed.begin(), fed.end());
  return fed;
}

// The row's cells into the kind's working record: the first refusal, and the warnings.
std::optional<Remark> assign_row(ImportKind& kind, const std::vector<std::pair<std::size_t, std::size_t>>& fed,
                                 const rt::SourceRow& row, Numbers numbers, std::vector<Remark>& warnings) {
  // Without this a field that no column feeds would keep the value of the line before.
  if (kind.clear) kind.clear();
  std::optional<Remark> refusal;
  for (const auto& [column, t] : fed) {
    const Target& target = kind.targets[t];
    // A row shorter than the header reads as empty cells at its end. The column is at least 1, as
    // fed_targets leaves out 0.
    const std::string& cell = column <= row.cells.size() ? row.cells[column - 1] : std::string();
    Assigned a;
    if (target.slot) {
      const std::string text = rt::rtrimmed(cell);
      *target.slot = rt::fit_string(text, target.width);
      if (target.slot->size() < text.size())
        a.warning = "De tekst is ingekort tot " + std::to_string(target.width) + " tekens.";
    } else {
      a = assign(*target.field, target.rule, cell, numbers);
    }
    // Only the first refusal is reported for a line, though the cells after it are still assigned.
    if (!a.refused.empty() && !refusal)
      refusal = Remark{.line = row.line, .column = column, .target = target.label, .cell = cell, .reason = a.refused};
    if (!a.warning.empty())
      warnings.push_back({.line = row.line, .column = column, .target = target.label, .cell = cell, .reason = a.warning});
  }
  return refusal;
}

Numbers numbers_of(const ImportOptions& options) { return options.separator == "," ? Numbers::Point : Numbers::Dutch; }

}  // namespace

// Reads the rows to their end, so a run that follows needs them from the start again. A kind
// without questions returns before a row is read.
std::vector<LineQuestion> line_questions(ImportKind& kind, const ImportOptions& options, rt::TableSource& rows,
                                         const std::vector<std::size_t>& links) {
  std::vector<LineQuestion> out;
  if (!kind.question) return out;
  std::vector<std::unique_ptr<rt::OpenGuard>> open;
  for (rt::FileManager* file : kind.tables)
    open.push_back(std::make_unique<rt::OpenGuard>(rt::OpenGuard::Table(file), rt::OpenGuard::Options{.report = false}));
  const auto fed = fed_targets(kind, links);
  rt::SourceRow row;
  bool header = true;
  std::vector<Remark> warnings;
  while (rows.next(row)) {
    if (std::exchange(header, false)) continue;
    // A line with a refused cell raises no question, since run_import would refuse it as well. The
    // warnings gathered here are dropped; the run makes its own.
    if (assign_row(kind, fed, row, numbers_of(options), warnings)) continue;
    if (std::optional<ImportKind::Question> q = kind.question(options))
      out.push_back({.line = row.line, .key = std::move(q->key), .text = std::move(q->text), .yes_default = q->yes_default});
  }
  return out;
}

// Every failure after the transaction has begun keeps nothing, so added and changed go back to 0
// wherever they may have been counted, while the lists of refused and passed lines stay.
RunReport run_import(ImportKind& kind, const ImportOptions& options, rt::TableSource& rows,
                     const std::vector<std::size_t>& links, RunMode mode, const std::set<std::size_t>& skip) {
  RunReport report;
  const auto fail = [&report](std::size_t line, std::string why) {
    report.failed = true;
    report.failure = {.line = line, .reason = std::move(why)};
    return report;
  };
  const Numbers numbers = numbers_of(options);
  // Declared before the transaction and therefore destroyed after it, so the tables stay open
  // until the transaction is over.
  std::vector<std::unique_ptr<rt::OpenGuard>> open;
  for (rt::FileManager* file : kind.tables) {
    open.push_back(std::make_unique<rt::OpenGuard>(rt::OpenGuard::Table(file), rt::OpenGuard::Options{.report = false}));
    if (!*open.back()) return fail(0, "De tabel " + std::string(file->label()) + " kan niet worden geopend.");
  }
  const auto fed = fed_targets(kind, links);

  rt::Transaction tx(std::span<rt::FileManager* const>(kind.tables), std::chrono::seconds(5));
  if (tx.status() != Status::Ok)
    return fail(0, "De import kan niet beginnen: " + std::string(rt::data::status_text(tx.status())) + ".");
  if (kind.before)
    if (std::string why = kind.before(options); !why.empty()) {
      tx.rollback();
      return fail(0, std::move(why));
    }
  rt::SourceRow row;
  bool header = true;
  std::vector<Remark> line_warnings;
  while (rows.next(row)) {
    if (header) {
      header = false;
      continue;
    }
    // Skipped lines are counted too, so this can exceed the sum of added, changed, passed and
    // refused.
    ++report.lines;
    if (skip.contains(row.line)) continue;
    // Held per line and added to the report only once the line is stored, so a refused or passed
    // line brings no warnings along.
    line_warnings.clear();
    std::optional<Remark> refusal = assign_row(kind, fed, row, numbers, line_warnings);
    if (refusal) {
      report.refused.push_back(std::move(*refusal));
      continue;
    }
    const Stored s = kind.store(options);
    switch (s.kind) {
      case Stored::Kind::Added: ++report.added; break;
      case Stored::Kind::Changed: ++report.changed; break;
      case Stored::Kind::Passed:
        ++report.passed;
        report.passed_over.push_back({.line = row.line, .reason = s.reason});
        break;
      case Stored::Kind::Refused: report.refused.push_back({.line = row.line, .reason = s.reason}); break;
      case Stored::Kind::Failed:
        // A trial lists the failure and goes on to show the remaining lines; a real run stops at
        // the first.
        if (mode == RunMode::Trial) {
          report.refused.push_back({.line = row.line, .reason = s.reason});
          break;
        }
        tx.rollback();
        report.added = report.changed = 0;
        return fail(row.line, s.reason);
    }
    if (s.kind == Stored::Kind::Added || s.kind == Stored::Kind::Changed)
      report.warnings.insert(report.warnings.end(), line_warnings.begin(), line_warnings.end());
  }
  if (kind.finish) {
    const Stored s = kind.finish(options, report.notes);
    if (s.kind == Stored::Kind::Failed) {
      tx.rollback();
      report.added = report.changed = 0;
      return fail(0, s.reason);
    }
  }
  // The loop also ends when reading breaks off, so this must come before the commit, or the first
  // part of a damaged file would be stored as if it were whole.
  if (std::string problem = rows.problem(); !problem.empty()) {
    tx.rollback();
    report.added = report.changed = 0;
    return fail(row.line, std::move(problem));
  }
  // The counts are kept here, as they tell what a real run would have stored.
  if (mode == RunMode::Trial) {
    tx.rollback();
    return report;
  }
  if (tx.commit() != Status::Ok) {
    report.added = report.changed = 0;
    return fail(0, "De import kan niet worden vastgelegd: " + tx.error_text());
  }
  return report;
}

}  // namespace ovadmin::imports
