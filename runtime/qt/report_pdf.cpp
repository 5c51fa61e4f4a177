#include "runtime/qt/report_pdf.h"

#include <QDateTime>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "runtime/qt/report_paint.h"

namespace rt::qt {
namespace {

QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

QPageLayout layout_of(const report::Page& page) {
  const bool landscape = page.width > page.height;
  const double w = (landscape ? page.height : page.width) / 1000.0;
  const double h = (landscape ? page.width : page.height) / 1000.0;
  return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Inch, QString(), QPageSize::FuzzyMatch),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

std::string cannot_write(const std::filesystem::path& file) {
  return "Het PDF-bestand " + file.string() + " kan niet worden geschreven.";
}

// A PDF text string: UTF-16 with its byte order mark, in hexadecimal, so any character and
// any bracket in the text stay as they are.
std::string pdf_text(const std::string& utf8) {
  const QString text = QString::fromStdString(utf8);
  std::string out = "<FEFF";
  char hex[5];
  for (QChar c : text) {
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c.unicode()));
    out += hex;
  }
  out += '>';
  return out;
}

std::string pdf_date(const QDateTime& t) {
  const int offset = t.offsetFromUtc() / 60;
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d'%02d'", offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
  return "(D:" + t.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() + zone + ")";
}

// The text after `key` in a dictionary: the digits of a number, "n g R" of a reference, or
// "[...]" of an array; empty when the key is missing or something else follows it.
std::string value_after(const std::string& text, const std::string& key) {
  std::size_t at = text.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at < text.size() && text[at] == '[') {
    const std::size_t end = text.find(']', at);
    return end == std::string::npos ? std::string() : text.substr(at, end - at + 1);
  }
  std::size_t end = at;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end == at) return {};
  const std::string number = text.substr(at, end - at);
  // A reference: a second number and R.
  std::size_t i = end;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t j = i;
  while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
  if (j > i) {
    std::size_t k = j;
    while (k < text.size() && text[k] == ' ') ++k;
    if (k < text.size() && text[k] == 'R') return number + " " + text.substr(i, j - i) + " R";
  }
  return number;
}

}  // namespace

PdfSink::PdfSink(std::filesystem::path file, report::DocumentInfo info)
    : file_(std::move(file)), info_(std::move(info)), pages_(std::make_unique<PagePainter>()) {
  QFile probe(q(file_));
  if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    error_ = cannot_write(file_);
    ended_ = true;  // nothing of ours to clean up
    return;
  }
  probe.close();
  writer_ = std::make_unique<QPdfWriter>(q(file_));
  writer_->setResolution(1000);
  writer_->setTitle(QString::fromStdString(info_.title));
  writer_->setCreator(QString::fromStdString(info_.creator));
}

PdfSink::~PdfSink() {
  if (!ended_) abort();
}

void PdfSink::add(report::Page page) {
  if (ended_ || !error_.empty()) return;
  const QPageLayout layout = layout_of(page);
  if (!started_) {
    writer_->setPageLayout(layout);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get())) {
      error_ = cannot_write(file_);
      return;
    }
    started_ = true;
  } else {
    if (!writer_->pageLayout().isEquivalentTo(layout)) writer_->setPageLayout(layout);
    writer_->newPage();
  }
  pages_->paint(*painter_, page);
}

bool PdfSink::finish() {
  if (ended_) return error_.empty();
  if (!error_.empty()) {
    abort();
    return false;
  }
  if (!started_) {  // no pages: still a valid file, of one empty page
    painter_ = std::make_unique<QPainter>();
    started_ = painter_->begin(writer_.get());
  }
  const bool written = started_ && painter_->end();
  painter_.reset();
  writer_.reset();  // closes the file
  ended_ = true;
  if (!written || !set_pdf_info(file_, info_)) {
    error_ = cannot_write(file_);
    return false;
  }
  return true;
}

void PdfSink::abort() {
  if (ended_) return;
  if (painter_ && painter_->isActive()) painter_->end();
  painter_.reset();
  writer_.reset();
  ended_ = true;
  std::error_code ec;
  std::filesystem::remove(file_, ec);
}

bool set_pdf_info(const std::filesystem::path& file, const report::DocumentInfo& info) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  if (!f) return false;
  f.seekg(0, std::ios::end);
  const std::streamoff size = f.tellg();
  if (size <= 0) return false;
  const std::streamoff tail_size = std::min<std::streamoff>(size, 16384);
  std::string tail(static_cast<std::size_t>(tail_size), '\0');
  f.seekg(size - tail_size);
  f.read(tail.data(), tail_size);
  if (!f) return false;

  // The last trailer names the catalogue and the number of objects; an update continues it.
  const std::size_t startxref = tail.rfind("startxref");
  const std::size_t trailer = tail.rfind("trailer", startxref);
  if (startxref == std::string::npos || trailer == std::string::npos) return false;
  const std::string dictionary = tail.substr(trailer, startxref - trailer);
  const std::string objects_text = value_after(dictionary, "/Size");
  const std::string root = value_after(dictionary, "/Root");
  const std::string previous = value_after(tail.substr(startxref), "startxref");
  if (objects_text.empty() || root.find('R') == std::string::npos || previous.empty()) return false;
  const long long objects = std::stoll(objects_text);
  const std::string ids = value_after(dictionary, "/ID");
  const std::string id = ids.empty() ? std::string() : " /ID " + ids;

  std::string entries;
  const std::pair<const char*, const std::string*> texts[] = {
      {"Title", &info.title},       {"Subject", &info.subject}, {"Author", &info.author},
      {"Keywords", &info.keywords}, {"Creator", &info.creator}, {"Producer", &info.producer},
  };
  for (const auto& [key, value] : texts)
    if (!value->empty()) entries += "/" + std::string(key) + " " + pdf_text(*value) + "\n";
  const std::string now = pdf_date(QDateTime::currentDateTime());
  entries += "/CreationDate " + now + "\n/ModDate " + now + "\n";

  std::string update = tail.back() == '\n' ? std::string() : std::string("\n");
  const long long object_at = static_cast<long long>(size) + static_cast<long long>(update.size());
  update += std::to_string(objects) + " 0 obj\n<<\n" + entries + ">>\nendobj\n";
  const long long xref_at = static_cast<long long>(size) + static_cast<long long>(update.size());
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", object_at);
  update += "xref\n0 1\n0000000000 65535 f \n" + std::to_string(objects) + " 1\n" + entry;
  update += "trailer\n<< /Size " + std::to_string(objects + 1) + " /Root " + root + " /Info " +
            std::to_string(objects) + " 0 R /Prev " + previous + id + " >>\nstartxref\n" +
            std::to_string(xref_at) + "\n%%EOF\n";
  f.clear();
  f.seekp(0, std::ios::end);
  f.write(update.data(), static_cast<std::streamsize>(update.size()));
  f.flush();
  return static_cast<bool>(f);
}

}  // namespace rt::qt
