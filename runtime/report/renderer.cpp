#include "runtime/report/renderer.h"

#include "runtime/core/fault.h"
#include "runtime/core/text.h"
#include "runtime/report/chart.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/core/picture.h"
#include "runtime/core/text.h"

namespace rt::report {
namespace {

// A band laid out with its top-left corner at (0, 0).
struct Laid {
  std::vector<Item> items;
  int height = 0;
  bool together = true;
  bool has_page_number = false;  // laid out again when it moves to another page
  Band* band = nullptr;
  bool held = false;
};

int top_of(const Item& item) {
  if (const auto* l = std::get_if<LineItem>(&item)) return std::min(l->y1, l->y2);
  if (const auto* t = std::get_if<TextItem>(&item)) return t->box.y;
  if (const auto* b = std::get_if<BoxItem>(&item)) return b->box.y;
  if (const auto* k = std::get_if<LinkItem>(&item)) return k->box.y;
  if (const auto* p = std::get_if<PolygonItem>(&item)) {
    int top = p->points.empty() ? 0 : p->points.front().y;
    for (const Point& point : p->points) top = std::min(top, point.y);
    return top;
  }
  return std::get<ImageItem>(item).box.y;
}

int bottom_of(const Item& item) {
  if (const auto* l = std::get_if<LineItem>(&item)) return std::max(l->y1, l->y2);
  if (const auto* t = std::get_if<TextItem>(&item)) return t->box.bottom();
  if (const auto* b = std::get_if<BoxItem>(&item)) return b->box.bottom();
  if (const auto* k = std::get_if<LinkItem>(&item)) return k->box.bottom();
  if (const auto* p = std::get_if<PolygonItem>(&item)) {
    int bottom = p->points.empty() ? 0 : p->points.front().y;
    for (const Point& point : p->points) bottom = std::max(bottom, point.y);
    return bottom;
  }
  return std::get<ImageItem>(item).box.bottom();
}

void move_item(Item& item, int dx, int dy) {
  std::visit([&](auto& i) {
    if constexpr (std::is_same_v<std::decay_t<decltype(i)>, LineItem>) {
      i.x1 += dx;
      i.x2 += dx;
      i.y1 += dy;
      i.y2 += dy;
    } else if constexpr (std::is_same_v<std::decay_t<decltype(i)>, PolygonItem>) {
      for (Point& point : i.points) {
        point.x += dx;
        point.y += dy;
      }
    } else {
      i.box.x += dx;
      i.box.y += dy;
    }
  }, item);
}

// A cell's text without the padding on the side it is aligned to (both sides when centred).
std::string_view unpadded(std::string_view s, Align align) {
  return align == Align::Left ? ltrim(s) : align == Align::Right ? rtrim(s) : strip(s);
}

bool same_name(std::string_view a, std::string_view b) { return compare_nocase(a, b) == 0; }

}  // namespace

struct Renderer::Impl {
  Impl(Report& r, PageSink& s, TextMetrics& m) : report(r), sink(s), metrics(m) {}

  Report& report;
  PageSink& sink;
  TextMetrics& metrics;

  bool begun = false;
  bool finished = false;
  int page_no = 0;
  std::optional<Page> page;
  int y = 0;                     // where the next band goes, from the body's top
  int area_top = 0;              // where bands begin on this page
  int area_bottom = 0;           // where they must end
  int fresh_room = 0;            // room a band has on a page that holds only what every page holds
  bool page_has_bands = false;   // beyond the header and the repeated group headers
  std::vector<Laid> pending;     // bands that keep with the next band
  std::size_t last_page_items = 0;

  std::vector<Control*> totals;
  std::vector<Control*> held_controls;  // value controls of the groups' bands
  std::vector<Group*> held_footers;     // groups whose footer prints only when it holds
  std::unordered_map<std::string, std::optional<Picture>> pictures;

  // ----------------------------------------------------------------------------------------
  // What controls show

  const Picture* picture_of(const Control& c) {
    if (c.picture.empty()) return nullptr;
    auto it = pictures.find(c.picture);
    if (it == pictures.end()) it = pictures.emplace(c.picture, Picture::parse(c.picture)).first;
    return it->second ? &*it->second : nullptr;
  }

