#include "runtime/ui/window.h"
#include "runtime/core/fault.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <stdexcept>

#include "runtime/core/text.h"
#include "runtime/ui/desktop_internal.h"

namespace rt::ui {

namespace {

// The windows open on this thread, the one taking input last.
thread_local std::vector<Window*> t_windows;

// Pictures apply to what the user reads and types; choices and check boxes compare plain
// values.
bool uses_picture(ControlKind k) {
  switch (k) {
    case ControlKind::Entry:
    case ControlKind::Spin:
    case ControlKind::DropCombo:
    case ControlKind::String:
    case ControlKind::Prompt:
      return true;
    default:
      return false;
  }
}

bool focusable(ControlKind k) {
  return takes_value(k) || k == ControlKind::List || k == ControlKind::Button || k == ControlKind::ColourButton;
}

std::optional<Picture> picture_of(const Control& c) {
  if (c.picture.empty() || !uses_picture(c.kind)) return std::nullopt;
  return Picture::parse(c.picture);
}

bool has_check_mark(const Control& c) {
  return c.kind == ControlKind::MenuItem && (c.value == "1" || c.value == "0");
}

}  // namespace

Window::Window(WindowSpec spec)
    : channel_(detail::make_channel()),
      kind_(spec.kind),
      caption_(std::move(spec.caption)),
      icon_(std::move(spec.icon)),
      resizable_(spec.resizable),
      timer_(spec.timer),
      keys_(std::move(spec.keys)) {
  for (ControlSpec& c : spec.controls) add(c, 0);
  for (Control& c : controls_)
    if (c.kind == ControlKind::Button && c.lookup) announce_lookup(c);
}

namespace {

// Every lookup opens by the same key, which its button's tooltip names, unless the tooltip
// names a key of its own already ("Selecteer een leverancier (F8)").
std::string naming_lookup_key(std::string tip) {
  if (tip.find("(F") != std::string::npos) return tip;
  if (tip.empty()) tip = "Kies uit de lijst";
  return tip + " (" + key_name(lookup_key) + ")";
}

}  // namespace

void Window::announce_lookup(Control& button) {
  add_key(lookup_key);
  button.tooltip = naming_lookup_key(std::move(button.tooltip));
}

ControlId Window::lookup_of(ControlId field) const {
  if (field <= 0 || field > static_cast<ControlId>(controls_.size())) return 0;
  const Control& f = control(field);
  if (!takes_value(f.kind) || f.parent == 0 || control(f.parent).kind != ControlKind::Row) return 0;
  // The first lookup button after the field on its row: a second field with a lookup of its
  // own stands between them otherwise.
  for (std::size_t i = static_cast<std::size_t>(field); i < controls_.size(); ++i) {
    const Control& c = controls_[i];
    if (c.parent != f.parent) continue;
    if (takes_value(c.kind)) return 0;
    if (c.kind == ControlKind::Button && c.lookup) return c.id;
  }
  return 0;
}

Window::~Window() {
  if (open_) close();
}

void Window::add(ControlSpec& spec, ControlId parent) {
  Control c = std::move(spec.control);
  c.id = static_cast<ControlId>(controls_.size()) + 1;
  c.parent = parent;
  if (c.kind == ControlKind::Check && c.value.empty()) c.value = c.false_value;
  if (c.kind == ControlKind::StatusBar && status_bar_ == 0)
    status_bar_ = static_cast<ControlId>(controls_.size()) + 1;
  controls_.push_back(std::move(c));
  changed_.push_back(true);
  sources_.push_back({std::move(spec.binding), std::move(spec.sources)});
  const ControlId id = controls_.back().id;
  if (sources_.back().binding) bound_.push_back(id);
  for (ControlSpec& child : spec.children) add(child, id);
}

namespace {

bool key_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the window gives the control a letter of its own: a button or tab with a letter in
// its text, while it shows (a letter is not kept for a button that only some states show,
// which would leave one that shows without). A lookup's button goes by the lookup key, a
// toolbar's buttons are pictures.
bool wants_mnemonic(const Control& c, const std::vector<Control>& controls) {
  if (c.kind != ControlKind::Button && c.kind != ControlKind::ColourButton && c.kind != ControlKind::Tab) return false;
  if (c.lookup || c.hidden || marked_mnemonic(c.text) != 0) return false;
  if (c.parent > 0 && controls[static_cast<std::size_t>(c.parent - 1)].kind == ControlKind::Toolbar) return false;
  return std::any_of(c.text.begin(), c.text.end(), key_letter);
}

// The tab page a control shows on (0: the window itself); a tab shows with the page its sheet
// is on.
ControlId page_in(const std::vector<Control>& controls, const Control& c) {
  for (ControlId p = c.parent; p != 0; p = controls[static_cast<std::size_t>(p - 1)].parent)
    if (controls[static_cast<std::size_t>(p - 1)].kind == ControlKind::Tab) return p;
  return 0;
}

// Whether what is on page `outer` shows with what is on page `inner`, which it holds.
bool holds_page(const std::vector<Control>& controls, ControlId outer, ControlId inner) {
  if (outer == 0 || outer == inner) return true;
  for (ControlId p = inner; p != 0; p = controls[static_cast<std::size_t>(p - 1)].parent)
    if (p == outer) return true;
  return false;
}

}  // namespace

// The letters chosen stay with their controls while they are free and in the text: a button
// whose text changes keeps its key where it can. A letter is another button's or tab's only
// where the two show at once: buttons on two tabs of one sheet may share one, which a form of
// many tabs of lists needs. A window whose texts mark nearly every letter (a form of many
// prompts) leaves a button a letter that a prompt marks: Alt and that letter then take turns
// between the two, and the button is still reached; never one of the window's own Alt keys.
void Window::choose_mnemonics() {
  if (kind_ == WindowKind::Frame || kind_ == WindowKind::Message) return;
  auto signature = [this] {
    std::size_t over = keys_.size();
    for (const Control& c : controls_)
      if (c.kind != ControlKind::Menu && c.kind != ControlKind::MenuItem)
        over = (over * 1000003u) ^ std::hash<std::string>()(c.text) ^ static_cast<std::size_t>(c.mnemonic) ^
               (c.hidden ? 0x9e3779b9u : 0u);
    for (const Keystroke& k : keys_) over = over * 31u + static_cast<std::size_t>(k.key) * 8u + k.modifiers;
    return over;
  };
  if (signature() == mnemonics_over_) return;
  std::array<bool, 128> used{};                    // by any text of the window, or an Alt key
  std::vector<std::pair<char, ControlId>> pressed;  // by a button or tab (on its page), or an Alt key
  auto presses = [](const Control& c) {
    return c.kind == ControlKind::Button || c.kind == ControlKind::ColourButton || c.kind == ControlKind::Tab;
  };
  auto blocked = [&](char m, ControlId page) {
    return std::any_of(pressed.begin(), pressed.end(), [&](const std::pair<char, ControlId>& p) {
      return p.first == m && (holds_page(controls_, p.second, page) || holds_page(controls_, page, p.second));
    });
  };
  for (const Control& c : controls_)
    if (c.kind != ControlKind::Menu && c.kind != ControlKind::MenuItem)
      if (const char m = marked_mnemonic(c.text)) {
        used[static_cast<unsigned char>(m)] = true;
        if (presses(c)) pressed.emplace_back(m, page_in(controls_, c));
      }
  for (const Keystroke& k : keys_) {
    const auto code = static_cast<unsigned>(k.key);
    if (k.modifiers == modifier::Alt && code < 128 && key_letter(static_cast<char>(code))) {
      used[static_cast<unsigned char>(lower(static_cast<char>(code)))] = true;
      pressed.emplace_back(lower(static_cast<char>(code)), 0);
    }
  }
  for (Control& c : controls_) {
    if (c.mnemonic == 0) continue;
    const ControlId page = page_in(controls_, c);
    const bool keeps = wants_mnemonic(c, controls_) && !blocked(c.mnemonic, page) &&
                       std::any_of(c.text.begin(), c.text.end(), [&c](char t) { return lower(t) == c.mnemonic; });
    if (keeps) {
      used[static_cast<unsigned char>(c.mnemonic)] = true;
      pressed.emplace_back(c.mnemonic, page);
    } else {
      change(c.id).mnemonic = 0;
    }
  }
  // Page by page, the window itself first (the buttons under the sheet, the tabs: what shows
  // whatever tab is chosen), then each page after the page it is on: a letter for as many of
  // a page's buttons and tabs as their texts allow, one moved to another of its letters where
  // that frees one for a text that has no other ("OK", "CRM").
  std::map<ControlId, std::vector<Control*>> by_page;
  for (Control& c : controls_)
    if (c.mnemonic == 0 && wants_mnemonic(c, controls_)) by_page[page_in(controls_, c)].push_back(&c);
  auto candidates = [](const Control& c) {
    std::string out;
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t i = 0; i < c.text.size(); ++i) {
        const char l = lower(c.text[i]);
        const bool starts_word = i == 0 || !key_letter(c.text[i - 1]);
        if (key_letter(l) && (pass == 1 || starts_word) && out.find(l) == std::string::npos) out += l;
      }
    return out;
  };
  for (const auto& [page, group] : by_page) {
    std::array<int, 128> owner;
    owner.fill(-1);
    std::vector<char> match(group.size(), 0);
    std::array<bool, 128> seen{};
    // A letter still free goes first; only a text without one moves another's.
    std::function<bool(std::size_t, bool)> augment = [&](std::size_t i, bool share_with_texts) {
      auto take = [&](char l) {
        if (match[i] != 0) owner[static_cast<unsigned char>(match[i])] = -1;
        owner[static_cast<unsigned char>(l)] = static_cast<int>(i);
        match[i] = l;
        return true;
      };
      auto allowed = [&](char l) {
        const auto at = static_cast<unsigned char>(l);
        return !seen[at] && !blocked(l, page) && (share_with_texts || !used[at]);
      };
      for (char l : candidates(*group[i]))
        if (allowed(l) && owner[static_cast<unsigned char>(l)] < 0) return take(l);
      for (char l : candidates(*group[i])) {
        if (!allowed(l)) continue;
        seen[static_cast<unsigned char>(l)] = true;
        if (augment(static_cast<std::size_t>(owner[static_cast<unsigned char>(l)]), share_with_texts)) return take(l);
      }
      return false;
    };
    for (const bool share : {false, true})
      for (std::size_t i = 0; i < group.size(); ++i)
        if (match[i] == 0) {
          seen.fill(false);
          augment(i, share);
        }
    for (std::size_t i = 0; i < group.size(); ++i)
      if (match[i] != 0) {
        change(group[i]->id).mnemonic = match[i];
        used[static_cast<unsigned char>(match[i])] = true;
        pressed.emplace_back(match[i], page);
      }
  }
  // One still without a letter takes one from a chosen one that can move to another of its
  // letters: a page's button whose letters the window's own buttons took.
  auto letter_of = [](const Control& c) { return marked_mnemonic(c.text) != 0 ? marked_mnemonic(c.text) : c.mnemonic; };
  auto holders = [&](char l, ControlId page, const Control* except) {
    std::vector<Control*> out;
    for (Control& c : controls_)
      if (&c != except && presses(c) && letter_of(c) == l) {
        const ControlId at = page_in(controls_, c);
        if (holds_page(controls_, at, page) || holds_page(controls_, page, at)) out.push_back(&c);
      }
    return out;
  };
  auto alt_key = [&](char l) {
    return std::any_of(keys_.begin(), keys_.end(), [l](const Keystroke& k) {
      return k.modifiers == modifier::Alt && static_cast<unsigned>(k.key) < 128 && lower(static_cast<char>(k.key)) == l;
    });
  };
  for (const auto& [page, group] : by_page)
    for (Control* c : group) {
      if (c->mnemonic != 0) continue;
      for (char l : candidates(*c)) {
        if (alt_key(l)) continue;
        const std::vector<Control*> in_the_way = holders(l, page, c);
        if (in_the_way.size() != 1 || in_the_way.front()->mnemonic != l) continue;
        Control& other = *in_the_way.front();
        const ControlId other_page = page_in(controls_, other);
        char moved = 0;
        for (char m : candidates(other))
          if (m != l && !alt_key(m) && holders(m, other_page, &other).empty() && holders(m, page, c).empty()) {
            moved = m;
            break;
          }
        if (moved == 0) continue;
        change(other.id).mnemonic = moved;
        change(c->id).mnemonic = l;
        break;
      }
    }
  mnemonics_over_ = signature();
}

