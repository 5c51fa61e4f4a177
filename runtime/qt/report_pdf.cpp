#include "runtime/qt/report_pdf.h"

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <QRandomGenerator>

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <tuple>
#include <vector>
#include <mutex>
#include <unordered_map>

#include "runtime/core/job_threads.h"
#include "runtime/core/text.h"
#include "runtime/qt/report_paint.h"

namespace rt::qt {

// A font file's face as the PDF embeds it, at every size it is used in: the glyphs drawn and
// the object numbers its embedding will take. A report font's face is the file Qt measured
// the layout with; a character that face lacks comes from another face that has it (as Qt
// takes it from another font), kept apart.
struct PdfSink::Glyph {
  std::uint16_t id = 0;
  float advance = 0;      // font units of `face`
  Font* face = nullptr;   // the face that draws it
};

struct PdfSink::Font {
  using Glyph = PdfSink::Glyph;
  Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font() {
    if (hb_font) hb_font_destroy(hb_font);
    if (face) hb_face_destroy(face);
  }
  QFont qfont;                 // as a report font at 72 points, for the baseline; unset for a stand-in
  std::string family;          // the family Qt resolved it to
  hb_face_t* face = nullptr;   // the font file's face; empty when the file was not found
  hb_font_t* hb_font = nullptr;  // at one unit per font unit
  double units_per_em = 1000;
  std::string postscript_name;
  bool cff = false;  // PostScript outlines, else TrueType
  std::string name;  // resource name: F1, F2 ...
  std::string file;  // the face's font file and its face in it; empty for a stand-in
  int index = 0;
  int object = 0;    // the Type0 font
  // By character, the glyphs this font's texts draw, its own or a stand-in's.
  std::array<Glyph, 128> ascii{};  // a glyph without its face: not looked up yet
  std::unordered_map<char32_t, Glyph> others;
  std::map<std::uint16_t, std::pair<char32_t, float>> used;  // its own glyphs drawn: the character, the width
  std::map<int, double> ascent;  // by point size: the baseline below the top, thousandths of an inch
};

struct PdfSink::Picture {
  std::string name;  // resource name: I1, I2 ...
  int object = 0;
};

namespace {
std::string deflated(std::string_view data);
}  // namespace

// A page on its way into the file. What its contents need of the state the pages share (each
// text's font and baseline, each picture's image object) is settled on the writer's thread
// before the page goes to a thread of the packer; there its contents are written out and
// compressed.
struct PdfSink::PageJob {
  std::shared_ptr<const report::Page> page;
  std::vector<std::pair<Font*, double>> texts;  // by item: a text's font and its ascent
  std::vector<const Picture*> pictures;         // by item: a picture's image object
  std::string data;  // the page's contents, compressed once done
  bool done = false;
  bool failed = false;
};

// The glyphs a packer thread has met, by font, so that a text's characters are looked up in
// the shared fonts only the first time.
struct PdfSink::GlyphCache {
  struct Glyphs {
    std::array<Glyph, 128> ascii{};
    std::unordered_map<char32_t, Glyph> others;
  };
  const Font* font = nullptr;  // the font asked last
  Glyphs* glyphs = nullptr;    // its glyphs
  std::unordered_map<const Font*, Glyphs> by_font;
};

// Writes out and compresses the pages' contents on a few threads of its own while the next
// pages are read: on a long report that is most of the work of the file. Each thread keeps the
// glyphs it has met.
class PdfSink::Packer {
public:
  explicit Packer(PdfSink& sink)
      : caches_(rt::JobThreads<PageJob>::threads_for_machine()),
        threads_([this, &sink](PageJob& job, unsigned thread) { sink.pack(job, caches_[thread]); }, batch) {}

  unsigned workers() const { return threads_.threads(); }
  void submit(std::shared_ptr<PageJob> job) { threads_.submit(std::move(job)); }
  void wait(const PageJob& job) { threads_.wait(job); }

