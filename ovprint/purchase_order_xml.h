#pragma once
// The two XML files a purchase order can leave as: the INSBOU003 order message for a
// supplier's EDI intake, and our own order XML that goes with the mailed PDF. Both are written
// element by element while the order's lines are read, through libxml2's writer, in UTF-8 as
// declared. A file is written under a temporary name beside its target and takes the target's
// name only when it is complete: a failed or refused message leaves no file.

#include <filesystem>
#include <string>
#include <string_view>

#include "ovprint/xml_file.h"
#include "runtime/core/decimal.h"

namespace ovprint {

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
