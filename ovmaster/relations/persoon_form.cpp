/*
 * Builds and runs the form for viewing, adding and changing a contact person, in two variants made
 * by one function. The variant for the relation form takes the relation as given and adds the
 * portal login tab; the other lets the user choose the relation unless its caller fixed one. The
 * record itself lives in the global PER buffer, and a FormState shared by the callbacks holds what
 * the buffer cannot: the login situation at opening, the last gender and the window. Helpers that
 * look up other PERSOON or RELATIE rows through these buffers save and restore them around the
 * read, since the form is still editing that data.
 */
#include "ovmaster/relations/persoon_form.h"

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/library_life.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovlogic/addresses.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/relations/shell.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/child_list.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

using Kind = rt::ui::FormField::Kind;
using rt::ui::ControlState;

// The text is the same for every refusal; the title given to refuse_delete tells the reason.
constexpr std::string_view refused_delete = "U kunt deze contactpersoon niet verwijderen.";

// What the form keeps beside the record while it runs.
struct FormState {
  // Chooses between the two variants throughout; the four fields after it are each used by one
  // variant only.
  bool relation_form = false;  // UpdateRelatiePersoon: the relation is the relation form's
  std::int32_t web_contact = 0;          // the relation's web-shop contact now,
  std::int32_t web_contact_at_open = 0;  // and as the relation form found it
  std::uint8_t online = 0;               // the relation is and was active on the portal
  std::int32_t relation = 0;             // UpdatePersoon: the relation its caller fixed (0: none)
  std::string gender;    // the gender last seen: only another one changes the title
  // Stays false in the other variant, which works out the login afresh each time control states
  // are asked for.
  bool login_at_open = false;  // the person held a login when the form opened: its e-mail is locked
  bool unlocked = false;       // the user unlocked the login e-mail
  // Not owned, and null until before_show runs, so callbacks test it before use.
  rt::ui::Window* window = nullptr;
};

// The person is known by e-mail elsewhere: the web shop's contact of the relation, or a
// portal login.
bool holds_login(std::int32_t web_contact) {
  // A web_contact of 0 means the relation has none. Without that test a new person, whose number
  // is still 0, would match it and count as holding a login.
  return (web_contact != 0 && PER.NUMMER.value() == web_contact) || PER.ONLINE.value() != 0;
}

// A title that says the other gender follows the gender picked; any other title stays.
void follow_gender(FormState& state) {
  // Accepting the field with the same gender again must not touch a title the user has since
  // picked by hand.
  if (PER.GESLACHT.str() == state.gender) return;
  state.gender = PER.GESLACHT.str();
  const std::string& title = PER.TITEL.str();
  // The two code lists overlap: gender "M" is Man, but title "M" is Mw. and "D" is Dhr. So going
  // from "M" to "V" turns title "D" into "M", while a title such as "R" (Drs.) stays. Gender "A"
  // replaces whatever title was there.
  if (state.gender == "V" && title == "D") PER.TITEL = "M";
  else if (state.gender == "M" && title == "M") PER.TITEL = "D";
  else if (state.gender == "A") PER.TITEL = "A";
  else return;
  // Reached only when the title was changed, to bring the new one on screen.
  if (state.window != nullptr) state.window->display();
}

// Whether another person already logs in with the login e-mail in the buffer. The buffer,
// the record as read and the reading position stay as they are.
bool login_taken() {
  rt::FileManager& file = *Access::PERSOON;
  const rt::OpenGuard open(file);
  if (!open) return false;
  const rt::FileManager::State before = file.save_state();
  // Taken before the fetch, which loads the found record over the buffer. Finding oneself is no
  // conflict: for person 7 a hit on 7 gives false, a hit on 9 gives true.
  const std::int64_t self = PER.NUMMER.value();
  const bool taken = file.try_fetch(PER.LOGINKEY) == rt::data::Status::Ok && PER.NUMMER.value() != self;
  // Needed after a miss as well as a hit, because the user's unsaved entries are in this same
  // buffer.
  file.restore_state(before);
  return taken;
}