  // The threads are woken for a few pages at a time: waking one costs about as much as
  // writing a short page.
  static constexpr unsigned batch = 4;
  // The pages a document packs on its own thread before it starts the packer's: a letter or an
  // invoice of a page or two is done before its threads would have started (and a run of them
  // would start and stop them for every document).
  static constexpr std::size_t pages_before_threads = 2;

private:
  std::vector<GlyphCache> caches_;  // by thread
  rt::JobThreads<PageJob> threads_;
};

struct PdfSink::PendingPage {
  std::shared_ptr<PageJob> job;
  int contents_object = 0;
  int page_object = 0;
  std::string page;  // the page object's dictionary
};

namespace {

constexpr double points_per_unit = 72.0 / 1000.0;  // report lengths are thousandths of an inch

// A PDF literal string: parentheses and backslashes escaped, anything outside printable ASCII
// written as an octal escape, so no byte of the text can end the string or the object.
std::string pdf_literal(std::string_view text) {
  std::string out = "(";
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '(' || ch == ')' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (b < 0x20 || b > 0x7e) {
      const char octal[5] = {'\\', static_cast<char>('0' + (b >> 6)), static_cast<char>('0' + ((b >> 3) & 7)),
                             static_cast<char>('0' + (b & 7)), 0};
      out += octal;
    } else {
      out += ch;
    }
  }
  return out + ")";
}

std::string cannot_write(const std::filesystem::path& file) {
  return "Het PDF-bestand " + file.string() + " kan niet worden geschreven.";
}

// A number as PDF writes it: at most three decimals, no exponent, no trailing zeros.
void number(std::string& out, double v) {
  const long long thousandths = std::llround(v * 1000.0);
  char buffer[32];
  char* p = buffer;
  long long whole = thousandths / 1000, part = std::llabs(thousandths % 1000);
  if (thousandths < 0 && whole == 0) *p++ = '-';
  p = std::to_chars(p, buffer + sizeof buffer, whole).ptr;
  if (part != 0) {
    *p++ = '.';
    const char digits[3] = {static_cast<char>('0' + part / 100), static_cast<char>('0' + part / 10 % 10),
                            static_cast<char>('0' + part % 10)};
    int n = 3;
    while (n > 0 && digits[n - 1] == '0') --n;
    for (int i = 0; i < n; ++i) *p++ = digits[i];
  }
  out.append(buffer, p);
  out += ' ';
}

void colour(std::string& out, report::Colour c, const char* op) {
  number(out, (c & 0xFF) / 255.0);
  number(out, ((c >> 8) & 0xFF) / 255.0);
  number(out, ((c >> 16) & 0xFF) / 255.0);
  out += op;
  out += '\n';
}

void hex4(std::string& out, unsigned v) {
  static constexpr char digits[] = "0123456789ABCDEF";
  out += digits[(v >> 12) & 0xF];
  out += digits[(v >> 8) & 0xF];
  out += digits[(v >> 4) & 0xF];
  out += digits[v & 0xF];
}

// A PDF text string: UTF-16 with its byte order mark, in hexadecimal, so any character and
// any bracket in the text stay as they are.
std::string pdf_text(const std::string& utf8) {
  const QString text = QString::fromStdString(utf8);
  std::string out = "<FEFF";
  for (QChar c : text) hex4(out, c.unicode());
  out += '>';
  return out;
}

std::string pdf_date(const QDateTime& t) {
  const int offset = t.offsetFromUtc() / 60;
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d'%02d'", offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
  return "(D:" + t.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() + zone + ")";
}

std::string deflated(std::string_view data) {
  // A compressor per thread, at the fastest level: a page of a long list compresses nearly as
  // well as at the best, in a fraction of the time.
  struct Compressor {
    libdeflate_compressor* c = libdeflate_alloc_compressor(1);
    ~Compressor() { libdeflate_free_compressor(c); }
  };
  thread_local Compressor compressor;
  if (compressor.c == nullptr) return {};
  std::string out(libdeflate_zlib_compress_bound(compressor.c, data.size()), '\0');
  const std::size_t size = libdeflate_zlib_compress(compressor.c, data.data(), data.size(), out.data(), out.size());
  if (size == 0) return {};
  out.resize(size);
  return out;
}

std::uint32_t big_endian32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) | (std::uint32_t{u[2]} << 8) | u[3];
}
int big_endian16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::int16_t>((u[0] << 8) | u[1]);
}
// A fontconfig pattern for a family in a report font's weight and slant.
FcPattern* font_pattern(const std::string& family, const QFont& font) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, font.bold() ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, font.italic() ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  return pattern;
}

// The font file fontconfig matches to `pattern` (which it takes), and the face's index within
// the file; an empty name when nothing matches.
std::pair<std::string, int> matched_file(FcPattern* pattern) {
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  std::pair<std::string, int> found{{}, 0};
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      found.first = reinterpret_cast<const char*>(file);
      FcPatternGetInteger(match, FC_INDEX, 0, &found.second);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

// The file of the font Qt chose for a report font (its family is often another's stand-in), by
// the family and style the font engine resolved it to.
std::pair<std::string, int> font_file(const QFont& font, std::string& family) {
  const QRawFont raw = QRawFont::fromFont(font);
  family = raw.familyName().toStdString();
  FcPattern* pattern = font_pattern(family, font);
  const QByteArray style = raw.styleName().toUtf8();
  if (!style.isEmpty()) FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.constData()));
  return matched_file(pattern);
}

// The file a report font comes from, once per program: the installed fonts do not change while
// it runs, and asking the font engine and fontconfig again cost each one-page document about as
// much as laying out its text.
struct ResolvedFont {
  std::string file;
  int index = 0;
  std::string family;
};
template <class MakeFont>
const ResolvedFont& resolved_font(const std::tuple<std::string, bool, bool>& key, const MakeFont& make) {
  static std::mutex mutex;
  static std::map<std::tuple<std::string, bool, bool>, ResolvedFont> known;  // nodes stay put
  const std::lock_guard lock(mutex);
  auto it = known.find(key);
  if (it == known.end()) {
    ResolvedFont r;
    std::tie(r.file, r.index) = font_file(make(), r.family);
    it = known.emplace(key, std::move(r)).first;
  }
  return it->second;
}

