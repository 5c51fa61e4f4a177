#include "runtime/report/page.h"

#include <optional>
#include <utility>

namespace rt::report {
namespace {

// The numbers as variable-length integers (seven bits a byte, the sign folded into the lowest
// bit), and a text's font only where it differs from the text before it: a long report's pages
// pass through the page file and back, and a page of a list is a few hundred small texts in one
// font. Written and read by the same program, so the same everywhere.
// Appends to a string of the caller's: a page store puts each page straight after the one
// before it.
class Writer {
public:
  explicit Writer(std::string& out) : out_(out) {}
  void reserve(std::size_t n) { out_.reserve(out_.size() + n); }
  void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void i32(std::int32_t v) {
    const std::uint32_t s = static_cast<std::uint32_t>(v);
    std::uint32_t u = (s << 1) ^ (v < 0 ? 0xFFFFFFFFu : 0u);
    char bytes[5];
    int n = 0;
    while (u >= 0x80) {
      bytes[n++] = static_cast<char>((u & 0x7F) | 0x80);
      u >>= 7;
    }
    bytes[n++] = static_cast<char>(u);
    out_.append(bytes, static_cast<std::size_t>(n));
  }
  void text(std::string_view s) {
    i32(static_cast<std::int32_t>(s.size()));
    out_.append(s);
  }
  void rect(const Rect& r) {
    i32(r.x);
    i32(r.y);
    i32(r.width);
    i32(r.height);
  }
  void font(const Font& f) {
    if (last_ && *last_ == f) {
      u8(0);
      return;
    }
    u8(1);
    text(f.family);
    i32(f.size);
    u8(static_cast<std::uint8_t>((f.bold ? 1 : 0) | (f.italic ? 2 : 0)));
    last_ = &f;
  }
private:
  std::string& out_;
  const Font* last_ = nullptr;  // the font written last, of an item of the page being written
};

class Reader {
public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool ok() const { return ok_; }
  bool at_end() const { return pos_ == in_.size(); }

  std::uint8_t u8() {
    if (!need(1)) return 0;
    return static_cast<std::uint8_t>(in_[pos_++]);
  }
  std::int32_t i32() {
    std::uint32_t u = 0;
    for (int shift = 0;; shift += 7) {
      // Five bytes at most, the fifth with only the top four bits of 32.
      if (!need(1) || (shift == 28 && static_cast<std::uint8_t>(in_[pos_]) > 0x0F)) {
        ok_ = false;
        return 0;
      }
      const auto byte = static_cast<std::uint8_t>(in_[pos_++]);
      u |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) break;
    }
    return static_cast<std::int32_t>((u >> 1) ^ (0u - (u & 1)));
  }
  std::string text() {
    const std::int32_t n = i32();
    if (n < 0 || !need(static_cast<std::size_t>(n))) {
      ok_ = false;
      return {};
    }
    std::string s(in_.substr(pos_, static_cast<std::size_t>(n)));
    pos_ += static_cast<std::size_t>(n);
    return s;
  }
  Rect rect() {
    Rect r;
    r.x = i32();
    r.y = i32();
    r.width = i32();
    r.height = i32();
    return r;
  }
  Font font() {
    const std::uint8_t fresh = u8();
    if (fresh == 0 && last_) return *last_;
    if (fresh != 1) {  // "as before" on the page's first text, or no flag at all
      ok_ = false;
      return {};
    }
    Font f;
    f.family = text();
    f.size = i32();
    const std::uint8_t style = u8();
    f.bold = style & 1;
    f.italic = style & 2;
    last_ = f;
    return f;
  }

private:
  bool need(std::size_t n) {
    if (!ok_ || in_.size() - pos_ < n) {
      ok_ = false;
      return false;
    }
    return true;
  }
  std::string_view in_;
  std::size_t pos_ = 0;
  bool ok_ = true;
  std::optional<Font> last_;  // the font read last, on this page
};

constexpr std::uint8_t page_mark = 0x50;  // 'P'

}  // namespace

std::string encode_page(const Page& page) {
  std::string out;
  encode_page(page, out);
  return out;
}

