// UpdateArtikel: the form of one article. The fields of every tab are declared here; what the
// record and the settings decide of them (the check-box rules, the warehouse price, the refresh)
// is in artikel_form_regels.cpp. The side lists, the category tree and the command buttons are
// added by their own files, which find their tabs by name (rt::ui::tab_of).

#include "ovmaster/articles/artikel_form.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/artikel_acties.h"
#include "ovmaster/articles/artikel_boom.h"
#include "ovmaster/articles/artikel_form_regels.h"
#include "ovmaster/articles/artikel_lijsten.h"
#include "ovmaster/ovmaster.h"
#include "runtime/core/fault.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

using Kind = rt::ui::FormField::Kind;
using rt::ui::check;
using rt::ui::entry;
using rt::ui::lookup;
using rt::ui::spin;

// Declares the article form and runs it on the calling thread's buffers. UpdateArtikel takes the
// request, hands values to the change triggers, has artikel_form build the declaration, runs it
// and finishes with the response. artikel_form fills the tabs, ties the form's hooks to the
// functions in artikel_regels and then lets the helper files add to tabs that must already exist.
// What the hooks share sits in one ArtikelFormState per form, held by their closures. This
// thread-local pointer gives the latest one to code outside those closures.
thread_local std::shared_ptr<ArtikelFormState> t_state;

// The name is what other code finds the tab by, the text is what the user sees. Without a third
// argument the tab starts with no fields, which suits tabs that are filled after the declaration.
// The arguments are moved in, so a vector passed with std::move must not be used afterwards.
rt::ui::FormTab tab(std::string text, std::string name, std::vector<rt::ui::FormField> fields = {}) {
  return {.text = std::move(text), .fields = std::move(fields), .name = std::move(name)};
}

// The feed values in grams per kg dry matter.
rt::ui::FormField feed(std::string prompt, rt::FieldBase& field) {
  // The field is taken by reference and its address kept in the declaration, so it has to outlive
  // the form; the ART buffer's fields are passed here.
  return entry({.prompt = std::move(prompt), .field = &field, .width = 6, .picture = "@n-6b",
                .tooltip = "Geef hier de waarde op in g/kg ds"});
}

}  // namespace

// Returns the state of the form declared last on this thread, or null when artikel_form has not
// run on it yet. The caller shares ownership, so its copy stays valid when a later form replaces
// the pointer.
std::shared_ptr<ArtikelFormState> artikel_form_state() { return t_state; }

