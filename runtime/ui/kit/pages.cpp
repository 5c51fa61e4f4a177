/*
 * Builds and runs a window of pages: a row of buttons on top, one group of controls per page of
 * which one is in sight, and the controls that stay below them all. The declaration is turned into
 * a window spec, and the window manager then picks the start page and switches pages as buttons
 * are accepted. Which page shows is kept only in the groups' hidden flags, so showing a page and
 * asking for the shown one work on the window alone. Buttons and groups are found by names derived
 * from the page's name.
 */
#include "runtime/ui/kit/pages.h"

#include <string>
#include <utility>

#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

namespace {

constexpr std::string_view blank_name = "?Blanco";

// Drops spaces and ampersands, so "Alge&mene kosten" gives "Algemenekosten". Page names must still
// differ after this, as control names and page lookups rest on it.
std::string squeezed(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '&') out += c;
  return out;
}

class PagesWindow final : public WindowManager {
 public:
  PagesWindow(Window& w, const PagesDecl& d) : WindowManager(w, d.procedure), d_(d) {
    for (const WindowKey& k : d.keys) w.add_key(k.key);
  }

  bool init() override {
    if (!WindowManager::init()) return false;
    Window& w = window();
    for (const PageDecl& p : d_.pages) {
      // Asked once, at opening; a page without the condition is usable.
      const bool usable = !p.usable || p.usable();
      usable_.push_back(usable);
      w.enable(w.id_of(page_button(p.name)), usable);
    }
    const std::string start = d_.start_page ? d_.start_page() : std::string();
    // Needs `usable_` filled for every page, since index_of reads it. An unknown or unusable start
    // page gives -1, which shows the blank group.
    show(index_of(start));
    if (d_.on_open) d_.on_open(w);
    return true;
  }

  Next take_window_event(const Event& e) override {
    return take_key(e) ? Next::Handled : WindowManager::take_window_event(e);
  }
  Next take_field_event(const Event& e) override { return take_key(e) ? Next::Handled : Next::Default; }

  Next take_accepted(const Event& e) override {
    const Next s = WindowManager::take_accepted(e);
    if (s != Next::Default) return s;
    const std::string& name = window().control(e.control).name;
    for (std::size_t i = 0; i < d_.pages.size(); ++i) {
      if (name != page_button(d_.pages[i].name)) continue;
      // The click is taken without switching, and `on_accepted` does not hear of it.
      if (!usable_[i]) return Next::Handled;
      show(static_cast<int>(i));
      if (d_.page_shown) d_.page_shown(window(), d_.pages[i].name);
      return Next::Handled;
    }
    if (!name.empty() && d_.on_accepted) d_.on_accepted(window(), name);
    return Next::Default;
  }

 private:
  void show(int page) { show_page(window(), d_, page >= 0 ? std::string_view(d_.pages[static_cast<std::size_t>(page)].name) : std::string_view()); }

  int index_of(std::string_view name) const {
    for (std::size_t i = 0; i < d_.pages.size(); ++i)
      if (squeezed(d_.pages[i].name) == squeezed(name) && usable_[i]) return static_cast<int>(i);
    return -1;
  }

  bool take_key(const Event& e) { return take_window_key(d_.keys, window(), e); }

  // Held by reference: the declaration must outlive the window manager.
  const PagesDecl& d_;
  std::vector<bool> usable_;
};

WindowSpec window_spec(const PagesDecl& d) {
  WindowSpec spec{.caption = d.caption, .icon = d.icon};
  std::vector<ControlSpec> buttons;
  for (const PageDecl& p : d.pages) {
    ControlSpec b = button(page_button(p.name), p.name);
    if (!p.tooltip.empty()) b.tip(p.tooltip);
    buttons.push_back(std::move(b));
  }
  // The page buttons stand at the left, as a bar of pages does, not right as a row of commands.
  buttons.push_back(string("?PaginaKnoppenEinde", ""));
  spec.controls.push_back(row(std::move(buttons)));
  for (const PageDecl& p : d.pages) {
    ControlSpec g = group(p.name, p.controls);
    g.control.name = page_group(p.name);
    // Every page starts hidden; init reveals the start page.
    g.hidden(true);
    spec.controls.push_back(std::move(g));
  }
  ControlSpec blank = group("", {string("?BlancoTekst", "")});
  blank.control.name = std::string(blank_name);
  spec.controls.push_back(std::move(blank));
  for (const ControlSpec& c : d.below) spec.controls.push_back(c);
  return spec;
}

}  // namespace

std::string page_button(std::string_view page) { return "?" + squeezed(page); }
std::string page_group(std::string_view page) { return "?Pagina" + squeezed(page); }

std::string shown_page(const Window& window, const PagesDecl& decl) {
  // Gives the name as declared, not squeezed, and an empty string while the blank group shows.
  for (const PageDecl& p : decl.pages)
    if (const ControlId g = window.find(page_group(p.name)); g != 0 && !window.control(g).hidden) return p.name;
  return {};
}

// Does not ask whether the page is usable; a name that matches none hides all pages.
void show_page(Window& window, const PagesDecl& decl, std::string_view page) {
  bool found = false;
  for (const PageDecl& p : decl.pages) {
    const bool in_sight = squeezed(p.name) == squeezed(page);
    found = found || in_sight;
    window.hide(window.id_of(page_group(p.name)), !in_sight);
  }
  window.hide(window.id_of(blank_name), found);
}

Response run_pages(const PagesDecl& d, const Call& call) {
  Window w(window_spec(d));
  PagesWindow f(w, d);
  f.set_settings(call.settings);
  (void)f.run();
  // The answer is the same however the window was closed.
  return Response::Cancelled;
}

}  // namespace rt::ui