void encode_page(const Page& page, std::string& out) {
  Writer w(out);
  // Most items are texts of a few dozen bytes at most: one allocation for most pages.
  w.reserve(16 + page.items.size() * 32);
  w.u8(page_mark);
  w.i32(page.number);
  w.i32(page.width);
  w.i32(page.height);
  w.i32(static_cast<std::int32_t>(page.items.size()));
  for (const Item& item : page.items) {
    w.u8(static_cast<std::uint8_t>(item.index()));
    if (const auto* t = std::get_if<TextItem>(&item)) {
      w.rect(t->box);
      w.text(t->text);
      w.font(t->font);
      w.u8(static_cast<std::uint8_t>(t->align));
      w.i32(t->colour);
    } else if (const auto* l = std::get_if<LineItem>(&item)) {
      w.i32(l->x1);
      w.i32(l->y1);
      w.i32(l->x2);
      w.i32(l->y2);
      w.i32(l->pen);
      w.i32(l->colour);
    } else if (const auto* b = std::get_if<BoxItem>(&item)) {
      w.rect(b->box);
      w.i32(b->pen);
      w.i32(b->border);
      w.i32(b->fill);
    } else if (const auto* img = std::get_if<ImageItem>(&item)) {
      w.rect(img->box);
      w.text(img->file);
    } else if (const auto* link = std::get_if<LinkItem>(&item)) {
      w.rect(link->box);
      w.text(link->uri);
    } else if (const auto* polygon = std::get_if<PolygonItem>(&item)) {
      w.i32(static_cast<std::int32_t>(polygon->points.size()));
      for (const Point& point : polygon->points) {
        w.i32(point.x);
        w.i32(point.y);
      }
      w.i32(polygon->pen);
      w.i32(polygon->border);
      w.i32(polygon->fill);
    }
  }
}

std::optional<Page> decode_page(std::string_view bytes) {
  Reader r(bytes);
  if (r.u8() != page_mark) return std::nullopt;
  Page page;
  page.number = r.i32();
  page.width = r.i32();
  page.height = r.i32();
  const std::int32_t n = r.i32();
  // Every item takes more than one byte: a count beyond the bytes left is a damaged page.
  if (!r.ok() || n < 0 || static_cast<std::size_t>(n) > bytes.size()) return std::nullopt;
  page.items.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n && r.ok(); ++i) {
    switch (r.u8()) {
      case 0: {
        TextItem t;
        t.box = r.rect();
        t.text = r.text();
        t.font = r.font();
        const std::uint8_t align = r.u8();
        if (align > static_cast<std::uint8_t>(Align::Right)) return std::nullopt;
        t.align = static_cast<Align>(align);
        t.colour = r.i32();
        page.items.emplace_back(std::move(t));
        break;
      }
      case 1: {
        LineItem l;
        l.x1 = r.i32();
        l.y1 = r.i32();
        l.x2 = r.i32();
        l.y2 = r.i32();
        l.pen = r.i32();
        l.colour = r.i32();
        page.items.emplace_back(l);
        break;
      }
      case 2: {
        BoxItem b;
        b.box = r.rect();
        b.pen = r.i32();
        b.border = r.i32();
        b.fill = r.i32();
        page.items.emplace_back(b);
        break;
      }
      case 3: {
        ImageItem img;
        img.box = r.rect();
        img.file = r.text();
        page.items.emplace_back(std::move(img));
        break;
      }
      case 4: {
        LinkItem link;
        link.box = r.rect();
        link.uri = r.text();
        page.items.emplace_back(std::move(link));
        break;
      }
      case 5: {
        PolygonItem polygon;
        const std::int32_t corners = r.i32();
        // Each corner takes eight bytes: more than the bytes left is a damaged page.
        if (!r.ok() || corners < 0 || static_cast<std::size_t>(corners) > bytes.size() / 8) return std::nullopt;
        polygon.points.reserve(static_cast<std::size_t>(corners));
        for (std::int32_t c = 0; c < corners; ++c) {
          const int x = r.i32();
          polygon.points.push_back(Point{x, r.i32()});
        }
        polygon.pen = r.i32();
        polygon.border = r.i32();
        polygon.fill = r.i32();
        page.items.emplace_back(std::move(polygon));
        break;
      }
      default: return std::nullopt;
    }
  }
  if (!r.ok() || !r.at_end()) return std::nullopt;
  return page;
}

}  // namespace rt::report