  std::string number_text(const Control& c, const Decimal& v) {
    const Picture* p = picture_of(c);
    return p ? p->format(v) : v.normalized().to_string();
  }

  static bool has_held(const Control& c) { return !std::holds_alternative<std::monostate>(c.held); }

  std::string held_text(const Control& c, const Picture* p) {
    if (const auto* number = std::get_if<Decimal>(&c.held)) return p ? p->format(*number) : number->to_string();
    return std::get<std::string>(c.held);
  }

  std::string shown(const Control& c, bool use_held) {
    if (c.total) return number_text(c, c.total->value());
    if (c.page_number) return number_text(c, Decimal(page_no));
    if (c.value) {
      if (use_held && has_held(c)) return held_text(c, picture_of(c));
      return c.value->show(picture_of(c));
    }
    return c.text;
  }

  Font font_of(const Control& c) const {
    Font f = c.font;
    if (f.family.empty()) f.family = report.font.family;
    if (f.size <= 0) f.size = report.font.size > 0 ? report.font.size : 10;
    f.bold = f.bold || report.font.bold;
    f.italic = f.italic || report.font.italic;
    return f;
  }

  // ----------------------------------------------------------------------------------------
  // Laying out one band

  // The square stands on the label's line, as high as its capitals; the tick is drawn in two
  // strokes, so that every output draws the same mark without a font that has one.
  void lay_out_check(const Control& c, bool held, std::vector<Item>& items) {
    const Font f = font_of(c);
    const int lh = metrics.line_height(f);
    const int side = std::max(1, lh * 3 / 5);
    const int x = c.at.x, top = c.at.y + (lh - side) / 2;
    items.emplace_back(BoxItem{.box = {x, top, side, side}, .pen = c.pen, .border = c.colour});
    const std::string value = c.value ? (held && has_held(c) ? held_text(c, picture_of(c)) : c.value->show(nullptr)) : std::string();
    std::string_view set = rtrim(value);
    set.remove_prefix(std::min(set.size(), set.find_first_not_of(' ')));
    if (!set.empty() && set != "0") {
      const int pen = c.pen > 0 ? c.pen * 2 : std::max(1, side / 8);
      items.emplace_back(LineItem{.x1 = x + side * 2 / 10, .y1 = top + side * 5 / 10, .x2 = x + side * 4 / 10,
                                  .y2 = top + side * 8 / 10, .pen = pen, .colour = c.colour});
      items.emplace_back(LineItem{.x1 = x + side * 4 / 10, .y1 = top + side * 8 / 10, .x2 = x + side * 8 / 10,
                                  .y2 = top + side * 2 / 10, .pen = pen, .colour = c.colour});
    }
    if (c.text.empty()) return;
    const int gap = side / 2;
    const int width = c.at.width > 0 ? std::max(0, c.at.width - side - gap) : 0;
    items.emplace_back(TextItem{.box = {x + side + gap, c.at.y, width, c.at.height > 0 ? c.at.height : lh},
                                .text = c.text, .font = f, .align = Align::Left, .colour = c.colour});
  }

  // Where one control's items lie in its band's list, and the control's own extent as
  // designed.
  struct Piece {
    const Control* control;
    std::size_t first = 0, last = 0;
    int top = 0, designed_bottom = 0;
    int grow = 0;
  };
  // Kept between bands: a band is laid out for every row, and its pieces need no allocation
  // of their own each time.
  std::vector<Piece> pieces;
  std::vector<Item> spare_items;  // emptied, for the next band's items

