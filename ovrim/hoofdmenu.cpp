#include "ovrim/hoofdmenu.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/windows.h"
#include "ovrim/frame_settings.h"
#include "ovrim/frame_window.h"
#include "ovrim/rights.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/ui/navigation.h"
#include "runtime/ui/window_manager.h"

namespace ovrim {

namespace {

using rt::ui::Next;
using rt::ui::ControlId;
using rt::ui::Event;
using rt::ui::EventKind;
using rt::ui::Request;
using rt::ui::Response;

constexpr int minute = 6000;  // the timer's period, in hundredths of a second

constexpr std::string_view refuse_switch =
    "U kunt pas een administratie openen, als alle schermen van de huidige administratie zijn gesloten.";
constexpr std::string_view refuse_create =
    "U kunt de pas een administratie aanmaken, als alle schermen van de huidige administratie zijn gesloten.";

// The toolbar's navigation buttons by number, in their moves' order.
std::array<ControlId, 6> navigation_controls(const rt::ui::Window& window) {
  std::array<ControlId, 6> ids{};
  const auto names = navigation_buttons();
  for (std::size_t i = 0; i < ids.size() && i < names.size(); ++i) ids[i] = window.find(names[i]);
  return ids;
}

class Frame final : public rt::ui::WindowManager, public FrameControls {
public:
  Frame(rt::ui::Window& window, const FrameServices& services)
      : WindowManager(window, "Hoofdmenu"), services_(services) {
    set_settings(services.settings);
    for (const rt::ui::Control& c : window.controls()) {
      if (c.name.empty()) continue;
      state_[rt::fold_nocase(c.name)] = c.enabled;
      if (!available(c.name)) window.disable(c.id);
    }
  }

  bool init() override {
    name_procedure();

    CON::VOORKEUREN = settings_file_name(std::filesystem::current_path());
    const WorkstationSettings ws = read_workstation_settings(ini_reader(CON::VOORKEUREN.get()));
    GLO::PUNTISCOMMA = ws.punt_is_komma;
    GLO::DECIMALEKORTING = ws.decimale_korting;
    GLO::REALTIMESYNCVOORRAADINDEX = ws.realtime_sync_voorraad_index;
    rt::ui::set_keypad_comma_setting(GLO::PUNTISCOMMA != 0);

    // The installation's tables live where the application initialisation finds them, so
    // they are opened after it.
    if (services_.init_applicatie() != 0) return false;
    if (services_.reach_data_server && services_.reach_data_server() != 0) return false;
    open_tables();

    window().set_caption(frame_caption(IP::ENABLED != 0));
    open_window();
    window().hide(id("?GROOTBOEKNOGTEBOEKEN"));
    return true;
  }

  void ask() override {
    if (!open_session()) window().post_close();
    WindowManager::ask();
  }

  void kill() override {
    if (closed_) return;
    closed_ = true;
    window().set_timer(0);
    close_other_windows();
    if (services_.add_remove_temp_file) services_.add_remove_temp_file("", 3);
    remember_administration();
    WindowManager::kill();
    close_tables();
  }

  // Esc closes a dialog, not the program.
  Next take_event(const Event& e) override {
    if (e.kind == EventKind::Key && e.key == rt::ui::plain(rt::ui::KeyCode::Escape)) return Next::Handled;
    return WindowManager::take_event(e);
  }

  Next take_window_event(const Event& e) override {
    if (e.kind == EventKind::Timer) {
      tick();
      return Next::Handled;
    }
    return WindowManager::take_window_event(e);
  }

  Next take_close_event() override {
    if (GLO::USERADMINISTRATIE != 0 && services_.unsent_nutrient_messages &&
        services_.unsent_nutrient_messages() != 0) {
      start_procedure("KRINGLOOPWIJZER", {});
      return Next::Handled;
    }
    return WindowManager::take_close_event();
  }

  Next take_accepted(const Event& e) override {
    const Command* command = find_command(window().control(e.control).name);
    if (!command) return WindowManager::take_accepted(e);
    carry_out(*command);
    return Next::Handled;
  }

  // FrameControls: what the rights give, shown only where the program can carry it out.
  void enable(std::string_view name, bool on) override {
    const ControlId c = window().find(name);
    if (c == 0) return;
    state_[rt::fold_nocase(name)] = on;
    window().enable(c, on && available(name));
  }