// Builds the whole declaration and a new state for it. The closures hold the state by shared
// pointer, so it lives at least as long as the returned declaration or a copy of it. Settings are
// read first, fields and tabs follow, then the hooks, and the helper files' additions come last.
rt::ui::FormDecl artikel_form(const rt::ui::Call& call) {
  auto s = std::make_shared<ArtikelFormState>();
  // From here artikel_form_state() answers with this form's state, and it stays alive through this
  // pointer until the next article form on the thread. The closures below use their own s instead,
  // so a later form does not redirect them.
  t_state = s;
  s->request = call.request;
  s->view = call.request == rt::ui::Request::View;
  // Has to come before the fields are declared: price_unit_choice is tested while the "Algemeen"
  // tab is being built, and a later change to it would no longer alter the kind of field chosen
  // there. The request and view flag are filled in before the call, so they can be used in it.
  artikel_regels::read_settings(*s);

  rt::ui::FormDecl f;
  f.procedure = "UpdateArtikel";
  f.access = Access::ARTIKEL;
  f.relate = Relate::ARTIKEL;
  f.captions = {"Artikel raadplegen", "Artikel toevoegen", "Artikel wijzigen"};

  // ---- Above the tabs: what identifies the article.
  std::vector<rt::ui::FormField> header;
  rt::ui::FormField code = entry({.prompt = "&Code:", .field = &ART.CODE, .width = 14, .picture = "@s14",
                                  .tooltip = "Geef hier de unieke artikelcode op"});
  // The hint is about changing an existing code, so it stays empty while an article is being
  // added. Every other request shows it, View included.
  code.after_text = [s] {
    return s->request == rt::ui::Request::Insert ? std::string() : std::string("(Control+W is artikelcode wijzigen)");
  };
  header.push_back(std::move(code));
  header.push_back(entry({.prompt = "&Omschrijving:", .field = &ART.OMSCHRIJVING, .width = 40, .picture = "@s40",
                          .tooltip = "Geef hier de artikelomschrijving in"}));
  // Group and brand beside code and description, so that the tabs get the height.
  header.push_back(lookup({.prompt = "&Groep:", .field = &ART.GROEP, .width = 4, .picture = "@n4b"},
                          {.blank_allowed = false, .button_tip = "Selecteer een artikelgroep"}));
  // back() is the group field just pushed, so this line must stay directly behind that push. Merk,
  // pushed next, follows it in the second column.
  header.back().new_column = true;
  header.push_back(lookup({.prompt = "&Merk:", .field = &ART.MERK, .width = 6, .picture = "@n_6b"},
                          {.button_tip = "Selecteer een merk"}));

  // ---- "&Algemeen": codes, units and the article's switches; its sizes and origin beside.
  std::vector<rt::ui::FormField> general;
  general.push_back(entry({.prompt = "&Zoekcode:", .field = &ART.ZOEKCODE, .width = 20, .picture = "@s20"}));
  general.push_back(entry({.prompt = "EA&N-code:", .field = &ART.EAN, .width = 13, .picture = "@n_13b"}));
  general.push_back(entry({.prompt = "EAN omverpakking:", .field = &ART.EANOMVERPAKKING, .width = 14,
                           .picture = "@n_14b"}));
  general.push_back(entry({.prompt = "OE&M-code:", .field = &ART.OEM, .width = 14, .picture = "@s14"}));
  general.push_back({.kind = Kind::Memo, .prompt = "&Uitgebreide omschrijving:", .field = &ART.OMSCHRIJVINGUITGEBREID,
                     .width = 40, .history = true, .read_only_in_view = true, .lines = 2});
  general.push_back(check({.prompt = "Uitgebreide omschrijving op order / factuur vermelden",
                           .field = &ART.OMSCHRIJVINGUITGEBREIDFACTUUR}));
  general.push_back(check({.prompt = "Uitgebreide omschrijving op website vermelden",
                           .field = &ART.OMSCHRIJVINGUITGEBREIDWEB}));
  general.push_back(entry({.prompt = "&Eenheid:", .field = &ART.EENHEID, .width = 3, .picture = "@s3",
                           .tooltip = "Geef hier eenheid op (mtr, kg, stk ...)"}));
  // Two decimals take an entry: the kit's spin boxes step whole numbers.
  if (s->price_unit_choice)
    general.push_back(entry({.prompt = "P&rijseenheid:", .field = &ART.EENHEIDPRIJS, .width = 7, .picture = "@n7.2"}));
  else
    general.push_back(spin({.prompt = "P&rijseenheid:", .field = &ART.EENHEIDPRIJS, .picture = "@n4", .high = 9999}));
  general.push_back(check({.prompt = "Prijseenheid is vermenigvuldigingsfactor",
                           .field = &ART.EENHEIDPRIJSVERMENIGVULDIGING}));
  // The upper limit goes with the picture: six digits, so 999999. Allowing a seventh digit means
  // changing both. The stock limits further down pair eight digits with 99999999 in the same way.
  general.push_back(spin({.prompt = "Verpa&kkingseenheid:", .field = &ART.EENHEIDVERPAKKING, .picture = "@n_6b",
                          .high = 999999}));
  general.push_back(entry({.prompt = "Bulk:", .field = &ART.EENHEIDVERPAKKINGBULK, .width = 8, .picture = "@n_8b"}));
  // same_line joins this field to the one pushed just before it, so that the pair reads as "Bulk:
  // 40 per: plt". A field inserted between them would break the pair; the same goes for Aantal
  // behind Vervolgartikel.
  general.push_back(rt::ui::entry({.prompt = "per:", .field = &ART.EENHEIDBULK, .width = 3, .picture = "@s3",
                                   .tooltip = "Geef hier type bulk aan (rol,hsp, plt ...)", .same_line = true}));
  // The text between the tildes belongs to the display, not to the stored value: 12 is shown as
  // "pag. 12". The same notation gives the units behind warranty, volume and weight.
  general.push_back(entry({.prompt = "Ca&talogus:", .field = &ART.CATALOGUS, .width = 9, .picture = "@n~pag. ~4b"}));
  general.push_back(entry({.prompt = "&Garantie:", .field = &ART.GARANTIE, .width = 7, .picture = "@n7~ mnd~b"}));
  general.push_back(entry({.prompt = "&Vervolgartikel:", .field = &ART.VERVOLGARTIKEL, .width = 14,
                           .picture = "@s14"}));
  general.push_back(rt::ui::entry({.prompt = "Aantal:", .field = &ART.VERVOLGAANTAL, .width = 6, .picture = "@n_6b",
                                   .same_line = true}));
  general.push_back(entry({.prompt = "&Vervangartikel:", .field = &ART.VERVANGARTIKEL, .width = 14,
                           .picture = "@s14"}));
  // The name shown with the number is read from the state each time it is asked for, so it is only
  // as current as supplier_name. Code that changes ART.LEVERANCIER has to see to that member as
  // well. The key stroke and the F8 in the button's tip must be changed together.
  general.push_back(lookup({.prompt = "Voorkeurs&leverancier:", .field = &ART.LEVERANCIER, .width = 8,
                            .picture = "@n_8b"},
                           {.argument = "L", .key_stroke = rt::ui::plain(rt::ui::KeyCode::F8),
                            .name_text = [s] { return s->supplier_name; },
                            .button_tip = "Selecteer een leverancier (F8)"}));

  // The switches stand at the column's edge, above the sizes: lined up with the entries below
  // them, the column would not fit a 1024-pixel screen beside the first one.
  const auto flush = [](rt::ui::FormField f) {
    // Works on its own copy and returns it, so a check box can be wrapped inside the push_back
    // call.
    f.flush = true;
    return f;
  };
  rt::ui::FormField expired = flush(check({.prompt = "Artikel is vervallen", .field = &ART.VERVALLEN,
                                           .tooltip = "Artikel is niet meer leverbaar"}));
  // Starts the second column; the fields pushed after it follow there. A switch added before this
  // one would end up at the foot of the first column.
  expired.new_column = true;
  general.push_back(std::move(expired));
  general.push_back(flush(check({.prompt = "Artikel vermelden op prijslijst", .field = &ART.PRIJSLIJST})));
  general.push_back(flush(check({.prompt = "Artikel vermelden op website", .field = &ART.WEB})));
  general.push_back(flush(check({.prompt = "Artikel beschikbaar in het kwarnotel", .field = &ART.ONLINE})));
  general.push_back(flush(check({.prompt = "Artikel opnemen in voorraadadministratie", .field = &ART.VOORRAAD})));
  general.push_back(flush(check({.prompt = "Artikel is een samengesteld product", .field = &ART.SAMENGESTELDPRODUCT})));
  general.push_back(flush(check({.prompt = "Uitvoer samengesteld product verdichten",
                                 .field = &ART.SAMENGESTELDVERDICHTEN})));
  general.push_back(flush(check({.prompt = "Niet automatisch aan favorieten toevoegen",
                                 .field = &ART.GEENAUTOFAVORIET})));
  rt::ui::FormField informative = entry({.prompt = "V.V.P. (informatief):", .field = &ART.MAGAZIJNPRIJS, .width = 10,
                                         .picture = "@n-12.2b"});
  // ART.MAGAZIJNPRIJS is bound twice, here and on the stock tab. The name of its own lets rules
  // that address controls by name tell this informative copy from the one on the other tab.
  informative.name = "?VVP";
  general.push_back(std::move(informative));
  general.push_back(entry({.prompt = "Vo&lume:", .field = &ART.VOLUME, .width = 12, .picture = "@n-12.4~ m3~b"}));
  general.push_back(entry({.prompt = "Ge&wicht:", .field = &ART.GEWICHT, .width = 14, .picture = "@n-16.6~ kg~b"}));
  general.push_back(entry({.prompt = "CB&S-statistiekcode:", .field = &ART.STATISTIEKCODE, .width = 8,
                           .picture = "@n_8b"}));
  general.push_back(entry({.prompt = "HS-code:", .field = &ART.HSCODE, .width = 10, .picture = "@n_10b"}));
  general.push_back(lookup({.prompt = "Land van oorsprong:", .field = &ART.LAND, .width = 3, .picture = "@s2"},
                           {.button_tip = "Selecteer een land"}));

  // ---- "Memo": the internal note and the dangerous-goods data.
  std::vector<rt::ui::FormField> memo;
  memo.push_back({.kind = Kind::Memo, .prompt = "&Notitie:", .field = &ART.MEMO, .width = 80,
                  .tooltip = "Hier kunt u aantekeningen maken voor intern gebruik", .history = true,
                  .read_only_in_view = true, .lines = 12});
  memo.push_back(lookup({.prompt = "&ADR:", .field = &ART.ADRCODE, .width = 5, .picture = "@n_5b"},
                        {.button_tip = "Selecteer een ADR-code"}));
  memo.push_back(entry({.prompt = "&Inhoud:", .field = &ART.ADRINHOUD, .width = 9, .picture = "@n-10.2b",
                        .tooltip = "Inhoud per eenheid (voor 1000 punten regeling)"}));
  memo.push_back(entry({.prompt = "UFI:", .field = &ART.UFI, .width = 16, .picture = "@s16"}));

  // ---- "&Voorraad": stock limits and the warehouse price with its pending change.
  std::vector<rt::ui::FormField> stock;
  stock.push_back(spin({.prompt = "M&inimum voorraad:", .field = &ART.MINIMUMVOORRAAD, .picture = "@n_8b",
                        .high = 99999999}));
  stock.push_back(spin({.prompt = "M&aximum voorraad:", .field = &ART.MAXIMUMVOORRAAD, .picture = "@n_8b",
                        .high = 99999999}));
  stock.push_back(entry({.prompt = "&Magazijnprijs:", .field = &ART.MAGAZIJNPRIJS, .width = 10,
                         .picture = "@n-12.2b", .tooltip = "vaste verrekenprijs"}));
  stock.push_back(entry({.prompt = "&Nieuwe magazijnprijs:", .field = &ART.MUTATIEPRIJS, .width = 10,
                         .picture = "@n-12.2b"}));
  // Bound to a member of the state, not to a field of the record, so the tick itself is not stored
  // with the article; its effect comes from reset_ticked. The binding refers to the member inside
  // *s, which therefore has to stay alive while the form is in use; the closures take care of
  // that.
  stock.push_back({.kind = Kind::Check, .prompt = "Zet magazijnprijs op nul", .name = "?LOC:ResetMagazijnprijs",
                   .value = rt::ui::bind(s->reset_price), .accepted = [s] { artikel_regels::reset_ticked(*s); }});

  // ---- "&Web": the web shop's texts and switches (the tree, the language flags and the
  // related articles are added by their files).
  std::vector<rt::ui::FormField> web;
  web.push_back({.kind = Kind::Memo, .prompt = "Productinformatie:", .field = &ART.PRODUCTINFORMATIE, .width = 60,
                 .tooltip = "Hier kunt u productinformatie opslaan t.b.v. de webshop", .history = true,
                 .read_only_in_view = true, .lines = 8});
  web.push_back(check({.prompt = "Artikel vermelden als topproduct", .field = &ART.WEBTOP}));
  web.push_back(check({.prompt = "Prijs op aanvraag (p.o.a.)", .field = &ART.WEBPOA}));
  // Shown only: the binding has a getter and a null setter, so nothing typed here can reach
  // web_id. The getter reads the state when asked, and so picks up an ID that is filled in after
  // the declaration.
  web.push_back({.kind = Kind::Entry, .prompt = "ID:", .width = 10, .name = "?WCK:ID",
                 .value = rt::ui::bind([s] { return s->web_id; }, nullptr)});

  // ---- The mineral-accounting and feed values.
  std::vector<rt::ui::FormField> minerals;
  rt::ui::FormField nitrogen = entry({.prompt = "&Stikstof:", .field = &ART.STIKSTOF, .width = 9,
                                      .picture = "@n-9.3b"});
  // The text behind the value comes from the state, as it does for phosphate. A change in the
  // field shows there only once nitrogen_text has been brought up to date.
  nitrogen.after_text = [s] { return s->nitrogen_text; };
  minerals.push_back(std::move(nitrogen));
  rt::ui::FormField phosphate = entry({.prompt = "&Fosfaat:", .field = &ART.FOSFAAT, .width = 9,
                                       .picture = "@n-9.3b", .tooltip = "Geef hier de waarde P205 op"});
  phosphate.after_text = [s] { return s->phosphate_text; };
  minerals.push_back(std::move(phosphate));
  minerals.push_back(feed("NDF:", ART.NDF));
  minerals.push_back(feed("&Zetmeel:", ART.ZETMEEL));
  minerals.push_back(feed("&Ureum:", ART.UREUM));
  minerals.push_back(feed("&Nitraat:", ART.NITRAAT));
  minerals.push_back(feed("&Ammonium:", ART.AMMONIUM));
  minerals.push_back(feed("&Calcium:", ART.CALCIUM));
  minerals.push_back(feed("&Magnesium:", ART.MAGNESIUM));
  // Each choice is a text followed by the value stored for it: picking "Korrels" stores 4.
  // Existing records hold these numbers, so a text may be reworded but its number must stay; a new
  // form could take 13.
  rt::ui::FormField form = {.kind = Kind::DropList, .prompt = "Productvorm:", .field = &ART.PRODUCTVORM,
                            .choices = "N.v.t.|#0|Granulaat|#1|Mulch|#2|Suspensie|#3|Korrels|#4|Poeder|#5|"
                                       "Tabletten|#6|Kristallijn|#7|Prills|#8|Vloeistof|#9|Kruimels|#10|"
                                       "Staafjes|#11|Vlokken|#12",
                            .history = true};
  form.new_column = true;
  minerals.push_back(std::move(form));
  minerals.push_back(entry({.prompt = "&Drogestof:", .field = &ART.DROGESTOF, .width = 7, .picture = "@n-7.2~%~b"}));
  // VEM and crude ash have the width and picture of the feed values but do not go through feed(),
  // which would give them the g/kg tooltip.
  minerals.push_back(entry({.prompt = "&VEM:", .field = &ART.VEM, .width = 6, .picture = "@n-6b"}));
  minerals.push_back(entry({.prompt = "&Ruw as:", .field = &ART.RAS, .width = 6, .picture = "@n-6b"}));
  minerals.push_back(lookup({.prompt = "Voersoort&code:", .field = &ART.VOERSOORT, .width = 5, .picture = "@n_5b",
                             .tooltip = "Geef hier de voersoortcode op (alleen voor kringloopwijzer)"},
                            {.button_tip = "Selecteer een voersoort"}));
  // The stored values go up by two and are not positions in the list: "Kunstmest" is the fifth
  // choice and stores 8. Code that compares ART.DIERVOEDERSOORT must use the number behind the #.
  minerals.push_back({.kind = Kind::DropList, .prompt = "&Rubriek:", .field = &ART.DIERVOEDERSOORT,
                      .choices = "Geen|#0|Mengvoer volgens bijlage A|#2|Ruwvoer en enkelvoudige diervoeders|#4|"
                                 "Mengvoer overige|#6|Kunstmest|#8|Diverse (alleen voor KLW)|#10",
                      .tooltip = "Kies hier het soort diervoeder", .history = true});
  minerals.push_back(check({.prompt = "Opnemen in de elektronische aangifte", .field = &ART.DIERVOEDERAANGIFTE}));

  rt::ui::FormTab head = tab("Kop", "", std::move(header));
  // Sets these fields above the tabs instead of on one, so code, description, group and brand stay
  // in sight whichever tab is chosen.
  head.above = true;
  f.tabs.push_back(std::move(head));
  f.tabs.push_back(tab("&Algemeen", "?TabAlgemeen", std::move(general)));
  f.tabs.push_back(tab("Memo", "?TabMemo", std::move(memo)));
  // Declared without fields, but it has to exist already: the three price tabs below are placed
  // within it, and files that look tabs up by name run at the end of this function.
  f.tabs.push_back(tab("Prijzen", "?TabPrijzen"));
  for (auto [text, name] : {std::pair{"Ver&koopprijzen", "?TabVerkoopprijzen"},
                            std::pair{"&Inkoopprijzen", "?TabInkoopprijzen"}, std::pair{"Afspraken", "?TabAfspraken"}}) {
    rt::ui::FormTab prices = tab(text, name);
    // Refers to the parent by its text, not by "?TabPrijzen". Whoever rewords the parent's caption
    // must change this string too, or the price tabs lose their parent.
    prices.within = "Prijzen";
    f.tabs.push_back(std::move(prices));
  }
  f.tabs.push_back(tab("&Voorraad", "?TabVoorraad", std::move(stock)));
  f.tabs.push_back(tab("Talen", "?TabTalen"));
  f.tabs.push_back(tab("Af&beeldingen", "?TabAfbeeldingen"));
  f.tabs.push_back(tab("Web / Kwarnotel", "?TabWeb", std::move(web)));
  f.tabs.push_back(tab("Mi&neralen / voer", "?TabMineralen", std::move(minerals)));

  // The state keeps only the address of the window and does not own it. It is set just before the
  // window is shown, so code that can run earlier, during the declaration for instance, cannot
  // count on it.
  f.before_show = [s](rt::ui::Window& w) {
    s->window = &w;
    w.set_icon("Icons\\bricks.ico");
  };
  f.prime = [s] { artikel_regels::prime(*s); };
  f.on_open = [s] { artikel_regels::open(*s); };
  f.on_accepted = [s](const rt::FieldBase& field) { artikel_regels::accepted(*s, field); };
  f.on_user_accepted = [s](const rt::FieldBase& field) { artikel_regels::user_accepted(*s, field); };
  f.field_rule = [s](const rt::FieldBase& field) { return artikel_regels::field_rule(*s, field); };
  f.control_states = [s] { return artikel_regels::control_states(*s); };
  f.before_store = [s] { return artikel_regels::before_store(*s); };
  // Unlike the other rules this one is handed no state, so may_delete must find what it needs
  // elsewhere, such as in the record buffers.
  f.delete_guard = [] { return artikel_regels::may_delete(); };
  f.refused_delete_answers_none = true;
  // Typing a new warehouse price and resetting the price to nought both fall under right 405, so
  // neither is a way round the other. The strings must match the control names exactly; the second
  // is the name given to the check box above. The cast is needed because the pair holds an int,
  // which braces do not narrow to int16_t.
  for (const auto& [control, right] : {std::pair{"?ART:MUTATIEPRIJS", 405}, std::pair{"?LOC:ResetMagazijnprijs", 405}})
    f.rights.push_back({.control = control, .right = static_cast<std::int16_t>(right)});
  // The state holds its own refresh: by a plain pointer, or the state would keep itself alive.
  s->refresh = [raw = s.get()] { artikel_regels::refresh(*raw); };

  // These three come last: they look up tabs by name, so the tabs must have been pushed, and by
  // now s->refresh is set for whatever they attach. They change f in place and share the same
  // state.
  add_artikel_lijsten(f, s);
  add_artikel_boom(f, s);
  add_artikel_acties(f, s);
  return f;
}

}  // namespace ovmaster