  Laid lay_out(Band& band, bool held) {
    Laid laid;
    laid.band = &band;
    laid.held = held;
    laid.together = band.together;
    const int band_width = report.page.body_width();
    // The items go straight into the band's list, each piece a range of it; a check box
    // takes up to four items.
    std::vector<Item>& items = laid.items;
    // The room of the band placed last: a band is laid out for every row.
    items = std::move(spare_items);
    items.clear();
    items.reserve(band.controls.size() + 3);
    pieces.clear();
    for (const Control& c : band.controls) {
      if (c.hidden) continue;
      Piece piece{.control = &c, .first = items.size()};
      switch (c.kind) {
        case ControlKind::Text: {
          if (c.page_number) laid.has_page_number = true;
          Font f = font_of(c);
          std::string text = shown(c, held);
          const int lh = metrics.line_height(f);
          const int designed = c.at.height > 0 ? c.at.height : lh;
          piece.top = c.at.y;
          piece.designed_bottom = c.at.y + designed;
          if (c.wrap) {
            const int width = c.at.width > 0 ? c.at.width : std::max(1, band_width - c.at.x);
            std::vector<std::string> lines = wrap_text(metrics, f, text, width);
            if (c.clip_lines && lh > 0)
              lines.resize(std::min(lines.size(), static_cast<std::size_t>(std::max(1, designed / lh))));
            for (std::size_t i = 0; i < lines.size(); ++i) {
              if (lines[i].empty()) continue;
              items.emplace_back(std::in_place_type<TextItem>,
                                 TextItem{.box = {c.at.x, c.at.y + static_cast<int>(i) * lh, width, lh},
                                          .text = std::move(lines[i]), .font = f, .align = c.align,
                                          .colour = c.colour});
            }
            piece.grow = std::max(0, static_cast<int>(lines.size()) * lh - designed);
            if (!c.link.empty() && !lines.empty())
              items.emplace_back(LinkItem{.box = {c.at.x, c.at.y, width, static_cast<int>(lines.size()) * lh}, .uri = c.link});
          } else {
            const std::string_view shown_text = unpadded(text, c.align);
            if (!shown_text.empty()) {
              // Most values need no trimming: the text itself moves into the item.
              if (shown_text.size() != text.size()) text = std::string(shown_text);
              // The link covers the control as designed, or the text where it is as wide as it.
              if (!c.link.empty())
                items.emplace_back(LinkItem{.box = {c.at.x, c.at.y, c.at.width > 0 ? c.at.width : metrics.width(f, text), designed},
                                            .uri = c.link});
              items.emplace_back(std::in_place_type<TextItem>,
                                 TextItem{.box = {c.at.x, c.at.y, c.at.width, designed}, .text = std::move(text),
                                          .font = std::move(f), .align = c.align, .colour = c.colour});
            }
          }
          break;
        }
        case ControlKind::Line: {
          items.emplace_back(LineItem{.x1 = c.at.x, .y1 = c.at.y, .x2 = c.at.right(), .y2 = c.at.bottom(),
                                      .pen = c.pen, .colour = c.colour});
          piece.top = std::min(c.at.y, c.at.bottom());
          piece.designed_bottom = std::max(c.at.y, c.at.bottom());
          break;
        }
        case ControlKind::Box: {
          items.emplace_back(BoxItem{.box = c.at, .pen = c.pen, .border = c.colour, .fill = c.fill});
          piece.top = c.at.y;
          piece.designed_bottom = c.at.bottom();
          break;
        }
        case ControlKind::Check: {
          lay_out_check(c, held, items);
          piece.top = c.at.y;
          piece.designed_bottom = c.at.y + (c.at.height > 0 ? c.at.height : metrics.line_height(font_of(c)));
          break;
        }
        case ControlKind::Barcode: {
          const std::string shown_text = shown(c, held);
          const std::size_t a = shown_text.find_first_not_of(' ');
          const std::size_t b = shown_text.find_last_not_of(' ');
          if (a != std::string::npos) {
            const BarcodeBars bars = barcode_bars(c.symbology, std::string_view(shown_text).substr(a, b - a + 1), c.at, 0,
                                                  std::max(c.at.right(), band_width));
            for (const Rect& bar : bars.bars)
              items.emplace_back(BoxItem{.box = bar, .pen = 0, .border = no_colour, .fill = c.colour});
          }
          piece.top = c.at.y;
          piece.designed_bottom = c.at.bottom();
          break;
        }
        case ControlKind::Chart: {
          if (c.chart && c.at.width > 0 && c.at.height > 0) {
            const Font f = font_of(c);
            ChartFonts fonts = chart_fonts(f.family);
            fonts.text.size = f.size;
            fonts.title.size = f.size + 6;
            std::vector<Item> drawn = chart_items(*c.chart, c.at, metrics, fonts);
            items.insert(items.end(), std::make_move_iterator(drawn.begin()), std::make_move_iterator(drawn.end()));
          }
          piece.top = c.at.y;
          piece.designed_bottom = c.at.bottom();
          break;
        }
        case ControlKind::Image: {
          Rect r = c.at;
          if (r.width <= 0 || r.height <= 0) {
            const std::optional<Size> natural = metrics.image_size(c.file);
            if (!natural || natural->width <= 0 || natural->height <= 0) {
              if (r.width <= 0 || r.height <= 0) continue;  // nothing to scale from
            } else if (r.width <= 0 && r.height <= 0) {
              r.width = natural->width;
              r.height = natural->height;
            } else if (r.width <= 0) {
              r.width = static_cast<int>(static_cast<long long>(natural->width) * r.height / natural->height);
            } else {
              r.height = static_cast<int>(static_cast<long long>(natural->height) * r.width / natural->width);
            }
          }
          items.emplace_back(ImageItem{.box = r, .file = c.file});
          piece.top = r.y;
          piece.designed_bottom = r.bottom();
          break;
        }
      }
      piece.last = items.size();
      pieces.push_back(piece);
    }

    // A text that grew pushes down what lies wholly below it and stretches the boxes and
    // lines that run beside it from above to below.
    int most_grown = 0;
    for (const Piece& g : pieces) most_grown = std::max(most_grown, g.grow);
    if (most_grown > 0) {
      for (Piece& p : pieces) {
        int shift = 0, stretch = 0;
        for (const Piece& g : pieces) {
          if (&g == &p || g.grow == 0) continue;
          if (p.top >= g.designed_bottom) shift = std::max(shift, g.grow);
          else if (p.control->kind != ControlKind::Text && p.top <= g.top && p.designed_bottom >= g.designed_bottom)
            stretch = std::max(stretch, g.grow);
        }
        for (std::size_t i = p.first; i < p.last; ++i) {
          Item& item = items[i];
          if (shift) move_item(item, 0, shift);
          if (stretch) {
            if (auto* b = std::get_if<BoxItem>(&item)) b->box.height += stretch;
            else if (auto* l = std::get_if<LineItem>(&item)) (l->y2 >= l->y1 ? l->y2 : l->y1) += stretch;
          }
        }
      }
    }
    laid.height = band.height + most_grown;
    for (const Item& item : items) laid.height = std::max(laid.height, bottom_of(item));
    return laid;
  }

