#pragma once
// What the report tests share: a sink that keeps the pages, and ways to read a page's texts.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/report/pages.h"

namespace rt::report::fixture {

struct KeepPages final : PageSink {
  std::vector<Page> pages;
  bool finished = false;
  bool aborted = false;
  void add(Page page) override { pages.push_back(std::move(page)); }
  bool finish() override {
    finished = true;
    return true;
  }
  void abort() override { aborted = true; }
};

inline std::vector<TextItem> texts(const Page& page) {
  std::vector<TextItem> out;
  for (const Item& item : page.items)
    if (const auto* t = std::get_if<TextItem>(&item)) out.push_back(*t);
  return out;
}

// The page's texts from top to bottom (left to right on one line).
inline std::vector<std::string> reading_order(const Page& page) {
  std::vector<TextItem> items = texts(page);
  std::stable_sort(items.begin(), items.end(), [](const TextItem& a, const TextItem& b) {
    return a.box.y != b.box.y ? a.box.y < b.box.y : a.box.x < b.box.x;
  });
  std::vector<std::string> out;
  for (const TextItem& t : items) out.push_back(t.text);
  return out;
}

// The first text item that reads `text`; a default item with empty text when there is none.
inline TextItem text_item(const Page& page, std::string_view text) {
  for (const Item& item : page.items)
    if (const auto* t = std::get_if<TextItem>(&item); t && t->text == text) return *t;
  return {};
}

inline bool has_text(const Page& page, std::string_view text) { return !text_item(page, text).text.empty(); }

}  // namespace rt::report::fixture