WindowId Window::id() const { return channel_->id; }
WindowRef Window::ref() const { return WindowRef(channel_); }

void Window::set_procedure(std::string name) {
  procedure_ = std::move(name);
  dirty_ = true;
}

void Window::check_thread() const {
  if (std::this_thread::get_id() != channel_->thread)
    rt::fault("window \"" + caption_ + "\" used from a thread other than its own");
}

void Window::open() {
  check_thread();
  if (open_) return;
  if (focus_ == 0) {
    for (const Control& c : controls_)
      if (focusable(c.kind) && usable(c.id) && !c.read_only) {
        focus_ = c.id;
        break;
      }
  }
  if (!t_windows.empty()) t_windows.back()->set_blocked(true);
  t_windows.push_back(this);
  open_ = true;
  display();
  choose_mnemonics();
  ++version_;
  detail::opened(channel_, snapshot());
  dirty_ = false;
  next_tick_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timer_ * 10);
}

void Window::close() {
  check_thread();
  if (!open_) return;
  open_ = false;
  detail::closed(channel_);
  const bool was_top = !t_windows.empty() && t_windows.back() == this;
  std::erase(t_windows, this);
  if (was_top && !t_windows.empty()) t_windows.back()->set_blocked(false);
}

void Window::set_blocked(bool on) {
  if (blocked_ == on) return;
  blocked_ = on;
  dirty_ = true;
  publish();
}

