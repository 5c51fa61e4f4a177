/*
 * Builds and runs the form that writes stock off, adds it, moves it between warehouses or changes
 * an article's storage location. One Values object, shared by the form's callbacks, holds what the
 * user enters: on_open fills it from settings, rights and the ARTIKEL buffer, and follow_kind
 * adjusts it when the kind or the opening-stock box changes. The same object decides which
 * controls are usable. On OK, before_store copies it into a StockMutation, has that checked and
 * then posted, and turns a refusal into a control to go back to. UpdateVoorraad fills the article
 * buffer before the form runs, because the form reads ART directly.
 */
#include "ovtrade/stock/mutation_form.h"

#include <charconv>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/finance/dagboek.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/trade/magazijn.h"
#include "ovlogic/checks.h"
#include "ovlogic/lookups.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/stock/mutation.h"
#include "runtime/data/open_guard.h"

namespace ovtrade::stock {

namespace {

using rt::data::Status;
using Kind = rt::ui::FormField::Kind;

// The two rights are read differently in on_open: 403 restricts the user only when the answer is
// exactly 1, 406 blocks on anything but 0.
constexpr std::int16_t right_location_only = 403, right_opening_stock = 406;

// What the form holds while it runs, its fields' values among it.
struct Values {
  // May start empty; on_open then takes the code from the ARTIKEL buffer.
  std::string article;
  std::uint8_t warehouse = 0;  // the warehouse it was opened for
  // A string because the drop list binds to it; only its first character counts, and an empty one
  // is read as remove_stock throughout.
  std::string kind{remove_stock};
  std::uint8_t opening = 0;
  // 0 means no warehouse on that side.
  std::uint8_t from = 0, to = 0;
  rt::Decimal quantity;
  rt::DateNum date = 0;
  std::string description;
  std::string location;
  std::uint8_t journal = 0;
  // The stock account comes from the article's group and the correction account from a setting;
  // group_account gives 0 when it finds no group.
  std::int32_t stock_account = 0, correction_account = 0;
  // Filled from a setting; when off, the financial tab is disabled and the posting is told so
  // through the mutation.
  bool correction_booking = true;
  bool location_only = false;    // right 403 allows the location and nothing more
  bool opening_blocked = false;  // right 406
  // "Maak standaard locatie" answered Yes: the user goes on in "Locatie:" with the copied one.
  bool made_default = false;
  // A record of its own, apart from the VRL buffer the list's rows pass through, so that reading a
  // row cannot change what the list is ranged on.
  std::unique_ptr<rt::Record> range;  // the article and warehouse the alternative locations hang under
};

// Number 0 gives blank text without a lookup, and a number that has no warehouse name gives blank
// text too.
std::string warehouse_text(std::uint8_t number) {
  return number == 0 ? std::string() : ovlogic::warehouse_name(number).value_or("");
}

// The location the article has in the warehouse now, blank without a stock row.
std::string current_location(std::string_view article, std::uint8_t warehouse) {
  // Overwrites the VRD buffer. A table that does not open and a row that is not there both end in
  // a blank location, without a message from the guard.
  rt::FileManager& stock = *Access::VOORRAAD;
  const rt::OpenGuard use(stock, {.report = false, .keep_position = true});
  VRD.clear();
  VRD.ARTIKEL = std::string(article);
  VRD.MAGAZIJN = warehouse;
  if (!use || stock.try_fetch(VRD.ArtikelKey) != Status::Ok) return {};
  return std::string(VRD.LOCATIE.str());
}

// The ledger account of an article group, or 0 when the table does not open or the group is not
// found. Overwrites the GRP buffer.
std::int32_t group_account(std::int16_t group) {
  rt::FileManager& groups = *Access::GROEP;
  const rt::OpenGuard use(groups, {.report = false, .keep_position = true});
  GRP.clear();
  GRP.NUMMER = group;
  if (!use || groups.try_fetch(GRP.NummerKey) != Status::Ok) return 0;
  return static_cast<std::int32_t>(GRP.REKENING.value());
}

// Nine characters is the length of "Correctie"; a shorter text is compared whole and simply does
// not match. A text the user typed himself also matches when it starts with this word.
bool starts_with_correction(std::string_view text) { return text.substr(0, 9) == "Correctie"; }

// The values that follow the kind and the opening-stock box, as the user changes them.
void follow_kind(Values& v) {
  // Steps that look at the kind use this reading, and kind_states and mutation_of repeat it; the
  // three must agree or the form would show one kind and post another.
  const char kind = v.kind.empty() ? remove_stock : v.kind.front();
  switch (kind) {
    case remove_stock:
      // Fills only an empty side, so a warehouse the user picked stays. Opened for warehouse 3,
      // the form starts with from 3 and to 0; switching to add_stock gives from 0 and to 3.
      if (v.from == 0) v.from = v.warehouse;
      v.to = 0;
      break;
    case add_stock:
      if (v.to == 0) v.to = v.warehouse;
      v.from = 0;
      break;
    // Leaves both warehouses as they are: coming from remove_stock, from is still filled and the
    // user has yet to choose the other side.
    case transfer_stock:
      if (v.description.empty() || starts_with_correction(v.description)) v.description = "Overboeking";
      break;
    // A change of location moves nothing, so amounts and warehouses left from an earlier kind are
    // wiped before they can reach the mutation. Clearing the opening box here also keeps the
    // opening-stock step below from running.
    default:
      v.from = v.to = 0;
      v.quantity = rt::Decimal();
      v.opening = 0;
      v.description.clear();
      break;
  }
  // Replaces only an empty text or the one a transfer put there. For article A12, going from add
  // to transfer and back gives "Correctie artikel A12", "Overboeking" and "Correctie artikel A12"
  // again, while a text of the user's own survives.
  if ((kind == remove_stock || kind == add_stock) && (v.description.empty() || v.description == "Overboeking"))
    v.description = "Correctie artikel " + v.article;
  // Comes last so that its text wins over the ones set above. With book year 2024 the date becomes
  // 1 January 2024; both fields are disabled while the box is ticked.
  if (v.opening != 0) {
    v.date = rt::make_date(GLO::BOEKJAAR.load(), 1, 1);
    v.description = "Beginvoorraad";
  }
}

// Works out the state of the controls from the values alone and changes nothing. The names must
// equal those given to the fields and tabs in mutation_form.
std::vector<std::pair<std::string, rt::ui::ControlState>> kind_states(const Values& v) {
  const char kind = v.kind.empty() ? remove_stock : v.kind.front();
  const bool moves = kind != change_location;
  const rt::ui::ControlState off{.disabled = true}, on{};
  const auto state = [&](bool enabled) { return enabled ? on : off; };
  // Accounts matter only for a plain addition or removal. A transfer, an opening stock, a change
  // of location, the booking setting being off or right 403 each close the financial tab.
  const bool financial = (kind == remove_stock || kind == add_stock) && v.opening == 0 && v.correction_booking &&
                         !v.location_only;
  // "?LOC:Locatie" is not in this list, so the location is not disabled here for any kind or
  // right. The tab of alternative locations is hidden, not greyed, when sub-locations are switched
  // off.
  return {
      {"?LOC:Mutatie", state(!v.location_only)},
      {"?LOC:Beginvoorraad", state(moves && !v.opening_blocked)},
      {"?LOC:Van", state(kind == remove_stock || kind == transfer_stock)},
      {"?LOC:Naar", state(kind == add_stock || kind == transfer_stock)},
      {"?LOC:Aantal", state(moves)},
      {"?LOC:Datum", state(moves && v.opening == 0)},
      {"?LOC:Omschrijving", state(moves && v.opening == 0)},
      {"?TabFinancieel", state(financial)},
      {"?TabLocaties", {.hidden = GLO::VOORRAADSUBLOCATIES.load() == 0}},
  };
}

// Translates the field a refusal points at into the control to return to; None gives an empty
// name, so no control is singled out.
std::string control_of_field(MutationField field) {
  switch (field) {
    case MutationField::Quantity: return "?LOC:Aantal";
    case MutationField::Date: return "?LOC:Datum";
    case MutationField::From: return "?LOC:Van";
    case MutationField::To: return "?LOC:Naar";
    case MutationField::Location: return "?LOC:Locatie";
    case MutationField::Journal: return "?LOC:Dagboek";
    case MutationField::StockAccount: return "?LOC:RekeningVan";
    case MutationField::CorrectionAccount: return "?LOC:RekeningNaar";
    case MutationField::None: break;
  }
  return {};
}

// Takes a copy, so the check and the posting work on the same values. The rights and made_default
// stay behind: they steer the form only.
StockMutation mutation_of(const Values& v) {
  StockMutation m;
  m.kind = v.kind.empty() ? remove_stock : v.kind.front();
  m.opening = v.opening != 0;
  m.article = v.article;
  m.warehouse = v.warehouse;
  m.from = v.from;
  m.to = v.to;
  m.quantity = v.quantity;
  m.date = v.date;
  m.description = v.description;
  m.location = v.location;
  m.journal = v.journal;
  m.stock_account = v.stock_account;
  m.correction_account = v.correction_account;
  m.correction_booking = v.correction_booking;
  return m;
}

rt::ui::FormField value_entry(std::string prompt, std::string name, std::shared_ptr<rt::ui::Binding> value,
                              std::string picture, int width, std::string tooltip = {}) {
  rt::ui::FormField f;
  f.prompt = std::move(prompt);
  f.name = std::move(name);
  f.value = std::move(value);
  f.picture = std::move(picture);
  f.width = width;
  f.tooltip = std::move(tooltip);
  return f;
}

// A number chosen from another table, as the kit's lookups are: the entry, the magnifier that
// opens the table's list (a number typed that the table does not hold opens it too) and the
// name of the row the number holds.
rt::ui::FormField number_lookup(std::string prompt, std::string name, std::shared_ptr<rt::ui::Binding> value,
                                std::string picture, int width, rt::FileManager* other, std::string tooltip,
                                std::function<std::string()> name_text, rt::ui::Procedure list,
                                rt::ui::ArgumentProcedure list_with = nullptr) {
  // The tooltip goes to the magnifier button, not to the entry. Callers give either list or
  // list_with, the latter for a list procedure that takes arguments, and leave the other null.
  rt::ui::FormField f = value_entry(std::move(prompt), std::move(name), std::move(value), std::move(picture), width);
  f.kind = Kind::Lookup;
  f.lookup.other = other;
  f.lookup.list = list;
  f.lookup.list_with = list_with;
  f.lookup.name_text = std::move(name_text);
  f.lookup.button_tip = std::move(tooltip);
  f.lookup.button_icon = "Icons\\magnifier.ico";
  return f;
}

}  // namespace

rt::ui::FormDecl mutation_form(const rt::ui::Call& call, std::string_view article, std::uint8_t warehouse) {
  // Shared because the bindings and callbacks outlive this function; each callback keeps its own
  // reference to the one object.
  auto v = std::make_shared<Values>();
  v->article = std::string(article);
  v->warehouse = warehouse;
  v->range = VRL.make();

  rt::ui::FormDecl f;
  f.procedure = "UpdateVoorraad";
  f.access = Access::ARTIKEL;
  f.relate = Relate::ARTIKEL;
  f.captions = {"Muteren voorraad", "Muteren voorraad", "Muteren voorraad"};
  // The article is only shown: what OK does is the posting, never a write of the article.
  f.entered_for_caller = true;

  // Only the values change here; which controls are usable is worked out apart, through
  // control_states.
  const auto relayout = [v] { follow_kind(*v); };

  rt::ui::FormField code{.kind = Kind::Display, .prompt = "Artikel:", .width = 14, .picture = "@s14",
                         .name = "?ART:CODE", .value = rt::ui::bind(ART.CODE)};
  code.after_text = [] { return std::string(ART.OMSCHRIJVING.str()); };
  // The letter after each # is what lands in v->kind, so A, B, O and L have to stay equal to the
  // kind constants that follow_kind switches on.
  rt::ui::FormField kind{.kind = Kind::DropList, .prompt = "&Mutatie:",
                         .choices = "Afboeken|#A|Opboeken|#B|Overboeken|#O|Locatie wijzigen|#L",
                         .name = "?LOC:Mutatie", .value = rt::ui::bind(v->kind), .accepted = relayout};
  rt::ui::FormField opening{.kind = Kind::Check, .prompt = "Beginvoorraad",
                            .tooltip = "Mutatie betreft beginvoorraad (financiele boeking dient plaats te vinden op "
                                       "openingsbalans)",
                            .name = "?LOC:Beginvoorraad", .value = rt::ui::bind(v->opening)};
  // Ticking the box makes the mutation an addition first; its date and text follow.
  opening.accepted = [v] {
    // The kind must be set before follow_kind, which reads it: for warehouse 3 it then clears
    // from, puts 3 in to when that is empty, and sets the opening date and text.
    if (v->opening != 0) v->kind = std::string(1, add_stock);
    follow_kind(*v);
  };
  rt::ui::FormField from = number_lookup("&Van magazijn:", "?LOC:Van", rt::ui::bind(v->from), "@n2b", 2,
                                         Access::MAGAZIJN, "Selecteer een magazijn",
                                         [v] { return warehouse_text(v->from); }, BrowseMagazijn);
  rt::ui::FormField to = number_lookup("&Naar magazijn:", "?LOC:Naar", rt::ui::bind(v->to), "@n2b", 2,
                                       Access::MAGAZIJN, "Selecteer een magazijn", [v] { return warehouse_text(v->to); },
                                       BrowseMagazijn);
  // The range starts at 0 because the kind tells whether stock goes in or out, not a minus sign.
  rt::ui::FormField quantity{.kind = Kind::Spin, .prompt = "&Aantal:", .width = 10, .picture = "@n10`2b",
                             .low = 0, .high = 999999, .name = "?LOC:Aantal", .value = rt::ui::bind(v->quantity)};
  rt::ui::FormField date{.kind = Kind::Date, .prompt = "&Datum:", .picture = "@d6-", .name = "?LOC:Datum",
                         .value = rt::ui::bind(v->date)};
  rt::ui::FormField description =
      value_entry("&Omschrijving:", "?LOC:Omschrijving", rt::ui::bind(v->description), "@s40", 40);
  // A * is passed on unchanged in the mutation; the form itself gives it no meaning.
  rt::ui::FormField location = value_entry("&Locatie:", "?LOC:Locatie", rt::ui::bind(v->location), "@s12", 12,
                                           "Geef hier de nieuwe magazijnlocatie op (* = locatie verwijderen)");

  rt::ui::FormChild subs;
  subs.name = "?SubLocaties";
  subs.rows = Access::VOORRAADSUB;
  subs.relate = Relate::VOORRAADSUB;
  subs.columns = {{.header = "Alternatieve locaties", .field = &VRL.LOCATIE, .width = 120, .picture = "@s12"}};
  subs.range = &VRL.ArtikelKey;
  // These point into the record that v owns, which is still empty here; on_open fills in the
  // article and warehouse. Their order, article then warehouse, follows the key the list is ranged
  // on.
  subs.parent_fields = {&v->range->field(VRL.ARTIKEL.number()), &v->range->field(VRL.MAGAZIJN.number())};
  // Rows are added, changed and deleted in the list itself, each written at once, whatever
  // this form ends in; a new one hangs under the form's article and warehouse.
  subs.editable = {0};
  subs.in_place = true;
  subs.usable_when = [] { return true; };
  subs.buttons = {{.name = "?MaakStandaard", .text = "Maak standaard locatie",
                   .action =
                       [v] {
                         // The answer is kept in v because focus_after needs it later. Yes only
                         // copies the location into the entry; nothing is posted until OK.
                         v->made_default = ovlogic::ask({.title = "Bevestiging",
                                                       .text = "Wilt u deze locatie als standaard gebruiken?",
                                                       .icon = rt::MessageIcon::Question,
                                                       .buttons = rt::MessageButtons::YesNo,
                                                       .default_answer = rt::MessageAnswer::No});
                         if (v->made_default) v->location = std::string(VRL.LOCATIE.str());
                       },
                   .needs_rows = true, .menu_text = "Maak standaard locatie",
                   .focus_after = [v] { return v->made_default ? std::string("?LOC:Locatie") : std::string(); }}};

  rt::ui::FormField price{.kind = Kind::Display, .prompt = "Magazijnprijs:", .width = 12, .picture = "@n_12`2",
                          .name = "?ART:MAGAZIJNPRIJS", .value = rt::ui::bind(ART.MAGAZIJNPRIJS)};
  rt::ui::FormField journal =
      number_lookup("&Dagboek:", "?LOC:Dagboek", rt::ui::bind(v->journal), "@n2b", 2, Access::DAGBOEK,
                    "Selecteer een dagboek", [v] { return Ovlogic::LOOKUPDAGBOEK(v->journal); }, BrowseDagboek);
  // Fetched once, so both account entries show numbers in the same format.
  const std::string account_picture = Ovlogic::SETSCHEMANUMMERSTRING();
  rt::ui::FormField stock_account =
      number_lookup("&Voorraad rekening:", "?LOC:RekeningVan", rt::ui::bind(v->stock_account), account_picture, 8,
                    Access::SCHEMA, "Selecteer een rekening", [v] { return Ovlogic::LOOKUPREKENING(v->stock_account); },
                    nullptr, BrowseSchema);
  rt::ui::FormField correction_account = number_lookup(
      "&Correctie rekening:", "?LOC:RekeningNaar", rt::ui::bind(v->correction_account), account_picture, 8,
      Access::SCHEMA, "Selecteer een rekening", [v] { return Ovlogic::LOOKUPREKENING(v->correction_account); },
      nullptr, BrowseSchema);

  // The fields and the list are copied into the tabs, so anything set on them after this point
  // would not reach the form.
  f.tabs = {
      {.text = "&Algemeen",
       .fields = {code, kind, opening, from, to, quantity, date, description, location},
       .name = "?TabAlgemeen"},
      {.text = "Alternatieve &locaties", .lists = {subs}, .name = "?TabLocaties"},
      {.text = "&Financieel",
       .fields = {price, journal, stock_account, correction_account},
       .name = "?TabFinancieel"},
  };

  f.on_open = [v, refused = call.refused] {
    if (v->article.empty()) {
      v->article = std::string(ART.CODE.str());
      // Cuts the trailing blanks of the buffer field: in "A12  " the last other character is at 2,
      // so erasing starts at 3. A code of blanks only finds nothing, and npos + 1 wraps to 0,
      // which erases it whole.
      v->article.erase(v->article.find_last_not_of(' ') + 1);
    }
    // Done only now because the article may have been settled just above.
    v->range->field(VRL.ARTIKEL.number()).set_text(v->article);
    v->range->field(VRL.MAGAZIJN.number()).set_int(v->warehouse);
    const std::int16_t admin = GLO::ADMIN.load();
    v->date = GLO::BOEKINGSDATUM.load();
    v->from = v->warehouse;
    v->journal = static_cast<std::uint8_t>(stock_setting(Ovlogic::GETBASISVAR(admin, "DagboekMemo")));
    v->correction_account = static_cast<std::int32_t>(stock_setting(Ovlogic::GETBASISVAR(admin, "RekeningVoorraadcorrectie")));
    v->correction_booking = stock_setting(Ovlogic::GETBASISVAR(admin, "VoorraadCorrectBoeking", "1")) != 0;
    // Relies on the ARTIKEL buffer holding the article, which UpdateVoorraad sees to before the
    // form runs.
    v->stock_account = group_account(static_cast<std::int16_t>(ART.GROEP.value()));
    v->location_only = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_location_only) == 1;
    v->opening_blocked = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_opening_stock) != 0;
    // Such a user cannot choose a kind, as that control is disabled, so it is set for him and the
    // present location is filled in to edit.
    if (v->location_only) {
      v->kind = std::string(1, change_location);
      v->location = current_location(v->article, v->warehouse);
    }
    // Has to follow the choice of kind: it writes the first description, or, for a change of
    // location, clears the from warehouse set above.
    follow_kind(*v);
  };
  f.control_states = [v] { return kind_states(*v); };

  // Three steps in fixed order: the article must exist, the check must pass, and only then is
  // anything posted.
  f.before_store = [v]() -> rt::ui::Verdict {
    const StockMutation m = mutation_of(*v);
    const std::optional<MutationArticle> stored = mutation_article(m.article);
    if (!stored) return rt::ui::refuse("", "Artikel " + m.article + " bestaat niet.");
    if (const std::optional<MutationRefusal> refusal = check_mutation(m, *stored)) {
      Ovlogic::FOUTIEVEINVOER(refusal->text);
      // The text is empty because the user has just been told the reason; only the control to go
      // back to is passed.
      return rt::ui::refuse(control_of_field(refusal->field), "");
    }
    // Stays None unless the posting names a field, and then no control is singled out.
    MutationField field = MutationField::None;
    const ovlogic::Outcome<MutationPosted> posted = post_mutation(m, &field);
    if (posted) return rt::ui::passed();
    // Written nothing: the form keeps its values, so the user can try again.
    ovlogic::tell({.title = "Fout", .text = posted.message + ", probeer opnieuw.", .icon = rt::MessageIcon::Stop});
    return rt::ui::refuse(control_of_field(field), "");
  };
  return f;
}

