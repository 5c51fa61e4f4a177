#include "runtime/ui/kit/registry.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>
#include <utility>

#include "runtime/core/fault.h"
#include "runtime/data/file_manager.h"

namespace rt::ui {

namespace {

using data::same_name;

// Libraries register from their INIT, which may run on any thread.
std::mutex g_mutex;
std::vector<LibraryWindows> g_libraries;
std::vector<std::pair<std::string, std::vector<TableLookup>>> g_lookups;  // per library

}  // namespace

void register_windows(std::string_view library, std::vector<DeclaredWindow> windows) {
  for (const DeclaredWindow& w : windows)
    if (const std::string wrong = result_declaration_fault(w); !wrong.empty()) rt::fault(w.procedure + ": " + wrong);
  const std::scoped_lock lock(g_mutex);
  for (LibraryWindows& l : g_libraries) {
    if (l.library == library) {
      l.windows = std::move(windows);
      return;
    }
  }
  g_libraries.push_back({std::string(library), std::move(windows)});
}

std::vector<LibraryWindows> declared_windows() {
  const std::scoped_lock lock(g_mutex);
  return g_libraries;
}

std::optional<DeclaredWindow> declared_window(std::string_view procedure) {
  const std::scoped_lock lock(g_mutex);
  for (const LibraryWindows& l : g_libraries)
    for (const DeclaredWindow& w : l.windows)
      if (same_name(w.procedure, procedure)) return w;
  return std::nullopt;
}

void register_lookups(std::string_view library, std::vector<TableLookup> lookups) {
  const std::scoped_lock lock(g_mutex);
  for (auto& [name, list] : g_lookups) {
    if (name == library) {
      list = std::move(lookups);
      return;
    }
  }
  g_lookups.emplace_back(std::string(library), std::move(lookups));
}

std::optional<TableLookup> table_lookup(std::string_view table) {
  const std::scoped_lock lock(g_mutex);
  for (const auto& [library, list] : g_lookups)
    for (const TableLookup& l : list)
      if (same_name(l.table, table)) return l;
  return std::nullopt;
}

std::vector<TableLookup> table_lookups() {
  const std::scoped_lock lock(g_mutex);
  std::vector<TableLookup> out;
  for (const auto& [library, list] : g_lookups) out.insert(out.end(), list.begin(), list.end());
  return out;
}

}  // namespace rt::ui

namespace rt::ui {

std::vector<Request> requests_of(const DeclaredWindow& w) {
  if (!w.requests.empty()) return w.requests;
  switch (w.kind) {
    case DeclKind::List: return {Request::None, Request::Select, Request::View};
    case DeclKind::Form:
    case DeclKind::Document: return {Request::Insert, Request::View};
    case DeclKind::PrintOptions: return {Request::None, Request::Select};
    case DeclKind::Wizard: return {Request::Insert};
    case DeclKind::Settings:
    case DeclKind::Process:
    case DeclKind::ListWith:
    case DeclKind::Views:
    case DeclKind::Window: break;
    case DeclKind::Report: return {};
  }
  return {Request::None};
}

std::vector<Parameter> parameters_of(const DeclaredWindow& w) {
  if (w.run_typed != nullptr || w.run_result != nullptr) return w.parameters;
  if (w.run_with != nullptr) return w.parameters.empty() ? std::vector<Parameter>{Parameter{}} : w.parameters;
  return w.parameters;
}

std::vector<std::vector<std::string>> calls_of(const DeclaredWindow& w) {
  if (!w.calls.empty()) return w.calls;
  std::vector<std::vector<std::string>> out;
  for (const std::string& a : w.arguments) out.push_back({a});
  if (!out.empty()) return out;
  std::vector<std::string> blanks;
  const std::vector<Parameter> parameters = parameters_of(w);
  for (std::size_t i = 0; i < required_of(parameters); ++i)
    blanks.emplace_back(parameters[i].type == ArgType::String ? "" : "0");
  return {blanks};
}

std::vector<std::string> document_faults(const DocumentDecl& d) {
  std::vector<std::string> out;
  const FormDecl& h = d.header;
  if (h.access == nullptr) out.push_back("its header names no table");
  if (h.tabs.empty()) out.push_back("its header has no tab");
  for (const FormTab& tab : h.tabs)
    for (const FormField& f : tab.fields)
      if (f.kind != FormField::Kind::Button && f.field != nullptr && h.access != nullptr &&
          &f.field->record() != &h.access->buffer())
        out.push_back("field " + f.prompt + " is no field of the header");
  const LineGrid& g = d.grid;
  if (std::none_of(h.tabs.begin(), h.tabs.end(), [&](const FormTab& t) { return t.text == g.tab; }))
    out.push_back("its grid stands on tab " + g.tab + ", which the header does not have");
  if (g.lines == nullptr || g.relate == nullptr || g.key == nullptr) {
    out.push_back("its grid names no lines' table and key");
    return out;
  }
  const Record& line = g.lines->buffer();
  if (&g.key->record() != &line) out.push_back("its grid's key is no key of the lines");
  for (const FieldBase* f : g.header_fields)
    if (h.access != nullptr && &f->record() != &h.access->buffer())
      out.push_back("a header field of its grid's key is not the header's");
  if (g.columns.empty()) out.push_back("its grid has no column");
  std::set<std::string> names;
  for (const GridColumn& c : g.columns) {
    if (c.name.empty() || !names.insert(c.name).second) out.push_back("column " + c.title + " has no name of its own");
    if (c.field != nullptr ? &c.field->record() != &line : !c.value)
      out.push_back("column " + c.name + " shows nothing of the lines");
  }
  for (const ColumnLook& l : g.looks)
    if (!names.contains(l.column)) out.push_back("a look of mode " + l.mode + " names no column " + l.column);
  return out;
}

Result run_with_arguments(const Runnable& p, std::span<const Parameter> parameters,
                          std::span<const std::string> arguments) {
  const Arguments typed(parameters, arguments);
  Result answer;
  if (p.with_result != nullptr) answer = p.with_result(typed);
  else if (p.typed != nullptr) p.typed(typed);
  else if (p.with_text != nullptr) p.with_text(typed.size() > 0 ? typed.text(0) : std::string_view());
  else if (p.plain != nullptr) p.plain();
  if (const std::string wrong = answer_fault(p.with_result != nullptr ? p.result : std::nullopt, answer); !wrong.empty())
    rt::fault(wrong);
  return answer;
}

Result run_declared(const DeclaredWindow& w, std::span<const std::string> arguments) {
  return run_with_arguments({.plain = w.run, .with_text = w.run_with, .typed = w.run_typed,
                             .with_result = w.run_result, .result = w.result},
                            parameters_of(w), arguments);
}

std::string result_declaration_fault(const DeclaredWindow& w) {
  if (w.run_result != nullptr && !w.result) return "answers a result of no declared type";
  if (w.run_result == nullptr && w.result) return "declares a result of " + std::string(result_name(w.result)) +
                                                 " but no procedure that answers it";
  return {};
}

}  // namespace rt::ui
