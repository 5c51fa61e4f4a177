// The administrations of the installation: the list that maintains them and from which the
// frame lets the user choose one, and the form of one administration. Administrations the
// signed-on user is blocked from stay out of the list whatever it is opened for. A new one is
// primed as the wizard primes it; before it is stored its folder must be usable. Deleting one
// removes its records with those the relations take along, never its files.

#include "ovadmin/session/basis_windows.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/administration_record.h"
#include "ovadmin/session/password_hash.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/checks.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"

namespace ovadmin {

namespace {

using rt::ui::ListButton;
using Kind = rt::ui::FormField::Kind;

// The administrations the signed-on user may not open, as conditions the store leaves them out
// by: few rows, read once when the list starts.
rt::Filter without_blocked_administrations() {
  std::vector<rt::Filter> parts;
  const rt::OpenGuard blocks(Access::USERSBLK);
  if (!blocks) return rt::Filter::all(std::move(parts));
  const std::string user = GLO::USER.get();
  rt::FileManager& file = *Access::USERSBLK;
  USK.clear();
  USK.USER = user;
  file.set_from(USK.UserKey);
  while (file.try_next() == rt::data::Status::Ok && rt::rtrim(USK.USER.str()) == rt::rtrim(user))
    parts.push_back(rt::Filter::where(BAS.NUMMER, rt::Filter::Op::Ne, static_cast<std::int64_t>(USK.ADMIN.value())));
  return rt::Filter::all(std::move(parts));
}

}  // namespace

rt::ui::ListDecl basis_browse(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseBasis";
  b.access = Access::BASIS;
  b.relate = Relate::BASIS;
  b.caption = "Basisgegevens administratie";
  b.select_caption = "Selecteer een administratie";
  b.select_icon = "Icons\\folder_database.ico";
  // The lock of an administration with a password.
  auto lock = std::make_shared<int>(0);
  b.on_row = [lock] { *lock = BAS.WACHTWOORD.is_blank() ? 0 : 1; };
  b.columns = {
      {.header = "",
       .value = rt::ui::bind([] { return std::string(); }, nullptr),
       .width = 12,
       .resizable = false,
       .icon = rt::ui::bind(*lock)},
      {.header = "Nr.", .field = &BAS.NUMMER, .width = 24, .picture = "@n03"},
      {.header = "Naam", .field = &BAS.NAAM, .width = 160, .sortable = true},
  };
  b.icons = {"Icons\\lock.ico"};
  b.orders = {{"Algemeen", &BAS.NummerKey}};
  b.tips = {
      .insert = "Een nieuwe administratie toevoegen",
      .change = "Geselecteerde administratie wijzigen",
      .remove = "Geselecteerde administratie verwijderen",
      .view = "Geselecteerde administratie raadplegen",
      .select = "Kies de geselecteerde administratie",
  };
  b.form = UPDATEBASIS;
  b.conditions = without_blocked_administrations();
  b.button_rights = {
      {.button = ListButton::Insert, .right = 901, .shown_disabled = true},
      {.button = ListButton::Change, .right = 902},
      {.button = ListButton::Delete, .right = 903},
  };
  b.hide_unoffered = true;
  b.print = false;
  b.keep_placement = false;
  return b;
}

rt::ui::FormDecl basis_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateBasis";
  f.access = Access::BASIS;
  f.relate = Relate::BASIS;
  f.captions = {"Basisgegevens administratie raadplegen", "Een nieuwe administratie aanmaken",
                "Basisgegevens administratie wijzigen"};
  f.tabs = {
      {"&Algemeen",
       {
           rt::ui::spin({.prompt = "N&ummer:", .field = &BAS.NUMMER, .picture = "@n03",
                         .tooltip = "Voer hier het unieke administratienummer in", .history = false, .low = 1,
                         .high = 999}),
           rt::ui::entry({.prompt = "&Naam:", .field = &BAS.NAAM,
                          .tooltip = "Voer hier de naam van de te voeren administratie in", .history = false}),
           rt::ui::entry({.prompt = "&Map:", .field = &BAS.MAP,
                          .tooltip = "Geef hier aan in welke map de bestanden worden geplaatst", .history = false}),
           {.kind = Kind::Password, .prompt = "&Wachtwoord:", .field = &BAS.WACHTWOORD, .width = 8,
            .tooltip = "Geef een wachtwoord op als u deze administratie wilt beveiligen",
            .hash = [](std::string_view typed, std::string& stored) {
              return hash_password(typed, stored) &&
                     rt::char_count(stored) <= static_cast<std::size_t>(BAS.WACHTWOORD.size());
            }},
           rt::ui::entry({.prompt = "&Valuta:", .field = &BAS.VALUTA, .tooltip = "Geef hier de basisvaluta op",
                          .history = false}),
           rt::ui::entry({.prompt = "Mu&nt:", .field = &BAS.MUNT, .tooltip = "Geef hier de munt aan",
                          .history = false}),
       }},
      // The administration's settings as they are stored, for whoever knows the key.
      {.text = "Browse",
       .lists = {{.name = "?BrowseInstellingen",
                  .rows = Access::BASISVAR,
                  .relate = Relate::BASISVAR,
                  .columns = {{.header = "Sleutel", .field = &BAV.SLEUTEL, .width = 120},
                              {.header = "Waarde", .field = &BAV.WAARDE, .width = 160}},
                  .range = &BAV.NummerKey,
                  .parent_fields = {&BAS.NUMMER},
                  .rows_shown = 12,
                  .locator = true}},
       .name = "?TabBrowse",
       .shown_by = {rt::ui::letter('U'), rt::ui::modifier::Alt}},
  };
  f.list = [] { return basis_browse(); };
  struct State {
    FolderFollowsNumber folder;
    bool new_one = false;
    std::int64_t opened_number = 0;
  };
  auto state = std::make_shared<State>();
  f.prime = [state] {
    prime_administration();
    state->new_one = true;
  };
  f.on_open = [state] {
    state->folder.start();
    state->opened_number = BAS.NUMMER;
  };
  f.on_accepted = [state](const rt::FieldBase& field) {
    if (&field == &BAS.NUMMER) state->folder.number_accepted();
  };
  // An administration's tables are named after its number: renumbered, it would lose them.
  f.field_rule = [state](const rt::FieldBase& field) -> std::string {
    if (&field != &BAS.NUMMER || state->new_one || BAS.NUMMER == state->opened_number) return {};
    return "Het nummer van een bestaande administratie kan niet worden gewijzigd: haar bestanden horen bij dit nummer.";
  };
  f.before_store = [] {
    rt::ui::Verdict v = check_administration_folder();
    if (!v) return v;
    Ovlogic::FOUTIEVEINVOER(v->message);
    return rt::ui::refuse(v->field);
  };
  // The open administration's tables are in use by this session.
  f.delete_guard = [] {
    if (BAS.NUMMER != GLO::ADMIN.load()) return true;
    ovlogic::tell({.title = "Verwijderen administratie",
                   .text = "De geopende administratie kan niet worden verwijderd.",
                   .icon = rt::MessageIcon::Stop});
    return false;
  };
  return f;
}

}  // namespace ovadmin

void BROWSEBASIS() { ovlogic::run_list(ovadmin::basis_browse(), Ovadmin::settings()); }

void UPDATEBASIS() { ovlogic::run_form(ovadmin::basis_form(), Ovadmin::settings()); }
