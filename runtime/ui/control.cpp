/*
 * Answers questions about controls and reads the small notations in their texts: the mnemonic
 * mark, the choice string and the decimal comma of a picture. The functions keep no state between
 * calls and work from their arguments alone. For a control, the decimal comma is decided by its
 * kind first and then by its picture, through the same test that serves a picture alone.
 */
#include "runtime/ui/control.h"

#include "runtime/core/picture.h"

namespace rt::ui {

char marked_mnemonic(std::string_view text) {
  // Stopping one short of the end keeps text[i + 1] in range, so a trailing "&" marks nothing.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    const char next = text[i + 1];
    if (next == '&') {
      // Steps over the pair, so that its second half is not taken for a mark: "In && &Uit" gives
      // 'u'.
      ++i;  // an ampersand, written twice
      continue;
    }
    if ((next >= 'a' && next <= 'z') || (next >= '0' && next <= '9')) return next;
    if (next >= 'A' && next <= 'Z') return static_cast<char>(next - 'A' + 'a');
    // The first single "&" decides: before a space or an accented letter the answer is 0, even if
    // a later one would mark a letter.
    return 0;
  }
  return 0;
}

const char* kind_name(ControlKind kind) {
  switch (kind) {
    case ControlKind::Prompt: return "prompt";
    case ControlKind::String: return "string";
    case ControlKind::Entry: return "entry";
    case ControlKind::Text: return "text";
    case ControlKind::Spin: return "spin";
    case ControlKind::Check: return "check";
    case ControlKind::Option: return "option";
    case ControlKind::Radio: return "radio";
    case ControlKind::DropList: return "drop list";
    case ControlKind::DropCombo: return "drop combo";
    case ControlKind::List: return "list";
    case ControlKind::Button: return "button";
    case ControlKind::Sheet: return "sheet";
    case ControlKind::Tab: return "tab";
    case ControlKind::Group: return "group";
    case ControlKind::Row: return "row";
    case ControlKind::Image: return "image";
    case ControlKind::Progress: return "progress";
    case ControlKind::Menu: return "menu";
    case ControlKind::MenuItem: return "menu item";
    case ControlKind::Toolbar: return "toolbar";
    case ControlKind::StatusBar: return "status bar";
    case ControlKind::ColourButton: return "colour button";
    case ControlKind::MonthGrid: return "month grid";
    case ControlKind::Chart: return "chart";
  }
  return "control";
}

bool takes_value(ControlKind k) {
  switch (k) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Spin:
    case ControlKind::Check:
    case ControlKind::Option:
    case ControlKind::DropList:
    case ControlKind::DropCombo:
    case ControlKind::MonthGrid:
      return true;
    // A kind newly added to the enum answers false until it is listed above.
    default:
      return false;
  }
}

std::vector<Choice> parse_choices(std::string_view from) {
  std::vector<Choice> out;
  while (!from.empty()) {
    std::size_t bar = from.find('|');
    std::string_view part = from.substr(0, bar);
    // Without a bar the rest is the last part. "A|" gives one choice, but "A||B" gives three, the
    // middle one empty.
    from = bar == std::string_view::npos ? std::string_view() : from.substr(bar + 1);
    // A "#" part replaces the value of the choice before it, so of several the last counts; with
    // no choice before it, it becomes a choice itself, "#" included.
    if (!part.empty() && part.front() == '#' && !out.empty()) {
      out.back().value.assign(part.substr(1));
      continue;
    }
    out.push_back({std::string(part), std::string(part)});
  }
  return out;
}

bool reads_decimal_comma(const Control& c) {
  if (c.kind != ControlKind::Entry && c.kind != ControlKind::Spin &&
      c.kind != ControlKind::DropCombo)
    return false;
  return picture_reads_decimal_comma(c.picture);
}

bool picture_reads_decimal_comma(std::string_view picture) {
  // Spares parsing a picture without the mark; one that has it but does not parse answers false.
  if (picture.find('`') == std::string_view::npos) return false;
  std::optional<Picture> p = Picture::parse(picture);
  return p && p->kind() == Picture::Kind::Number;
}

}  // namespace rt::ui
