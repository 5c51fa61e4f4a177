#pragma once
// Whether a window can be worked by keyboard alone: each of its buttons and tabs reached by Alt
// and a letter (the one its text marks, or the one the window chose), and no two of them that
// show at once on the same letter, where Alt and the letter would take turns among them
// instead of pressing one.

#include <string>
#include <vector>

namespace rt::ui {

struct WindowSnapshot;

// One line per fault: "button ?Boeken (Boeken) has no key", "tab ?TabA (Alle) and button ?Add
// (Alles) share Alt+A".
std::vector<std::string> key_faults(const WindowSnapshot& s);

}  // namespace rt::ui
