// The installation's users: BROWSEUSERS lists them with whether each is signed on now,
// UPDATEUSERS keeps a user with the user's rights (from ovlogic's rights table) and blocked
// administrations, and UPDATEUSERSBLK blocks or frees one administration for one user at once.

#include "ovadmin/session/users_windows.h"

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sodium.h>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/password_hash.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/rights_table.h"
#include "ovlogic/windows.h"
#include "runtime/core/fault.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovadmin {

namespace {

using rt::FileManager;
using rt::data::Status;
using rt::ui::Request;
using Kind = rt::ui::FormField::Kind;

constexpr std::int16_t beheer_right = 900;
constexpr std::int16_t users_right = 904;
// The rights at which a new user starts refused besides all the others.
constexpr std::int16_t primed_refused[] = {213, 222, 257, 903, 904};
// A user's ID when none is given: a random number of nine digits.
constexpr std::uint32_t first_id = 100000000, ids = 900000000;

constexpr std::string_view title = "Gebruikers";

void refuse(const std::string& text) {
  ovlogic::tell({.title = std::string(title),
                 .text = text,
                 .icon = rt::MessageIcon::Stop});
}

bool same_user(std::string_view a, std::string_view b) {
  return rt::compare_nocase(rt::rtrim(a), rt::rtrim(b)) == 0;
}

std::int32_t random_id() {
  if (sodium_init() < 0) rt::fault<std::runtime_error>("libsodium kan niet worden gestart");
  return static_cast<std::int32_t>(first_id + randombytes_uniform(ids));
}

// The rights rows of `code`, by right number. False when the table cannot be read (shown).
bool read_rights(std::string_view code, std::map<int, std::uint8_t>& rows) {
  rows.clear();
  FileManager& bev = *Access::USERSBEV;
  USB.clear();
  USB.USER = code;
  USB.ACTIVITEIT = SHRT_MIN;
  bev.set_from(USB.UserKey);
  Status st;
  while ((st = bev.try_next()) == Status::Ok && same_user(USB.USER.str(), code))
    rows[static_cast<int>(USB.ACTIVITEIT.value())] = static_cast<std::uint8_t>(USB.BEVOEGHEID.value());
  if (st == Status::Ok || st == Status::RecordNotAvailable) return true;
  bev.report(FileManager::Operation::Read, st);
  return false;
}

// Whether `code`, as the login would grant, may manage and keep users (900 and 904 allowed).
// Unreadable rights count as refused.
bool keeps_users(std::string_view code) {
  std::map<int, std::uint8_t> rows;
  if (!read_rights(code, rows)) return false;
  auto level = [&rows](int right) {
    auto it = rows.find(right);
    return it == rows.end() ? 0 : it->second;
  };
  return level(beheer_right) == 0 && level(users_right) == 0;
}

// Whether a user other than `except` keeps rights 900 and 904. The USERS buffer and position
// are as they were afterwards.
bool another_keeps_users(std::string_view except) {
  FileManager& users = *Access::USERS;
  const rt::OpenGuard open(users);
  if (!open) return false;
  const FileManager::State before = users.save_state();
  std::vector<std::string> codes;
  users.set(&USR.CodeKey);
  while (users.try_next() == Status::Ok)
    if (!same_user(USR.CODE.str(), except)) codes.push_back(USR.CODE.str());
  users.restore_state(before);
  for (const std::string& code : codes)
    if (keeps_users(code)) return true;
  return false;
}

constexpr std::string_view last_manager_text =
    "Er moet ten minste één gebruiker overblijven met de rechten \"Beheer\" en \"Gebruikers\".";

// ------------------------------------------------------------------------------------------
// Signed on

// "Ja" when `code` is signed on: the signed-on user, or one whose sign-on row another
// connection holds. The row is only asked about, never held, so that a sign-on meanwhile is
// never refused because of the list.
std::string signed_on_text(std::string_view code) {
  if (same_user(code, GLO::USER.get())) return "Ja";
  FileManager& act = *Access::USERSACT;
  USA.clear();
  USA.CODE = code;
  if (act.try_fetch(USA.Codekey) != Status::Ok) return "Nee";
  return act.table_store()->held_elsewhere(act.position().row) == Status::RecordLocked ? "Ja" : "Nee";
}

// ------------------------------------------------------------------------------------------
// Blocked administrations

bool blocked(std::string_view user, std::int16_t administration) {
  FileManager& blk = *Access::USERSBLK;
  const rt::OpenGuard open(blk);
  if (!open) return false;
  USK.clear();
  USK.USER = user;
  USK.ADMIN = administration;
  return blk.try_fetch(USK.UserKey) == Status::Ok;
}

// ------------------------------------------------------------------------------------------
// The user form's rights

// Where the columns of a tab of rights may break: before a group right and its members.
const std::set<int>& block_starts() {
  static const std::set<int> starts = {100, 150, 160, 180, 999, 200, 250, 220, 520, 500};
  return starts;
}
constexpr int boxes_per_column = 14;

std::string box_name(int right) { return "?Bevoegdheid" + std::to_string(right); }

constexpr std::string_view administrations_list = "?Administraties";
constexpr std::string_view toggle_button = "?Toggle";

// What the form keeps beside the record: the levels of every right, and where they came from.
struct RightsState {
  Request request = Request::None;
  ovlogic::RightLevels levels{};
  ovlogic::RightLevels read{};  // as the form opened them
  bool new_user = false;
  bool unread = false;  // the stored rights could not be read: nothing may overwrite them
  rt::ui::Window* window = nullptr;
  std::optional<ovlogic::RightLevels> shown;  // the levels the boxes show

