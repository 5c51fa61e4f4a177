#pragma once
// A window of pages chosen by a row of buttons along its top (a dashboard): one page in sight at
// a time, a blank page where none applies. Each page is a framed group of controls the caller's
// procedure declares and keeps the values of; its hooks fill them when the user asks.
//
//   PagesDecl d{.procedure = "WindowDashboard", .caption = "Dashboard"};
//   d.pages = {{.name = "Financieel", .controls = {...}, .usable = [] { return allowed(998); }}, ...};
//   d.start_page = [] { return kept_page(); };
//   d.page_shown = [](Window&, const std::string& page) { keep_page(page); };
//   d.on_accepted = [&](Window& w, const std::string& name) { if (name == "?Vernieuw") refresh(w); };
//   return run_pages(d, call);
//
// A page's button is named by the page ("?Financieel", blanks left out), its group "?Pagina"
// and the same; the blank page is "?Blanco". A page whose `usable` answers false has its button
// disabled and is never shown: asked for at opening, the blank page shows instead.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/kit/call.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"

namespace rt::ui {

class Window;

struct PageDecl {
  std::string name;  // "Financieel": the button's text and the name the hooks are told
  std::string tooltip;
  std::vector<ControlSpec> controls;
  // Whether the user may see the page (a right), asked once when the window opens. Empty: yes.
  std::function<bool()> usable;
};

struct PagesDecl {
  std::string procedure;  // the error context and the key of the kept position
  std::string caption;
  std::string icon;
  std::vector<PageDecl> pages;
  std::vector<ControlSpec> below;  // under the pages, always in sight (a remark)
  std::vector<WindowKey> keys;
  // The page shown when the window opens, by name: empty, unknown or not usable shows the blank
  // page. Empty: the blank page.
  std::function<std::string()> start_page;

  // Hooks. A page came in sight by its button (its name), not at opening.
  std::function<void(Window&, const std::string& page)> page_shown;
  // After the window opened, before the user acts.
  std::function<void(Window&)> on_open;
  // A control's value was taken, or a button pressed that chooses no page; `name` is the control's.
  std::function<void(Window&, const std::string& name)> on_accepted;
};

// Runs the window on the calling thread until it is closed: Cancelled.
Response run_pages(const PagesDecl& decl, const Call& call);

// The button and the group of a page.
std::string page_button(std::string_view page);
std::string page_group(std::string_view page);
// The page in sight (empty: the blank page), and a page brought in sight by a hook.
std::string shown_page(const Window& window, const PagesDecl& decl);
void show_page(Window& window, const PagesDecl& decl, std::string_view page);

}  // namespace rt::ui