  bool enabled(std::string_view name) const override {
    auto it = state_.find(rt::fold_nocase(name));
    return it != state_.end() && it->second;
  }

private:
  ControlId id(std::string_view name) const { return window().id_of(name); }

  bool available(std::string_view control) const {
    const Command* c = find_command(control);
    if (!c) return true;
    switch (c->kind) {
      case CommandKind::Calculator: return static_cast<bool>(services_.calculator);
      case CommandKind::PrinterSetup: return static_cast<bool>(services_.printer_dialog);
      default: return command_available(*c, services_.procedures);
    }
  }

  void set_zone(int zone, std::string text) { window().set_status_text(zone, std::move(text)); }

  void start_procedure(std::string_view name, Arguments arguments) {
    auto it = services_.procedures.find(name);
    if (it == services_.procedures.end()) return;
    if (services_.start) {
      services_.start(std::string(name), it->second, std::move(arguments));
      return;
    }
    rt::start(std::string(name),
              [procedure = it->second, arguments = std::move(arguments)] { procedure(arguments); });
  }

  // Called on the frame's own thread: blocks the frame until it returns.
  void call_procedure(std::string_view name, const Arguments& arguments = {}) {
    auto it = services_.procedures.find(name);
    if (it != services_.procedures.end()) it->second(arguments);
  }

  // A window procedure called with a request, on the frame's own thread; a procedure the
  // program does not have counts as cancelled.
  Response call_window(std::string_view name, Request request) {
    auto it = services_.procedures.find(name);
    if (it == services_.procedures.end()) return Response::Cancelled;
    return ovlogic::call_window([&procedure = it->second] { procedure({}); }, request);
  }

  // Each on its own: the frame works on with the tables that did open.
  void open_tables() {
    basis_.emplace(Relate::BASIS);
    users_.emplace(Access::USERS);
    sessions_.emplace(Access::USERSACT);
  }

  void close_tables() {
    basis_.reset();
    users_.reset();
    sessions_.reset();
  }

  static bool is_open(const std::optional<rt::OpenGuard>& table) { return table && *table; }

  // Signs the user on and opens the user's administration; false when nobody signed on.
  bool open_session() {
    window().set_timer(0);
    if (services_.aanmelden() != 0) return false;

    GLO::PRINTER = services_.default_printer ? services_.default_printer() : std::string();
    set_zone(zone_printer, "Printer: " + GLO::PRINTER.get());
    set_zone(zone_booking_date, "Boekingsdatum: " + rt::format_date("@d6-", GLO::BOEKINGSDATUM.load()));
    set_zone(zone_user, "Gebruiker: " + GLO::USERNAME.get());

    const UserFrameSettings user =
        read_user_frame_settings(ini_reader(CON::VOORKEUREN.get()), GLO::USER.get());
    window().set_mdi_look({user.tabs, user.tabs_at_bottom, user.tab_style, user.scroll_bars});
    B2B::NIEUWEORDERINDICATOR = user.online_order_indicator;
    B2B::MELDINGSINDICATOR = user.online_warning_indicator;
    WC::NIEUWEORDERINDICATOR = user.woocommerce_order_indicator;
    GLO::USERSKIPVOORKEURPRINTER = user.skip_printer_redirection;
    GLO::REMINDERRELATIEVERKOOP = user.reminder_sales;
    GLO::REMINDERRELATIEINKOOP = user.reminder_purchase;

    BAS.NUMMER = GLO::USERADMINISTRATIE.load();
    if (!is_open(basis_) || Access::BASIS->try_fetch(BAS.NummerKey) != rt::data::Status::Ok) {
      GLO::USERADMINISTRATIE = 999;
      // A new installation has no administration at all: offer to make the first one rather
      // than refusing a number nobody chose.
      if (is_open(basis_) && no_administrations()) {
        administration_closed();
        if (available("?BESTANDADMINISTRATIEWIZARD") && offer_first_administration()) create_administration();
        return true;
      }
    }

    if (services_.init_admin(GLO::USERADMINISTRATIE.load(), "") == 0)
      administration_opened();
    else
      administration_closed();
    return true;
  }

  bool no_administrations() {
    Access::BASIS->set(&BAS.NummerKey);
    return Access::BASIS->try_next() != rt::data::Status::Ok;
  }

  bool offer_first_administration() {
    const rt::MessageAnswer answer = rt::message_service()->show(
        rt::Message{.title = "Aanmaken nieuwe administratie",
                    .text = "Er is nog geen administratie. Wilt u nu een nieuwe administratie aanmaken?",
                    .icon = rt::MessageIcon::Question,
                    .buttons = rt::MessageButtons::YesNo,
                    .default_answer = rt::MessageAnswer::Yes});
    return answer == rt::MessageAnswer::Yes;
  }

