// APPINFO: the program's information window, with the version in its caption. It closes as
// soon as the user turns to another window.

#include <optional>
#include <string>
#include <string_view>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/shell_open.h"
#include "ovbase/dictionary/globals_constants.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovadmin {

namespace {

namespace ui = rt::ui;
using rt::ui::Next;

// Where the link button leads: the supplier's site, to be filled in for a release. Until then
// the button says so.
constexpr std::string_view web_address = "https://ovrim.example/";

std::string version_line() {
  static const std::optional<rt::Picture> version = rt::Picture::parse("@n4.2");
  return std::string(CON::APPLICATIE) + " " + version->format(CON::VERSIE) +
         std::string(rt::rtrim(CON::VERSIEEXTENSIE)) + " build " + std::to_string(CON::BUILD);
}

class InfoWindow final : public ui::WindowManager {
public:
  explicit InfoWindow(ui::Window& w) : WindowManager(w, "AppInfo"), link_(w.id_of("?Website")) {
    set_settings(Ovadmin::settings());
    set_ok_control(w.id_of("?OK"));
  }

  bool init() override {
    window().set_caption(version_line());
    return WindowManager::init();
  }

  Next take_window_event(const ui::Event& e) override {
    if (e.kind == ui::EventKind::LoseFocus) {
      post_completed();
      return Next::Close;
    }
    return WindowManager::take_window_event(e);
  }

  Next take_accepted(const ui::Event& e) override {
    if (e.control == link_) {
      open_website(web_address);
      return Next::Handled;
    }
    return WindowManager::take_accepted(e);
  }

private:
  ui::ControlId link_;
};

}  // namespace

}  // namespace ovadmin

void APPINFO() {
  namespace ui = rt::ui;
  ui::WindowSpec spec{.icon = "Icons\\ovrim.ico"};
  spec.controls = {
      ui::row({ui::image("?Logo", "logo.jpg"),
               ui::group("", {ui::string("?Contact1", "Bedrijfsadministratie voor groothandel en agrarische handel"),
                              ui::string("?Contact2", "Voor vragen en ondersteuning kunt u terecht bij"),
                              ui::string("?Contact3", "uw leverancier of op onze website.")})}),
      ui::row({ui::button("?Website", "Website").tip(std::string(ovadmin::web_address)),
               ui::button("?OK", "OK").default_button()}),
  };
  ui::Window w(std::move(spec));
  ovadmin::InfoWindow m(w);
  m.run();
}
