// AANMELDENADMINISTRATIE: the password window of a protected administration. One attempt per
// call; the typed password is checked against the stored one (a hash, or an older value in the
// clear), letter case counting.

#include <cstdint>
#include <string>
#include <string_view>

#include <sodium.h>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/password_hash.h"
#include "ovbase/dictionary/session_tables.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

std::uint8_t AANMELDENADMINISTRATIE(std::string_view password) {
  namespace ui = rt::ui;
  std::string typed;
  ui::WindowSpec spec{.caption = "Open administratie", .icon = "Icons\\folder_database.ico"};
  spec.controls = {
      ui::sheet("?Sheet",
                {ui::tab("Algemeen",
                         {ui::row({ui::image("?Sleutel", "Icons\\key.ico"),
                                   ui::string("?Uitleg1", "De door u gekozen administratie is beveiligd"),
                                   ui::string("?Uitleg2", "met een wachtwoord.")}),
                          ui::row({ui::prompt("&Wachtwoord:"),
                                   ui::entry("?Wachtwoord", ui::bind(typed), "@s8").password()
                                       .tip("Voer hier uw wachtwoord in")})})}),
      ui::row({ui::button("?OK", "OK").tip("Aanmelden bij de applicatie").default_button(),
               ui::button("?Annuleren", "Annuleren").tip("Aanmelden afbreken en applicatie afsluiten")}),
  };
  ui::Window w(std::move(spec));
  // The number is read from the administration record the opening has just read.
  w.set_caption(w.caption() + " " + std::to_string(BAS.NUMMER.value()));
  ui::WindowManager m(w, "AanmeldenAdministratie");
  m.set_settings(Ovadmin::settings());
  m.set_ok_control(w.id_of("?OK"));
  m.set_cancel_control(w.id_of("?Annuleren"));
  const bool completed = m.run() == ui::Response::Completed;
  const bool match = completed && ovadmin::match_password(password, typed) != ovadmin::PasswordMatch::No;
  sodium_memzero(typed.data(), typed.size());
  return match ? 0 : 1;
}