  // ----------------------------------------------------------------------------------------
  // Pages

  int body_left() const { return report.page.left; }
  int body_top() const { return report.page.top; }

  void put(Laid& laid, int at_y) {
    for (Item& item : laid.items) {
      move_item(item, body_left(), body_top() + at_y);
      page->items.push_back(std::move(item));
    }
    laid.items.clear();
    if (laid.items.capacity() > spare_items.capacity()) spare_items = std::move(laid.items);
  }

  void start_page() {
    ++page_no;
    const PageFormat& f = report.page;
    page.emplace();
    // A page mostly holds about as many items as the one before: its list grows once.
    page->items.reserve(last_page_items);
    page->number = page_no;
    page->width = f.paper_width();
    page->height = f.paper_height();
    int header_height = 0;
    if (!report.header.empty() && !report.header.hidden) {
      Laid h = lay_out(report.header, false);
      header_height = h.height;
      put(h, 0);
    }
    area_top = report.detail_top.value_or(header_height);
    if (report.detail_height) area_bottom = area_top + *report.detail_height;
    else area_bottom = f.body_height() - (report.footer.hidden ? 0 : report.footer.height);
    y = area_top;
    // The headers of the groups the page continues, except those about to print anyway.
    for (Group& g : report.groups) {
      if (!g.open || !g.repeat_header || g.header.empty() || g.header.hidden) continue;
      if (std::any_of(pending.begin(), pending.end(), [&](const Laid& l) { return l.band == &g.header; })) continue;
      if (g.header.when && !g.header.when()) continue;
      Laid h = lay_out(g.header, true);
      const int height = h.height;
      put(h, y);
      y += height;
    }
    fresh_room = area_bottom - y;
    page_has_bands = false;
  }

  void end_page() {
    if (!page) return;
    if (!report.footer.empty() && !report.footer.hidden) {
      Laid f = lay_out(report.footer, false);
      const int top = report.detail_height ? area_bottom : report.page.body_height() - f.height;
      put(f, top);
    }
    last_page_items = page->items.size();
    Page done = std::move(*page);
    page.reset();
    sink.add(std::move(done));
    for (Control* c : totals)
      if (c->total->reset == Scope::Page) c->total->clear();
  }