// The characters every embedded font carries whether a document draws them or not: printable
// ASCII, Latin-1 and the euro and typographic marks of Dutch, German and French text. With
// them, the documents of a run mostly need one and the same font program, made once.
constexpr std::pair<char32_t, char32_t> common_characters[] = {
    {0x20, 0x7E}, {0xA0, 0xFF}, {0x152, 0x153}, {0x160, 0x161}, {0x178, 0x178}, {0x17D, 0x17E}, {0x2013, 0x2014},
    {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2022, 0x2022}, {0x2026, 0x2026}, {0x20AC, 0x20AC},
};

// A font program with only the glyphs kept, each at its own number still: compressed, and its
// size before (the PDF names it for TrueType outlines); none when it could not be compressed.
struct FontProgram {
  std::string packed;
  std::size_t length = 0;
  bool failed = false;
};

FontProgram make_font_program(hb_face_t* face, const std::vector<std::uint16_t>& glyphs) {
  std::string out;
  if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
    hb_set_t* kept = hb_subset_input_glyph_set(input);
    for (const std::uint16_t glyph : glyphs) hb_set_add(kept, glyph);
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    // The page places every glyph itself: the font's shaping tables are never read from the
    // file, and working out which of their rules the glyphs keep is much of a subset's cost.
    hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF"}) hb_set_add(dropped, hb_tag_from_string(tag, 4));
    if (hb_face_t* small = hb_subset_or_fail(face, input)) {
      hb_blob_t* result = hb_face_reference_blob(small);
      unsigned length = 0;
      const char* bytes = hb_blob_get_data(result, &length);
      if (bytes) out.assign(bytes, length);
      hb_blob_destroy(result);
      hb_face_destroy(small);
    }
    hb_subset_input_destroy(input);
  }
  if (out.empty()) {  // the whole font, then
    hb_blob_t* whole = hb_face_reference_blob(face);
    unsigned length = 0;
    if (const char* bytes = hb_blob_get_data(whole, &length)) out.assign(bytes, length);
    hb_blob_destroy(whole);
  }
  FontProgram program{.packed = deflated(out), .length = out.size(), .failed = false};
  program.failed = program.packed.empty();
  return program;
}

// The font program for a face drawing `used`: the common characters' glyphs and the ones drawn,
// made once per program for each face and set of glyphs. A run of documents in one layout
// would otherwise subset the same font the same way for every document, which costs more than
// the rest of its PDF. The last few programs are kept; a document drawing rare characters
// makes its own, which may push out another.
std::shared_ptr<const FontProgram> font_program(hb_face_t* face, const std::string& file, int index,
                                                const std::map<std::uint16_t, std::pair<char32_t, float>>& used) {
  std::vector<std::uint16_t> glyphs{0};
  {
    hb_font_t* font = hb_font_create(face);
    for (const auto& [first, last] : common_characters)
      for (char32_t c = first; c <= last; ++c) {
        hb_codepoint_t glyph = 0;
        if (hb_font_get_nominal_glyph(font, c, &glyph)) glyphs.push_back(static_cast<std::uint16_t>(glyph));
      }
    hb_font_destroy(font);
  }
  for (const auto& [glyph, shown] : used) glyphs.push_back(glyph);
  std::sort(glyphs.begin(), glyphs.end());
  glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());

  using Key = std::tuple<std::string, int, std::vector<std::uint16_t>>;
  struct Kept {
    Key key;
    std::shared_ptr<const FontProgram> program;
  };
  constexpr std::size_t kept_at_most = 16;
  static std::mutex mutex;
  static std::deque<Kept> kept;  // the last used first
  Key key{file, index, std::move(glyphs)};
  {
    const std::lock_guard lock(mutex);
    const auto it = std::find_if(kept.begin(), kept.end(), [&key](const Kept& k) { return k.key == key; });
    if (it != kept.end()) {
      Kept found = std::move(*it);
      kept.erase(it);
      kept.push_front(std::move(found));
      return kept.front().program;
    }
  }
  // Made outside the lock: two threads wanting the same program at once each make it.
  auto program = std::make_shared<const FontProgram>(make_font_program(face, std::get<2>(key)));
  // A face without a file of its own, or a program that failed, is not kept.
  if (file.empty() || program->failed) return program;
  const std::lock_guard lock(mutex);
  kept.push_front({std::move(key), program});
  if (kept.size() > kept_at_most) kept.pop_back();
  return program;
}

