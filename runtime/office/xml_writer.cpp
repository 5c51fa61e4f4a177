/*
 * Writes XML through libxml2's streaming writer, either to a temporary file that is renamed to its
 * target or to a string in memory. Output ties the two together: libxml2 hands its encoded bytes
 * to Output::write(), which picks the file or the string. create() or create_in_memory() must come
 * first, then the calls for the content, then commit() for a file or finish() for a text. A call
 * that libxml2 refuses goes through fail(), which records the fault and drops the output, so later
 * content calls return false and the first fault stays readable.
 */
#include "runtime/office/xml_writer.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlstring.h>
#include <libxml/xmlwriter.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "runtime/core/platform.h"

namespace rt::office {

namespace {

// The pointer is into `s`. The callers pass a temporary string, which lives until the end of the
// full expression and so through the libxml2 call.
const xmlChar* xml_text(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// libxml2 is set up once per process before any thread uses it.
void start_xml_library() {
  // A text may be started on several threads at once; call_once lets the others wait until the
  // set-up is done.
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

}  // namespace

// The destination of one document. libxml2 keeps its address as the callback's context, so it
// lives on the heap and stays in place until the writer is freed.
struct XmlWriter::Output {
  std::FILE* file = nullptr;  // none: the text goes to `memory`
  std::string memory;
  xmlTextWriterPtr writer = nullptr;
  // Kept apart from libxml2's return values, because a write may also fail while the writer is
  // being freed, which returns nothing.
  bool write_failed = false;
  std::function<void(std::string_view)> copy;

  static int write(void* context, const char* buffer, int len) {
    auto* self = static_cast<Output*>(context);
    if (self->file == nullptr) {
      self->memory.append(buffer, static_cast<std::size_t>(len));
      return len;
    }
    if (std::fwrite(buffer, 1, static_cast<std::size_t>(len), self->file) != static_cast<std::size_t>(len)) {
      self->write_failed = true;
      return -1;
    }
    // Comes after the write, so the reader beside the file gets no chunk that the file did not
    // take in full.
    if (self->copy) self->copy(std::string_view(buffer, static_cast<std::size_t>(len)));
    return len;
  }
  static int close(void*) { return 0; }  // the file is closed by its owner

  ~Output() {
    // The writer goes before the file: freeing it can still push buffered text through write(),
    // which needs the file open.
    if (writer != nullptr) xmlFreeTextWriter(writer);
    if (file != nullptr) std::fclose(file);
  }
};

XmlWriter::XmlWriter() = default;
XmlWriter::~XmlWriter() { abandon(); }

// Returns false so that a caller can write `call >= 0 || fail(...)`.
bool XmlWriter::fail(Fault fault) {
  fault_ = fault;
  abandon();
  return false;
}

void XmlWriter::abandon() {
  // The file is closed before it is removed, since Windows does not remove a file that is open
  // this way.
  out_.reset();
  if (!temporary_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
    temporary_.clear();
  }
}

bool XmlWriter::create(const std::filesystem::path& target, Options options) {
  start_xml_library();
  abandon();
  fault_ = Fault::None;
  target_ = target;
  sync_ = options.sync;
  out_ = std::make_unique<Output>();
  out_->copy = std::move(options.copy);
  // The "x" mode makes fopen fail when the name exists, so a name taken by another run leads to a
  // new attempt, 16 at most.
  for (int attempt = 0; attempt < 16 && out_->file == nullptr; ++attempt) {
    temporary_ = temporary_beside(target);
    out_->file = std::fopen(temporary_.string().c_str(), "wbx");
  }
  if (out_->file == nullptr) {
    // No file was made under the last name tried, so abandon() must not remove what stands there:
    // it may be another run's.
    temporary_.clear();
    return fail(Fault::Create);
  }
  return start_document(options);
}

bool XmlWriter::create_in_memory(Options options) {
  start_xml_library();
  abandon();
  fault_ = Fault::None;
  target_.clear();
  sync_ = false;
  // `file` stays null, which is what sends write() to the string.
  out_ = std::make_unique<Output>();
  return start_document(options);
}

bool XmlWriter::start_document(const Options& options) {
  // No encoder is given here; starting the document sets it from options.encoding.
  xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(&Output::write, &Output::close, out_.get(), nullptr);
  if (buffer == nullptr) return fail(Fault::Memory);
  out_->writer = xmlNewTextWriter(buffer);  // owns the buffer from here on
  if (out_->writer == nullptr) {
    // Without a writer nobody else owns the buffer, so it is closed here. Output::close() leaves
    // the file alone.
    xmlOutputBufferClose(buffer);
    return fail(Fault::Memory);
  }
  xmlTextWriterPtr w = out_->writer;
  if (xmlTextWriterSetIndent(w, 1) < 0 || xmlTextWriterSetIndentString(w, BAD_CAST "  ") < 0 ||
      xmlTextWriterStartDocument(w, "1.0", options.encoding, nullptr) < 0)
    return fail(Fault::Write);
  return true;
}

bool XmlWriter::comment(std::string_view text) {
  if (!out_) return false;
  return xmlTextWriterWriteComment(out_->writer, xml_text(std::string(text))) >= 0 || fail(Fault::Write);
}

bool XmlWriter::start(std::string_view name) {
  if (!out_) return false;
  return xmlTextWriterStartElement(out_->writer, xml_text(std::string(name))) >= 0 || fail(Fault::Write);
}

// Must follow start() before any content: once the start tag is closed libxml2 refuses the
// attribute, and the document is dropped.
bool XmlWriter::attribute(std::string_view name, std::string_view value) {
  if (!out_) return false;
  return xmlTextWriterWriteAttribute(out_->writer, xml_text(std::string(name)), xml_text(std::string(value))) >= 0 ||
         fail(Fault::Write);
}

bool XmlWriter::element(std::string_view name, std::string_view value) {
  if (!out_) return false;
  return xmlTextWriterWriteElement(out_->writer, xml_text(std::string(name)), xml_text(std::string(value))) >= 0 ||
         fail(Fault::Write);
}

bool XmlWriter::text(std::string_view value) {
  if (!out_) return false;
  return xmlTextWriterWriteString(out_->writer, xml_text(std::string(value))) >= 0 || fail(Fault::Write);
}

// Nothing is escaped, so the value must already be well-formed markup at this place.
bool XmlWriter::raw(std::string_view value) {
  if (!out_) return false;
  return xmlTextWriterWriteRaw(out_->writer, xml_text(std::string(value))) >= 0 || fail(Fault::Write);
}

// One end() too many is refused by libxml2 and drops the document.
bool XmlWriter::end() {
  if (!out_) return false;
  return xmlTextWriterEndElement(out_->writer) >= 0 || fail(Fault::Write);
}

std::optional<std::string> XmlWriter::finish() {
  if (!out_ || out_->file != nullptr) return std::nullopt;
  xmlTextWriterPtr w = out_->writer;
  if (xmlTextWriterEndDocument(w) < 0 || xmlTextWriterFlush(w) < 0) {
    fail(Fault::Write);
    return std::nullopt;
  }
  // Taken out only after the flush, which brings the last buffered text into `memory`, and before
  // the reset destroys it.
  std::string text = std::move(out_->memory);
  out_.reset();
  return text;
}

bool XmlWriter::commit(const std::function<bool(const std::filesystem::path& written)>& accept) {
  if (!out_ || out_->file == nullptr) return false;
  xmlTextWriterPtr w = out_->writer;
  if (xmlTextWriterEndDocument(w) < 0 || xmlTextWriterFlush(w) < 0 || out_->write_failed) return fail(Fault::Write);
  // Freed before the file is flushed and closed, so that nothing libxml2 still holds arrives too
  // late.
  xmlFreeTextWriter(w);
  out_->writer = nullptr;
  bool written = std::fflush(out_->file) == 0;
  if (sync_) {
    // On disk before it takes the old file's place: a crash leaves the old file or the new one.
#if defined(_WIN32)
    written = written && _commit(_fileno(out_->file)) == 0;
#else
    written = written && ::fsync(fileno(out_->file)) == 0;
#endif
  }
  // fclose stands first so that the file is closed even when an earlier step failed.
  written = std::fclose(out_->file) == 0 && written;
  // Keeps the destructor of Output from closing the file a second time.
  out_->file = nullptr;
  if (!written || out_->write_failed) return fail(Fault::Write);
  if (accept && !accept(temporary_)) return fail(Fault::Refused);
  std::error_code ec;
  // The temporary file lies beside the target, so this is a rename within one directory and not a
  // copy.
  std::filesystem::rename(temporary_, target_, ec);
  if (ec) return fail(Fault::Replace);
  // The name is given up now; a later abandon() must not remove anything under it.
  temporary_.clear();
  out_.reset();
  return true;
}

}  // namespace rt::office