// Binds straight to the VRL buffer, unlike the mutation form, which keeps what is typed apart
// until it is posted.
rt::ui::FormDecl sub_location_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateVoorraadSub";
  f.access = Access::VOORRAADSUB;
  f.relate = Relate::VOORRAADSUB;
  f.captions = {"Raadplegen", "Toevoegen", "Wijzigen"};
  f.ok_tip = "Gegevens opslaan en scherm sluiten";
  f.tabs = {{"&1) General",
             {rt::ui::entry({.prompt = "Locatie:", .field = &VRL.LOCATIE, .width = 12,
                             .tooltip = "Geef hier de magazijn locatie op"})}}};
  return f;
}

}  // namespace ovtrade::stock

void UpdateVoorraad(std::string_view article, std::uint8_t warehouse) {
  rt::ui::Call call = ovlogic::take_call(Ovtrade::settings());
  // Replaces whatever request the call carried: adding or removing stock is chosen inside the
  // form, and the article itself already exists.
  call.request = rt::ui::Request::Change;
  rt::FileManager& articles = *Access::ARTIKEL;
  // What the posting writes, open for the form's run as the posting expects, and the tables the
  // lookups choose from.
  const rt::OpenGuard use({articles, Access::REGEL, Access::VOORRAAD, Access::DAGBOEKJOURNAAL,
                           Access::GROOTBOEKJOURNAAL, Access::MAGAZIJN, Access::DAGBOEK, Access::SCHEMA});
  ART.clear();
  ART.CODE = std::string(article);
  // An article that is gone shows blank; OK then refuses, naming it.
  if (!use || articles.try_fetch(ART.CodeKey) != rt::data::Status::Ok) {
    // Clears again so that nothing of another row shows, then puts the code back because it is
    // what the form displays.
    ART.clear();
    ART.CODE = std::string(article);
  }
  ovlogic::run_form(ovtrade::stock::mutation_form(call, article, warehouse), call);
  // Set after the run so that it replaces the answer the form itself left.
  ovlogic::set_response(rt::ui::Response::Cancelled);
}

void UpdateVoorraadSub() { ovlogic::run_form(ovtrade::stock::sub_location_form(), Ovtrade::settings()); }
