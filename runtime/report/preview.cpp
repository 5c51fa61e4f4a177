/*
 * Shows a report's stored pages in a window and prints or saves them from there. show_preview()
 * builds the window's spec around a shared page number and zoom and runs PreviewWindow on it;
 * buttons, keys and the page entry change that number, which the window then displays. A registry
 * guarded by a mutex links a window's id to its pages from init() to kill(), so that another
 * thread can find them through preview_pages(). Printing and saving send the store's pages into a
 * new sink, unless a PDF written ahead can be copied.
 */
#include "runtime/report/preview.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <utility>

#include "runtime/core/settings_store.h"
#include "runtime/report/devices.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace rt::report {
namespace {

std::mutex registry_mutex;
// Callers hold registry_mutex while they use the map. Its weak pointers do not keep a closed
// preview's pages in memory.
std::map<ui::WindowId, std::weak_ptr<const PageStore>>& registry() {
  static std::map<ui::WindowId, std::weak_ptr<const PageStore>> shown;
  return shown;
}

// What the preview's controls show: the page (from 1) and the zoom.
struct Shown {
  int page = 1;
  std::string zoom = "W";
};

class PreviewWindow final : public ui::WindowManager {
public:
  PreviewWindow(ui::Window& window, Shown& shown, std::shared_ptr<const PageStore> pages,
                const DocumentInfo& info, const PreviewOptions& options)
      : ui::WindowManager(window, options.procedure),
        shown_(shown),
        pages_(std::move(pages)),
        info_(info),
        options_(options) {}

  bool printed() const { return printed_; }

  bool init() override {
    name_procedure();
    WindowPlacement p;
    if (options_.settings)
      if (std::optional<WindowPlacement> kept = options_.settings->fetch_window(procedure())) p = *kept;
    // Set after the kept placement is read, so that one saved when not maximised opens maximised
    // too.
    p.maximized = true;
    window().set_placement(p);
    {
      // Entered before open_window(), so that the pages can be found by the time the window opens.
      std::lock_guard lock(registry_mutex);
      registry()[window().id()] = pages_;
    }
    registered_ = true;
    open_window();
    window().set_text(window().id_of("?Aantal"), "van " + std::to_string(count()));
    window().display();
    return true;
  }

  void kill() override {
    if (registered_) {
      std::lock_guard lock(registry_mutex);
      registry().erase(window().id());
      registered_ = false;
    }
    // A window that never opened, or has no size, must not overwrite the placement kept from an
    // earlier run.
    if (options_.settings && window_opened()) {
      const WindowPlacement& p = window().placement();
      if (p.width > 0 && p.height > 0) options_.settings->update_window(procedure(), p);
    }
    ui::WindowManager::kill();
  }

  ui::Next take_accepted(const ui::Event& e) override {
    const ui::Window& w = window();
    const std::string& name = w.control(e.control).name;
    if (name == "?Eerste") go(1);
    else if (name == "?Vorige") go(shown_.page - 1);
    else if (name == "?Volgende") go(shown_.page + 1);
    else if (name == "?Laatste") go(count());
    else if (name == "?Pagina") go(shown_.page);  // the entry took the number; keep it in range
    else if (name == "?Afdrukken") print();
    else if (name == "?Pdf") save_pdf();
    else if (name == "?Sluiten") post_completed();
    else return ui::WindowManager::take_accepted(e);
    return ui::Next::Handled;
  }

  ui::Next take_event(const ui::Event& e) override {
    // The same six keys as in preview_spec()'s list; the two must stay in step.
    if (e.kind == ui::EventKind::Key) {
      if (e.key == ui::plain(ui::KeyCode::PageDown)) return go(shown_.page + 1), ui::Next::Handled;
      if (e.key == ui::plain(ui::KeyCode::PageUp)) return go(shown_.page - 1), ui::Next::Handled;
      // Home and End alone as well: the page number's entry keeps them for its text.
      if (e.key == ui::ctrl(ui::KeyCode::Home) || e.key == ui::plain(ui::KeyCode::Home)) return go(1), ui::Next::Handled;
      if (e.key == ui::ctrl(ui::KeyCode::End) || e.key == ui::plain(ui::KeyCode::End)) return go(count()), ui::Next::Handled;
    }
    return ui::WindowManager::take_event(e);
  }

private:
  // An empty store counts as one page here, which keeps the clamp in go() valid: std::clamp needs
  // an upper bound that is not below the lower.
  int count() const { return std::max(1, pages_->count()); }

  // Callers pass the number unchecked: with 12 pages, next on page 12 asks for 13 and stays at 12,
  // and previous on page 1 asks for 0 and stays at 1.
  void go(int page) {
    shown_.page = std::clamp(page, 1, count());
    window().display();
  }

  void print() {
    std::string why;
    std::shared_ptr<Devices> d = devices();
    PrinterRequest request{.info = info_, .ask = true, .pages = pages_->count()};
    std::unique_ptr<PageSink> sink = d->printer(request, why);
    // No sink and no reason means the user cancelled: the preview stays open without a message.
    if (!sink) {
      if (!why.empty()) tell_output_failed(why);
      return;
    }
    if (send(*sink)) {
      printed_ = true;
      post_completed();
    }
  }

