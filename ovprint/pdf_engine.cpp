/*
 * Brings a PDF that was written under a job name in the PDF folder to the path in BST::EXPORT. The
 * move is tried at once, and only when it fails does a process window open whose work waits and
 * tries again. That work reports through a string: empty when the file has been moved, otherwise
 * the reason it was not.
 */
#include "ovprint/pdf_engine.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovprint/document_frame.h"
#include "ovprint/ovprint.h"
#include "runtime/core/messages.h"
#include "runtime/ui/kit/process_window.h"

namespace ovprint {

namespace fs = std::filesystem;

namespace {

// At the usual interval this makes about ten seconds of waiting before the question, on top of the
// one try made before the window opens.
constexpr int tries_before_asking = 5;
// Atomic, so the waiting work can read it while another thread sets a new interval.
std::atomic<std::chrono::milliseconds::rep> g_interval{2000};

constexpr std::string_view not_ready = "PDF (nog) niet gereed, wilt u wachten?";

// Moves the file over the target (replacing it); across file systems as a copy that is then
// removed. False while the file is not there (or cannot be moved yet).
bool move_over(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return false;
  // A rename replaces an existing target in one step but fails between file systems. Then the copy
  // goes to a ".part" file beside the target first, so a half-written PDF never stands under the
  // final name.
  fs::rename(source, target, ec);
  if (!ec) return true;
  const fs::path part = target.string() + ".part";
  if (!fs::copy_file(source, part, fs::copy_options::overwrite_existing, ec)) return false;
  fs::rename(part, target, ec);
  if (ec) {
    fs::remove(part, ec);
    return false;
  }
  // The PDF is in place by now, so a source that cannot be removed does not turn the result into a
  // failure.
  fs::remove(source, ec);
  return true;
}

void refuse(std::string text) {
  rt::message_service()->show({.title = "PDF", .text = std::move(text), .icon = rt::MessageIcon::Stop});
}

}  // namespace

std::chrono::milliseconds set_pdf_retry_interval(std::chrono::milliseconds interval) {
  return std::chrono::milliseconds(g_interval.exchange(interval.count()));
}

}  // namespace ovprint

std::uint8_t CHECKPDFENGINE() { return 0; }

std::uint8_t REPLACEPDF(std::string_view document_name) {
  namespace fs = std::filesystem;
  namespace ui = rt::ui;
  const std::string name = ovprint::clip(document_name);
  // The job name comes from the document; it names a file in the PDF folder, never another folder.
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name == "." || name == ".." ||
      name.find('\0') != std::string::npos) {
    ovprint::refuse("De documentnaam \"" + name + "\" is geen geldige bestandsnaam voor de PDF.");
    return 1;
  }
  const std::string folder = ovprint::clip(GLO::PDFMAP.get());
  const std::string target = ovprint::clip(BST::EXPORT);
  if (folder.empty() || target.empty()) {
    ovprint::refuse("Er is geen map voor de PDF-printer of geen naam voor de PDF opgegeven.");
    return 1;
  }
  const fs::path source = fs::path(folder) / (name + ".pdf");
  if (ovprint::move_over(source, target)) return 0;

  ui::ProcessWindowDecl d{.procedure = "REPLACEPDF",
                          .caption = "PDF",
                          .start_text = "Wachten",
                          .again_text = "Wachten",
                          .start_at_once = true,
                          .tick = 25,
                          .ceiling = 90,
                          .busy_status = "Wachten op " + source.filename().string(),
                          .failed_status = std::string(ovprint::not_ready),
                          .stopped_status = {},
                          .stop_title = "Bevestiging",
                          .stop_question = "Wilt u stoppen met wachten op de PDF?",
                          .failure_title = "Bevestiging",
                          .failure_lead = {},
                          .ask_again = true};
  d.prepare = [&source, &target](ui::Window&) -> ui::ProcessWork {
    // The work gets its own copies of both paths, so it does not depend on the references that
    // prepare holds.
    return {.run = [source, target = fs::path(target)](const std::atomic<bool>& stop) -> std::string {
              for (int n = 0; n < ovprint::tries_before_asking; ++n) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ovprint::g_interval.load());
                // The wait is cut into slices of 10 ms so that a stop is noticed quickly. The
                // interval is read again for each try.
                while (std::chrono::steady_clock::now() < until) {
                  if (stop) return "gestopt";
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                if (ovprint::move_over(source, target)) return {};
              }
              return std::string(ovprint::not_ready);
            },
            .refusal = {}};
  };
  // Only completed work counts as moved; however else the window ends, the caller gets 1.
  return ui::run_process_window(d, {.settings = Ovprint::settings()}) == ui::Response::Completed ? 0 : 1;
}