// The glyphs' text, for search and copy.
std::string to_unicode(const std::map<std::uint16_t, std::pair<char32_t, float>>& used) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<std::uint16_t, char32_t>> entries;
  for (const auto& [glyph, shown] : used)
    if (glyph != 0 && shown.first != 0) entries.emplace_back(glyph, shown.first);  // .notdef shows no text
  for (std::size_t i = 0; i < entries.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
    out += std::to_string(n) + " beginbfchar\n";
    for (std::size_t k = i; k < i + n; ++k) {
      out += '<';
      hex4(out, entries[k].first);
      out += "> <";
      const char32_t c = entries[k].second;
      if (c >= 0x10000) {
        hex4(out, 0xD800 + ((c - 0x10000) >> 10));
        hex4(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        hex4(out, c);
      }
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

// A name as PDF names hold it: letters, digits and hyphens.
std::string pdf_name(std::string_view name) {
  std::string out;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') out += c;
  return out.empty() ? std::string("Font") : out;
}

std::string table(hb_face_t* face, const char* tag) {
  hb_blob_t* blob = hb_face_reference_table(face, hb_tag_from_string(tag, 4));
  unsigned length = 0;
  const char* bytes = hb_blob_get_data(blob, &length);
  std::string out = bytes ? std::string(bytes, length) : std::string();
  hb_blob_destroy(blob);
  return out;
}

}  // namespace

PdfSink::PdfSink(std::filesystem::path file, report::DocumentInfo info)
    : file_(std::move(file)), info_(std::move(info)) {
  out_ = std::fopen(file_.c_str(), "wb");
  if (!out_) {
    error_ = cannot_write(file_);
    ended_ = true;  // nothing of ours to clean up
    return;
  }
  std::setvbuf(out_, nullptr, _IOFBF, 1 << 20);
  offsets_.push_back(0);  // object 0 is the list's head, never written
  write("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n");
  pages_object_ = reserve();
  resources_object_ = reserve();
}

PdfSink::~PdfSink() {
  if (!ended_) abort();
}

int PdfSink::reserve() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size()) - 1;
}

void PdfSink::fail() {
  if (error_.empty()) error_ = cannot_write(file_);
}

void PdfSink::write(std::string_view bytes) {
  if (!out_ || !error_.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) fail();
  written_ += bytes.size();
}

void PdfSink::begin_object(int number) {
  offsets_[static_cast<std::size_t>(number)] = written_;
  write(std::to_string(number) + " 0 obj\n");
}

void PdfSink::write_stream(int number, const std::string& dictionary, std::string_view data) {
  const std::string packed = deflated(data);
  if (packed.empty() && !data.empty()) {
    fail();
    return;
  }
  write_deflated(number, dictionary, packed);
}

void PdfSink::write_deflated(int number, const std::string& dictionary, std::string_view packed) {
  begin_object(number);
  write("<< " + dictionary + " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n");
  write(packed);
  write("\nendstream\nendobj\n");
}

PdfSink::Font& PdfSink::face(const std::string& file, int index) {
  auto key = std::make_pair(file, index);
  auto it = faces_.find(key);
  if (it != faces_.end()) return *it->second;
  auto f = std::make_unique<Font>();
  hb_blob_t* blob = file.empty() ? hb_blob_get_empty() : hb_blob_create_from_file(file.c_str());
  f->face = hb_face_create(blob, static_cast<unsigned>(index));
  f->file = file;
  f->index = index;
  hb_blob_destroy(blob);
  f->hb_font = hb_font_create(f->face);
  f->units_per_em = std::max(16u, hb_face_get_upem(f->face));
  hb_font_set_scale(f->hb_font, static_cast<int>(f->units_per_em), static_cast<int>(f->units_per_em));
  {
    // Asked, not copied: the outlines are most of the file.
    hb_blob_t* outlines = hb_face_reference_table(f->face, hb_tag_from_string("CFF ", 4));
    f->cff = hb_blob_get_length(outlines) != 0;
    hb_blob_destroy(outlines);
  }
  // The PostScript name from the font's own name table, else the file's name.
  char name[128];
  unsigned size = sizeof name;
  if (hb_ot_name_get_utf8(f->face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name) > 0)
    f->postscript_name = pdf_name(name);
  else
    f->postscript_name = pdf_name(std::filesystem::path(file).stem().string());
  f->name = "F" + std::to_string(faces_.size() + 1);
  return *faces_.emplace(std::move(key), std::move(f)).first->second;
}

PdfSink::Font& PdfSink::font_of(const report::Font& font) {
  // A page's texts mostly share one font: the one asked last is not looked up again (the
  // map's key would copy the family's name for every text).
  if (last_font_ && last_asked_.family == font.family && last_asked_.bold == font.bold &&
      last_asked_.italic == font.italic)
    return *last_font_;
  last_asked_ = font;
  auto key = std::make_tuple(font.family, font.bold, font.italic);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return *(last_font_ = it->second);
  const auto qfont = [&font] {
    return report_font(report::Font{.family = font.family, .size = 72, .bold = font.bold, .italic = font.italic}, 1000);
  };
  const ResolvedFont& resolved = resolved_font(key, qfont);
  Font& f = face(resolved.file, resolved.index);
  if (hb_face_get_glyph_count(f.face) == 0) fail();  // no font to write the text in
  if (f.family.empty()) {
    f.qfont = qfont();
    f.family = resolved.family;
  }
  fonts_.emplace(std::move(key), &f);
  return *(last_font_ = &f);
}

// The face that has a character that `font` lacks, as fontconfig finds it for the same family
// and style; none when no font on the machine has it.
PdfSink::Font* PdfSink::fallback(Font& font, char32_t character) {
  FcPattern* pattern = font_pattern(font.family, font.qfont);
  FcCharSet* characters = FcCharSetCreate();
  FcCharSetAddChar(characters, character);
  FcPatternAddCharSet(pattern, FC_CHARSET, characters);
  FcCharSetDestroy(characters);
  const auto [file, index] = matched_file(pattern);
  if (file.empty()) return nullptr;
  Font& other = face(file, index);
  hb_codepoint_t id = 0;
  return &other != &font && hb_font_get_nominal_glyph(other.hb_font, character, &id) ? &other : nullptr;
}