  // After INITADMIN opened an administration: its line in the toolbar, the rights, the
  // indicators and the timer.
  void administration_opened() {
    administration_open_ = true;
    if (services_.wait_for_administration_settings) services_.wait_for_administration_settings();
    const std::string line = services_.basis_id ? services_.basis_id(0) : administration_line();
    window().set_text(id("?LOC:ADMINISTRATIE"), rt::fit_string(line, 60));
    apply_rights();
    indicators();
    window().set_timer(minute);
  }

  // Without an open administration only the administration's choice stays usable.
  void administration_closed() {
    administration_open_ = false;
    window().set_timer(0);
    for (std::string_view menu : administration_menus()) enable(menu, false);
    for (std::string_view button : administration_buttons()) enable(button, false);
  }

  void apply_rights() {
    const std::string user = GLO::USER.get();
    RightsContext context;
    context.denied = [this, &user](int right) {
      return services_.bevoegdheid && services_.bevoegdheid(user, static_cast<std::int16_t>(right)) != 0;
    };
    context.crm_autostart = read_crm_autostart(ini_reader(CON::VOORKEUREN.get()), user);
    context.start_crm = [this] { start_procedure("MAINCRM", {}); };
    apply_frame_rights(*this, context);
  }

  // Each indicator that the user switched on shows its button while its check says so; one
  // that is off is never touched.
  void indicator(std::uint8_t on, const std::function<std::uint8_t()>& check, std::string_view button) {
    if (on == 0 || !check) return;
    window().hide(id(button), check() == 0);
  }

  void indicators() {
    indicator(B2B::NIEUWEORDERINDICATOR, services_.check_online_orders, button_online_orders);
    indicator(B2B::MELDINGSINDICATOR, services_.check_melding_online, button_online_warning);
    indicator(WC::NIEUWEORDERINDICATOR, services_.check_woocommerce_orders, button_woocommerce_orders);
  }

  void tick() {
    indicators();
    // The reminder windows mark their entries open and clear the mark when they close; the
    // frame only reads the queue.
    for (std::int32_t number : due_reminders(GLO::HERINNERING.rows(), rt::today(), rt::clock_time()))
      start_procedure("HERINNERINGCRM", {std::to_string(number)});
  }

  // Opening or creating an administration changes the file names every thread uses, so it
  // waits until no other window or process is running.
  bool others_running(std::string_view text, std::string_view title) {
    if (rt::procedure_threads_alive() == 0) return false;
    rt::message_service()->show(rt::Message{.title = std::string(title),
                                            .text = std::string(text),
                                            .icon = rt::MessageIcon::Exclamation,
                                            .buttons = rt::MessageButtons::Ok});
    return true;
  }

  void switch_administration() {
    if (others_running(refuse_switch, "Openen administratie")) return;
    if (call_window("BROWSEBASIS", Request::Select) != Response::Completed) return;
    if (services_.init_admin(static_cast<std::int16_t>(BAS.NUMMER.value()), "") != 0) {
      administration_closed();
      return;
    }
    GLO::ADMIN = static_cast<std::int16_t>(BAS.NUMMER.value());
    GLO::ADMINNAME = BAS.NAAM.str();
    GLO::ADMINMAP = BAS.MAP.str();
    GLO::ADMINVALUTA = BAS.VALUTA.str();
    GLO::ADMINMUNT = BAS.MUNT.str();
    for (std::string_view menu : administration_menus()) enable(menu, true);
    administration_opened();
  }

  void create_administration() {
    if (others_running(refuse_create, "Aanmaken nieuwe administratie")) return;
    if (call_window("WIZARDBASIS", Request::Insert) != Response::Completed) return;
    if (services_.wait_for_administration_settings) services_.wait_for_administration_settings();
    // The wizard opened the new administration itself. Where none was open before, its menus,
    // rights and timer are switched on now; otherwise it would stay unusable until the next
    // start.
    if (!administration_open_ && GLO::ADMIN.load() != 0) {
      for (std::string_view menu : administration_menus()) enable(menu, true);
      administration_opened();
      return;
    }
    const std::string line = services_.basis_id ? services_.basis_id(0) : administration_line();
    window().set_text(id("?LOC:ADMINISTRATIE"), rt::fit_string(line, 60));
  }