void Window::set_record_navigation(bool on) {
  if (record_navigation_ == on) return;
  record_navigation_ = on;
  dirty_ = true;
}

void Window::set_caption(std::string text) {
  caption_ = std::move(text);
  dirty_ = true;
}
void Window::set_icon(std::string file) {
  icon_ = std::move(file);
  dirty_ = true;
}
void Window::set_resizable(bool on) {
  resizable_ = on;
  dirty_ = true;
}
void Window::set_placement(const WindowPlacement& p) {
  placement_ = p;
  dirty_ = true;
}
void Window::set_mdi_look(const MdiLook& look) {
  mdi_look_ = look;
  // A style the front end does not know is the standard one.
  if (mdi_look_.tab_style < 0 || mdi_look_.tab_style > 4) mdi_look_.tab_style = 0;
  dirty_ = true;
}
void Window::set_timer(int hundredths) {
  timer_ = std::max(0, hundredths);
  next_tick_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timer_ * 10);
  dirty_ = true;
}
void Window::tick_now() { next_tick_ = std::chrono::steady_clock::now(); }
void Window::tick_in(std::chrono::milliseconds delay) { next_tick_ = std::chrono::steady_clock::now() + delay; }
void Window::add_key(Keystroke k) {
  if (std::find(keys_.begin(), keys_.end(), k) == keys_.end()) keys_.push_back(k);
  dirty_ = true;
}
void Window::set_message(Message m) {
  message_ = std::move(m);
  dirty_ = true;
}
void Window::set_busy(bool on) {
  if (busy_ == on) return;
  busy_ = on;
  dirty_ = true;
}