  // The boxes usable as the levels say, and every box showing its level.
  void refresh() {
    if (window == nullptr) return;
    rt::ui::Window& w = *window;
    if (!shown || *shown != levels) {
      for (const ovlogic::RightBox& r : ovlogic::right_boxes()) {
        if (!r.box) continue;
        const rt::ui::ControlId id = w.id_of(box_name(r.number));
        w.enable(id, ovlogic::right_box_enabled(levels, r.number));
        w.display(id);
      }
      shown = levels;
    }
    // The user must be stored before an administration can be blocked for him; a view only shows.
    const bool administrations = !new_user && ovlogic::administrations_enabled(levels);
    w.enable(w.id_of(std::string(administrations_list)), administrations);
    w.enable(w.id_of(std::string(toggle_button)), administrations && request != Request::View);
    const rt::ui::ControlId sender = w.id_of("?USR:AFZENDER");
    if (rt::rtrim(USR.EMAIL.str()).empty()) {
      USR.AFZENDER = 0;
      w.disable(sender);
    } else {
      w.enable(sender, true);
    }
    w.display(sender);
  }

  // Reads the shown user's levels: a stored user's right without a row is what the login
  // reads for it (ovlogic::level_without_row); a new user starts with every right refused.
  bool load() {
    new_user = rt::rtrim(USR.CODE.str()).empty();
    levels = ovlogic::initial_levels(new_user);
    if (!new_user) {
      const rt::OpenGuard open(*Access::USERSBEV);
      std::map<int, std::uint8_t> rows;
      if (!open || !read_rights(USR.CODE.str(), rows)) return false;
      for (const auto& [right, level] : rows)
        if (ovlogic::is_stored_right(right)) levels[right] = level;
    } else {
      for (std::int16_t right : primed_refused) levels[right] = 1;
    }
    ovlogic::apply_rules_at_open(levels);
    read = levels;
    return true;
  }