const PdfSink::Picture* PdfSink::picture(const std::string& file) {
  auto it = pictures_.find(file);
  if (it != pictures_.end()) return it->second.get();
  std::unique_ptr<Picture> p;
  const QImage image(QString::fromStdString(file));
  if (!image.isNull()) {
    p = std::make_unique<Picture>();
    p->name = "I" + std::to_string(pictures_.size() + 1);
    p->object = reserve();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::string pixels;
    pixels.reserve(static_cast<std::size_t>(rgb.width()) * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y)
      pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), static_cast<std::size_t>(rgb.width()) * 3);
    const std::string size = "/Width " + std::to_string(rgb.width()) + " /Height " + std::to_string(rgb.height()) +
                             " /BitsPerComponent 8";
    std::string mask;
    if (image.hasAlphaChannel()) {
      const int mask_object = reserve();
      const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
      std::string levels;
      for (int y = 0; y < alpha.height(); ++y)
        levels.append(reinterpret_cast<const char*>(alpha.constScanLine(y)), static_cast<std::size_t>(alpha.width()));
      write_stream(mask_object, "/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceGray", levels);
      mask = " /SMask " + std::to_string(mask_object) + " 0 R";
    }
    write_stream(p->object, "/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceRGB" + mask, pixels);
  }
  return pictures_.emplace(file, std::move(p)).first->second.get();
}

// A character's glyph in `f`, or in the stand-in face that has it; looked up once per font.
PdfSink::Glyph PdfSink::glyph_of(Font& f, char32_t ch) {
  if (ch < 128 && f.ascii[ch].face) return f.ascii[ch];
  if (auto known = ch >= 128 ? f.others.find(ch) : f.others.end(); known != f.others.end()) return known->second;
  hb_codepoint_t id = 0;
  Font* owner = &f;
  if (!hb_font_get_nominal_glyph(f.hb_font, ch, &id)) {
    id = 0;
    if (Font* other = fallback(f, ch)) {
      owner = other;
      hb_font_get_nominal_glyph(other->hb_font, ch, &id);
    }
  }
  const Glyph g{static_cast<std::uint16_t>(id), static_cast<float>(hb_font_get_glyph_h_advance(owner->hb_font, id)),
                owner};
  if (ch < 128) f.ascii[ch] = g;
  else f.others.emplace(ch, g);
  owner->used.emplace(g.id, std::make_pair(ch, g.advance));
  return g;
}

// The baseline below a text's top at `size` points, in thousandths of an inch, by the same Qt
// font metrics the layout and the preview use.
double PdfSink::ascent_of(Font& f, int size) {
  auto ascent = f.ascent.find(size);
  if (ascent == f.ascent.end()) {
    QFont sized = f.qfont;
    sized.setPointSizeF(size);
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(39370);
    device.setDotsPerMeterY(39370);
    ascent = f.ascent.emplace(size, QFontMetricsF(sized, &device).ascent()).first;
  }
  return ascent->second;
}

void PdfSink::add(report::Page page) { add(std::make_shared<const report::Page>(std::move(page))); }

void PdfSink::add(const std::shared_ptr<const report::Page>& shared) {
  if (ended_ || !error_.empty()) return;
  const report::Page& page = *shared;
  auto job = std::make_shared<PageJob>();
  job->texts.resize(page.items.size());
  job->pictures.resize(page.items.size());
  {
    std::lock_guard lock(fonts_mutex_);
    for (std::size_t i = 0; i < page.items.size(); ++i)
      if (const auto* t = std::get_if<report::TextItem>(&page.items[i]); t && !t->text.empty()) {
        Font& f = font_of(t->font);
        job->texts[i] = {&f, ascent_of(f, t->font.size)};
      }
  }
  for (std::size_t i = 0; i < page.items.size(); ++i)
    if (const auto* img = std::get_if<report::ImageItem>(&page.items[i])) job->pictures[i] = picture(img->file);

  const int contents = reserve(), object = reserve();
  // Links are annotations of the page, written at once: each a rectangle that opens its address.
  std::string annotations;
  for (const report::Item& item : page.items) {
    const auto* link = std::get_if<report::LinkItem>(&item);
    if (!link || link->uri.empty() || link->box.width <= 0 || link->box.height <= 0) continue;
    const int annotation = reserve();
    std::string a = "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [";
    number(a, link->box.x * points_per_unit);
    number(a, (page.height - link->box.bottom()) * points_per_unit);
    number(a, link->box.right() * points_per_unit);
    number(a, (page.height - link->box.y) * points_per_unit);
    a += "] /A << /S /URI /URI " + pdf_literal(link->uri) + " >> >>\nendobj\n";
    begin_object(annotation);
    write(a);
    annotations += (annotations.empty() ? "" : " ") + std::to_string(annotation) + " 0 R";
  }
  std::string dictionary = "<< /Type /Page /Parent " + std::to_string(pages_object_) + " 0 R /MediaBox [0 0 ";
  number(dictionary, page.width * points_per_unit);
  number(dictionary, page.height * points_per_unit);
  dictionary += "] /Resources " + std::to_string(resources_object_) + " 0 R /Contents " + std::to_string(contents) + " 0 R";
  if (!annotations.empty()) dictionary += " /Annots [" + annotations + "]";
  dictionary += " >>\nendobj\n";
  page_objects_.push_back(object);
  job->page = shared;
  if (!packer_ && page_objects_.size() <= Packer::pages_before_threads) {
    if (!glyphs_here_) glyphs_here_ = std::make_unique<GlyphCache>();
    pack(*job, *glyphs_here_);
    job->done = true;
    pending_.push_back({.job = job, .contents_object = contents, .page_object = object, .page = std::move(dictionary)});
    return;
  }
  if (!packer_) packer_ = std::make_unique<Packer>(*this);
  pending_.push_back({.job = job, .contents_object = contents, .page_object = object, .page = std::move(dictionary)});
  packer_->submit(std::move(job));
  // No more pages wait than keep the threads busy: memory stays that of a few pages.
  while (pending_.size() > 2 * packer_->workers() + Packer::batch) write_packed_page();
}

