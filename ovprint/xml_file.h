#pragma once
// The one writer of the XML files the documents leave as (the purchase order's messages, the
// UBL invoice, the EDI invoice and despatch messages): element by element through the office
// library's XML writer (runtime/office/xml_writer.h), in UTF-8 as declared, under a temporary
// name beside the target that takes the target's name only when the file is complete. A failed
// or cancelled file leaves nothing.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/decimal.h"
#include "runtime/office/xml_writer.h"

namespace ovprint {

// An XML file written element by element. Every value is checked before it is written: text
// that is not UTF-8, or holds a character XML cannot carry, fails the file with a message
// naming `place` (the line it belongs to).
class XmlFileWriter {
 public:
  XmlFileWriter();
  ~XmlFileWriter();
  XmlFileWriter(const XmlFileWriter&) = delete;
  XmlFileWriter& operator=(const XmlFileWriter&) = delete;

  // Starts the file (declaration version 1.0, UTF-8) under a temporary name beside `target`.
  bool create(const std::filesystem::path& target);
  // The same, each chunk of the file also handed to `copy` as it is written.
  bool create(const std::filesystem::path& target, std::function<void(std::string_view chunk)> copy);
  bool comment(std::string_view text);
  bool open(std::string_view name);  // a group
  bool attribute(std::string_view name, std::string_view value);
  bool element(std::string_view name, std::string_view value, std::string_view place = {});
  // Text in the open group (after its attributes).
  bool text(std::string_view value, std::string_view place = {});
  // The whole of `file` in Base64 as the text of the open group, in one line, read a piece at a
  // time. False (and the file failed) when it cannot be read.
  bool base64_of(const std::filesystem::path& file);
  bool close();  // the innermost open group
  // Closes every group, and gives the file its name. False (and no file) when anything failed.
  bool commit();
  // The same, with `check` reading the complete file under its temporary name before it takes
  // its name: what it answers (empty: nothing wrong) fails the file with that as the error.
  bool commit(const std::function<std::string(const std::filesystem::path& written)>& check);
  // Drops the file being written, if any.
  void abandon();

  bool is_open() const { return xml_.is_open(); }
  // Why the last step failed, in Dutch.
  const std::string& error() const { return error_; }

 private:
  bool fail(std::string why);
  bool failed();  // the writer's fault, told
  rt::office::XmlWriter xml_;
  std::string error_;
};

// A number as the files write it: a point, no trailing zeros ("12.5", "3", "-0.25").
std::string xml_number(const rt::Decimal& value);
// A date as the files write it ("2024-03-05"); empty for no date.
std::string xml_date(std::int32_t date);
// The moment by the files' clock.
std::chrono::system_clock::time_point xml_clock_now();
// The moment as ISO 8601 in GMT ("2026-12-16T21:03:04Z"), by the files' clock.
std::string xml_timestamp_now();

// The clock the files' time stamps read; nothing gives the system clock back. Tests fix it.
using XmlClock = std::function<std::chrono::system_clock::time_point()>;
void set_xml_clock(XmlClock clock);

}  // namespace ovprint
