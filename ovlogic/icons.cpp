#include "ovlogic/icons.h"

#include <array>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_settings.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace Ovlogic {

namespace {

// The six colours in the order the administration numbers them (1 purple ... 6 red), as the
// settings name them. Each kind shows them with its own picture:
//   relation labels   Icons\tag_<colour>.ico   (the tags of the relation lookup)
//   article flags     Icons\flag_<colour>.ico
//   CRM markers and   Icons\bol<kleur>.ico     (coloured dots)
//   document flags
constexpr std::array<const char*, 6> colours = {"purple", "blue", "green", "yellow", "orange", "red"};
constexpr std::array<const char*, 6> kleuren = {"paars", "blauw", "groen", "geel", "oranje", "rood"};

enum class Family : std::uint8_t { Tag, Flag, Dot };

struct Kind {
  Family family = Family::Dot;
  // The texts the administration gives the six colours of this kind (1-based).
  std::string (*text)(int colour) = nullptr;
};

Kind kind_of(std::string_view kind) {
  if (kind == "L") return {Family::Tag, [](int n) { return GLO::TEKSTLABEL[n].get(); }};
  if (kind == "F") return {Family::Flag, [](int n) { return GLO::TEKSTFLAG[n].get(); }};
  if (kind == "B") return {Family::Dot, [](int n) { return GLO::TEKSTMARKER[n].get(); }};
  // The document legends: journal entries 1, invoices 2, sales orders 3, purchase orders 4,
  // repairs 5.
  if (kind == "DBJ") return {Family::Dot, [](int n) { return GLO::LEGENDA[1][n].get(); }};
  if (kind == "VKF") return {Family::Dot, [](int n) { return GLO::LEGENDA[2][n].get(); }};
  if (kind == "VKO") return {Family::Dot, [](int n) { return GLO::LEGENDA[3][n].get(); }};
  if (kind == "IKO") return {Family::Dot, [](int n) { return GLO::LEGENDA[4][n].get(); }};
  if (kind == "REP") return {Family::Dot, [](int n) { return GLO::LEGENDA[5][n].get(); }};
  return {};
}

std::string icon_file(Family family, int colour) {
  if (colour < 1 || colour > 6) return {};
  const auto i = static_cast<std::size_t>(colour - 1);
  switch (family) {
    case Family::Tag: return std::string("Icons\\tag_") + colours[i] + ".ico";
    case Family::Flag: return std::string("Icons\\flag_") + colours[i] + ".ico";
    case Family::Dot: break;
  }
  return std::string("Icons\\bol") + kleuren[i] + ".ico";
}

// "Geen" and the six colours with their texts; a double click, Enter or "Kiezen" picks the
// selected row, Esc and "Annuleren" keep what there was.
class Picker final : public rt::ui::WindowManager {
public:
  Picker(rt::ui::Window& w, int current) : WindowManager(w, "GETICON"), chosen(current) {}

  int chosen;
  rt::ui::ControlId list = 0, pick = 0;

  rt::ui::Next take_accepted(const rt::ui::Event& e) override {
    const bool row_opened = e.control == list && e.row >= 0;
    if (row_opened || (pick != 0 && e.control == pick)) {
      const int row = row_opened ? e.row : window().control(list).list.selected;
      if (row < 0) return rt::ui::Next::Handled;
      chosen = row;
      post_completed();
      return rt::ui::Next::Handled;
    }
    return WindowManager::take_accepted(e);
  }
};

int pick_colour(const Kind& k, int current) {
  int icon = 0;
  std::string text;
  rt::ui::WindowSpec spec{.caption = "Kies een kleur", .icon = icon_file(k.family, 1)};
  spec.controls = {
      rt::ui::list("?Kleuren", {rt::ui::column("Kleur", rt::ui::bind(text), 110).with_icon(rt::ui::bind(icon))}, 7),
      rt::ui::row({rt::ui::button("?Kiezen", "Kiezen").default_button(), rt::ui::button("?Annuleren", "Annuleren")}),
  };
  rt::ui::Window w(std::move(spec));
  Picker m(w, current);
  m.list = w.id_of("?Kleuren");
  m.pick = w.id_of("?Kiezen");
  m.set_cancel_control(w.id_of("?Annuleren"));

  rt::ui::ListData& data = w.change(m.list).list;
  data.icons.clear();
  for (int n = 1; n <= 6; ++n) data.icons.push_back(icon_file(k.family, n));
  data.rows.clear();
  data.rows.push_back({.cells = {{.text = "Geen"}}});
  for (int n = 1; n <= 6; ++n) {
    std::string shown = k.text != nullptr ? k.text(n) : std::string();
    data.rows.push_back({.cells = {{.text = shown, .icon = n}}});
  }
  data.selected = current >= 0 && current <= 6 ? current : 0;
  data.at_top = data.at_bottom = true;

  return m.run() == rt::ui::Response::Completed ? m.chosen : current;
}

}  // namespace

std::uint8_t GETICON(std::uint8_t value, std::string_view kind, rt::ui::Window& window, rt::ui::ControlId button) {
  const Kind k = kind_of(kind);
  int colour = value;
  if (value >= 100) colour = pick_colour(k, value - 100);
  if (colour < 0 || colour > 6) colour = 0;
  // Colour 0 shows no icon: the caller shows its own for "none".
  if (button != 0) window.change(button).icon = icon_file(k.family, colour);
  return static_cast<std::uint8_t>(colour);
}

}  // namespace Ovlogic
