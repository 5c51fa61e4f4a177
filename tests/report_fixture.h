#pragma once
// What the report tests share: a sink that keeps the pages, and ways to read a page's texts.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/report/metrics.h"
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

// The page's texts as reading_order gives them, with each check box among them where it
// stands: "\u2611" ticked (a stroke inside its square), "\u2610" empty.
inline std::vector<std::string> reading_order_with_checks(const Page& page) {
  struct Placed {
    Rect box;
    std::string text;
  };
  std::vector<Placed> items;
  for (const Item& item : page.items) {
    if (const auto* t = std::get_if<TextItem>(&item)) items.push_back({t->box, t->text});
    const auto* b = std::get_if<BoxItem>(&item);
    if (b == nullptr || b->box.width != b->box.height || b->box.width > 200 || b->fill != no_colour) continue;
    const auto inside = [&b](int x, int y) { return x >= b->box.x && x <= b->box.right() && y >= b->box.y && y <= b->box.bottom(); };
    const bool ticked = std::any_of(page.items.begin(), page.items.end(), [&inside](const Item& other) {
      const auto* l = std::get_if<LineItem>(&other);
      return l != nullptr && inside(l->x1, l->y1) && inside(l->x2, l->y2);
    });
    items.push_back({b->box, ticked ? "\u2611" : "\u2610"});
  }
  // A square counts on the line of the text beside it, whose top lies a little above its own.
  std::vector<int> line(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    line[i] = items[i].box.y;
    const int middle = items[i].box.y + items[i].box.height / 2;
    for (const Placed& t : items)
      if (t.box.height > items[i].box.height && middle >= t.box.y && middle <= t.box.bottom()) line[i] = t.box.y;
  }
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return line[a] != line[b] ? line[a] < line[b] : items[a].box.x < items[b].box.x;
  });
  std::vector<std::string> out;
  for (std::size_t i : order) out.push_back(items[i].text);
  return out;
}

// The first text item that reads `text`; a default item with empty text when there is none.
inline TextItem text_item(const Page& page, std::string_view text) {
  for (const Item& item : page.items)
    if (const auto* t = std::get_if<TextItem>(&item); t && t->text == text) return *t;
  return {};
}

inline bool has_text(const Page& page, std::string_view text) { return !text_item(page, text).text.empty(); }

// Texts wider than the box they are given, as "text (width > box)", measured as the page's
// device measures them.
inline std::vector<std::string> texts_wider_than_their_box(const Page& page, TextMetrics& metrics) {
  std::vector<std::string> out;
  for (const TextItem& t : texts(page)) {
    const std::size_t first = t.text.find_first_not_of(' ');
    if (t.box.width <= 0 || first == std::string::npos) continue;
    const std::string shown = t.text.substr(first, t.text.find_last_not_of(' ') - first + 1);
    if (const int w = metrics.width(t.font, shown); w > t.box.width)
      out.push_back(shown + " (" + std::to_string(w) + " > " + std::to_string(t.box.width) + ")");
  }
  return out;
}

// Texts of one line that print over each other, as "A | B", measured as the page's device
// measures them: a text wider than its box runs out of it on the side its alignment leaves
// free (a right-aligned one to the left).
inline std::vector<std::string> overlapping_texts(const Page& page, TextMetrics& metrics) {
  struct Drawn {
    int left, right, top, bottom;
    std::string text;
  };
  std::vector<Drawn> drawn;
  for (const TextItem& t : texts(page)) {
    if (t.text.find_first_not_of(' ') == std::string::npos) continue;
    const std::size_t first = t.text.find_first_not_of(' ');
    const std::string shown = t.text.substr(first, t.text.find_last_not_of(' ') - first + 1);
    const int w = metrics.width(t.font, shown);
    int left = t.box.x;
    if (t.box.width > 0 && t.align == Align::Right) left = t.box.right() - w;
    if (t.box.width > 0 && t.align == Align::Center) left = t.box.x + (t.box.width - w) / 2;
    drawn.push_back({left, left + w, t.box.y, t.box.y + metrics.line_height(t.font), shown});
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < drawn.size(); ++i)
    for (std::size_t j = i + 1; j < drawn.size(); ++j) {
      const Drawn &a = drawn[i], &b = drawn[j];
      if (a.top < b.bottom && b.top < a.bottom && a.left < b.right && b.left < a.right)
        out.push_back(a.text + " | " + b.text);
    }
  return out;
}

}  // namespace rt::report::fixture