void PdfSink::pack(PageJob& job, GlyphCache& cache) {
  const std::string contents = page_contents(job, cache);
  // The page goes here, off the thread that hands pages out.
  job.page.reset();
  job.data = deflated(contents);
  job.failed = job.data.empty() && !contents.empty();
}

std::string PdfSink::page_contents(const PageJob& job, GlyphCache& cache) {
  const report::Page& page = *job.page;
  const double height = page.height * points_per_unit;
  std::string c;
  c.reserve(8192);
  bool in_text = false;
  // Where the last text started, in thousandths of a point: each text moves on from there
  // (shorter than placing each anew), in whole steps so that no rounding adds up.
  long long line_x = 0, line_y = 0;
  const Font* current = nullptr;
  int current_size = -1;
  report::Colour fill = report::black, stroke = report::black;
  int pen = -1;
  // A text's runs; kept from text to text, so that their strings keep their room.
  std::vector<std::pair<Font*, std::string>> runs;
  std::size_t run_count = 0;
  auto end_text = [&] {
    if (in_text) c += "ET\n";
    in_text = false;
  };
  auto set_fill = [&](report::Colour colour_wanted) {
    if (colour_wanted != fill) colour(c, fill = colour_wanted, "rg");
  };
  auto set_stroke = [&](report::Colour colour_wanted, int width) {
    if (colour_wanted != stroke) colour(c, stroke = colour_wanted, "RG");
    if (width != pen) {
      number(c, (pen = width) * points_per_unit);
      c += "w\n";
    }
  };
  for (std::size_t item_index = 0; item_index < page.items.size(); ++item_index) {
    const report::Item& item = page.items[item_index];
    if (const auto* t = std::get_if<report::TextItem>(&item)) {
      if (t->text.empty()) continue;
      Font& f = *job.texts[item_index].first;
      if (cache.font != &f) {
        cache.font = &f;
        cache.glyphs = &cache.by_font[&f];
      }
      GlyphCache::Glyphs& known = *cache.glyphs;
      if (!in_text) {
        c += "BT\n";
        line_x = line_y = 0;
      }
      in_text = true;
      set_fill(t->colour);
      // The glyphs and the text's width for its alignment, in runs of one face each (a stand-in
      // face's run follows on where the one before ended). Each glyph is two bytes of a literal
      // string, the string's own brackets and backslash escaped, and a carriage return too,
      // which a reader would take for the end of a line.
      run_count = 0;
      double width = 0;  // points
      const std::string_view text = t->text;
      for (std::size_t i = 0; i < text.size();) {
        char32_t ch = rt::next_char(text, i);
        if (ch < 0x20) ch = ' ';  // a tab or a stray control character shows as a blank, not as a missing glyph
        Glyph g;
        if (ch < 128 && known.ascii[ch].face) {
          g = known.ascii[ch];
        } else if (auto seen = ch >= 128 ? known.others.find(ch) : known.others.end(); seen != known.others.end()) {
          g = seen->second;
        } else {
          {
            std::lock_guard lock(fonts_mutex_);
            g = glyph_of(f, ch);
          }
          if (ch < 128) known.ascii[ch] = g;
          else known.others.emplace(ch, g);
        }
        if (run_count == 0 || runs[run_count - 1].first != g.face) {
          if (run_count == runs.size()) runs.emplace_back();
          runs[run_count].first = g.face;
          runs[run_count++].second.clear();
        }
        std::string& glyphs = runs[run_count - 1].second;
        for (const unsigned byte : {static_cast<unsigned>(g.id >> 8), static_cast<unsigned>(g.id & 0xFF)}) {
          if (byte == '(' || byte == ')' || byte == '\\') glyphs += '\\';
          if (byte == '\r') {
            glyphs += "\\r";
            continue;
          }
          glyphs += static_cast<char>(byte);
        }
        width += g.advance * t->font.size / g.face->units_per_em;
      }
      width *= 1000.0 / 72.0;  // thousandths of an inch
      double x = t->box.x;
      if (t->box.width > 0 && t->align != report::Align::Left) {
        const double free = t->box.width - width;
        x += t->align == report::Align::Right ? free : free / 2;
      }
      const long long to_x = std::llround(x * points_per_unit * 1000.0),
                      to_y = std::llround((height - (t->box.y + job.texts[item_index].second) * points_per_unit) *
                                          1000.0);
      number(c, (to_x - line_x) / 1000.0);
      number(c, (to_y - line_y) / 1000.0);
      line_x = to_x;
      line_y = to_y;
      c += "Td\n";
      for (std::size_t r = 0; r < run_count; ++r) {
        const auto& [face, glyphs] = runs[r];
        if (face != current || t->font.size != current_size) {
          c += '/';
          c += face->name;
          c += ' ';
          number(c, t->font.size);
          c += "Tf\n";
          current = face;
          current_size = t->font.size;
        }
        c += '(';
        c += glyphs;
        c += ") Tj\n";
      }
    } else if (const auto* l = std::get_if<report::LineItem>(&item)) {
      end_text();
      set_stroke(l->colour, l->pen);
      number(c, l->x1 * points_per_unit);
      number(c, height - l->y1 * points_per_unit);
      c += "m ";
      number(c, l->x2 * points_per_unit);
      number(c, height - l->y2 * points_per_unit);
      c += "l S\n";
    } else if (const auto* b = std::get_if<report::BoxItem>(&item)) {
      const bool border = b->border != report::no_colour, filled = b->fill != report::no_colour;
      if (!border && !filled) continue;
      end_text();
      if (filled) set_fill(b->fill);
      if (border) set_stroke(b->border, b->pen);
      number(c, b->box.x * points_per_unit);
      number(c, height - b->box.bottom() * points_per_unit);
      number(c, b->box.width * points_per_unit);
      number(c, b->box.height * points_per_unit);
      c += border && filled ? "re B\n" : border ? "re S\n" : "re f\n";
    } else if (const auto* poly = std::get_if<report::PolygonItem>(&item)) {
      const bool border = poly->border != report::no_colour, filled = poly->fill != report::no_colour;
      if (poly->points.size() < 3 || (!border && !filled)) continue;
      end_text();
      if (filled) set_fill(poly->fill);
      if (border) set_stroke(poly->border, poly->pen);
      for (std::size_t i = 0; i < poly->points.size(); ++i) {
        number(c, poly->points[i].x * points_per_unit);
        number(c, height - poly->points[i].y * points_per_unit);
        c += i == 0 ? "m " : "l ";
      }
      c += border && filled ? "h B\n" : border ? "h S\n" : "h f\n";
    } else if (const auto* img = std::get_if<report::ImageItem>(&item)) {
      const Picture* p = job.pictures[item_index];
      if (!p) continue;
      end_text();
      c += "q ";
      number(c, img->box.width * points_per_unit);
      c += "0 0 ";
      number(c, img->box.height * points_per_unit);
      number(c, img->box.x * points_per_unit);
      number(c, height - img->box.bottom() * points_per_unit);
      c += "cm /" + p->name + " Do Q\n";
    }
  }
  end_text();
  return c;
}

