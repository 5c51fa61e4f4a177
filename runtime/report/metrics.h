#pragma once
// Measuring text for the layout: how wide a text is and how high a line is in a font. The
// engine measures only where the layout depends on it (text that wraps, lines of a band); the
// front end gives the real measures of its fonts, tests a deterministic stand-in.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/report/page.h"

namespace rt::report {

struct Size {
  int width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The engine calls a metrics object from the thread that prints; one object may serve several
// printing threads at once.
class TextMetrics {
public:
  virtual ~TextMetrics();
  // Thousandths of an inch; the font is complete (family and size set).
  virtual int width(const Font& font, std::string_view text) = 0;
  // From one line's top to the next line's top.
  virtual int line_height(const Font& font) = 0;
  // The natural size of a picture file at its own resolution; nullopt when it cannot be read.
  virtual std::optional<Size> image_size(const std::string& file);
};

// Every character half an em wide and every line 1.2 em high: the same numbers on every
// machine, for tests and for a process without fonts.
class FixedMetrics final : public TextMetrics {
public:
  int width(const Font& font, std::string_view text) override;
  int line_height(const Font& font) override;
};

// The lines `text` takes within `width`: broken at blanks where it can, within a word where a
// word alone is too wide, and at every line feed. Blanks at a break are dropped. Empty text is
// one empty line.
std::vector<std::string> wrap_text(TextMetrics& metrics, const Font& font, std::string_view text,
                                   int width);

}  // namespace rt::report