  void change_password() {
    USR.CODE = GLO::USER.get();
    if (is_open(users_)) Access::USERS->try_fetch(USR.CodeKey);
    call_window("UPDATEWACHTWOORD", Request::Change);
  }

  void printer_setup() {
    if (services_.printer_installed && !services_.printer_installed()) {
      rt::message_service()->show(rt::Message{
          .title = "Printerinstelling",
          .text = "Er is op deze werkplek geen printer geïnstalleerd. Voeg een printer toe in de "
                  "printerinstellingen van het besturingssysteem en kies daarna opnieuw Printerinstelling.",
          .icon = rt::MessageIcon::Information,
          .buttons = rt::MessageButtons::Ok});
      return;
    }
    std::optional<std::string> printer = services_.printer_dialog();
    if (!printer) return;
    GLO::PRINTER = *printer;
    set_zone(zone_printer, "Printer: " + GLO::PRINTER.get());
  }

  void confirm_and_start(const Command& command) {
    const rt::MessageAnswer answer =
        rt::message_service()->show(rt::Message{.title = "Bevestiging",
                                                .text = "Weet u zeker dat u de banknummers wilt exporteren?",
                                                .icon = rt::MessageIcon::Question,
                                                .buttons = rt::MessageButtons::YesNo,
                                                .default_answer = rt::MessageAnswer::Yes});
    if (answer == rt::MessageAnswer::Yes) start_procedure(command.procedure, command_arguments(command));
  }

  void carry_out(const Command& command) {
    if (!available(command.control)) return;
    switch (command.kind) {
      case CommandKind::Start: start_procedure(command.procedure, command_arguments(command)); break;
      case CommandKind::Confirm: confirm_and_start(command); break;
      case CommandKind::Calculator: services_.calculator(); break;
      case CommandKind::PrinterSetup: printer_setup(); break;
      case CommandKind::ChangePassword: change_password(); break;
      case CommandKind::SelectAdministration:
        if (command.control == "?BUTTON:BASIS")
          switch_administration();
        else
          window().post(Event{.kind = EventKind::Accepted, .control = id("?BUTTON:BASIS")});
        break;
      case CommandKind::CreateAdministration: create_administration(); break;
      case CommandKind::OnlineWarning:
        call_procedure(command.procedure);
        indicator(B2B::MELDINGSINDICATOR, services_.check_melding_online, button_online_warning);
        break;
      case CommandKind::Exit: window().post_close(); break;
      case CommandKind::Standard: break;  // the front end's own
      case CommandKind::Navigate: break;  // taken by navigation_ before it comes here
    }
  }

  // The next sign-on opens the administration this session ended in.
  void remember_administration() {
    if (!is_open(users_) || GLO::ADMIN == 0) return;
    USR.CODE = GLO::USER.get();
    if (Access::USERS->try_fetch(USR.CodeKey) != rt::data::Status::Ok) return;
    USR.ADMINISTRATIE = GLO::ADMIN.load();
    Access::USERS->update();
  }

  // The session's other windows close with the frame. Each may still ask its user something
  // (unsaved changes): the frame asks each window once, leaves the questions to the user, and
  // waits until every other thread has ended.
  void close_other_windows() {
    const int self = rt::thread_number();
    std::set<rt::ui::WindowId> asked;
    while (rt::procedure_threads_alive() > 0) {
      for (const rt::ui::WindowRef& w : rt::ui::open_windows()) {
        if (w.thread() == self || asked.contains(w.id())) continue;
        const auto snapshot = w.snapshot();
        if (!snapshot || snapshot->kind == rt::ui::WindowKind::Message) continue;
        asked.insert(w.id());
        w.post(Event{.kind = EventKind::CloseRequest});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  const FrameServices& services_;
  std::map<std::string, bool> state_;  // by folded name: what design and rights gave
  std::optional<rt::OpenGuard> basis_, users_, sessions_;
  rt::ui::FrameNavigation navigation_{*this, navigation_controls(window())};
  bool administration_open_ = false;
  bool closed_ = false;
};

}  // namespace

void run_frame(const FrameServices& services) {
  // Its request is taken over like every window's, though nobody opens the frame with one.
  ovlogic::run_window({}, services.settings, [&services](const rt::ui::Call&) {
    rt::ui::Window window(frame_window_spec());
    Frame frame(window, services);
    return frame.run();
  });
}

}  // namespace ovrim