const Control& Window::control(ControlId id) const {
  if (id < 1 || id > static_cast<int>(controls_.size()))
    rt::fault<std::out_of_range>("window \"" + caption_ + "\" has no control " + std::to_string(id));
  return controls_[static_cast<std::size_t>(id - 1)];
}

Control& Window::at(ControlId id) {
  control(id);  // checks the number
  changed_[static_cast<std::size_t>(id - 1)] = true;
  return controls_[static_cast<std::size_t>(id - 1)];
}

Control& Window::change(ControlId id) {
  Control& c = at(id);
  dirty_ = true;
  return c;
}

ControlId Window::find(std::string_view name) const {
  if (name.empty()) return 0;
  for (const Control& c : controls_)
    if (!c.name.empty() && compare_nocase(c.name, name) == 0) return c.id;
  return 0;
}

ControlId Window::id_of(std::string_view name) const {
  ControlId id = find(name);
  if (id == 0)
    rt::fault<std::out_of_range>("window \"" + caption_ + "\" has no control " + std::string(name));
  return id;
}

std::vector<ControlId> Window::children(ControlId parent) const {
  std::vector<ControlId> out;
  for (const Control& c : controls_)
    if (c.parent == parent) out.push_back(c.id);
  return out;
}

void Window::set_text(ControlId id, std::string text) {
  if (control(id).text != text) change(id).text = std::move(text);
}
void Window::set_value(ControlId id, std::string value) {
  if (control(id).value != value) change(id).value = std::move(value);
}
void Window::enable(ControlId id, bool on) {
  if (control(id).enabled != on) change(id).enabled = on;
}
void Window::hide(ControlId id, bool on) {
  if (control(id).hidden != on) change(id).hidden = on;
}
void Window::set_read_only(ControlId id, bool on) {
  if (control(id).read_only != on) change(id).read_only = on;
}
void Window::set_tooltip(ControlId id, std::string text) {
  if (control(id).kind == ControlKind::Button && control(id).lookup) text = naming_lookup_key(std::move(text));
  if (control(id).tooltip != text) change(id).tooltip = std::move(text);
}
void Window::set_picture(ControlId id, std::string picture) {
  if (control(id).picture == picture) return;
  change(id).picture = std::move(picture);
  show(id);
}

