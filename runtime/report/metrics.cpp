#include "runtime/report/metrics.h"

#include "runtime/core/text.h"

namespace rt::report {

TextMetrics::~TextMetrics() = default;

std::optional<Size> TextMetrics::image_size(const std::string&) { return std::nullopt; }

int FixedMetrics::width(const Font& font, std::string_view text) {
  return static_cast<int>(static_cast<long long>(char_count(text)) * font.size * 1000 / 144);
}

int FixedMetrics::line_height(const Font& font) { return font.size * 1000 / 60; }

namespace {

// Byte length of the UTF-8 character that starts at s[i].
std::size_t char_length(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, s.size() - i);
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// One paragraph (no line feeds) into lines.
void wrap_paragraph(TextMetrics& metrics, const Font& font, std::string_view text, int width,
                    std::vector<std::string>& out) {
  text = trim_blanks(text);
  if (text.empty() || metrics.width(font, text) <= width) {
    out.emplace_back(text);
    return;
  }
  while (!text.empty()) {
    if (metrics.width(font, text) <= width) {
      out.emplace_back(text);
      return;
    }
    // The longest head that fits: at the last blank that leaves a fitting head, else as many
    // characters as fit (at least one, so that a narrow box still makes progress).
    std::size_t fit = 0;       // bytes of the longest fitting head
    std::size_t at_blank = 0;  // bytes of the longest fitting head that ends before a blank
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t next = i + char_length(text, i);
      if (metrics.width(font, text.substr(0, next)) > width) break;
      fit = next;
      if (next < text.size() && text[next] == ' ') at_blank = next;
      i = next;
    }
    std::size_t cut = at_blank > 0 ? at_blank : fit;
    if (cut == 0) cut = char_length(text, 0);
    out.emplace_back(trim_blanks(text.substr(0, cut)));
    text = trim_blanks(text.substr(cut));
  }
}

}  // namespace

std::vector<std::string> wrap_text(TextMetrics& metrics, const Font& font, std::string_view text,
                                   int width) {
  std::vector<std::string> out;
  while (true) {
    const std::size_t feed = text.find('\n');
    std::string_view paragraph = text.substr(0, feed);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    wrap_paragraph(metrics, font, paragraph, width, out);
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return out;
}

}  // namespace rt::report
