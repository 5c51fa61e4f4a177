/*
 * Builds a party form that brings many features of the form manager together in one window: states
 * and rights by kind, a lookup, pickers, hooks, a child list and link ticks. UpdatePartij
 * describes the window, ties each feature to the form and then runs it; the lookup and the line
 * form are called within that run and share its PartyTables. The fixture registers the tables,
 * installs a store in a fresh folder and seeds it, in that order.
 */
#include "tests/form_kit.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>

#include "runtime/data/open_guard.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/view.h"
#include "runtime/ui/browse_manager.h"
#include "runtime/ui/child_list.h"
#include "runtime/ui/form_fields.h"
#include "runtime/ui/form_manager.h"
#include "tests/temp_folder.h"

namespace rt::ui::fixture {

// The three functions give the code of the group in the buffer, tell whether the current party is
// linked to it, and make or remove the link. They keep a reference to t, which must outlive them.
// With the seeded link of party 1, FRUI is ticked and GROE is not.
std::shared_ptr<LinkTicks> group_ticks(PartyTables& t) {
  return std::make_shared<LinkTicks>(
      [&t] { return t.GRP.CODE.str(); },
      [&t] {
        const OpenGuard open(t.kop);
        t.KOP.PARTIJ = t.PAR.NUMMER.get_int();
        t.KOP.GROEP = t.GRP.CODE.str();
        return t.kop.try_fetch(t.KOP.PartijKey) == data::Status::Ok;
      },
      [&t](const std::string& groep, bool on) {
        const OpenGuard open(t.kop);
        t.KOP.PARTIJ = t.PAR.NUMMER.get_int();
        t.KOP.GROEP = groep;
        // Ticking adds a link from the two fields just set. Unticking fetches the record first, so
        // that delete_record has the right one; when the fetch fails the answer is Notify.
        if (on) return t.kop.insert();
        return t.kop.fetch(t.KOP.PartijKey) == Severity::Benign ? t.kop.delete_record() : Severity::Notify;
      });
}

// The lookup of the countries: a list in select mode.
Response SelectLand(PartyTables& t) {
  WindowSpec spec{.caption = "Selecteer een land"};
  spec.controls = {list("?Browse", {column("Code", t.LNX.CODE, 20), column("Naam", t.LNX.NAAM, 80)}),
                   row({button("?Selecteren", "Selecteren"), button("?Annuleren", "Annuleren")})};
  Window w(std::move(spec));
  WindowManager m(w, "SelectLand");
  m.set_close_control(w.id_of("?Annuleren"), Response::Cancelled);
  View view(t.lnx);
  BrowseManager b(m, view, t.lnx, w.id_of("?Browse"), Request::Select);
  b.add_sort_order(t.LNX.CodeKey);
  b.set_select_control(w.id_of("?Selecteren"));
  return m.run();
}

// Opens no table itself: it relies on UpdatePartij's guard, which holds rgl_r open while the child
// list calls this form.
Response UpdateRegel(PartyTables& t, Request request) {
  WindowSpec spec{.caption = "Regel"};
  spec.controls = {row({prompt("Volgnummer:"), entry(t.RGL.VOLG, "@n2")}),
                   row({prompt("Aantal:"), entry(t.RGL.AANTAL, "@n3")}),
                   row({button("?OK", "OK").default_button(), button("?Annuleren", "Annuleren")})};
  Window w(std::move(spec));
  FormManager f(w, "UpdateRegel", t.rgl, t.rgl_r, request);
  f.set_captions({"Regel raadplegen", "Regel toevoegen", "Regel wijzigen"});
  f.set_ok_control(w.id_of("?OK"));
  f.set_cancel_control(w.id_of("?Annuleren"));
  return f.run();
}

Response UpdatePartij(PartyTables& t, Request request, PartyOptions o) {
  const auto ticks = group_ticks(t);

  WindowSpec spec{.caption = "Partij"};
  spec.controls = {
      sheet("?Sheet",
            {tab("Algemeen",
                 {row({prompt("Nummer:"), entry(t.PAR.NUMMER)}),
                  option("?PAR:SOORT", "Soort", bind(t.PAR.SOORT), {radio("Debiteur", "D"), radio("Crediteur", "C")}),
                  row({prompt("Naam:"), entry(t.PAR.NAAM)}),
                  row({prompt("Land:"), entry(t.PAR.LAND), button("?LandZoek", "...").width(14),
                       string("?LandNaam", bind(t.LNX.NAAM))}),
                  row({prompt("&Korting:"), entry(t.PAR.KORTING, "@n2")}),
                  row({prompt("Groep:"), drop_list("?PAR:GROEP", bind(t.PAR.GROEP), "")}),
                  row({prompt("Klant sinds:"), entry(t.PAR.SINDS, "@d17")}),
                  row({colour_button("?Kleur", "Kleur"), button("?FotoKies", "Foto..."), button("?Wis", "Wis land"),
                       image("?Foto", bind([&t, o] { return t.PAR.FOTO.str().empty() ? std::string() : stored_path(o.folder, t.PAR.FOTO.str()).string(); },
                                           nullptr))})}),
             tab("Regels", {button("?RegelToevoegen", "Toevoegen"), list("?Regels", {column("Volg", t.RGL.VOLG, 20, "@n1"), column("Aantal", t.RGL.AANTAL, 20, "@n3")})}),
             tab("Groepen", {list("?Groepen", {link_column("", ticks, 10), column("Groep", t.GRP.CODE, 30)})})}),
      string("?Melding", ""),
      row({button("?OK", "OK").default_button(), button("?Annuleren", "Annuleren"), button("?Opslaan", "Opslaan")}),
  };
  Window w(std::move(spec));
  FormManager f(w, "UpdatePartij", t.par, t.par_r, request);
  f.set_captions({"Partij raadplegen", "Partij toevoegen", "Partij wijzigen"});
  f.set_ok_control(w.id_of("?OK"));
  f.set_cancel_control(w.id_of("?Annuleren"));
  f.set_save_stay_control(w.id_of("?Opslaan"));
  f.set_message_line(w.id_of("?Melding"));

  const ControlId korting = w.id_of("?PAR:KORTING"), naam = w.id_of("?PAR:NAAM");
  f.set_kind([&t] { return t.PAR.SOORT.str(); }, {w.id_of("?PAR:SOORT")});
  // Korting depends on SOORT: with D it must be filled in, with C it is hidden.
  f.add_state("D", korting, {.required = true});
  f.add_state("C", korting, {.hidden = true});
  f.set_rights([o](int right) { return right != 7 || o.naam_right; });
  // Right 7 is tied to the name for kind C only, so naam_right set to false leaves a party of kind
  // D as it is; set_rights grants every other number.
  f.add_right("C", naam, 7);

  f.add_lookup({.entry = w.id_of("?PAR:LAND"),
                .button = w.id_of("?LandZoek"),
                .key = plain(KeyCode::F4),
                .other = &t.lnx,
                .key_of_other = &t.LNX.CodeKey,
                .select = [&t] { return SelectLand(t); }});
  f.add_save_step({.write = [o] {
    return o.save_hook_fails ? Severity::Notify : Severity::Benign;
  }});

  View groep_keuze(t.grp);
  // Leaves out GROE: of the seeded FRUI, GROE and ZUIV the drop list offers FRUI and ZUIV.
  groep_keuze.filter(0, "CODE", data::Condition::Op::Ne, std::string("GROE"));
  load_choices(w, w.id_of("?PAR:GROEP"), groep_keuze, t.GRP.CODE, t.GRP.CODE);
  // A fixed answer in place of a colour dialog: 0x0000FF, or nothing chosen when the field already
  // has that value.
  add_colour_button(f, w.id_of("?Kleur"), t.PAR.KLEUR, [](Colour current) -> std::optional<Colour> {
    if (current == 0x0000FF) return std::nullopt;
    return 0x0000FF;
  });
  add_file_picker(f, w.id_of("?FotoKies"), t.PAR.FOTO, o.folder,
                  [o] { return std::optional<std::string>((o.folder / "Foto's" / "appel.jpg").string()); });
  if (o.hooks) {
    // These ids are local to this block while the hooks run later, inside f.run(), so the lambdas
    // must copy them. w, t and f may be taken by reference because they outlive the run.
    const ControlId melding = w.id_of("?Melding"), groepen = w.id_of("?Groepen");
    f.set_open_hook([&w, &t, melding] { w.set_text(melding, "Partij " + std::to_string(t.PAR.NUMMER.get_int())); });
    f.add_field_hook(naam, [&f, &t, naam] {
      return t.PAR.NAAM.str() == "X" ? f.refuse(naam, "Een naam van een letter is te kort.") : Next::Default;
    });
    f.add_selection_hook(groepen, [&w, melding, groepen] {
      const ListData& l = w.control(groepen).list;
      // Cell 0 is the tick and cell 1 the group's code, so the row of FRUI gives "Groep FRUI".
      // at() throws for an index outside the rows.
      w.set_text(melding, "Groep " + l.rows.at(static_cast<std::size_t>(l.selected)).cells.at(1).text);
    });
    f.add_hot_key(ctrl(letter('K')), [&w, &t] {
      t.PAR.KORTING = 10;
      w.display();
    });
    f.add_button(w.id_of("?Wis"), [&w, &t] {
      t.PAR.LAND = "";
      w.display();
    });
  }

  const auto tabs = w.children(w.id_of("?Sheet"));
  View regels(t.rgl);
  ChildList child(f, regels, t.rgl, t.rgl_r, w.id_of("?Regels"), tabs[1]);
  child.set_range(t.RGL.PartijKey, {&t.PAR.NUMMER});
  child.browse().set_insert_control(w.id_of("?RegelToevoegen"));
  child.set_form([&t](Request r) { return UpdateRegel(t, r); });
  child.set_editable(1);
  View groepen(t.grp);
  ChildList links(f, groepen, t.grp, t.grp_r, w.id_of("?Groepen"), tabs[2]);
  links.browse().add_sort_order(t.GRP.CodeKey);
  links.add_link_column(0, ticks);

  // Declared last and so destroyed first: the tables are open throughout f.run(), the lookup and
  // the line form included, and are closed while the lists, views and form still exist.
  const OpenGuard open({t.par_r, t.lnx_r, t.rgl_r, t.grp_r, t.kop_r});
  return f.run();
}

void register_form_kit_tables() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TableDef* def : {&LANDEN::definition(), &PARTIJ::definition(), &REGEL::definition(),
                                &GROEP::definition(), &KOPPEL::definition()})
      Dictionary::instance().add(*def);
  });
}