bool Window::usable(ControlId id) const {
  while (id != 0) {
    const Control& c = control(id);
    if (!c.enabled || c.hidden) return false;
    id = c.parent;
  }
  return true;
}

void Window::select(ControlId id) {
  control(id);
  focus_ = id;
  ++focus_serial_;
  focus_posted_ = detail::posted(*channel_);
  dirty_ = true;
}

std::size_t Window::zone_index(int number) const {
  if (status_bar_ == 0) rt::fault("window \"" + caption_ + "\" has no status bar");
  const Control& bar = control(status_bar_);
  if (number < 1 || number > static_cast<int>(bar.zones.size()))
    rt::fault<std::out_of_range>("the status bar of \"" + caption_ + "\" has no zone " + std::to_string(number));
  return static_cast<std::size_t>(number - 1);
}

void Window::set_status_text(int number, std::string text) {
  const std::size_t i = zone_index(number);
  if (control(status_bar_).zones[i].text != text) change(status_bar_).zones[i].text = std::move(text);
}

const std::string& Window::status_text(int number) const {
  const std::size_t i = zone_index(number);
  return control(status_bar_).zones[i].text;
}

void Window::set_status_width(int number, int width) {
  const std::size_t i = zone_index(number);
  if (control(status_bar_).zones[i].width != width) change(status_bar_).zones[i].width = width;
}