void PdfSink::write_packed_page() {
  PendingPage p = std::move(pending_.front());
  pending_.pop_front();
  if (packer_) packer_->wait(*p.job);  // none: the page was packed here
  if (p.job->failed) fail();
  write_deflated(p.contents_object, "", p.job->data);
  begin_object(p.page_object);
  write(p.page);
}

void PdfSink::write_font(Font& f) {
  const bool cff = f.cff;
  const std::shared_ptr<const FontProgram> program = font_program(f.face, f.file, f.index, f.used);
  // A tag of six capitals names the subset, from the font's place among the report's fonts.
  std::string tag;
  for (std::size_t n = static_cast<std::size_t>(f.object); tag.size() < 6; n /= 26) tag += static_cast<char>('A' + n % 26);
  const std::string name = tag + "+" + f.postscript_name;
  const double scale = 1000.0 / f.units_per_em;
  const std::string head = table(f.face, "head");
  std::string box = "[0 0 1000 1000]";
  if (head.size() >= 44) {
    box = "[";
    for (int i = 0; i < 4; ++i) number(box, big_endian16(head.data() + 36 + 2 * i) * scale);
    box.back() = ']';
  }
  const int descendant = reserve(), descriptor = reserve(), program_object = reserve(), unicode = reserve();
  if (program->failed) {
    fail();
    return;
  }
  write_deflated(program_object, cff ? "/Subtype /OpenType" : "/Length1 " + std::to_string(program->length),
                 program->packed);
  write_stream(unicode, "", to_unicode(f.used));
  const std::string post = table(f.face, "post");
  const double italic_angle = post.size() >= 8 ? static_cast<std::int32_t>(big_endian32(post.data() + 4)) / 65536.0 : 0.0;
  hb_font_extents_t extents{};
  hb_font_get_h_extents(f.hb_font, &extents);
  hb_position_t cap_height = 0;
  if (!hb_ot_metrics_get_position(f.hb_font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap_height)) cap_height = extents.ascender;
  std::string d = "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + (f.qfont.italic() ? "96" : "32") +
                  " /FontBBox " + box + " /ItalicAngle ";
  number(d, italic_angle);
  d += "/Ascent ";
  number(d, extents.ascender * scale);
  d += "/Descent ";
  number(d, extents.descender * scale);
  d += "/CapHeight ";
  number(d, cap_height * scale);
  d += "/StemV " + std::string(f.qfont.bold() ? "120" : "80") + (cff ? " /FontFile3 " : " /FontFile2 ") +
       std::to_string(program_object) + " 0 R >>\nendobj\n";
  begin_object(descriptor);
  write(d);
  std::string widths = "[";
  for (const auto& [glyph, shown] : f.used) {
    widths += std::to_string(glyph) + " [";
    number(widths, shown.second * scale);
    widths.back() = ']';
    widths += ' ';
  }
  widths += "]";
  begin_object(descendant);
  write("<< /Type /Font /Subtype /" + std::string(cff ? "CIDFontType0" : "CIDFontType2") + " /BaseFont /" + name +
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
        std::to_string(descriptor) + " 0 R /DW 0 /W " + widths + (cff ? "" : " /CIDToGIDMap /Identity") +
        " >>\nendobj\n");
  begin_object(f.object);
  write("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
        std::to_string(descendant) + " 0 R] /ToUnicode " + std::to_string(unicode) + " 0 R >>\nendobj\n");
}