// Returns false in each case, so the delete guard can tell the user and refuse in one statement.
bool refuse_delete(const char* title) {
  ovlogic::tell({.title = title, .text = std::string(refused_delete), .icon = rt::MessageIcon::Stop});
  return false;
}

// The web-shop contact of the person's own relation; with a relation fixed by the caller, of
// the relation in the buffer.
std::int32_t web_contact_of_relation(const FormState& state) {
  // Relies on the caller having its relation loaded in the REL buffer; nothing is read here.
  if (state.relation != 0) return static_cast<std::int32_t>(REL.CONTACTWEB.value());
  rt::FileManager& file = *Access::RELATIE;
  const rt::OpenGuard open(file);
  if (!open) return 0;
  const rt::FileManager::State before = file.save_state();
  // The key is looked up from the buffer, so the relation number there is overwritten; the state
  // saved above brings the old one back.
  REL.NUMMER = PER.RELATIE.value();
  // The contact is copied out before the restore, which would otherwise replace it. A relation
  // that is not found counts as one without a web contact, 0.
  const std::int32_t contact =
      file.try_fetch(REL.NummerKey) == rt::data::Status::Ok ? static_cast<std::int32_t>(REL.CONTACTWEB.value()) : 0;
  file.restore_state(before);
  return contact;
}

// The ticks of the interest list: a tick is a PERSOONINTERESSE row of the person and the
// interest, written when the person is stored.
std::shared_ptr<rt::ui::LinkTicks> interest_ticks() {
  // Three functions: the text that identifies the interest of the current row, whether that row is
  // ticked for the person in the buffer, and the writing of one tick.
  return std::make_shared<rt::ui::LinkTicks>(
      [] { return std::to_string(INT.NUMMER.value()); },
      [] {
        // A new person has no number yet and so no links; the list starts without ticks.
        if (PER.NUMMER.value() == 0) return false;
        const rt::OpenGuard open(*Access::PERSOONINTERESSE);
        // PersoonKey is read with both values, so both must be set before the fetch.
        PIN.PERSOON = PER.NUMMER.value();
        PIN.INTERESSE = INT.NUMMER.value();
        return Access::PERSOONINTERESSE->try_fetch(PIN.PersoonKey) == rt::data::Status::Ok;
      },
      [](const std::string& interest, bool on) {
        rt::FileManager& file = *Access::PERSOONINTERESSE;
        const rt::OpenGuard open(file);
        if (!open) return rt::Severity::Notify;
        std::int64_t number = 0;
        // Turns the text made by the first function back into the interest number.
        std::from_chars(interest.data(), interest.data() + interest.size(), number);
        PIN.PERSOON = PER.NUMMER.value();
        PIN.INTERESSE = number;
        // A link another user made or removed meanwhile is as the user wants it.
        const bool linked = file.try_fetch(PIN.PersoonKey) == rt::data::Status::Ok;
        // Nothing to write when the table already agrees: ticking an interest that is linked adds
        // no second row, and clearing one that is not linked is no error.
        if (linked == on) return rt::Severity::Benign;
        if (on) {
          // Set again so that the new row does not depend on what the failed fetch left in the
          // buffer.
          PIN.PERSOON = PER.NUMMER.value();
          PIN.INTERESSE = number;
          return file.insert();
        }
        // Here the tick is off and the link was found, so the record just fetched is the one
        // deleted.
        return file.delete_record();
      });
}

// Enables a control and the prompt that leads its row.
void enable_with_prompt(rt::ui::Window& w, rt::ui::ControlId id) {
  w.enable(id);
  // Control ids follow the order of creation, so the prompt is looked for directly before its
  // control; id 1 has nothing before it. The parent must match too, or a prompt from another tab
  // or group could be enabled.
  if (id > 1) {
    const rt::ui::Control& before = w.control(id - 1);
    if (before.kind == rt::ui::ControlKind::Prompt && before.parent == w.control(id).parent) w.enable(before.id);
  }
}