  bool changed() const {
    for (std::int16_t right : ovlogic::stored_rights())
      if (levels[right] != read[right]) return true;
    return false;
  }
};

// Writes every stored right of the user in the buffer: a row updated, a missing one added.
// Runs inside the form's transaction: false (shown) rolls the user back too.
bool write_rights(const ovlogic::RightLevels& levels) {
  FileManager& bev = *Access::USERSBEV;
  const rt::OpenGuard open(bev);
  if (!open) return false;
  const std::string code = USR.CODE.str();
  std::map<int, std::uint8_t> rows;
  if (!read_rights(code, rows)) return false;
  for (std::int16_t right : ovlogic::stored_rights()) {
    auto it = rows.find(right);
    if (it != rows.end() && it->second == levels[right]) continue;
    USB.clear();
    USB.USER = code;
    USB.ACTIVITEIT = right;
    Status st;
    FileManager::Operation op = FileManager::Operation::Insert;
    if (it != rows.end()) {
      op = FileManager::Operation::Update;
      st = bev.try_fetch(USB.UserKey);
      if (st == Status::Ok) {
        USB.BEVOEGHEID = levels[right];
        st = bev.try_update();
      }
    } else {
      USB.BEVOEGHEID = levels[right];
      st = bev.try_insert();
    }
    if (st != Status::Ok) {
      bev.report(op, st);
      return false;
    }
  }
  return true;
}

std::vector<rt::ui::FormTab> rights_tabs(const std::shared_ptr<RightsState>& state) {
  std::vector<rt::ui::FormTab> tabs;
  for (std::string_view tab : ovlogic::right_tabs()) {
    rt::ui::FormTab t{.text = std::string(tab)};
    t.name = "?Tab" + std::string(tab);
    int in_column = 0;
    bool headed = false;  // the block so far stands under a heading
    for (const ovlogic::RightBox& r : ovlogic::right_boxes()) {
      if (r.tab != tab || !r.box) continue;
      // A block that does not fit the column starts the next; a longer one is broken.
      int block = 0;
      if (block_starts().count(r.number)) {
        bool counting = false;
        for (const ovlogic::RightBox& b : ovlogic::right_boxes()) {
          if (b.tab != tab || !b.box) continue;
          if (b.number == r.number) counting = true;
          else if (counting && block_starts().count(b.number)) break;
          if (counting) ++block;
        }
      }
      // A block after one under a heading stands apart from it.
      const bool new_column =
          in_column > 0 && (in_column + block > boxes_per_column || in_column >= boxes_per_column ||
                            (block > 0 && headed));
      if (new_column) in_column = 0;
      if (block > 0) headed = !r.heading.empty();
      ++in_column;
      const int number = r.number;
      t.fields.push_back({
          .kind = Kind::Check,
          .prompt = std::string(r.text),
          .tooltip = std::string(r.tip),
          .read_only_in_view = true,
          .name = box_name(number),
          .value = rt::ui::bind(
              [state, number] {
                return ovlogic::right_ticked(*ovlogic::find_right(number), state->levels[number]) ? std::string("1")
                                                                                                 : std::string("0");
              },
              [state, number](std::string_view text) {
                const bool ticked = text == "1";
                ovlogic::change_right(state->levels, number,
                                      ovlogic::right_level(*ovlogic::find_right(number), ticked));
                return true;
              }),
          .accepted = [state] { state->refresh(); },
          .heading = std::string(r.heading),
          .new_column = new_column,
      });
    }
    tabs.push_back(std::move(t));
  }
  return tabs;
}

rt::ui::FormChild administrations_child() {
  auto icon = rt::ui::bind([] { return blocked(USR.CODE.str(), static_cast<std::int16_t>(BAS.NUMMER.value())) ? std::string("2") : std::string("1"); },
                           [](std::string_view) { return false; });
  auto tip = rt::ui::bind(
      [] {
        return std::string(blocked(USR.CODE.str(), static_cast<std::int16_t>(BAS.NUMMER.value()))
                               ? "Gebruiker heeft geen toegang tot deze administratie"
                               : "Gebruiker heeft toegang tot deze administratie");
      },
      [](std::string_view) { return false; });
  rt::ui::FormChild c;
  c.name = std::string(administrations_list);
  c.rows = Access::BASIS;
  c.relate = Relate::BASIS;
  c.columns = {
      {.header = "Nummer", .field = &BAS.NUMMER, .width = 40, .icon = icon, .tooltip = tip},
      {.header = "Naam", .field = &BAS.NAAM, .width = 160},
  };
  c.order = &BAS.NummerKey;
  c.icons = {"Icons\\tick.ico", "Icons\\cross.ico"};
  c.rows_shown = 5;
  // A new user sees every administration open to him, though he can block one only once he
  // is stored (the form keeps the list disabled meanwhile).
  c.in_insert = true;
  c.buttons = {{.name = std::string(toggle_button),
                .text = "Toggle",
                .tooltip = "Toegang van de gebruiker tot de geselecteerde administratie aan- of uitzetten",
                .action = [] { UPDATEUSERSBLK(USR.CODE.str(), static_cast<std::int16_t>(BAS.NUMMER.value())); }}};
  return c;
}

bool hash_user_password(std::string_view typed, std::string& stored) {
  return static_cast<int>(typed.size()) <= password_length && hash_password(typed, stored);
}

}  // namespace