void seed_form_kit() {
  PartyTables t;
  // Must come before the first insert. A failed EXPECT_EQ below is reported and the remaining rows
  // are still tried, after which the guard closes the tables.
  const OpenGuard open({t.lnx, t.par, t.rgl, t.grp, t.kop});
  for (auto [code, naam] : {std::pair{"NL", "Nederland"}, {"BE", "België"}, {"DE", "Duitsland"}}) {
    t.LNX.CODE = code;
    t.LNX.NAAM = naam;
    EXPECT_EQ(t.lnx.insert(), Severity::Benign);
  }
  for (const char* code : {"FRUI", "GROE", "ZUIV"}) {
    t.GRP.CODE = code;
    EXPECT_EQ(t.grp.insert(), Severity::Benign);
  }
  t.PAR.clear();
  t.PAR.NUMMER = 1;
  t.PAR.SOORT = "D";
  t.PAR.NAAM = "Jansen";
  t.PAR.KORTING = 5;
  EXPECT_EQ(t.par.insert(), Severity::Benign);
  // Party, line number, quantity. Parties 7 and 8 get lines here but no PARTIJ record, so a list
  // limited to party 1 has rows to keep out.
  for (auto [partij, volg, aantal] : {std::tuple{1, 1, 10}, {1, 2, 20}, {7, 1, 70}, {8, 1, 80}}) {
    t.RGL.PARTIJ = partij;
    t.RGL.VOLG = volg;
    t.RGL.AANTAL = aantal;
    EXPECT_EQ(t.rgl.insert(), Severity::Benign);
  }
  t.KOP.PARTIJ = 1;
  t.KOP.GROEP = "FRUI";
  EXPECT_EQ(t.kop.insert(), Severity::Benign);
}

void FormKitStoreTest::SetUp() {
  register_form_kit_tables();
  folder_ = ovtest::make_temp_folder("ovrim-form");
  data::set_store(Storage::Server, std::make_shared<data::SqliteStore>(folder_));
  driver_ = std::make_unique<testing::Driver>();
  seed_form_kit();
}

// The procedures' threads must end before the store is withdrawn, and the store goes before its
// folder is deleted. A failed deletion ends up in ec and does not fail the test.
void FormKitStoreTest::TearDown() {
  driver_.reset();  // closes what is still open and waits for the procedures' threads
  data::set_store(Storage::Server, nullptr);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

}  // namespace rt::ui::fixture