// The callbacks below each keep their own share of the state, so it lives as long as the
// declaration or a copy of it does.
rt::ui::FormDecl person_form(const std::shared_ptr<FormState>& state) {
  const bool relation_form = state->relation_form;
  rt::ui::FormDecl f;
  f.procedure = relation_form ? "UpdateRelatiePersoon" : "UpdatePersoon";
  f.access = Access::PERSOON;
  f.relate = Relate::PERSOON;
  f.captions = {"Contactpersoon raadplegen", "Een nieuwe contactpersoon toevoegen", "Contactpersoon wijzigen"};

  // The mail buttons hand the address to the desktop's mail program, also when only shown.
  auto mail_button = [](const char* name, const rt::FieldBase& address) {
    // The field is captured by reference: the button mails the address as it stands when pressed,
    // not as it was when the form was built. The field must therefore outlive the form.
    return rt::ui::FormField{.kind = Kind::Button,
                             .width = 14,
                             .name = name,
                             .accepted = [&address] {
                               // Trailing blanks are cut so they do not become part of the mail
                               // address.
                               ShellOpenBestand("mailto:" + std::string(rt::rtrim(address.get_text())));
                             },
                             .same_line = true,
                             .icon = "Icons\\email_go.ico",
                             .in_view = true};
  };

  // Fields appear in the order they are added, which is why the variant's own fields are put in
  // between and not at the end.
  std::vector<rt::ui::FormField> general;
  // In the relation form's variant the relation is not asked for; prime fills it in.
  if (!relation_form)
    general.push_back({.kind = Kind::Lookup, .prompt = "&Debiteur/crediteur:", .field = &PER.RELATIE, .width = 8,
                       .picture = Ovlogic::SETRELATIENUMMERSTRING(), .history = true, .read_only_in_view = true,
                       .lookup = {.button_tip = "Selecteer een debiteur of crediteur"}});
  general.push_back(rt::ui::entry({.prompt = "&Naam:", .field = &PER.NAAM, .width = 30}));
  general.push_back(rt::ui::entry({.prompt = "Voor&letters:", .field = &PER.VOORLETTERS, .width = 10}));
  general.push_back(rt::ui::entry({.prompt = "T&ussenvoegsel:", .field = &PER.TUSSENVOEGSEL, .width = 10}));
  general.push_back(rt::ui::entry({.prompt = "&Voornaam:", .field = &PER.VOORNAAM, .width = 20}));
  general.push_back({.kind = Kind::DropList, .prompt = "&Geslacht:", .field = &PER.GESLACHT,
                     .choices = "Man|#M|Vrouw|#V|Afdeling|#A", .history = true, .read_only_in_view = true});
  // follow_gender writes the codes D, M and A of this list, so those must keep their meaning here.
  general.push_back({.kind = Kind::DropList, .prompt = "T&itel:", .field = &PER.TITEL,
                     .choices = "Dhr.|#D|Mw.|#M|Drs.|#R|Ing.|#N|Ir.|#I|Ds.|#S|Dr.|#O|Mr.|#T|Mrs.|#U|Herr|#H|Frau|#F|"
                                "Mvr.|#V|Ms.|#W|Afd.|#A",
                     .history = true, .read_only_in_view = true});
  general.push_back({.kind = Kind::DropList, .prompt = "&Functie:", .field = &PER.FUNCTIE, .read_only_in_view = true,
                     .choice_text = &FNC.OMSCHRIJVING, .choice_value = &FNC.CODE});
  general.push_back(rt::ui::entry({.prompt = "&Telefoon:", .field = &PER.TELEFOON, .width = 20}));
  general.push_back(rt::ui::entry({.prompt = "&Mobiel:", .field = &PER.MOBIEL, .width = 20}));
  general.push_back(rt::ui::entry({.prompt = "&E-mail:", .field = &PER.EMAIL, .width = 40}));
  general.push_back(mail_button("?MailEmail", PER.EMAIL));
  if (relation_form) {
    // The login address is changed only on purpose: the button opens it.
    general.push_back({.kind = Kind::Button,
                       .width = 14,
                       .tooltip = "E-mailadres (=login) wijziging",
                       .name = "?BUTTON:UNLOCKEMAIL",
                       .accepted =
                           [state] {
                             // Both steps are needed: enabling the field works at once, and the
                             // flag makes control_states leave it enabled the next time the states
                             // are worked out.
                             state->unlocked = true;
                             if (state->window != nullptr)
                               enable_with_prompt(*state->window, state->window->id_of("?PER:EMAIL"));
                           },
                       .same_line = true,
                       .icon = "Icons\\lock_break.ico"});
  }
  general.push_back(rt::ui::check({.prompt = "E-mailadres uitsluiten van maillijsten",
                                   .field = &PER.EMAILUITSLUITING}));

  std::vector<rt::ui::FormField> home{
      rt::ui::entry({.prompt = "A&dres:", .field = &PER.ADRES, .width = 40}),
      rt::ui::entry({.prompt = "Post&code + plaats:", .field = &PER.POSTCODE, .width = 7, .picture = "@s7"}),
      rt::ui::entry({.field = &PER.PLAATS, .width = 30, .same_line = true}),
      {.kind = Kind::Lookup, .prompt = "&Land:", .field = &PER.LAND, .width = 2, .history = true,
       .read_only_in_view = true,
       .lookup = {.button_tip = "Selecteer een land"}},
      rt::ui::entry({.prompt = "&Telefoon:", .field = &PER.TELEFOONPRIVE, .width = 20}),
      rt::ui::entry({.prompt = "&E-mail:", .field = &PER.EMAILPRIVE, .width = 40}),
  };
  home.push_back(mail_button("?MailEmailPrive", PER.EMAILPRIVE));

  // The rows are the interests themselves, not the person's links; the ticks show which are
  // linked. It is also there for a new person, whose ticks are written once the person is stored
  // and has a number.
  rt::ui::FormChild interests{.name = "?Interesses",
                              .rows = Access::INTERESSE,
                              .relate = Relate::INTERESSE,
                              .columns = {{.header = relation_form ? "Omschrijving" : "Interesse",
                                           .field = &INT.OMSCHRIJVING, .width = 160}},
                              .order = &INT.NummerKey,
                              .ticks = interest_ticks(),
                              .rows_shown = 10,
                              .in_insert = true};

  f.tabs = {{.text = "&Algemeen", .fields = std::move(general), .name = "?TabAlgemeen"},
            {.text = "&Privé", .fields = std::move(home), .name = "?TabPrive"},
            {.text = "CRM", .lists = {std::move(interests)}, .name = "?TabCRM"}};
  if (relation_form) {
    f.tabs.push_back(
        {.text = "Onlinebestelsysteem",
         .fields = {rt::ui::check({.prompt = "Contactpersoon kan online bestellen", .field = &PER.ONLINE,
                                   .tooltip = "Activeer online login"}),
                    rt::ui::check({.prompt = "Login tijdelijk de-activeren", .field = &PER.ONLINEHOLD,
                                   .tooltip = "Contactpersoon kan tijdelijk niet inloggen"}),
                    rt::ui::check({.prompt = "Prijs informatie tonen", .field = &PER.ONLINEPRIJS,
                                   .tooltip = "Contactpersoon kan online prijzen zien"}),
                    {.kind = Kind::Button,
                     .prompt = "Reset wachtwoord",
                     .width = 80,
                     .name = "?BUTTON:RESETPASSWORD",
                     .accepted =
                         [state] {
                           // The callback acts straight away and does not wait for OK, hence the
                           // question first.
                           const bool yes = ovlogic::ask(
                               {.title = "Bevestiging",
                                .text = "Weet u zeker dat u het wachtwoord voor deze contactpersoon wilt resetten?",
                                .icon = rt::MessageIcon::Question});
                           // The portal makes the new password and mails it; the record stays as it is.
                           if (yes) ovbase::sync_producers()->B2BUPDATETABEL("PER", 1, "NPW");
                           if (state->window == nullptr) return;
                           if (yes) state->window->display();
                           // Focus goes to the cancel button whichever answer was given.
                           state->window->select(state->window->id_of("?Annuleren"));
                         },
                     .icon = "Icons\\change_password.ico"}},
         .name = "?TabOnline"});
    // The portal's logins are the right's; they are the relation's only while it is active there.
    f.rights = {{.kind = "", .control = "?TabOnline", .right = 51},
                {.kind = "", .control = "?BUTTON:UNLOCKEMAIL", .right = 51}};
  }
  f.ok_tip = relation_form ? "Gegevens opslaan en venster sluiten" : "Gegevens opslaan";
  f.keep_placement = !relation_form;
  f.saved_key = rt::ui::saved_key(B2B::SAVEPERSOON, PER.NUMMER);

  // The relation form's variant judges by the numbers it was handed, the other by the web contact
  // it looks up itself.
  f.delete_guard = [state] {
    if (state->relation_form) {
      if (PER.ONLINE.value() != 0) return refuse_delete("Login actief");
      // Both the present web contact and the one found at opening are kept. If the relation form
      // changed it from 12 to 15, neither person 12 nor person 15 can be deleted. Number 0 is left
      // out, as 0 also stands for no contact.
      const std::int64_t number = PER.NUMMER.value();
      if (number != 0 && (number == state->web_contact || number == state->web_contact_at_open))
        return refuse_delete("Weblogin actief");
      return true;
    }
    if (holds_login(web_contact_of_relation(*state))) return refuse_delete("Login actief");
    return true;
  };
  f.prime = [state] {
    // Gender and title are set as a matching pair, Man with Dhr., as follow_gender would leave
    // them.
    PER.GESLACHT = "M";
    PER.TITEL = "D";
    // Fills the relation only where none was set yet; a relation fixed by the caller, just below,
    // replaces whatever is there.
    if (state->relation_form && PER.RELATIE.value() == 0) PER.RELATIE = REL.NUMMER.value();
    if (state->relation != 0) PER.RELATIE = state->relation;
    // The relation's country where the buffer holds the person's relation.
    const bool own = PER.RELATIE.value() != 0 && REL.NUMMER.value() == PER.RELATIE.value();
    // With person and buffer both on relation 120 and its country "BE", the person starts with
    // "BE". With the buffer on another relation, or with its country empty, it starts with "NL".
    // The relation must be settled above before this is worked out.
    PER.LAND = own && !REL.LAND.str().empty() ? REL.LAND.str() : std::string("NL");
  };
  f.on_open = [state] {
    // The starting point for follow_gender, so that merely passing through the gender field
    // changes no title.
    state->gender = PER.GESLACHT.str();
    // Fixed at opening on purpose: ticking the online box during the session does not lock the
    // e-mail address that the new login still needs.
    state->login_at_open = state->relation_form && holds_login(state->web_contact);
    // An earlier unlock does not carry over to the next opening.
    state->unlocked = false;
    B2B::SAVEPERSOON = static_cast<std::int32_t>(PER.NUMMER.value());
  };
  f.before_show = [state](rt::ui::Window& w) {
    // From here on the callbacks can redraw and select; before it they skip those steps.
    state->window = &w;
    w.set_icon("Icons\\user_gray.ico");
  };
  // The e-mail address checked as every relation form checks it.
  f.field_rule = ovlogic::relation_field_refusal;
  // Fields are told apart by address, so this works only with the very field object the form was
  // given.
  f.on_accepted = [state](const rt::FieldBase& field) {
    if (&field == &PER.GESLACHT) follow_gender(*state);
  };
  rt::ui::add_address_block(f, ovlogic::address_block(PER.LAND, PER.POSTCODE, PER.PLAATS));
  // Works from the current buffer and state, so an emptied e-mail address greys its mail button,
  // the mailing list box and the online box together.
  f.control_states = [state] {
    const bool no_mail = PER.EMAIL.str().empty();
    std::vector<std::pair<std::string, ControlState>> states{
        {"?MailEmail", {.disabled = no_mail}},
        {"?PER:EMAILUITSLUITING", {.disabled = no_mail}},
        {"?MailEmailPrive", {.disabled = PER.EMAILPRIVE.str().empty()}},
    };
    if (state->relation_form) {
      // Locked only for a login that existed at opening, and until the user presses the unlock
      // button.
      const bool locked = state->login_at_open && !state->unlocked;
      states.push_back({"?PER:EMAIL", {.disabled = locked}});
      states.push_back({"?TabOnline", {.disabled = state->online == 0}});
      // Hidden when there was no login at opening, since the address is then not locked and there
      // is nothing to open.
      states.push_back({"?BUTTON:UNLOCKEMAIL", {.hidden = !state->login_at_open, .disabled = state->online == 0}});
      // Goes by the login at opening, so a login ticked just now cannot have its password reset in
      // this session.
      states.push_back({"?BUTTON:RESETPASSWORD", {.disabled = !state->login_at_open}});
      states.push_back({"?PER:ONLINE", {.disabled = no_mail}});
      // Holding a login and showing prices mean something only for a person who can order online,
      // so both follow the box as it stands now.
      const bool offline = PER.ONLINE.value() == 0;
      states.push_back({"?PER:ONLINEHOLD", {.disabled = offline}});
      states.push_back({"?PER:ONLINEPRIJS", {.disabled = offline}});
    } else {
      const bool login = holds_login(static_cast<std::int32_t>(REL.CONTACTWEB.value()));
      // Someone known by a login stays with the relation it belongs to, just as when the caller
      // fixed the relation.
      const bool fixed = state->relation != 0 || login;
      states.push_back({"?PER:EMAIL", {.disabled = login}});
      // The lookup consists of three controls that have to be disabled together, or the relation
      // could still be changed through one of them.
      for (const char* name : {"?PER:RELATIE", "?PER:RELATIEZoek", "?PER:RELATIENaam"})
        states.push_back({name, {.disabled = fixed}});
    }
    return states;
  };
  if (relation_form) {
    // A portal login is an e-mail address no other person logs in with.
    f.before_store = [] {
      // Ticked while the address was there, and the address emptied afterwards.
      if (PER.ONLINE.value() != 0 && PER.EMAIL.str().empty())
        return rt::ui::refuse("?PER:EMAIL", "Een contactpersoon zonder e-mailadres kan niet online bestellen.");
      // No lookup is needed for a person without a portal login, nor when the address is the login
      // address already held.
      if (PER.ONLINE.value() == 0 || PER.EMAIL.str() == PER.EMAILLOGIN.str()) return rt::ui::passed();
      // Must come before login_taken, which searches with the login address in the buffer. When
      // the address is free this value stays and is stored with the person.
      PER.EMAILLOGIN = PER.EMAIL.str();
      if (!login_taken()) return rt::ui::passed();
      ovlogic::tell({.title = "Uniek e-mailadres vereist",
                     .text = "Het e-mailadres van de contactpersoon is niet uniek.",
                     .icon = rt::MessageIcon::Stop});
      // Cleared so that the next OK checks again. Left in place, it would equal the e-mail
      // address, and the comparison above would let the same duplicate through on the second
      // attempt.
      PER.EMAILLOGIN.clear();
      return rt::ui::refuse("?PER:EMAIL");
    };
  }
  return f;
}

}  // namespace