void Window::set_checked(ControlId id, bool on) { set_value(id, on ? "1" : "0"); }

bool Window::checked(ControlId id) const { return control(id).value == "1"; }

void Window::bind(ControlId id, std::shared_ptr<Binding> binding) {
  control(id);
  const auto at = std::lower_bound(bound_.begin(), bound_.end(), id);
  const bool listed = at != bound_.end() && *at == id;
  if (binding && !listed) bound_.insert(at, id);
  else if (!binding && listed) bound_.erase(at);
  sources_[static_cast<std::size_t>(id - 1)].binding = std::move(binding);
  show(id);
}

Binding* Window::binding(ControlId id) const {
  control(id);
  return sources_[static_cast<std::size_t>(id - 1)].binding.get();
}

const ColumnSource& Window::column_source(ControlId list, int column) const {
  const auto& columns = column_sources(list);
  if (column < 0 || column >= static_cast<int>(columns.size()))
    rt::fault<std::out_of_range>("list " + control(list).name + " has no column " + std::to_string(column));
  return columns[static_cast<std::size_t>(column)];
}

const std::vector<ColumnSource>& Window::column_sources(ControlId list) const {
  control(list);
  return sources_[static_cast<std::size_t>(list - 1)].columns;
}

void Window::show(ControlId id) {
  const Control& c = control(id);
  Binding* b = binding(id);
  if (!b || c.invalid) return;
  std::optional<Picture> p = picture_of(c);
  std::string text = b->show(p ? &*p : nullptr);
  if (c.kind == ControlKind::String || c.kind == ControlKind::Prompt) {
    if (c.text != text) change(id).text = std::move(text);
  } else if (c.value != text) {
    change(id).value = std::move(text);
  }
}

void Window::display() {
  for (const ControlId id : bound_) show(id);
}

void Window::display(ControlId id) { show(id); }

void Window::discard_refused() {
  for (const Control& c : controls_)
    if (c.invalid) change(c.id).invalid = false;
  display();
}

bool Window::take_value(ControlId id, std::string_view text) {
  Control& c = change(id);
  c.value.assign(text);
  Binding* b = binding(id);
  if (!b) {
    c.invalid = false;
    return true;
  }
  std::optional<Picture> p = picture_of(c);
  const bool ok = b->take(text, p ? &*p : nullptr);
  c.invalid = !ok;
  if (ok) show(id);
  return ok;
}

