#pragma once
// A preview's pages written into a PDF file of their own while the report is still running,
// on a thread of its own: what "Opslaan als PDF" then has to do is end that file and copy it,
// not write every page after the last row (on a long list a tenth to a third of a second, the
// pages read back from the page store and packed). The file is the PDF writer's as the preview
// would write it; its date and identifier are made when it is ended, at the save. Nothing is
// kept but a few pages on their way: memory stays flat with the rows. A preview closed without
// saving removes the file.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/report/pages.h"
#include "runtime/report/report.h"

namespace rt::report {

class Devices;

class PdfAhead {
public:
  // Null where the devices write no PDF ahead (Devices::pdf_ahead), or the file cannot be made.
  // The file goes to `folder`, or to the system's temporary folder when it is empty.
  static std::shared_ptr<PdfAhead> start(Devices& devices, const DocumentInfo& info,
                                         const std::filesystem::path& folder);
  ~PdfAhead();
  PdfAhead(const PdfAhead&) = delete;
  PdfAhead& operator=(const PdfAhead&) = delete;

  // A finished page, in order, from the report's thread: it waits while a few pages wait, so
  // that a writer behind the report holds no more than those.
  void add(std::shared_ptr<const Page> page);
  // After the last page.
  void end();
  // The file with `pages` pages as `file`: ends the file written ahead (once) and copies it.
  // False when it cannot serve (it failed, or holds another number of pages, or the copy
  // failed): the caller then writes the pages itself, as without it.
  bool save_as(const std::filesystem::path& file, int pages);

private:
  PdfAhead(std::unique_ptr<PageSink> sink, std::filesystem::path file);
  void write();

  std::unique_ptr<PageSink> sink_;
  const std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<const Page>> waiting_;
  int written_ = 0;      // pages handed to the sink
  bool ended_ = false;   // no more pages come
  bool stopping_ = false;
  bool idle_ = true;     // the writer holds no page
  bool finished_ = false, ok_ = false;
  std::thread writer_;
};

}  // namespace rt::report
