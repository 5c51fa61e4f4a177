/*
 * Builds and runs the part of a report's options window that limits it to one customer.
 * ReportCustomer is the state shared by the controls and the handlers: customer_option binds to
 * it, show_customer_option prepares it, and customer_option_accepted changes it after each
 * control. Changes end in refresh, which derives the name and the enabled controls from the number
 * and the check box.
 */
#include "ovlogic/report_customer.h"

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/discounts.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/window.h"

namespace ovlogic {

namespace report_customer_detail {

constexpr std::string_view check_name = "?LOC:FilterRelatie", prompt_name = "?Klant:Prompt",
                           number_name = "?LOC:Relatie", button_name = "?Button:Relatie", name_name = "?REL:Naam";

// The name of the relation with `number`; empty for 0 or a number that names none.
std::string name_of(std::int32_t number, bool& found) {
  // `found` tells a relation with a blank name from a number without a relation, as both return an
  // empty text.
  found = false;
  if (number == 0) return {};
  const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  REL.clear();
  REL.NUMMER = number;
  if (Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) return {};
  found = true;
  return std::string(rt::rtrim(REL.NAAM.str()));
}

// The name is read again each time, so it cannot lag behind a number that was typed, chosen or
// reset to 0.
void refresh(rt::ui::Window& w, ReportCustomer& c) {
  bool found = false;
  c.name = name_of(c.number, found);
  const bool on = c.only_one != 0;
  for (std::string_view n : {prompt_name, number_name, button_name}) w.enable(w.id_of(n), on);
  w.display();
}

// The lookup starts from the current number in REL, and c.number changes only when it answers
// true; a cancelled or absent lookup leaves it as it was.
bool look_up(ReportCustomer& c, const std::function<bool()>& lookup) {
  if (!lookup) return false;
  REL.clear();
  REL.NUMMER = c.number;
  if (!lookup()) return false;
  c.number = REL.NUMMER.value();
  return true;
}

}  // namespace report_customer_detail

// The controls are bound to c's own fields, so c has to live as long as the window.
std::vector<rt::ui::ControlSpec> customer_option(ReportCustomer& c, std::string check_text) {
  using namespace report_customer_detail;
  using rt::ui::bind;
  return {
      rt::ui::check(std::string(check_name), std::move(check_text), bind(c.only_one)),
      rt::ui::row({rt::ui::prompt("Klant:", std::string(prompt_name)),
                   rt::ui::entry(std::string(number_name), bind(c.number), "@n_8b").width(40),
                   rt::ui::button(std::string(button_name), "").icon("Icons\\magnifier.ico").tip("Selecteer een debiteur"),
                   rt::ui::string(std::string(name_name), bind(c.name), "@s40")}),
  };
}

void show_customer_option(rt::ui::Window& w, ReportCustomer& c) {
  using namespace report_customer_detail;
  // Replaces the "@n_8b" given in customer_option with the picture for relation numbers.
  w.set_picture(w.id_of(number_name), Ovlogic::SETRELATIENUMMERSTRING());
  if (c.only_one == 0) c.number = 0;
  refresh(w, c);
}

bool customer_option_accepted(rt::ui::Window& w, ReportCustomer& c, std::string_view control,
                              const std::function<bool()>& lookup) {
  using namespace report_customer_detail;
  if (control == check_name) {
    if (c.only_one == 0) c.number = 0;
  } else if (control == number_name) {
    bool found = false;
    (void)name_of(c.number, found);
    // The tests run in this order so that the lookup opens only for an unknown number: 0 means all
    // customers and a known number is accepted directly. On cancel the unknown number stays, with
    // a blank name and the focus on it.
    if (c.number != 0 && !found && !look_up(c, lookup)) {
      refresh(w, c);
      w.select(w.id_of(number_name));
      return true;
    }
  } else if (control == button_name) {
    (void)look_up(c, lookup);
  } else {
    // Not one of this option's controls: nothing is refreshed, and the caller can handle it.
    return false;
  }
  refresh(w, c);
  return true;
}

}  // namespace ovlogic