rt::ui::ListDecl users_browse(std::string_view) {
  auto signed_on = std::make_shared<std::string>();
  rt::ui::ListDecl b;
  b.procedure = "BrowseUsers";
  b.access = Access::USERS;
  b.relate = Relate::USERS;
  b.caption = "Applicatie gebruikers";
  b.select_caption = "Selecteer een gebruiker";
  b.columns = {
      {.header = "Code", .field = &USR.CODE, .width = 40},
      {.header = "Naam", .field = &USR.NAAM, .width = 140},
      {.header = "Aangemeld", .value = rt::ui::bind(*signed_on), .width = 40, .picture = "@s3"},
  };
  b.orders = {{"Algemeen", &USR.CodeKey}};
  b.tips = {
      .insert = "Een nieuwe gebruiker toevoegen",
      .change = "Geselecteerde gebruiker wijzigen",
      .remove = "Geselecteerde gebruiker verwijderen",
      .view = "Geselecteerde gebruiker raadplegen",
      .select = "Kies de geselecteerde gebruiker",
  };
  b.form = UPDATEUSERS;
  b.on_row = [signed_on] { *signed_on = signed_on_text(USR.CODE.str()); };
  return b;
}

rt::ui::FormDecl users_form_for(Request request) {
  auto state = std::make_shared<RightsState>();
  state->request = request;
  rt::ui::FormDecl f;
  f.procedure = "UpdateUsers";
  f.access = Access::USERS;
  f.relate = Relate::USERS;
  f.captions = {"Gebruiker gegevens raadplegen", "Een nieuwe gebruiker aanmaken", "Gebruiker gegevens wijzigen"};
  rt::ui::FormTab general{.text = "Algemeen"};
  general.fields = {
      rt::ui::entry({.prompt = "Code:", .field = &USR.CODE, .width = 8,
                     .tooltip = "Geef hier de unieke gebruikerscode op", .history = false}),
      rt::ui::entry({.prompt = "Naam:", .field = &USR.NAAM, .width = 30, .history = false}),
      {.kind = Kind::Password, .prompt = "Wachtwoord:", .field = &USR.WACHTWOORD, .width = password_length,
       .read_only_in_view = true, .hash = hash_user_password},
      {.kind = Kind::Entry, .prompt = "E-mail:", .field = &USR.EMAIL, .width = 40, .read_only_in_view = true,
       .accepted = [state] { state->refresh(); }},
      rt::ui::check({.prompt = "Gebruik dit e-mailadres als afzender", .field = &USR.AFZENDER, .history = false}),
  };
  f.tabs.push_back(std::move(general));
  for (rt::ui::FormTab& t : rights_tabs(state)) f.tabs.push_back(std::move(t));
  f.tabs.back().lists.push_back(administrations_child());
  f.list = [] { return users_browse(); };

  f.before_show = [state](rt::ui::Window& w) { state->window = &w; };
  f.on_open = [state] {
    // Rights that could not be read (the table said why) show refused and are not stored.
    state->unread = !state->load();
    if (state->unread) {
      state->levels = ovlogic::initial_levels(true);
      state->read = state->levels;
    }
    if (state->new_user) USR.ADMINISTRATIE = GLO::ADMIN.load();
    // A user without an ID gets one; stored with the rest on "OK".
    if (state->request != Request::View && USR.ID.value() == 0) USR.ID = random_id();
    if (state->window != nullptr) {
      rt::ui::Window& w = *state->window;
      w.enable(w.id_of("?USR:CODE"), state->new_user && state->request == Request::Insert);
    }
    state->refresh();
  };
  f.delete_guard = [] {
    const std::string code = USR.CODE.str();
    if (same_user(code, GLO::USER.get())) {
      refuse("U kunt de gebruiker waarmee u bent aangemeld niet verwijderen.");
      return false;
    }
    {
      const rt::OpenGuard open(*Access::USERSACT);
      if (open && signed_on_text(code) == "Ja") {
        refuse("Gebruiker " + std::string(rt::rtrim(code)) +
               " is aangemeld op een ander station en kan nu niet worden verwijderd.");
        return false;
      }
    }
    const rt::OpenGuard open(*Access::USERSBEV);
    if (!open) return false;
    if (!another_keeps_users(code)) {
      refuse(std::string(last_manager_text));
      return false;
    }
    return true;
  };
  f.save_pending = [state] { return state->changed(); };
  f.on_save = [state] {
    if (state->unread) {
      refuse("De rechten van deze gebruiker konden niet worden gelezen en worden daarom niet opgeslagen.");
      return false;
    }
    const rt::OpenGuard open(*Access::USERSBEV);
    if (!open) return false;
    const bool keeps = state->levels[beheer_right] == 0 && state->levels[users_right] == 0;
    if (!keeps && !another_keeps_users(USR.CODE.str())) {
      refuse(std::string(last_manager_text));
      return false;
    }
    if (!write_rights(state->levels)) return false;
    state->read = state->levels;
    return true;
  };
  return f;
}

