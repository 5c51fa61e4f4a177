#pragma once
// The two XML files a purchase order can leave as: the INSBOU003 order message for a
// supplier's EDI intake, and our own order XML that goes with the mailed PDF. Both are written
// element by element while the order's lines are read, through libxml2's writer, in UTF-8 as
// declared. A file is written under a temporary name beside its target and takes the target's
// name only when it is complete: a failed or refused message leaves no file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/decimal.h"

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
  bool comment(std::string_view text);
  bool open(std::string_view name);  // a group
  bool attribute(std::string_view name, std::string_view value);
  bool element(std::string_view name, std::string_view value, std::string_view place = {});
  bool close();  // the innermost open group
  // Closes every group, and gives the file its name. False (and no file) when anything failed.
  bool commit();
  // Drops the file being written, if any.
  void abandon();

  bool is_open() const { return static_cast<bool>(out_); }
  // Why the last step failed, in Dutch.
  const std::string& error() const { return error_; }

 private:
  struct Output;
  bool fail(std::string why);
  std::unique_ptr<Output> out_;
  std::filesystem::path target_, temporary_;
  std::string error_;
};

// A number as the files write it: a point, no trailing zeros ("12.5", "3", "-0.25").
std::string xml_number(const rt::Decimal& value);
// A date as the files write it ("2024-03-05"); empty for no date.
std::string xml_date(std::int32_t date);
// The moment as ISO 8601 in GMT ("2026-12-16T21:03:04Z").
std::string xml_timestamp_now();

// The INSBOU003 message of the purchase order in IKO's buffer, its supplier in REL's and, for a
// direct delivery, the delivery address in AFL's. `header` starts it; `line` adds the line in
// REG's buffer (with ART's and PRI's) and answers a line error's Dutch message ("Geen EAN op
// regel 3") or nothing; `finish` closes and names the file when no line failed.
class Insbou003Writer {
 public:
  bool header(const std::filesystem::path& target);
  std::string line(const rt::Decimal& outstanding);
  bool finish();
  void abandon() { xml_.abandon(); }
  const std::string& error() const { return xml_.error(); }
  bool failed_line() const { return line_failed_; }

 private:
  XmlFileWriter xml_;
  bool line_failed_ = false;
};

// Our own order XML of the same order (the comment with the program's version, the header,
// one `regel` per line).
class OrderXmlWriter {
 public:
  bool header(const std::filesystem::path& target);
  bool line(std::string_view extended_description);
  bool finish();
  void abandon() { xml_.abandon(); }
  const std::string& error() const { return xml_.error(); }
  bool is_open() const { return xml_.is_open(); }

 private:
  XmlFileWriter xml_;
};

}  // namespace ovprint