// The relation itself is no argument: prime takes it from the REL buffer when the person has none,
// so the caller must have its relation loaded there.
rt::ui::FormDecl relatie_persoon_form(std::int32_t web_contact, std::int32_t web_contact_at_open, std::uint8_t online) {
  auto state = std::make_shared<FormState>();
  state->relation_form = true;
  state->web_contact = web_contact;
  state->web_contact_at_open = web_contact_at_open;
  state->online = online;
  return person_form(state);
}

// A relation of 0 leaves the choice to the user; any other number is filled in for a new person
// and locks the lookup.
rt::ui::FormDecl persoon_form(std::int32_t relation) {
  auto state = std::make_shared<FormState>();
  state->relation = relation;
  return person_form(state);
}

}  // namespace ovmaster

// Must be called with the relation form's record in the REL buffer, on the thread that holds it.
void UpdateRelatiePersoon(std::int32_t web_contact, std::int32_t web_contact_at_open, std::uint8_t online) {
  ovlogic::run_form(ovmaster::relatie_persoon_form(web_contact, web_contact_at_open, online), Ovmaster::settings());
}

void UpdatePersoon(std::int32_t relation) {
  ovlogic::run_form(ovmaster::persoon_form(relation), Ovmaster::settings());
}

// The entry for lists, which pass their argument as text: the person list's "0" arrives as 0, so
// no relation is fixed.
void ovmaster::update_persoon(std::string_view relation) { UpdatePersoon(ovbase::long_argument(relation)); }
