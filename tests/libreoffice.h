#pragma once
// The word processor as a test tool: documents that tests write as flat XML (.fodt) are turned
// into the packages a user would hand us (.docx, .odt), and what the program wrote is turned
// into a PDF whose text pdftotext reads back. Each conversion starts the word processor, which
// takes seconds: convert several files in one call.
//
// The word processor runs headless with a profile of its own inside the test's folder, so it
// works as root, without a display and beside a running copy of the user's own. Header only.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ovtest {

namespace lo_detail {

inline std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// The command's standard output (its errors too when `with_errors`); empty when it could not run.
inline std::string run(const std::string& command, int* status = nullptr) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
  const int rc = pclose(pipe.release());
  if (status) *status = rc;
  return out;
}

}  // namespace lo_detail

// Whether the word processor and pdftotext are installed.
inline bool have_soffice() {
  int status = 0;
  lo_detail::run("command -v soffice >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1", &status);
  return status == 0;
}

// The spreadsheet program of the office suite: the packages list brings only the word
// processor, so a machine may run soffice and still not read a workbook.
inline bool have_soffice_calc() {
  return have_soffice() && std::filesystem::exists("/usr/lib/libreoffice/program/libsclo.so");
}

// Converts `files` to `format` ("docx", "odt", "pdf") into `out_folder`, each keeping its name
// with the new extension, in one run of the word processor whose profile lives in
// `work_folder`/lo-profile. The word processor's output when a converted file is missing.
inline std::string soffice_convert(const std::vector<std::filesystem::path>& files, const std::string& format,
                                   const std::filesystem::path& out_folder,
                                   const std::filesystem::path& work_folder) {
  namespace fs = std::filesystem;
  const fs::path profile = fs::absolute(work_folder / "lo-profile");
  std::string command = "cd " + lo_detail::quote(work_folder.string()) +
                        " && HOME=" + lo_detail::quote(work_folder.string()) +
                        " SAL_USE_VCLPLUGIN=svp timeout 300 soffice --headless --invisible --norestore --nologo"
                        " --nodefault --nolockcheck -env:UserInstallation=file://" +
                        profile.string() + " --convert-to " + format + " --outdir " +
                        lo_detail::quote(out_folder.string());
  for (const fs::path& f : files) command += " " + lo_detail::quote(fs::absolute(f).string());
  command += " 2>&1";
  const std::string log = lo_detail::run(command);
  std::error_code ec;
  for (const fs::path& f : files) {
    fs::path result = out_folder / f.filename();
    result.replace_extension("." + format);
    if (!fs::exists(result, ec)) return "no " + result.string() + ":\n" + log;
  }
  return {};
}

// The text of a PDF in reading layout; pages `first`..`last` (1-based) when given, each page
// ended by a form feed.
inline std::string pdf_text(const std::filesystem::path& pdf, int first = 0, int last = 0) {
  std::string command = "pdftotext -layout";
  if (first > 0) command += " -f " + std::to_string(first);
  if (last > 0) command += " -l " + std::to_string(last);
  return lo_detail::run(command + " " + lo_detail::quote(pdf.string()) + " - 2>/dev/null");
}

// The number of pages of a PDF (0 when it cannot be read).
inline int pdf_pages(const std::filesystem::path& pdf) {
  const std::string info = lo_detail::run("pdfinfo " + lo_detail::quote(pdf.string()) + " 2>/dev/null");
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// The words of a PDF with their boxes, as pdftotext -bbox gives them: page by page.
struct PdfWord {
  int page;
  double x_min, y_min, x_max, y_max;
  std::string text;
};

inline std::vector<PdfWord> pdf_words(const std::filesystem::path& pdf) {
  const std::string html = lo_detail::run("pdftotext -bbox " + lo_detail::quote(pdf.string()) + " - 2>/dev/null");
  std::vector<PdfWord> words;
  int page = 0;
  for (std::size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
    if (html.compare(at, 5, "<page") == 0) {
      ++page;
      continue;
    }
    if (html.compare(at, 5, "<word") != 0) continue;
    PdfWord w{page, 0, 0, 0, 0, {}};
    auto number = [&](const char* key) {
      const std::size_t k = html.find(key, at);
      return k == std::string::npos ? 0.0 : std::atof(html.c_str() + k + std::string_view(key).size());
    };
    w.x_min = number("xMin=\"");
    w.y_min = number("yMin=\"");
    w.x_max = number("xMax=\"");
    w.y_max = number("yMax=\"");
    const std::size_t open = html.find('>', at);
    const std::size_t close = html.find("</word>", open);
    if (open == std::string::npos || close == std::string::npos) break;
    w.text = html.substr(open + 1, close - open - 1);
    words.push_back(std::move(w));
  }
  return words;
}

}  // namespace ovtest