  void save_pdf() {
    std::shared_ptr<Devices> d = devices();
    const std::string title = info_.title.empty() ? std::string("Rapport") : info_.title;
    const std::filesystem::path file = d->choose_pdf_file(title + ".pdf");
    if (file.empty()) return;
    // False here means only that the file written ahead cannot serve; the pages are then written
    // from the store under the same name.
    if (options_.pdf_ahead && options_.pdf_ahead->save_as(file, pages_->count())) {
      printed_ = true;
      return;
    }
    std::string why;
    std::unique_ptr<PageSink> sink = d->pdf(file, info_, why);
    if (!sink) {
      tell_output_failed(why);
      return;
    }
    if (send(*sink)) printed_ = true;
  }

  bool send(PageSink& sink) {
    pages_->send(sink);
    // PageStore::send() leaves the sink unfinished, so it is ended here; the result of finish()
    // decides whether the output counts as made.
    if (sink.finish()) return true;
    tell_output_failed(sink.error());
    return false;
  }

  Shown& shown_;
  std::shared_ptr<const PageStore> pages_;
  DocumentInfo info_;
  PreviewOptions options_;
  bool printed_ = false;
  bool registered_ = false;
};

ui::WindowSpec preview_spec(const DocumentInfo& info, Shown& shown, int pages) {
  auto page_value = ui::bind([&shown] { return std::to_string(shown.page); },
                             [&shown, pages](std::string_view text) {
                               while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
                               while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
                               int n = 0;
                               // The whole text must be a number: "12a" and an empty entry are
                               // refused and leave the page as it was. With 12 pages, " 7 " gives
                               // 7, "250" gives 12 and "0" gives 1.
                               auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
                               if (ec != std::errc() || end != text.data() + text.size()) return false;
                               shown.page = std::clamp(n, 1, std::max(1, pages));
                               return true;
                             });
  ui::ControlSpec pages_area = ui::group("", {});
  pages_area.control.name = "?Paginas";
  pages_area.grow(ui::Grow::Both);
  ui::WindowSpec spec{
      .caption = info.title.empty() ? std::string("Afdrukvoorbeeld") : "Afdrukvoorbeeld " + info.title,
      .icon = "Icons\\print.ico",
      .resizable = true,
      .keys = {ui::plain(ui::KeyCode::PageUp), ui::plain(ui::KeyCode::PageDown), ui::ctrl(ui::KeyCode::Home),
               ui::ctrl(ui::KeyCode::End), ui::plain(ui::KeyCode::Home), ui::plain(ui::KeyCode::End)},
  };
  spec.controls.push_back(ui::row({
      ui::button("?Eerste", "").icon("Icons\\resultset_first.ico").tip("Eerste pagina"),
      ui::button("?Vorige", "").icon("Icons\\resultset_previous.ico").tip("Vorige pagina"),
      ui::entry("?Pagina", page_value, "").width(5).tip("Paginanummer"),
      ui::string("?Aantal", "van 1"),
      ui::button("?Volgende", "").icon("Icons\\resultset_next.ico").tip("Volgende pagina"),
      ui::button("?Laatste", "").icon("Icons\\resultset_last.ico").tip("Laatste pagina"),
      ui::prompt("Zoom:"),
      ui::drop_list("?Zoom", ui::bind(shown.zoom),
                    "Paginabreedte|#W|Hele pagina|#P|50%|#50|75%|#75|100%|#100|150%|#150|200%|#200"),
      ui::button("?Afdrukken", "Afdrukken").icon("Icons\\print.ico").tip("De pagina's afdrukken"),
      ui::button("?Pdf", "Opslaan als PDF").icon("Icons\\acrobatreader.ico").tip("De pagina's opslaan als PDF-bestand"),
      ui::button("?Sluiten", "Sluiten").icon("Icons\\waclose.ico").tip("Het afdrukvoorbeeld sluiten"),
  }));
  spec.controls.push_back(std::move(pages_area));
  return spec;
}

}  // namespace

bool show_preview(std::shared_ptr<const PageStore> pages, const DocumentInfo& info,
                  const PreviewOptions& options) {
  // Declared first so that it is destroyed last: the window's bindings and the manager refer to
  // it.
  Shown shown;
  ui::Window window(preview_spec(info, shown, pages->count()));
  PreviewWindow manager(window, shown, std::move(pages), info, options);
  manager.run();
  return manager.printed();
}

std::shared_ptr<const PageStore> preview_pages(ui::WindowId window) {
  std::lock_guard lock(registry_mutex);
  auto it = registry().find(window);
  // lock() gives shared ownership, so the caller's pages stay valid if the preview closes
  // meanwhile; it gives null when the store is already gone.
  return it == registry().end() ? nullptr : it->second.lock();
}

}  // namespace rt::report