rt::ui::FormDecl users_form() { return users_form_for(Request::Change); }

}  // namespace ovadmin

void BROWSEUSERS() {
  // The list asks each row's sign-on row whether another connection holds it.
  const rt::OpenGuard open(*Access::USERSACT);
  ovlogic::run_list(ovadmin::users_browse(), Ovadmin::settings());
}

void UPDATEUSERS() {
  ovlogic::run_form(ovadmin::users_form_for(static_cast<rt::ui::Request>(GLOBALREQUEST)), Ovadmin::settings());
}

void UPDATEUSERSBLK(std::string_view user, std::int16_t administration) {
  using rt::FileManager;
  using rt::data::Status;
  FileManager& blk = *Access::USERSBLK;
  const rt::OpenGuard open(blk);
  if (!open) return;
  USK.clear();
  USK.USER = user;
  USK.ADMIN = administration;
  const Status found = blk.try_fetch(USK.UserKey);
  if (found == Status::Ok) {
    if (const Status st = blk.try_delete_record(); st != Status::Ok) blk.report(FileManager::Operation::Delete, st);
    return;
  }
  if (found != Status::NoRecord) {
    blk.report(FileManager::Operation::Read, found);
    return;
  }
  USK.clear();
  USK.USER = user;
  USK.ADMIN = administration;
  if (const Status st = blk.try_insert(); st != Status::Ok) blk.report(FileManager::Operation::Insert, st);
}
