#include "runtime/ui/keys.h"

#include <algorithm>
#include <map>

#include "runtime/ui/desktop.h"

namespace rt::ui {

namespace {

bool key_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The buttons and tabs that a user reaches by a letter: those with a letter in their text. A
// lookup's button goes by the lookup key of its field, a toolbar's buttons are pictures.
bool reached_by_letter(const WindowSnapshot& s, const Control& c) {
  if (c.kind != ControlKind::Button && c.kind != ControlKind::ColourButton && c.kind != ControlKind::Tab) return false;
  if (c.lookup) return false;
  if (const Control* parent = s.control(c.parent); parent && parent->kind == ControlKind::Toolbar) return false;
  return std::any_of(c.text.begin(), c.text.end(), key_letter);
}

// The tab page a control shows on (0: the window itself); a tab shows with the page its sheet
// is on.
ControlId page_of(const WindowSnapshot& s, const Control& c) {
  for (const Control* p = s.control(c.parent); p != nullptr; p = s.control(p->parent))
    if (p->kind == ControlKind::Tab) return p->id;
  return 0;
}

// Whether page `outer` holds page `inner`, or is it: what is on both shows at once.
bool holds(const WindowSnapshot& s, ControlId outer, ControlId inner) {
  if (outer == 0 || outer == inner) return true;
  for (const Control* p = s.control(inner); p != nullptr; p = s.control(p->parent))
    if (p->id == outer) return true;
  return false;
}

std::string what(const Control& c) {
  return std::string(c.kind == ControlKind::Tab ? "tab " : "button ") + (c.name.empty() ? "" : c.name + " ") + "(" +
         c.text + ")";
}

}  // namespace

std::vector<std::string> key_faults(const WindowSnapshot& s) {
  std::vector<std::string> out;
  if (s.kind == WindowKind::Frame || s.kind == WindowKind::Message) return out;
  std::map<char, std::vector<const Control*>> by_letter;
  for (const Control& c : s.controls) {
    // What does not show now cannot clash (one of two buttons that take turns on a state).
    if (!reached_by_letter(s, c) || c.hidden) continue;
    char letter = marked_mnemonic(c.text);
    if (letter == 0) letter = c.mnemonic;
    if (letter == 0) {
      if (!c.key) out.push_back(what(c) + " has no key");
      continue;
    }
    by_letter[letter].push_back(&c);
  }
  for (const auto& [letter, controls] : by_letter)
    for (std::size_t i = 0; i < controls.size(); ++i)
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        const ControlId a = page_of(s, *controls[i]), b = page_of(s, *controls[j]);
        if (holds(s, a, b) || holds(s, b, a))
          out.push_back(what(*controls[i]) + " and " + what(*controls[j]) + " share Alt+" +
                        std::string(1, static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter)));
      }
  return out;
}

}  // namespace rt::ui
