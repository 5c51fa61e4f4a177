#pragma once
// What the files of the relation form's lists share: the state of the form running on this
// thread and a few small makers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/kit/call.h"
#include "runtime/ui/kit/form.h"

namespace rt::ui {
class Binding;
class Window;
}  // namespace rt::ui

namespace ovmaster {
struct RelatieFormState;
}

namespace ovmaster::lijsten {

// The relation form on this thread, as its lists know it; made anew for each form.
struct State {
  rt::ui::Window* window = nullptr;
  bool one_off = false;            // the relation is the administration's one-off debtor
  std::int32_t web_at_open = 0;    // REL:CONTACTWEB when the form opened
  std::int16_t highest_year = 0;   // the latest sales-target year the list has shown
  std::uint8_t online_count = 0;   // persons that may order online
  // The relation form's own state, where the lists run on it (null on another form).
  std::shared_ptr<RelatieFormState> form;
};
State& state();

// True when the signed-on user is refused `right`.
bool blocked(std::int16_t right);

// Cells the row's buffers compute.
std::shared_ptr<rt::ui::Binding> text(std::function<std::string()> show);
std::shared_ptr<rt::ui::Binding> number(std::function<std::int64_t()> get);

// A column of a list of the running form, 0-based as the window counts them.
void set_column_width(const std::string& list, int column, int width);
int column_width(const std::string& list, int column);

// A child form reached by name; missing, it answers cancelled.
void call_named(std::string_view name, const std::vector<std::string>& arguments);

// "Afdrukken" of a list, calling `procedure`(REL:NUMMER); disabled while the procedure is
// missing, the list empty or the relation only shown.
rt::ui::ChildButton print_button(std::string name, std::string procedure, std::string menu);

// The lists of the prices' tabs, and Ctrl+M over the agreements' margin columns.
rt::ui::FormChild purchase_prices();
rt::ui::FormChild agreements();
void add_margin_key(rt::ui::FormDecl& form);
// Shows the margin columns when hidden and the user holds right 255, else hides them.
void toggle_margins();

}  // namespace ovmaster::lijsten
