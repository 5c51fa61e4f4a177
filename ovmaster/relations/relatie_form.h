#pragma once
// The form of one relation of kind "D", "C" or "P": called with GLOBALREQUEST 1, 2, 3 or 6 and
// the relation in the thread's RELATIE buffer; answers 1 (saved) or 2 in GLOBALRESPONSE.
//
// The form is declared here with its tabs, fields and rules per kind; the buttons that act on
// the relation (relatie_acties.h) and the lists on its tabs (relatie_lijsten.h) are added to
// the declaration by their own files, which find the tabs by their captions.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/ui/kit/call.h"

namespace rt::ui {
struct FormDecl;
class Window;
}  // namespace rt::ui

namespace ovmaster {

// What one open relation form keeps beside the RELATIE buffer. The buttons and lists that
// other files add to the form read it (and E's person list fills `online_persons`).
struct RelatieFormState {
  std::string kind;       // "D", "C" or "P": the layout of the form
  std::string kind_word;  // "Debiteur", "Crediteur", "Prospect"
  rt::ui::Request request = rt::ui::Request::None;
  bool view = false;                  // only shown: nothing is saved
  bool one_off = false;               // the administration's one-off debtor
  std::int32_t number_at_open = 0;    // REL:Nummer once the record was read or primed
  std::int32_t web_contact_at_open = 0;
  std::uint8_t online_persons = 0;    // persons of the relation that may order online
  std::string crm_filter = "A";       // the "Bestanden" tab's filter and sort column, as the
  std::int32_t crm_sort = 1;          // user's settings "CrmFilter" and "CrmSorteer" say
  rt::ui::Window* window = nullptr;   // from before_show on

  // The form's own values.
  bool number_open = false;          // Ctrl+W has unlocked the number
  bool webshop_number_shown = false;  // Ctrl+Shift+P
  bool region_locked = false;         // the own-region rule fixed REL:Rayon
  bool no_order_discount = false;     // "GeenOrderFactuurKorting"
  std::string afspraak;               // LOC:Afspraak: "K", "S" or blank
  std::string tnv = "0";              // LOC:TNV: another account holder's name
  std::string munt;                   // LOC:Munt
  std::int32_t login_person = 0;      // the web contact whose login the save writes (0: none)
  std::int32_t login_refused = 0;     // the web contact whose login the store refused
  // Ctrl+M shows or hides the margin columns of the agreement list, which sets `show_margins`.
  bool margins_shown = false;
  std::function<void(bool shown)> show_margins;
};

// The whole declaration of the form for `kind`, on the calling thread's buffers and managers.
rt::ui::FormDecl relatie_form(const rt::ui::Call& call, std::string_view kind);

// The state of the relation form declared last on this thread (null before any).
std::shared_ptr<RelatieFormState> relatie_form_state();

// The search name a relation's name gives (the first word in capitals; blank without a blank
// in its 40 positions).
std::string relatie_zoeknaam(std::string_view name);

// The first number a new relation gets under "PositiesRelatie" (its text as stored): the
// number the table drew, raised to 10^(n-1) for n positions, n clamped to 1..9; blank or 0
// leaves it alone.
std::int32_t first_relation_number(std::int32_t drawn, std::string_view positions);

}  // namespace ovmaster

void UpdateRelatie(std::string_view kind);
