#pragma once
// The .xlsx package as the spreadsheet writer puts it together: the cell styles, each sheet's
// XML written a row at a time, and the zip file around them.
//
// Written here rather than through a general spreadsheet library because a long report is
// nearly all cells: what a cell costs decides how long the user waits. A cell is appended as
// text into a buffer (numbers in their shortest exact form), and the parts are compressed at
// zlib's fastest level, where a sheet's repetitive XML loses little, on several threads.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "runtime/office/spreadsheet.h"

namespace rt::office::xlsx {

// The workbook's cell styles, one per combination that the cells use; style 0 is the default.
class Styles {
public:
  // `fill` and `font` (the letters' colour) 0xRRGGBB, or -1 for none.
  // Sheets written beside their reports ask from threads of their own.
  int get(const std::string& number_format, Align align, bool bold, std::int64_t fill = -1, std::int64_t font = -1);
  std::string xml() const;

private:
  struct Style {
    int number_format = 0;  // the file's number format id
    Align align = Align::General;
    bool bold = false;
    int fill = 0;  // index in fills_; 0 none
    int font = 0;  // index in font_colours_ + 1; 0 the default black
  };
  int number_format_id(const std::string& format);

  mutable std::mutex mutex_;
  std::map<std::tuple<std::string, Align, bool, std::int64_t, std::int64_t>, int> index_;
  std::vector<std::uint32_t> font_colours_;  // each a plain and a bold font, after the two black ones; a size in the high byte
  std::vector<Style> styles_{Style{}};
  std::map<std::string, int, std::less<>> format_ids_;  // the formats of their own, with their ids
  std::vector<std::uint32_t> fills_;  // the solid fills' colours, from fill 2 on
};

// Where a part's XML goes a block at a time.
class BlockSink {
public:
  virtual ~BlockSink() = default;
  virtual void write(std::string block) = 0;
};

// A block of a part: compressed on its own, as a piece of the part's one deflate stream (ended
// by a flush to a byte boundary, the stream's end written after the last), referring back into
// the end of the block before it as the stream would.
struct Block {
  std::string data;        // the bytes; compressed once done
  std::string dictionary;  // the end of the block before
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  bool done = false;
  bool failed = false;
};

// A few threads that compress blocks side by side.
class Packer;

// One deflate stream made of blocks: each compressed on the packer's threads, handed on in
// order to `out` as it comes back. A stream may also take blocks compressed elsewhere (packed()),
// as long as they were compressed the same way.
class Deflater : public BlockSink {
public:
  // `packer`: threads shared with other streams; null for threads of its own, once needed.
  explicit Deflater(std::function<void(std::string_view)> out, std::shared_ptr<Packer> packer = {});
  ~Deflater() override;
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void write(std::string block) override;
  // Waits for the blocks on their way and hands them on.
  void drain();
  // Blocks compressed elsewhere, `size` bytes before compression whose crc is `crc` and whose
  // last bytes were `tail`, handed on by the caller after a drain().
  void packed(std::uint64_t packed_size, std::uint32_t crc, std::uint64_t size, std::string tail);

  std::uint32_t crc() const { return crc_; }
  std::uint64_t size() const { return size_; }      // before compression
  std::uint64_t packed_size() const { return packed_; }
  // The last bytes written (as far back as deflate refers), for a stream that goes on elsewhere.
  const std::string& tail() const { return tail_; }
  bool failed() const { return failed_; }

private:
  void take_oldest();