bool Window::accept(Event& e) {
  if (e.kind == EventKind::Key) {
    if (e.key == lookup_key)
      if (ControlId button = lookup_of(e.control); button != 0 && usable(button) && usable(e.control)) {
        e = Event{.kind = EventKind::Accepted, .control = button, .sequence = e.sequence};
        return true;
      }
    for (const Control& c : controls_) {
      if (c.key && c.key == e.key && usable(c.id)) {
        e = Event{.kind = EventKind::Accepted, .control = c.id, .sequence = e.sequence};
        return true;
      }
    }
    if (e.control < 0 || e.control > static_cast<int>(controls_.size())) e.control = 0;
    return true;
  }
  if (e.control == 0) {
    if (e.kind == EventKind::Resize) set_placement(e.placement);
    return true;
  }
  if (e.control < 0 || e.control > static_cast<int>(controls_.size())) return false;
  if (!usable(e.control)) return false;
  const Control& c = control(e.control);
  switch (e.kind) {
    case EventKind::Selected:
      // The procedure moved the focus after the user did: the user's move is out of date.
      if (e.sequence <= focus_posted_) return false;
      if (focus_ != e.control) {
        focus_ = e.control;
        dirty_ = true;
      }
      break;
    case EventKind::Accepted:
    case EventKind::Changed:
      if (has_check_mark(c) && e.kind == EventKind::Accepted) {
        set_value(e.control, c.value == "1" ? "0" : "1");
      } else if (takes_value(c.kind)) {
        if (c.read_only) return false;
        // Text the picture cannot read keeps the focus in its control, as typing on would.
        if (!take_value(e.control, e.text) && e.kind == EventKind::Accepted) select(e.control);
      } else if (c.kind == ControlKind::List && e.row >= 0) {
        if (e.row >= static_cast<int>(c.list.rows.size())) return false;
        change(e.control).list.selected = e.row;
      }
      break;
    case EventKind::NewSelection:
      if (c.kind == ControlKind::List) {
        if (e.row < 0 || e.row >= static_cast<int>(c.list.rows.size())) return false;
        if (c.list.selected != e.row) change(e.control).list.selected = e.row;
      } else if (c.kind == ControlKind::Sheet) {
        const auto tabs = children(e.control);
        if (e.row < 0 || e.row >= static_cast<int>(tabs.size())) return false;
        set_value(e.control, std::to_string(e.row));
      }
      break;
    case EventKind::CellChanged: {
      if (c.kind != ControlKind::List || c.read_only) return false;
      if (e.row < 0 || e.row >= static_cast<int>(c.list.rows.size())) return false;
      if (e.column < 0 || e.column >= static_cast<int>(c.list.columns.size())) return false;
      const ListColumn& column = c.list.columns[static_cast<std::size_t>(e.column)];
      if (!column.check && !column.editable && !column.clickable) return false;
      if (c.list.selected != e.row) change(e.control).list.selected = e.row;
      break;
    }
    case EventKind::Resize:
      if (c.kind == ControlKind::List && e.row > 0) change(e.control).list.page_size = e.row;
      break;
    default:
      break;
  }
  return true;
}

Event Window::wait_event() {
  check_thread();
  if (!open_) rt::fault("window \"" + caption_ + "\" waits for events before it opened");
  for (;;) {
    display();
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (timer_ > 0) deadline = next_tick_;
    // Published only once no event waits: of a burst (a key held down) a front end would draw
    // the last state alone anyway, and each snapshot copies the list's page.
    std::optional<Event> e = detail::next_event(*channel_, deadline, [this] { publish(); });
    if (!e) {
      next_tick_ = std::max(next_tick_ + std::chrono::milliseconds(timer_ * 10),
                            std::chrono::steady_clock::now());
      return Event{.kind = EventKind::Timer};
    }
    if (accept(*e)) return std::move(*e);
  }
}

void Window::post(Event e) { detail::post_own(*channel_, std::move(e)); }

void Window::post_close() { post(Event{.kind = EventKind::CloseRequest}); }

void Window::publish() {
  if (!open_ || !dirty_) return;
  choose_mnemonics();
  ++version_;
  detail::publish(*channel_, snapshot());
  dirty_ = false;
}

std::shared_ptr<const WindowSnapshot> Window::snapshot() const {
  auto s = std::make_shared<WindowSnapshot>();
  s->id = channel_->id;
  s->thread = channel_->thread_number;
  s->procedure = procedure_;
  s->kind = kind_;
  s->caption = caption_;
  s->icon = icon_;
  s->resizable = resizable_;
  s->placement = placement_;
  s->mdi_look = mdi_look_;
  s->blocked = blocked_;
  s->busy = busy_;
  s->focus = focus_;
  s->focus_serial = focus_serial_;
  s->keypad_comma =
      keypad_comma_setting() && focus_ != 0 && reads_decimal_comma(control(focus_));
  s->timer = timer_;
  s->keys = keys_;
  s->controls.reserve(controls_.size());
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (changed_[i] || i >= published_.size()) s->controls.push_back(controls_[i]);
    else s->controls.push_back(published_.shared(i));
    changed_[i] = false;
  }
  published_ = s->controls;
  s->message = message_;
  s->version = version_;
  s->record_navigation = record_navigation_;
  return s;
}

}  // namespace rt::ui