bool PdfSink::finish() {
  if (ended_) return error_.empty();
  if (!error_.empty()) {
    abort();
    return false;
  }
  if (page_objects_.empty()) add(report::Page{.number = 1, .width = 8268, .height = 11693});  // one empty A4 page
  while (!pending_.empty()) write_packed_page();
  packer_.reset();
  for (auto& [key, font] : faces_)
    if (!font->used.empty()) font->object = reserve();
  for (auto& [key, font] : faces_)
    if (!font->used.empty()) write_font(*font);

  std::string resources = "<< /ProcSet [/PDF /Text /ImageC] /Font <<";
  for (const auto& [key, font] : faces_)
    if (!font->used.empty()) resources += " /" + font->name + " " + std::to_string(font->object) + " 0 R";
  resources += " >> /XObject <<";
  for (const auto& [file, p] : pictures_)
    if (p) resources += " /" + p->name + " " + std::to_string(p->object) + " 0 R";
  resources += " >> >>\nendobj\n";
  begin_object(resources_object_);
  write(resources);

  std::string kids;
  kids.reserve(page_objects_.size() * 10);
  for (int p : page_objects_) kids += std::to_string(p) + " 0 R ";
  begin_object(pages_object_);
  write("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_objects_.size()) + " >>\nendobj\n");

  const int catalog = reserve(), information = reserve();
  begin_object(catalog);
  write("<< /Type /Catalog /Pages " + std::to_string(pages_object_) + " 0 R >>\nendobj\n");
  std::string entries;
  const std::pair<const char*, const std::string*> texts[] = {
      {"Title", &info_.title},       {"Subject", &info_.subject}, {"Author", &info_.author},
      {"Keywords", &info_.keywords}, {"Creator", &info_.creator}, {"Producer", &info_.producer},
  };
  for (const auto& [key, value] : texts)
    if (!value->empty()) entries += "/" + std::string(key) + " " + pdf_text(*value) + "\n";
  const std::string now = pdf_date(QDateTime::currentDateTime());
  entries += "/CreationDate " + now + "\n/ModDate " + now + "\n";
  begin_object(information);
  write("<<\n" + entries + ">>\nendobj\n");

  // A number reserved for what was not written after all (a font whose every character came
  // from a stand-in) still needs its object.
  for (std::size_t i = 1; i < offsets_.size(); ++i)
    if (offsets_[i] == 0) {
      begin_object(static_cast<int>(i));
      write("null\nendobj\n");
    }
  // The table has an entry for every object, some 20 bytes each: written as it is made, not
  // gathered first, which took some 13 MB for a report of a million rows.
  const std::uint64_t xref = written_;
  write("xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n");
  char entry[24];
  for (std::size_t i = 1; i < offsets_.size(); ++i) {
    const int n = std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[i]));
    write(std::string_view(entry, static_cast<std::size_t>(n)));
  }
  std::string id;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08X", QRandomGenerator::global()->generate());
    id += part;
  }
  write("trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + std::to_string(catalog) + " 0 R /Info " +
        std::to_string(information) + " 0 R /ID [<" + id + "> <" + id + ">] >>\nstartxref\n" + std::to_string(xref) +
        "\n%%EOF\n");
  const bool closed = std::fclose(out_) == 0;
  out_ = nullptr;
  ended_ = true;
  if (!closed) fail();
  if (!error_.empty()) {
    std::error_code ec;
    std::filesystem::remove(file_, ec);
    return false;
  }
  return true;
}

void PdfSink::abort() {
  if (ended_) return;
  pending_.clear();
  packer_.reset();
  if (out_) std::fclose(out_);
  out_ = nullptr;
  ended_ = true;
  std::error_code ec;
  std::filesystem::remove(file_, ec);
}

}  // namespace rt::qt