  void new_page() {
    end_page();
    start_page();
  }

  void ensure_page() {
    if (!page) start_page();
  }

  // The lowest point at which a band may be cut so that its first part fits `room`: between
  // items, never through one. 0 when there is none.
  static int cut_point(const Laid& laid, int room) {
    int best = 0;
    for (const Item& candidate : laid.items) {
      const int at = top_of(candidate);
      if (at <= best || at > room) continue;
      bool clean = true;
      for (const Item& item : laid.items)
        if (top_of(item) < at && bottom_of(item) > at) {
          clean = false;
          break;
        }
      if (clean) best = at;
    }
    return best;
  }

  void relay_if_needed(Laid& laid) {
    if (laid.has_page_number && laid.band) laid = lay_out(*laid.band, laid.held);
  }

  // Puts a band on the page, on the next page when it must, cutting it where it may.
  void place(Laid laid) {
    ensure_page();
    while (true) {
      const int room = area_bottom - y;
      if (laid.height <= room) {
        const int height = laid.height;
        put(laid, y);
        y += height;
        page_has_bands = true;
        return;
      }
      // On a page that holds more than every page holds, a band that fits a fresh page
      // moves there whole when it is to be kept together.
      if (page_has_bands && (laid.together || cut_point(laid, room) == 0) && laid.height <= fresh_room) {
        new_page();
        relay_if_needed(laid);
        continue;
      }
      const int cut = cut_point(laid, room);
      if (cut == 0) {
        if (page_has_bands) {
          new_page();
          relay_if_needed(laid);
          continue;
        }
        // Taller than any page and nowhere to cut: it runs over the foot of this page rather
        // than being lost.
        const int height = laid.height;
        put(laid, y);
        y += height;
        page_has_bands = true;
        return;
      }
      Laid head, tail;
      head.height = cut;
      tail = laid;
      tail.items.clear();
      tail.height = laid.height - cut;
      for (Item& item : laid.items) {
        if (bottom_of(item) <= cut) {
          head.items.push_back(std::move(item));
        } else {
          move_item(item, 0, -cut);
          tail.items.push_back(std::move(item));
        }
      }
      put(head, y);
      page_has_bands = true;
      new_page();
      tail.has_page_number = false;  // the rest of a cut band keeps what it showed
      laid = std::move(tail);
    }
  }

  // Bands kept with this one go first; when they do not fit together on this page, all of
  // them move to the next.
  void place_with_pending(Laid laid) {
    if (!pending.empty()) {
      ensure_page();
      int height = laid.height;
      for (const Laid& p : pending) height += p.height;
      if (page_has_bands && height > area_bottom - y && height <= fresh_room) {
        new_page();
        for (Laid& p : pending) relay_if_needed(p);
        relay_if_needed(laid);
      }
      flush_pending();
    }
    place(std::move(laid));
  }

  void flush_pending() {
    std::vector<Laid> kept = std::move(pending);
    pending.clear();
    for (Laid& p : kept) place(std::move(p));
  }

  void emit(Band& band, bool held) {
    if (band.page_before && page && page_has_bands) end_page();
    ensure_page();
    Laid laid = lay_out(band, held);
    if (band.with_next) {
      pending.push_back(std::move(laid));
    } else {
      place_with_pending(std::move(laid));
    }
    if (band.page_after && !band.with_next) {
      flush_pending();
      end_page();
    }
  }

  // ----------------------------------------------------------------------------------------
  // Rows, groups and totals

  void begin() {
    if (finished) rt::fault("report printed after it was finished");
    if (begun) return;
    begun = true;
    for (Band* b : report.all_bands())
      for (Control& c : b->controls)
        if (c.total) {
          c.total->clear();
          totals.push_back(&c);
        }
    for (Group& g : report.groups) {
      g.open = false;
      g.current.clear();
      g.footer_shows = true;
      if (g.footer.when) held_footers.push_back(&g);
      // A header prints with its group's first row; it shows held values only when it is
      // repeated on a page the group runs onto.
      for (Band* b : {&g.header, &g.footer})
        for (Control& c : b->controls) {
          c.held = std::monostate();
          if (c.value && !c.total && !c.page_number && (b == &g.footer || g.repeat_header)) held_controls.push_back(&c);
        }
    }
  }