// Runs one request from start to finish: take the call, hand over to the triggers, declare, run,
// then settle the outcome. The locals depend on this order, since they are destroyed in reverse.
void UpdateArtikel() {
  const rt::ui::Call call = ovlogic::take_call(Ovmaster::settings());
  const rt::ui::Request request = call.request;
  // The change triggers read these while the form is open; closed, no form is.
  struct Handover {
    // Runs on every way out, an exception from the form included, so no values of this article
    // linger for a later change. The guard is declared before the form and the state and so is
    // destroyed after them: after_close can still read the values, and a hand_over that fails
    // halfway is cleared as well.
    ~Handover() {
      GLO::SAVEWEBARTIKEL = 0;
      WC::SAVEAFBEELDING1.clear();
      WC::SAVEAFBEELDING2.clear();
      WC::SAVEAFBEELDING3.clear();
    }
  } handover;
  // Comes after the guard, which must already stand to undo it, and before the form runs, because
  // the triggers can fire while it is open.
  ovmaster::artikel_regels::hand_over(request);
  const rt::ui::FormDecl form = ovmaster::artikel_form(call);
  // Taken before the form runs. Should another article form be declared on this thread in the
  // meantime, the thread's pointer moves on, but this copy still holds the state of the form being
  // closed. It is not null, as artikel_form has just set it.
  const std::shared_ptr<ovmaster::ArtikelFormState> state = ovmaster::artikel_form_state();
  ovlogic::run_form(form, call);
  // The response is asked for directly after run_form, before another form could leave its own.
  // State and declaration are both still alive here, so after_close can use everything the hooks
  // gathered.
  ovmaster::artikel_regels::after_close(*state, ovlogic::last_response());
}
