// Where pages go: the page store of the preview, the print job's outputs and the preview
// window, driven headless the way a user works it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/messages.h"
#include "runtime/core/settings_store.h"
#include "runtime/report/preview.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/driver.h"
#include "tests/report_fixture.h"
#include "tests/temp_folder.h"

namespace rt::report {
namespace {

using fixture::KeepPages;

// Builds a page holding one text, line, box, image and link. The number goes into the text as well
// as the page, so two pages from different numbers compare unequal. The text has to stay the first
// item: other tests take it out with std::get<TextItem>(items[0]), which throws on another kind.
Page sample_page(int number) {
  Page p{.number = number, .width = 8268, .height = 11693};
  p.items.emplace_back(TextItem{.box = {100, 200, 3000, 166}, .text = "Pagina " + std::to_string(number) + " – één",
                                .font = {.family = "Arial", .size = 10, .bold = true}, .align = Align::Right,
                                .colour = 0x0000FF});
  p.items.emplace_back(LineItem{.x1 = 0, .y1 = 500, .x2 = 7000, .y2 = 500, .pen = 10});
  p.items.emplace_back(BoxItem{.box = {0, 600, 7000, 300}, .pen = 5, .border = no_colour, .fill = 0xDDDDDD});
  // A box starting left of the page edge sends a negative coordinate through the store and the
  // encoding.
  p.items.emplace_back(ImageItem{.box = {-50, 1000, 1000, 500}, .file = "logo.png"});
  p.items.emplace_back(LinkItem{.box = {100, 1600, 2000, 166}, .uri = "https://betaal.example/f7?a=(1)"});
  return p;
}

using ovtest::TempFolder;

TEST(PageStore, PagesBeyondTheFirstLiveInATemporaryFileAndReadBackTheSame) {
  TempFolder folder;
  std::vector<Page> pages;
  {
    // Two pages may stay in memory, so ten force the store to its file. The inner block ends the
    // store's life before the folder is checked for being empty.
    PageStore store(2, folder.path());
    for (int i = 1; i <= 10; ++i) {
      pages.push_back(sample_page(i));
      store.add(pages.back());
    }
    EXPECT_EQ(store.count(), 10);
    EXPECT_TRUE(store.spilled());
    // Indexes count from 0 while page numbers count from 1, so index 9 must give page 10. The
    // order jumps back and forth, visits every page and asks for 9 and 3 twice, so reading cannot
    // lean on the order of writing.
    for (int i : {9, 0, 3, 9, 4, 1, 8, 7, 6, 5, 2, 3}) EXPECT_EQ(*store.page(i), pages[static_cast<std::size_t>(i)]) << i;
    EXPECT_THROW(store.page(10), std::out_of_range);
    EXPECT_FALSE(std::filesystem::is_empty(folder.path()));
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "the store removes its file";
}

// Pages are written in batches: pages read back while others are added come from the file and
// from the batch not yet written alike.
TEST(PageStore, LargePagesReadBackTheSameWhileMoreAreAdded) {
  // Declared before the store, so destroyed after it: the store can still remove its file while
  // the folder exists.
  TempFolder folder;
  PageStore store(1, folder.path());
  std::vector<Page> pages;
  for (int i = 1; i <= 12; ++i) {
    Page p = sample_page(i);
    // The lengths go up and down instead of growing evenly: 40001, 80001, then 120000 % 90000 + 1
    // = 30001, and a single character for page 9. The letter changes with the page too, so a page
    // read from the wrong place in the file shows up as a difference.
    std::get<TextItem>(p.items[0]).text = std::string(static_cast<std::size_t>(40000 * i % 90000 + 1), 'a' + i);
    // The copy for comparison is taken before the page is moved into the store; the other way
    // round it would be a moved-from page.
    pages.push_back(p);
    store.add(std::move(p));
    // Reads the first page, one from the middle and the one just added. At i = 12 these are
    // indexes 0, 6 and 11, at i = 1 all three are index 0.
    for (int j : {0, i / 2, i - 1}) ASSERT_EQ(*store.page(j), pages[static_cast<std::size_t>(j)]) << i << " " << j;
  }
  EXPECT_TRUE(store.spilled());
  EXPECT_FALSE(std::filesystem::is_empty(folder.path()));
  for (int i = 11; i >= 0; --i) EXPECT_EQ(*store.page(i), pages[static_cast<std::size_t>(i)]) << i;
  // Sent on, decoded ahead on other threads: every page once, in order, whether it is kept in
  // memory, read back last, in the file or in the batch still to be written.
  store.add(pages.emplace_back(sample_page(13)));
  KeepPages sent;
  store.send(sent);
  EXPECT_EQ(sent.pages, pages);
  // Sending passes the pages on but does not end the output; calling finish() is left to the
  // caller, who may still want to add or abort.
  EXPECT_FALSE(sent.finished);
}

TEST(PageStore, PagesStayInMemoryWhenTheFileCannotBeMade) {
  // The parent folders do not exist, so no file can be opened there. The limit of one page then
  // gives way: losing pages would be worse than holding them, and index 2 still reads back.
  PageStore store(1, "/nonexistent/folder/for/pages");
  for (int i = 1; i <= 3; ++i) store.add(sample_page(i));
  EXPECT_FALSE(store.spilled());
  EXPECT_EQ(*store.page(2), sample_page(3));
}

TEST(PageEncoding, RoundTripsEveryKindOfItemAndRefusesDamagedBytes) {
  Page page = sample_page(7);
  // Texts in the font of the text before them and in another one, and numbers at the ends of
  // their range.
  page.items.emplace_back(TextItem{.box = {0, 400, 10, 166}, .text = "zelfde letter",
                                   .font = std::get<TextItem>(page.items[0]).font});
  // The extremes of a 32-bit number, an empty text and a change of font come together here; the
  // text after it keeps this font but has a length that does not fit in one byte.
  page.items.emplace_back(TextItem{.box = {INT32_MIN, INT32_MAX, -1, 0}, .text = "",
                                   .font = {.family = "DejaVu Sans", .size = 8, .italic = true}, .colour = INT32_MAX});
  page.items.emplace_back(TextItem{.box = {1, 2, 3, 4}, .text = std::string(300, 'x'),
                                   .font = {.family = "DejaVu Sans", .size = 8, .italic = true}, .colour = no_colour});
  // -64 and 63 are the ends of a signed seven-bit number and 64 lies just past them; 8191 is the
  // upper end of a signed fourteen-bit one. Encodings that store small numbers in fewer bytes go
  // wrong at such borders first.
  page.items.emplace_back(LineItem{.x1 = INT32_MIN, .y1 = -64, .x2 = 63, .y2 = 64, .pen = 8191, .colour = INT32_MIN});
  page.items.emplace_back(PolygonItem{.points = {{0, 0}, {INT32_MAX, -5}, {-7, INT32_MIN}}, .pen = 3, .border = 0x123456, .fill = no_colour});
  // A polygon without points: a count of zero must read back as an empty list.
  page.items.emplace_back(PolygonItem{});
  const std::string bytes = encode_page(page);
  // Stops the test on failure, because the damage below is done to these bytes and says nothing if
  // the whole ones do not decode.
  ASSERT_EQ(decode_page(bytes), page);
  // Each shorter prefix, the empty one at cut 0 included, must be refused rather than give a page
  // with fewer items. The loop stops short of the full length, which is valid.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(decode_page(bytes.substr(0, cut))) << cut;
  // Decoding has to use up the bytes exactly; one left over is refused like one too few.
  EXPECT_FALSE(decode_page(bytes + "x"));
  Page no_items = page;
  no_items.items.clear();
  std::string bad_kind = bytes;
  // The length of the same page without items serves as the index of the first item. That relies
  // on the part before the items taking as many bytes for no items as for the eleven here.
  bad_kind[encode_page(no_items).size()] = 9;  // the first item's kind, after the page's own numbers
  EXPECT_FALSE(decode_page(bad_kind));
  // A number of more than 32 bits.
  const std::string too_long = std::string(1, bytes[0]) + "\xFF\xFF\xFF\xFF\x7F" + bytes.substr(2);
  EXPECT_FALSE(decode_page(too_long));
}

// ------------------------------------------------------------------------------------------
// Outputs through devices that keep what they are given.

struct Recorded {
  std::vector<Page> pages;
  bool finished = false;
  bool aborted = false;
  // Filled in by FakeDevices::pdf(), as is info below; for a printer both stay empty and the
  // document's info is found inside the request.
  std::filesystem::path file;
  DocumentInfo info;
  PrinterRequest request;
};

// Passes what a job does on to a Recorded that the test shares. The job owns the sink and may
// destroy it, while the record stays readable through FakeDevices.
class RecordingSink final : public PageSink {
public:
  explicit RecordingSink(std::shared_ptr<Recorded> r) : r_(std::move(r)) {}
  void add(Page page) override { r_->pages.push_back(std::move(page)); }
  bool finish() override {
    r_->finished = true;
    return true;
  }
  void abort() override { r_->aborted = true; }

private:
  std::shared_ptr<Recorded> r_;
};

// A file written ahead: a line a page, and "end" when finished (or nothing then, failing).
class AheadSink final : public PageSink {
public:
  // Opening the stream creates the file at once, before the first page. The file argument has been
  // moved from by then, so the stream is opened with the member file_.
  AheadSink(std::filesystem::path file, bool fails) : file_(std::move(file)), out_(file_), fails_(fails) {}
  void add(Page page) override { out_ << "page " << page.number << "\n"; }
  // On success the stream is closed before returning, so its buffer is on disk when the file is
  // copied. On failure the half-written file is removed and false tells the caller to do without
  // it.
  bool finish() override {
    if (fails_) {
      abort();
      return false;
    }
    out_ << "end\n";
    out_.close();
    return true;
  }
  // Closes first, since some platforms refuse to remove an open file. Removing a file that is
  // already gone is no error for std::filesystem::remove.
  void abort() override {
    out_.close();
    std::filesystem::remove(file_);
  }

private:
  // Must stay declared before out_: members are initialised in order of declaration, and out_
  // opens the path kept here.
  std::filesystem::path file_;
  std::ofstream out_;
  bool fails_;
};

// Stands in for the real PDF, printer and file dialog. Each sink handed out by pdf() or printer()
// gets a fresh record in pdfs or printed, and a refused request adds none, so the sizes of these
// lists tell how many outputs were really started. The public fields below let a test choose what
// succeeds.
class FakeDevices final : public Devices {
public:
  std::unique_ptr<TextMetrics> metrics() override { return std::make_unique<FixedMetrics>(); }
  std::unique_ptr<PageSink> pdf(const std::filesystem::path& file, const DocumentInfo& info, std::string& why) override {
    // Null with a reason in why makes the job fail with that reason as its message, unlike the
    // printer below, which returns null without one and so counts as cancelled.
    if (!pdf_error.empty()) {
      why = pdf_error;
      return nullptr;
    }
    pdfs.push_back(std::make_shared<Recorded>());
    pdfs.back()->file = file;
    pdfs.back()->info = info;
    return std::make_unique<RecordingSink>(pdfs.back());
  }
  std::unique_ptr<PageSink> pdf_ahead(const std::filesystem::path& file, const DocumentInfo& info) override {
    // Null means these devices cannot write ahead; a preview then saves its PDF from the stored
    // pages.
    if (!ahead) return nullptr;
    ahead_files.push_back(file);
    ahead_infos.push_back(info);
    return std::make_unique<AheadSink>(file, ahead_fails);
  }
  std::unique_ptr<PageSink> printer(const PrinterRequest& request, std::string&) override {
    if (printer_cancels) return nullptr;
    printed.push_back(std::make_shared<Recorded>());
    printed.back()->request = request;
    return std::make_unique<RecordingSink>(printed.back());
  }
  std::filesystem::path choose_pdf_file(const std::string& suggested) override {
    suggestions.push_back(suggested);
    return chosen;
  }

  std::string pdf_error;
  bool ahead = false, ahead_fails = false;
  std::vector<std::filesystem::path> ahead_files;
  std::vector<DocumentInfo> ahead_infos;
  bool printer_cancels = false;
  // The answer of the file dialog; left empty, it stands for a user who cancels.
  std::filesystem::path chosen;
  std::vector<std::string> suggestions;
  std::vector<std::shared_ptr<Recorded>> pdfs, printed;
};

class OutputTest : public ::testing::Test {
protected:
  // Devices and message service are set globally, so the previous ones are kept and put back in
  // TearDown; otherwise later tests would run against these fakes.
  void SetUp() override {
    previous_devices_ = set_devices(devices_);
    previous_messages_ = set_message_service(messages_);
  }
  void TearDown() override {
    set_devices(previous_devices_);
    set_message_service(previous_messages_);
  }

  // Three pages of 8 rows each (a page 2000 high without margins, header and footer 200).
  Report three_pages() {
    Report r;
    r.info = {.title = "Landen", .subject = "Landen", .author = "Jan", .creator = "Ovrim", .producer = "Ovrim"};
    // Header and footer leave 1600 for the rows, which is 8 of 200. So 9 rows start a second page
    // and 20 rows make three pages of 8, 8 and 4.
    r.page = PageFormat{.width = 4000, .height = 2000, .left = 0, .top = 0, .right = 0, .bottom = 0};
    r.header = band("HEADER", 200, {text("Landen", {0, 0, 1000, 0})});
    r.footer = band("FOOTER", 200, {page_number("@n~blad: ~_9", {0, 0, 1000, 0})});
    // The band is bound to the fixture's code_, not to a copy: feed() changes it before each row,
    // and it outlives the reports made here.
    r.bands.push_back(band("DETAIL", 200, {value(ui::bind(code_), "", {0, 0, 1000, 0})}));
    return r;
  }
  void feed(PrintJob& job, int rows) {
    for (int i = 1; i <= rows; ++i) {
      code_ = "R" + std::to_string(i);
      job.row();
    }
  }

  std::shared_ptr<FakeDevices> devices_ = std::make_shared<FakeDevices>();
  std::shared_ptr<RecordingMessageService> messages_ = std::make_shared<RecordingMessageService>();
  std::string code_;

private:
  std::shared_ptr<Devices> previous_devices_;
  std::shared_ptr<MessageService> previous_messages_;
};

TEST_F(OutputTest, PdfAndPrinterTakeThePagesAsTheyCome) {
  Report r = three_pages();
  {
    // Opened explicitly here, where the printer job further down leaves that to its first row.
    PrintJob job(r, Output{.to = Destination::Pdf, .file = "/tmp/landen.pdf"});
    ASSERT_TRUE(job.open());
    feed(job, 9);
    ASSERT_EQ(devices_->pdfs.size(), 1u);
    EXPECT_EQ(devices_->pdfs[0]->pages.size(), 1u) << "page 1 went out as soon as row 9 needed page 2";
    EXPECT_EQ(job.finish(), Outcome::Printed);
    // The second page, with one row on it, was still being filled and goes out only when the job
    // finishes.
    EXPECT_EQ(devices_->pdfs[0]->pages.size(), 2u);
    EXPECT_TRUE(devices_->pdfs[0]->finished);
    EXPECT_EQ(devices_->pdfs[0]->file, "/tmp/landen.pdf");
    EXPECT_EQ(devices_->pdfs[0]->info, r.info);
  }
  {
    PrintJob job(r, Output{.to = Destination::Printer, .ask = false, .printer = "Kantoor", .job_name = "Offerte 12"});
    feed(job, 3);  // the first row opens the job
    EXPECT_EQ(job.finish(), Outcome::Printed);
    ASSERT_EQ(devices_->printed.size(), 1u);
    const PrinterRequest& asked = devices_->printed[0]->request;
    EXPECT_FALSE(asked.ask);
    EXPECT_EQ(asked.printer, "Kantoor");
    EXPECT_EQ(asked.job_name, "Offerte 12");
    EXPECT_EQ(asked.info.title, "Landen");
    EXPECT_EQ(devices_->printed[0]->pages.size(), 1u);
  }
  EXPECT_TRUE(messages_->shown().empty());
}

// A run's current printer takes the jobs that name none, on its own thread and for its span.
TEST_F(OutputTest, AJobWithoutAPrinterGoesToTheThreadsCurrentOne) {
  Report r = three_pages();
  // Runs a whole one-row job and returns the printer name that reached the devices, which may
  // differ from the name put in.
  const auto print = [&](std::string printer) {
    PrintJob job(r, Output{.to = Destination::Printer, .ask = false, .printer = std::move(printer)});
    feed(job, 1);
    EXPECT_EQ(job.finish(), Outcome::Printed);
    return devices_->printed.back()->request.printer;
  };
  {
    const CurrentPrinter magazijn("Magazijn");
    EXPECT_EQ(print(""), "Magazijn");
    EXPECT_EQ(print("Kantoor"), "Kantoor");
    // The question mark tells a thread that found no current printer from one that never wrote its
    // answer.
    std::string elsewhere = "?";
    std::thread([&elsewhere] { elsewhere = current_printer(); }).join();
    EXPECT_EQ(elsewhere, "");
  }
  EXPECT_EQ(print(""), "");
}

// A printer that is a PDF file, the print dialog's printing into one, takes the job without its
// dialog as that file; a file that is there already is never written over. Other names, and a
// job that shows its dialog, go to the printers.
TEST_F(OutputTest, APrinterThatIsAPdfFileWritesItOrTheFirstFreeOneBesideIt) {
  const std::filesystem::path folder = ovtest::make_temp_folder("pdfprinter");
  const std::filesystem::path chosen = folder / "dag.pdf";
  // The extension counts in capitals too, but a path without a folder does not, and neither does a
  // bare ".pdf", in which std::filesystem sees a name without an extension.
  const struct {
    std::string printer;
    bool file;
  } names[] = {
      {chosen.string(), true},   {(folder / "DAG.PDF").string(), true}, {"dag.pdf", false},
      {"Kantoor", false},        {(folder / ".pdf").string(), false},   {(folder / "dag.txt").string(), false},
  };
  for (const auto& n : names) EXPECT_EQ(pdf_file_printer(n.printer).has_value(), n.file) << n.printer;

  Report r = three_pages();
  const auto print = [&](std::string printer, bool ask) {
    PrintJob job(r, Output{.to = Destination::Printer, .ask = ask, .printer = std::move(printer)});
    feed(job, 1);
    EXPECT_EQ(job.finish(), Outcome::Printed);
  };
  print(chosen.string(), false);
  // The recording sink writes nothing to disk, so the files that are in the way are made by hand.
  // With dag.pdf and dag-1.pdf taken, the next job must arrive at dag-2.pdf.
  std::ofstream(chosen) << "er al";
  std::ofstream(folder / "dag-1.pdf") << "er ook al";
  {
    const CurrentPrinter dialogs_choice(chosen.string());
    print("", false);
  }
  print(chosen.string(), true);
  ASSERT_EQ(devices_->pdfs.size(), 2u);
  EXPECT_EQ(devices_->pdfs[0]->file, chosen);
  EXPECT_EQ(devices_->pdfs[1]->file, folder / "dag-2.pdf");
  EXPECT_EQ(devices_->pdfs[1]->pages.size(), 1u);
  ASSERT_EQ(devices_->printed.size(), 1u) << "the dialog asks, and starts on the file";
  EXPECT_EQ(devices_->printed[0]->request.printer, chosen.string());
  // The overload with an error code does not throw, so a failing clean-up cannot fail the test.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

TEST_F(OutputTest, CancellingAndFailingOutputsPrintNothing) {
  Report r = three_pages();
  {  // No file named: the user is asked, and cancels.
    PrintJob job(r, Output{.to = Destination::Pdf});
    EXPECT_FALSE(job.open());
    // Rows after a refused opening are accepted and ignored. The single suggestion below shows
    // that they do not ask the user again.
    feed(job, 3);
    EXPECT_EQ(job.finish(), Outcome::Cancelled);
    EXPECT_EQ(devices_->suggestions, (std::vector<std::string>{"Landen.pdf"}));
  }
  {  // The print dialog is cancelled.
    devices_->printer_cancels = true;
    PrintJob job(r, Output{.to = Destination::Printer});
    EXPECT_FALSE(job.open());
    EXPECT_EQ(job.finish(), Outcome::Cancelled);
  }
  EXPECT_TRUE(messages_->shown().empty()) << "cancelling is the user's own choice: no message";
  {  // The file cannot be written: the user is told why.
    devices_->pdf_error = "Het bestand /x/y.pdf kan niet worden geschreven.";
    PrintJob job(r, Output{.to = Destination::Pdf, .file = "/x/y.pdf"});
    // The first of these rows opens the job and fails; the other two must not repeat the message,
    // hence exactly one below.
    feed(job, 3);
    EXPECT_EQ(job.finish(), Outcome::Failed);
    ASSERT_EQ(messages_->shown().size(), 1u);
    EXPECT_EQ(messages_->shown()[0].text, "Het bestand /x/y.pdf kan niet worden geschreven.");
    EXPECT_EQ(messages_->shown()[0].title, "Afdrukken");
  }
  devices_->pdf_error.clear();
  {  // The run is cancelled halfway: the output is dropped.
    PrintJob job(r, Output{.to = Destination::Pdf, .file = "/tmp/half.pdf"});
    // Row 9 sends page 1 out and rows 9 to 12 stand on page 2 when the run is cancelled.
    feed(job, 12);
    job.cancel();
    // If these rows still counted, page 2 would be full after four of them and go out with the
    // next; the record must stay at one page.
    feed(job, 12);
    EXPECT_EQ(job.finish(), Outcome::Cancelled);
    ASSERT_EQ(devices_->pdfs.size(), 1u);
    EXPECT_TRUE(devices_->pdfs[0]->aborted);
    EXPECT_FALSE(devices_->pdfs[0]->finished);
    EXPECT_EQ(devices_->pdfs[0]->pages.size(), 1u);
  }
}

TEST_F(OutputTest, PreviewPagesThroughSavesAsPdfAndPrints) {
  TempFolder folder;
  SettingsStore settings("Ovrimtest", folder.path());
  ui::testing::Driver driver;
  devices_->chosen = folder.path() / "landen.pdf";
  auto run = driver.start("ReportLanden", [&] {
    Report r = three_pages();
    // No destination is named, so the job goes to the preview. One page in memory out of three
    // makes the preview page through a store that uses its file.
    PrintJob job(r, Output{.settings = &settings, .in_memory = 1, .temp_folder = folder.path()});
    feed(job, 20);
    // Does not return until the preview is closed, which is why the report runs under the driver
    // and the test works the window from outside.
    return job.finish();
  });

  ui::testing::Screen preview = run.screen();
  EXPECT_EQ(preview.caption(), "Afdrukvoorbeeld Landen");
  EXPECT_TRUE(preview.snapshot()->placement.maximized);
  EXPECT_EQ(preview.value("?Pagina"), "1");
  EXPECT_EQ(preview.text("?Aantal"), "van 3");
  EXPECT_EQ(preview.value("?Zoom"), "W");
  std::shared_ptr<const PageStore> pages = preview_pages(preview.ref().id());
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->count(), 3);
  EXPECT_TRUE(pages->spilled());
  EXPECT_TRUE(fixture::has_text(*pages->page(2), "blad: 3"));

  // The steps run in order, each from the page the one before left. Next on the last page and
  // Previous on the first stay put, and a number beyond the end, 99, becomes the last page, 3.
  struct Step {
    std::function<void()> act;
    const char* page;
  } steps[] = {
      {[&] { preview.press("?Volgende"); }, "2"},
      {[&] { preview.press("?Laatste"); }, "3"},
      {[&] { preview.press("?Volgende"); }, "3"},
      {[&] { preview.key(ui::plain(ui::KeyCode::PageUp)); }, "2"},
      {[&] { preview.key(ui::ctrl(ui::KeyCode::Home)); }, "1"},
      {[&] { preview.press("?Vorige"); }, "1"},
      {[&] { preview.key(ui::ctrl(ui::KeyCode::End)); }, "3"},
      {[&] { preview.press("?Eerste"); }, "1"},
      {[&] { preview.type("?Pagina", "2"); }, "2"},
      {[&] { preview.type("?Pagina", "99"); }, "3"},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(preview.value("?Pagina"), s.page);
  }
  // Text that is no number is marked invalid, where a number out of range was brought back into
  // it.
  preview.type("?Pagina", "twee");
  EXPECT_TRUE(preview.control("?Pagina").invalid);
  preview.choose("?Zoom", "Hele pagina");
  EXPECT_EQ(preview.value("?Zoom"), "P");

  preview.press("?Pdf");
  ASSERT_EQ(devices_->pdfs.size(), 1u);
  EXPECT_EQ(devices_->pdfs[0]->file, folder.path() / "landen.pdf");
  EXPECT_EQ(devices_->pdfs[0]->pages.size(), 3u);
  EXPECT_TRUE(devices_->pdfs[0]->finished);
  EXPECT_TRUE(preview.open()) << "saving leaves the preview open";

  // The preview opened maximized; this placement must be set before printing closes the window, as
  // it is looked up in the settings at the end.
  preview.resize(WindowPlacement{.x = 10, .y = 20, .width = 800, .height = 600});
  preview.press("?Afdrukken");
  EXPECT_EQ(run.result(), Outcome::Printed);
  ASSERT_EQ(devices_->printed.size(), 1u);
  EXPECT_TRUE(devices_->printed[0]->request.ask);
  // All pages are stored before printing starts, so the request can tell the printer how many
  // there are.
  EXPECT_EQ(devices_->printed[0]->request.pages, 3);
  ASSERT_EQ(devices_->printed[0]->pages.size(), 3u);
  EXPECT_EQ(devices_->printed[0]->pages[2].number, 3);
  // The window's id gives no pages any more once the preview is closed.
  EXPECT_FALSE(preview_pages(preview.ref().id()));
  EXPECT_EQ(settings.fetch_window("Afdrukvoorbeeld"), (WindowPlacement{.x = 10, .y = 20, .width = 800, .height = 600}));
}

// Devices that write a preview's pages into a PDF file as they come: "Opslaan als PDF" copies
// that file, ended once, as often as it is pressed; a file so written that fails is written
// again from the pages as without it; closed, the preview leaves no file of its own behind.
TEST_F(OutputTest, SavingAsPdfCopiesThePagesWrittenAheadAndThePreviewLeavesNoFileBehind) {
  const auto text_of = [](const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing" : "written");
    TempFolder folder;
    devices_->ahead = true;
    devices_->ahead_fails = fails;
    // Both passes share one set of devices, so the records of the first are cleared before the
    // second counts its own.
    devices_->pdfs.clear();
    devices_->ahead_files.clear();
    devices_->chosen = folder.path() / "landen.pdf";
    ui::testing::Driver driver;
    auto run = driver.start("ReportLanden", [&] {
      Report r = three_pages();
      PrintJob job(r, Output{.in_memory = 1, .temp_folder = folder.path()});
      feed(job, 20);
      return job.finish();
    });
    ui::testing::Screen preview = run.screen();
    ASSERT_EQ(devices_->ahead_files.size(), 1u);
    EXPECT_EQ(devices_->ahead_files[0].parent_path(), folder.path());
    EXPECT_EQ(devices_->ahead_infos[0].title, "Landen");
    preview.press("?Pdf");
    if (fails) {
      // The file written ahead is gone after its failed finish, so the stored pages are sent to an
      // ordinary PDF output instead.
      ASSERT_EQ(devices_->pdfs.size(), 1u);
      EXPECT_EQ(devices_->pdfs[0]->pages.size(), 3u);
      EXPECT_TRUE(devices_->pdfs[0]->finished);
    } else {
      EXPECT_TRUE(devices_->pdfs.empty());
      EXPECT_EQ(text_of(devices_->chosen), "page 1\npage 2\npage 3\nend\n");
      // With the first copy removed, the second press has to produce the file anew. A single "end"
      // in it again shows that the source was not finished twice.
      std::filesystem::remove(devices_->chosen);
      preview.press("?Pdf");
      EXPECT_EQ(text_of(devices_->chosen), "page 1\npage 2\npage 3\nend\n");
      EXPECT_TRUE(devices_->pdfs.empty());
    }
    preview.press("?Sluiten");
    // Closing after a save counts as printed; the next test closes without any output and gets
    // Cancelled.
    EXPECT_EQ(run.result(), Outcome::Printed);
    EXPECT_FALSE(std::filesystem::exists(devices_->ahead_files[0]));
  }
  devices_->ahead = false;
}

TEST_F(OutputTest, ClosingThePreviewWithoutPrintingCancels) {
  ui::testing::Driver driver;
  auto run = driver.start("ReportLanden", [&] {
    Report r = three_pages();
    PrintJob job(r, Output{});
    // Finishing without a single row still makes one page, with header and footer, so the preview
    // has something to show.
    return job.finish();
  });
  ui::testing::Screen preview = run.screen();
  EXPECT_EQ(preview.text("?Aantal"), "van 1");
  preview.press("?Sluiten");
  EXPECT_EQ(run.result(), Outcome::Cancelled);
  EXPECT_TRUE(devices_->printed.empty());
}

}  // namespace
}  // namespace rt::report