  bool is_row_band(const Band& band) const {
    for (const Band& b : report.bands)
      if (&b == &band) return true;
    return false;
  }

  void tally(const Band& band) {
    const bool row_band = band.each_row && is_row_band(band);
    for (Control* c : totals) {
      Total& t = *c->total;
      bool takes = false;
      if (t.tally.empty()) {
        takes = row_band;
      } else {
        for (const std::string& name : t.tally)
          if (same_name(name, band.name)) {
            takes = true;
            break;
          }
      }
      if (!takes) continue;
      Decimal v(0);
      // A number as the binding holds it is what its plain text reads back as, without the text.
      if (t.of && t.kind != Aggregate::Count) {
        if (std::optional<Decimal> number = t.of->number()) v = *number;
        else v = Decimal::parse(t.of->show(nullptr)).value_or(Decimal(0));
      }
      t.take(v);
    }
  }

  void hold_group_values() {
    for (Control* c : held_controls) {
      if (std::optional<Decimal> number = c->value->number()) c->held = *number;
      else c->held = c->value->show(picture_of(*c));
    }
    for (Group* g : held_footers) g->footer_shows = g->footer.when();
  }

  void close_group(Group& g) {
    if (!g.footer.empty() && !g.footer.hidden && (!g.footer.when || g.footer_shows)) {
      emit(g.footer, true);
      tally(g.footer);
    }
    for (Control* c : totals)
      if (c->total->reset == Scope::Group && same_name(c->total->group, g.name)) c->total->clear();
    g.open = false;
  }

  void open_group(Group& g, std::string value) {
    g.current = std::move(value);
    for (Control* c : totals)
      if (c->total->reset == Scope::Group && same_name(c->total->group, g.name)) c->total->clear();
    if (!g.header.empty() && !g.header.hidden && (!g.header.when || g.header.when())) {
      emit(g.header, false);
      tally(g.header);
    }
    g.open = true;
  }

  void next_row() {
    begin();
    auto& groups = report.groups;
    if (groups.empty()) return;
    std::vector<std::string> values;
    values.reserve(groups.size());
    std::size_t level = groups.size();
    for (std::size_t i = 0; i < groups.size(); ++i) {
      values.push_back(groups[i].on ? groups[i].on->show(nullptr) : std::string());
      if (level == groups.size() && (!groups[i].open || values[i] != groups[i].current)) level = i;
    }
    if (level < groups.size()) {
      for (std::size_t i = groups.size(); i-- > level;)
        if (groups[i].open) close_group(groups[i]);
      for (std::size_t i = level; i < groups.size(); ++i) open_group(groups[i], std::move(values[i]));
    }
    hold_group_values();
  }

  // `hold`: the groups' bands take this row's values after it. A row's own bands need not:
  // next_row() took them, and the values do not change while the row's bands print.
  bool print(Band& band, bool hold = true) {
    begin();
    if (band.hidden || (band.when && !band.when())) return false;
    emit(band, false);
    tally(band);
    if (hold && (!held_controls.empty() || !held_footers.empty()) && is_row_band(band)) hold_group_values();
    return true;
  }

  void end_groups() {
    begin();
    for (std::size_t i = report.groups.size(); i-- > 0;)
      if (report.groups[i].open) close_group(report.groups[i]);
  }

  void finish() {
    if (finished) return;
    end_groups();
    flush_pending();
    ensure_page();
    end_page();
    finished = true;
  }
};

Renderer::Renderer(Report& report, PageSink& sink, TextMetrics& metrics)
    : impl_(std::make_unique<Impl>(report, sink, metrics)) {}

Renderer::~Renderer() = default;

void Renderer::next_row() { impl_->next_row(); }

void Renderer::row() {
  impl_->next_row();
  for (Band& b : impl_->report.bands)
    if (b.each_row) impl_->print(b, false);
}

bool Renderer::print(Band& band) { return impl_->print(band); }

bool Renderer::print(std::string_view band_name) { return impl_->print(impl_->report.band(band_name)); }

void Renderer::end_groups() { impl_->end_groups(); }

void Renderer::finish() { impl_->finish(); }

int Renderer::page_number() const { return impl_->page_no; }

bool Renderer::finished() const { return impl_->finished; }

}  // namespace rt::report
