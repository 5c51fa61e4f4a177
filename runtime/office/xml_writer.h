#pragma once
// An XML file written element by element through libxml2's streaming writer, indented by two
// blanks, under a temporary name of its own beside the target (made exclusively: two runs at
// once never share it) that takes the target's name only when the file is committed. A failed
// or dropped file leaves nothing. The values go to the file as given: the callers check them
// (what XML cannot carry) and say in their own words what failed, from fault().
//
// The same writer makes a text in memory (a web-service envelope): create_in_memory() in place
// of create(), finish() in place of commit(). Values go in as UTF-8; in a text declared
// ISO-8859-1 what Latin-1 lacks is written as a numeric character reference ("&#321;").

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rt::office {

class XmlWriter {
public:
  enum class Fault : std::uint8_t { None, Create, Memory, Write, Replace, Refused };

  struct Options {
    const char* encoding = "UTF-8";  // declared; the writer writes what it lacks as references
    bool sync = false;               // on disk before it takes the target's place
    // Each chunk of the file as it goes to the file, also to a reader of the stream beside it
    // (a check that reads the file while it is written, not once more after).
    std::function<void(std::string_view chunk)> copy;
  };

  XmlWriter();
  ~XmlWriter();  // abandons what is not committed
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  // Starts the file (its declaration, version 1.0) beside `target`.
  bool create(const std::filesystem::path& target, Options options);
  // Starts a text in memory (its declaration, version 1.0); `copy` is not used.
  bool create_in_memory(Options options);
  bool comment(std::string_view text);
  bool start(std::string_view name);  // an element left open
  bool attribute(std::string_view name, std::string_view value);
  bool element(std::string_view name, std::string_view value);  // escaped by the writer
  bool text(std::string_view value);                             // in the open element, escaped
  bool raw(std::string_view value);                              // as it stands
  bool end();                                                    // the innermost open element
  // Closes every element and gives the file the target's name. `accept`, when given, reads the
  // complete file under its temporary name first; false drops it (Fault::Refused).
  bool commit(const std::function<bool(const std::filesystem::path& written)>& accept = {});
  // Closes every element of a text in memory and hands it over; nullopt after a failure or for
  // a file.
  std::optional<std::string> finish();
  // Drops the file being written, if any.
  void abandon();

  bool is_open() const { return static_cast<bool>(out_); }
  // What failed last; the file is then dropped.
  Fault fault() const { return fault_; }

private:
  struct Output;
  bool fail(Fault fault);
  bool start_document(const Options& options);
  std::unique_ptr<Output> out_;
  std::filesystem::path target_, temporary_;
  bool sync_ = false;
  Fault fault_ = Fault::None;
};

}  // namespace rt::office