  std::function<void(std::string_view)> out_;
  std::shared_ptr<Packer> packer_;
  std::deque<std::shared_ptr<Block>> pending_;  // the blocks being compressed, in order
  std::string tail_;  // the end of the block before, which the next one may refer back into
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0, packed_ = 0;
  bool failed_ = false;
};

// The .xlsx file: a zip of the parts, each compressed as it is written (a sheet in blocks of a
// quarter megabyte, compressed side by side on a few threads of its own and joined into one
// stream).
// A file of more than 4 GB is refused: the zip it is written as cannot hold it.
class Package : public BlockSink {
public:
  explicit Package(const std::filesystem::path& file);
  ~Package() override;
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  // A part given whole.
  void part(std::string_view name, std::string_view bytes);
  // A part given a block at a time.
  void begin(std::string_view name);
  void write(std::string block) override;
  // `bytes` of the part compressed already (a Deflater's, see there), copied from `from`'s start.
  void copy_packed(std::FILE* from, std::uint64_t bytes, std::uint32_t crc, std::uint64_t size, std::string tail);
  void end();
  // Writes the zip's directory and closes the file; false (with the reason) on any failure.
  bool finish();
  const std::string& problem() const { return problem_; }

private:
  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint64_t packed = 0, size = 0, offset = 0;
  };
  void put(std::string_view bytes);
  void fail(std::string reason);

  std::FILE* out_ = nullptr;
  std::uint64_t written_ = 0;
  std::vector<Entry> entries_;
  std::shared_ptr<Packer> packer_;
  std::unique_ptr<Deflater> part_;  // the part being written
  std::string problem_;
};

// One sheet's XML, rows and cells in the order the file must have them (rows going down, cells
// left to right within a row), into the package as it goes.
// The letters of column `column` (from 1): 1 "A", 27 "AA".
std::string column_letters(int column);

// A block of XML as it is written: a piece is appended with no more than a check of the room
// left, since a long sheet is a great many small pieces.
class XmlBuffer {
public:
  explicit XmlBuffer(std::size_t capacity) : data_(capacity, '\0') {}

  XmlBuffer& operator+=(std::string_view piece) {
    std::memcpy(room(piece.size()), piece.data(), piece.size());
    used_ += piece.size();
    return *this;
  }
  XmlBuffer& operator+=(char c) {
    *room(1) = c;
    ++used_;
    return *this;
  }
  // Room for `n` more bytes at the end, which commit(n) then adds.
  char* room(std::size_t n) {
    if (data_.size() - used_ < n) data_.resize(std::max(data_.size() * 2, used_ + n));
    return data_.data() + used_;
  }
  void commit(std::size_t n) { used_ += n; }
  // The same, given where what was written in the room ends.
  void commit_to(const char* end) { used_ = static_cast<std::size_t>(end - data_.data()); }
  std::size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }
  // The bytes written, leaving the buffer empty with its room.
  std::string take() {
    std::string block(data_.data(), used_);
    used_ = 0;
    return block;
  }

private:
  std::string data_;
  std::size_t used_ = 0;
};

class SheetXml {
public:
  struct ColumnXml {
    int column = 0;      // from 1
    double width = 0;    // in characters; 0 the program's default
    int style = 0;
    bool hidden = false;
  };

  explicit SheetXml(BlockSink& out);

  // The sheet's start: `selected`, the sheet the workbook opens on; the column definitions.
  void head(bool selected, const std::vector<ColumnXml>& columns);

  void start_row(int row, double height = 0);  // from 1; height in points, 0 the default
  void text(int column, std::string_view utf8, int style);
  void number(int column, double value, int style);
  void formula(int column, std::string_view formula, int style);  // without the leading "="
  void blank(int column, int style);
  void end_row();
  // Hands what was written on to the sink.
  void flush();
  // The sheet's end; `merged`: the sheet's merged ranges ("D1:E1").
  void finish(const std::vector<std::string>& merged = {});

private:
  // Writes the start of a cell, leaving room for `more` bytes after it; where it ends, which
  // close_cell then takes as the end of what was written.
  char* open_cell(int column, int style, std::size_t more = 0);
  void close_cell(char* end);

  BlockSink& sink_;
  XmlBuffer out_;
  std::string row_;  // the current row's number
  std::vector<std::string> letters_;  // column letters, by column - 1
};

// The parts that name the sheets (the workbook, its relations, the content types), for sheets
// 1 to n named `names`; and the styles, once every sheet has taken its own.
void write_workbook_parts(Package& package, const std::vector<std::string>& names);
void write_styles(Package& package, const Styles& styles);

}  // namespace rt::office::xlsx
