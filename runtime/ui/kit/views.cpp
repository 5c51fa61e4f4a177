#include "runtime/ui/kit/views.h"

#include <cctype>
#include <set>
#include <string>
#include <utility>

#include "runtime/core/fault.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

namespace {

constexpr std::string_view close_name = "?Close";

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool same_name(std::string_view a, std::string_view b) { return folded(a) == folded(b); }

const ViewDecl* view_named(const ViewsDecl& d, std::string_view name) {
  for (const ViewDecl& v : d.views)
    if (same_name(v.name, name)) return &v;
  return nullptr;
}

void build(Window& w, const ViewDecl& v) {
  const ControlId id = w.id_of(v.name);
  Chart& chart = w.change(id).chart;
  chart.clear_data();
  if (v.build) v.build(w, chart);
}

class ViewsWindow final : public WindowManager {
 public:
  ViewsWindow(Window& w, const ViewsDecl& d) : WindowManager(w, d.procedure), d_(d), resizer_(*this) {
    for (const WindowKey& k : d.keys) w.add_key(k.key);
    set_close_control(w.id_of(close_name), Response::Cancelled);
  }

  bool init() override {
    if (!WindowManager::init()) return false;
    Window& w = window();
    for (const ViewDecl& v : d_.views) resizer_.set_strategy(w.id_of(v.name), Grow::Both);
    if (d_.on_open) d_.on_open(w);
    if (at_once()) {
      std::vector<std::string> all;
      for (const ViewDecl& v : d_.views) all.push_back(v.name);
      rebuild(all);
    }
    w.display();
    return true;
  }

  void kill() override {
    if (d_.on_close && !closed_) {
      closed_ = true;
      d_.on_close(window());
    }
    WindowManager::kill();
  }

  Next take_window_event(const Event& e) override {
    return take_window_key(d_.keys, window(), e) ? Next::Handled : WindowManager::take_window_event(e);
  }
  Next take_field_event(const Event& e) override {
    return take_window_key(d_.keys, window(), e) ? Next::Handled : Next::Default;
  }

  Next take_accepted(const Event& e) override {
    const Next s = WindowManager::take_accepted(e);
    if (s != Next::Default) return s;
    Window& w = window();
    const std::string& name = w.control(e.control).name;
    for (const ViewChoice& c : d_.choices) {
      if (c.lookup && same_name(c.lookup->button, name)) {
        if (c.lookup->choose && c.lookup->choose()) {
          w.display();
          follow(c);
        }
        w.select(w.id_of(c.control.control.name));
        return Next::Handled;
      }
      if (!same_name(c.control.control.name, name)) continue;
      if (c.lookup && c.lookup->found && !c.lookup->found()) {
        // A value of no row: the list to choose one from; leaving it without a choice keeps
        // the user in the entry with what was typed.
        if (!c.lookup->choose || !c.lookup->choose()) {
          w.display();
          w.select(e.control);
          return Next::Handled;
        }
        w.display();
      }
      follow(c);
      return Next::Handled;
    }
    return Next::Default;
  }

 private:
  bool at_once() const { return !d_.at_once || d_.at_once(); }

  void follow(const ViewChoice& c) {
    Window& w = window();
    if (c.accepted && !c.accepted(w)) {
      w.display();
      return;
    }
    if (c.always || at_once()) rebuild(c.rebuilds);
    w.display();
  }

  void rebuild(const std::vector<std::string>& names) {
    if (names.empty()) return;
    Window& w = window();
    w.set_busy(true);
    for (const std::string& n : names) rebuild_view(w, d_, n);
    w.set_busy(false);
  }

  const ViewsDecl& d_;
  Resizer resizer_;
  bool closed_ = false;
};

WindowSpec window_spec(const ViewsDecl& d) {
  WindowSpec spec{.caption = d.caption, .icon = d.icon, .resizable = true};
  std::vector<ControlSpec> lines;
  for (const ViewChoice& c : d.choices) {
    std::vector<ControlSpec> parts;
    if (!c.prompt.empty()) parts.push_back(prompt(c.prompt, c.prompt_name));
    parts.push_back(c.control);
    if (c.lookup) parts.push_back(button(c.lookup->button, "...").tip(c.lookup->tip).width(14).lookup());
    for (const ControlSpec& a : c.after) parts.push_back(a);
    if (c.same_line && !lines.empty()) {
      for (ControlSpec& p : parts) lines.back().children.push_back(std::move(p));
    } else {
      lines.push_back(row(std::move(parts)));
    }
  }
  for (ControlSpec& l : lines) spec.controls.push_back(std::move(l));
  for (const ViewDecl& v : d.views) {
    ControlSpec view = chart(v.name, v.chart);
    if (v.width > 0) view.width(v.width);
    if (v.lines > 0) view.lines(v.lines);
    if (!v.tip.empty()) view.tip(v.tip);
    view.grow(Grow::Both);
    spec.controls.push_back(std::move(view));
  }
  spec.controls.push_back(row({button(std::string(close_name), d.close_text).tip(d.close_tip)}));
  return spec;
}

void name_fault(std::vector<std::string>& out, std::set<std::string>& seen, std::string_view name, const char* what) {
  if (name.empty()) return;
  if (!seen.insert(folded(name)).second) out.push_back(std::string(what) + " " + std::string(name) + " is named twice");
}

}  // namespace

void rebuild_view(Window& window, const ViewsDecl& decl, std::string_view view) {
  const ViewDecl* v = view_named(decl, view);
  if (v == nullptr) rt::fault(decl.procedure + " has no view " + std::string(view));
  build(window, *v);
}

std::vector<std::string> views_faults(const ViewsDecl& d) {
  std::vector<std::string> out;
  std::set<std::string> seen{folded(close_name)};
  for (const ViewDecl& v : d.views) {
    name_fault(out, seen, v.name, "view");
    if (!v.build) out.push_back("view " + v.name + " has no build");
  }
  for (const ViewChoice& c : d.choices) {
    const std::string& name = c.control.control.name;
    if (name.empty()) out.push_back("a choice " + c.prompt + " has no name");
    name_fault(out, seen, name, "choice");
    name_fault(out, seen, c.prompt_name, "prompt");
    for (const ControlSpec& a : c.after) name_fault(out, seen, a.control.name, "control");
    for (const std::string& r : c.rebuilds)
      if (view_named(d, r) == nullptr) out.push_back("choice " + name + " rebuilds " + r + ", which is no view");
    if (c.lookup) {
      name_fault(out, seen, c.lookup->button, "lookup");
      if (c.lookup->button.empty() || !c.lookup->found || !c.lookup->choose)
        out.push_back("the lookup of " + name + " lacks its button, its finding or its list");
    }
  }
  return out;
}

Response run_views(const ViewsDecl& d, const Call& call) {
  if (const std::vector<std::string> faults = views_faults(d); !faults.empty()) rt::fault(d.procedure + ": " + faults.front());
  Window w(window_spec(d));
  ViewsWindow f(w, d);
  f.set_settings(call.settings);
  (void)f.run();
  return Response::Cancelled;
}

}  // namespace rt::ui
