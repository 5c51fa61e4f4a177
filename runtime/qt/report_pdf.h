#pragma once
// Report pages into a PDF file, a page at a time: each page is written as it comes and then let
// go, so the file holds the report, not the memory. A line of text goes into the page as one
// string of glyphs in the font the layout measured it with (Qt's, through the same font
// engine), the fonts are embedded as subsets of the glyphs used, with their text for search and
// copy; page contents and pictures are compressed. The document information (title, subject,
// author, keywords, creator, producer) is written at the end.

#include <cstdint>
#include <list>
#include <mutex>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/report/pages.h"
#include "runtime/report/report.h"

namespace rt::qt {

class PdfSink final : public report::PageSink {
public:
  // Checks at once that the file can be written (creating or emptying it), so that a report
  // does not print in vain.
  PdfSink(std::filesystem::path file, report::DocumentInfo info);
  ~PdfSink() override;

  bool ready() const { return error_.empty(); }
  std::string error() const override { return error_; }
  const std::filesystem::path& file() const { return file_; }

  void add(report::Page page) override;
  void add(const std::shared_ptr<const report::Page>& page) override;
  bool finish() override;
  void abort() override;

  struct Font;
  struct Glyph;
  struct Picture;
  struct PageJob;
  struct GlyphCache;
  class Packer;

private:
  int reserve();
  void begin_object(int number);
  void write(std::string_view bytes);
  // A stream object, compressed; write_deflated() takes it compressed already.
  void write_stream(int number, const std::string& dictionary, std::string_view data);
  void write_deflated(int number, const std::string& dictionary, std::string_view packed);
  Font& font_of(const report::Font& font);
  // These two, face(), fallback() and font_of() change the fonts the pages share: only with
  // fonts_mutex_ held. page_contents() runs on the packer's threads.
  Glyph glyph_of(Font& font, char32_t character);
  double ascent_of(Font& font, int size);
  std::string page_contents(const PageJob& job, GlyphCache& cache);
  // Writes out and compresses a page's contents: on a packer's thread, or here for a short document.
  void pack(PageJob& job, GlyphCache& cache);
  Font& face(const std::string& file, int index);
  Font* fallback(Font& font, char32_t character);
  const Picture* picture(const std::string& file);
  void write_font(Font& font);
  void write_packed_page();
  void fail();

  std::filesystem::path file_;
  report::DocumentInfo info_;
  std::FILE* out_ = nullptr;
  std::uint64_t written_ = 0;
  std::vector<std::uint64_t> offsets_;  // by object number; 0: not written
  int pages_object_ = 0, resources_object_ = 0;
  std::vector<int> page_objects_;
  // Pages whose contents are being compressed on other threads, in page order: each is
  // written when its turn comes, a few pages behind the one being laid out.
  struct PendingPage;
  std::unique_ptr<Packer> packer_;
  std::unique_ptr<GlyphCache> glyphs_here_;  // the glyphs of the pages packed on this thread
  std::list<PendingPage> pending_;
  std::map<std::tuple<std::string, bool, bool>, Font*> fonts_;       // by the report's font
  std::map<std::pair<std::string, int>, std::unique_ptr<Font>> faces_;  // by font file and face
  report::Font last_asked_;
  Font* last_font_ = nullptr;
  std::map<std::string, std::unique_ptr<Picture>> pictures_;
  std::mutex fonts_mutex_;
  std::string error_;
  bool ended_ = false;
};

}  // namespace rt::qt
