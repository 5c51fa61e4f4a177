#pragma once
// Where finished pages go. The engine hands each page over as soon as it is complete: a
// streaming sink (PDF file, printer) writes it and lets it go, so a long report never holds
// its pages in memory; the page store keeps them for the preview, beyond a few in a temporary
// file.

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/report/page.h"

namespace rt::report {

// A temporary file's name in `folder` that no other file of this or another process is given:
// a random part per process, a count per call ("ovrim-<stem>-<random>-<count><extension>").
std::filesystem::path unique_file(const std::filesystem::path& folder, const std::string& stem,
                                  const std::string& extension);

class PageSink {
public:
  virtual ~PageSink();
  // A finished page, in order.
  virtual void add(Page page) = 0;
  // The same for a page kept elsewhere too (a report's stored pages sent on): a sink that
  // only reads its pages holds it as it is instead of a copy.
  virtual void add(const std::shared_ptr<const Page>& page);
  // After the last page: ends the output. False when it failed (the output says why in
  // error()); the pages may then be incomplete.
  virtual bool finish();
  // Ends the output without finishing it: a file being written is removed, a print job is
  // dropped.
  virtual void abort();
  // Why the output failed, in Dutch for the user; empty while it has not.
  virtual std::string error() const;
};

// Keeps the pages of a report for its preview and for printing or saving them from there. The
// first pages stay in memory; once there are more than `in_memory`, the further ones are
// written to a temporary file and read back when asked for. Safe to read from one thread
// (the front end's) while another adds.
class PageStore final : public PageSink {
public:
  // The file goes to `folder`, or to the system's temporary folder when it is empty. When the
  // file cannot be written, pages stay in memory: they are never lost.
  explicit PageStore(int in_memory = 50, std::filesystem::path folder = {});
  ~PageStore() override;
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  void add(Page page) override;
  void add(const std::shared_ptr<const Page>& page) override;
  int count() const;
  // The page at index i (0 is page 1); std::out_of_range for an index beyond count().
  std::shared_ptr<const Page> page(int i) const;
  // Whether some pages live in the temporary file.
  bool spilled() const;
  // Every page, in order, into `sink` (not finished). The pages read back from the file are
  // decoded on a few threads ahead of the sink: on a long report that is as much work as a
  // file's own.
  void send(PageSink& sink) const;

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rt::report
