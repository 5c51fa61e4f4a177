// The related articles of one article: the list with its two sides (the article as main
// article, and as related article of others), the two row forms and the head of the group.
//
// The head (GERELATEERD) of an article exists exactly while a row names the article as main
// article: the main-article form creates the head of the group it moves a row to, in the
// transaction that writes the row, and the list puts its own article's head in line when it
// closes, however it closes.

#include "ovmaster/articles/gerelateerd_artikel.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"

namespace ovmaster {

namespace {

namespace ui = rt::ui;
using rt::data::Status;
using Kind = ui::FormField::Kind;

// Article codes compare as their key does: without regard to case.
bool same_code(std::string_view a, std::string_view b) { return rt::upper(rt::rtrim(a)) == rt::upper(rt::rtrim(b)); }

// The hand-over values of a row opened for change, both kept and both blanked together.
ui::SavedKey saved_row() {
  return {[] {
            B2B::SAVEGERELATEERDPARENT = rt::rtrimmed(GRA.GERELATEERD.str());
            B2B::SAVEGERELATEERDCHILD = rt::rtrimmed(GRA.ARTIKEL.str());
          },
          [] {
            B2B::SAVEGERELATEERDPARENT.clear();
            B2B::SAVEGERELATEERDCHILD.clear();
          }};
}

// The lookup of an article field: an unknown code opens the web-shop articles' lookup. The
// main article's code is related to the group's head (GERELATEERD), which is an article too:
// both fields look in the articles.
ui::FormLookup article_lookup() {
  return {.other = Access::ARTIKEL, .argument = "W", .blank_allowed = false, .button_tip = "Selecteer een artikel",
          .button_icon = "Icons\\magnifier.ico"};
}

ui::FormCaptions captions(const std::string& side) {
  return {.view = "Een artikelrelatie raadplegen " + side, .insert = "Een artikelrelatie toevoegen " + side,
          .change = "Een artikelrelatie wijzigen " + side};
}

// The head of `main`, created when it is missing; false when it could not be (the file
// manager has told why).
bool head_for(std::string_view main) {
  const rt::OpenGuard use(*Access::GERELATEERD);
  if (!use) return false;
  GRL.clear();
  GRL.ARTIKEL = rt::rtrimmed(main);
  if (Access::GERELATEERD->try_fetch(GRL.ArtikelKey) == Status::Ok) return true;
  GRL.clear();
  GRL.ARTIKEL = rt::rtrimmed(main);
  return Access::GERELATEERD->insert() == rt::Severity::Benign;
}

}  // namespace

std::string article_description(std::string_view code) {
  const std::string wanted = rt::rtrimmed(code);
  if (wanted.empty()) return {};
  const rt::OpenGuard use(*Access::ARTIKEL, {.report = false, .keep_position = true});
  if (!use) return {};
  ART.CODE = wanted;
  return Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok ? rt::rtrimmed(ART.OMSCHRIJVING.str()) : std::string();
}

std::int64_t next_position(std::string_view main_article) {
  const std::string main = rt::rtrimmed(main_article);  // which may be the buffer's own field
  rt::FileManager& rows = *Access::GERELATEERDARTIKEL;
  const rt::OpenGuard use(rows, {.report = false, .keep_position = true});
  if (!use) return 1;
  std::int64_t highest = 0;
  GRA.clear();
  GRA.GERELATEERD = main;
  rows.set_from(GRA.GerelateerdKey);
  while (rows.try_next() == Status::Ok && same_code(GRA.GERELATEERD.str(), main))
    if (GRA.VOLGORDE.value() > highest) highest = GRA.VOLGORDE.value();
  return highest + 1;
}

std::string put_head_in_line(std::string_view article) {
  const std::string code = rt::rtrimmed(article);
  if (code.empty()) return {};
  constexpr const char* not_done = "De kop van de gerelateerde artikelen van ";
  const rt::OpenGuard use({Access::GERELATEERD, Access::GERELATEERDARTIKEL}, {.report = false});
  if (!use) return not_done + code + " kan niet worden bijgewerkt: de tabellen kunnen niet worden geopend.";
  rt::Transaction tx({Access::GERELATEERD, Access::GERELATEERDARTIKEL});
  if (tx.status() != Status::Ok)
    return not_done + code + " kan niet worden bijgewerkt (" + tx.error_text() + ").";
  GRA.clear();
  GRA.GERELATEERD = code;
  Access::GERELATEERDARTIKEL->set_from(GRA.GerelateerdKey);
  const Status first = Access::GERELATEERDARTIKEL->try_next();
  if (first != Status::Ok && first != Status::RecordNotAvailable && first != Status::NoRecord)
    return not_done + code + " kan niet worden bijgewerkt: de regels kunnen niet worden gelezen.";
  const bool has_rows = first == Status::Ok && same_code(GRA.GERELATEERD.str(), code);
  GRL.clear();
  GRL.ARTIKEL = code;
  const bool has_head = Access::GERELATEERD->try_fetch(GRL.ArtikelKey) == Status::Ok;
  Status written = Status::Ok;
  if (has_rows && !has_head) {
    GRL.clear();
    GRL.ARTIKEL = code;
    written = Access::GERELATEERD->try_insert();
  } else if (!has_rows && has_head) {
    // The file manager's delete, not the relation manager's cascade: a row another workstation
    // adds meanwhile keeps its place (its head comes back at the next closing).
    written = Access::GERELATEERD->try_delete_record();
  }
  if (written != Status::Ok) return not_done + code + " kan niet worden bijgewerkt.";
  if (tx.commit() != Status::Ok) return not_done + code + " kan niet worden vastgelegd (" + tx.error_text() + ").";
  return {};
}

ui::ListDecl gerelateerd_browse(std::string_view article, std::string_view description, bool view) {
  // The article as the ranges of both sides read it, and the two descriptions of a row.
  struct Values {
    std::unique_ptr<rt::Record> key = GRA.clone();
    std::string child, parent;
  };
  auto v = std::make_shared<Values>();
  auto& key = static_cast<GERELATEERDARTIKEL&>(*v->key);
  key.GERELATEERD = rt::rtrimmed(article);
  key.ARTIKEL = rt::rtrimmed(article);

  ui::ListDecl b;
  b.procedure = "BrowseGerelateerdArtikel";
  b.access = Access::GERELATEERDARTIKEL;
  b.relate = Relate::GERELATEERDARTIKEL;
  b.caption = "Gerelateerde artikelen aan " + rt::rtrimmed(article) + " " + rt::rtrimmed(description);
  b.select_caption = b.caption;
  b.icon = "Icons\\bricks.ico";
  b.columns = {
      {.header = "Nr.", .field = &GRA.VOLGORDE, .width = 28, .picture = "@n3", .align = ui::Align::Right,
       .header_align = ui::Align::Right},
      {.header = "Artikel (bij)", .field = &GRA.ARTIKEL, .width = 60},
      {.header = "Omschrijving", .value = ui::bind(v->child), .width = 160},
      {.header = "Artikel (hoofd)", .field = &GRA.GERELATEERD, .width = 0},
      {.header = "Omschrijving", .value = ui::bind(v->parent), .width = 0},
  };
  b.joins = {{.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}}};
  b.orders = {{.tab = "Is hoofdartikel van", .key = &GRA.GerelateerdKey, .range = {{&GRA.GERELATEERD, &key.GERELATEERD}},
               .form = UpdateGerelateerdArtikelChild, .widths = {28, 60, 160, 0, 0}},
              {.tab = "Is bijartikel van", .key = &GRA.ArtikelKey, .range = {{&GRA.ARTIKEL, &key.ARTIKEL}},
               .form = UpdateGerelateerdArtikelParent, .widths = {28, 0, 0, 60, 160}}};
  b.form = UpdateGerelateerdArtikelChild;
  b.tips = {.insert = "Een artikelrelatie toevoegen",
            .change = "Geselecteerde artikelrelatie wijzigen",
            .remove = "Geselecteerde artikelrelatie verwijderen",
            .view = "Geselecteerde artikelrelatie raadplegen"};
  b.print = false;
  b.close_text = "Sluiten";
  b.view_button = !view;
  b.actions = {{.name = "?Vervang", .text = "Vervang", .icon = "Icons\\database_edit.ico",
                .tooltip = "Vervang huidig artikel voor ander exemplaar",
                .action = [] { ovlogic::call_window(WindowVervangGerelateerdArtikel, ui::Request::None); },
                .needs_rows = true, .menu_text = "Vervang", .loads_row = true}};
  b.on_row = [v] {
    // The join leaves the ARTIKEL buffer cleared where the related article is missing.
    v->child = rt::rtrimmed(ART.OMSCHRIJVING.str());
    v->parent = article_description(GRA.GERELATEERD.str());
  };
  return b;
}

ui::FormDecl gerelateerd_child_form() {
  ui::FormDecl f;
  f.procedure = "UpdateGerelateerdArtikelChild";
  f.access = Access::GERELATEERDARTIKEL;
  f.relate = Relate::GERELATEERDARTIKEL;
  f.captions = captions("(bijartikel)");
  f.tabs = {{"Algemeen",
             {
                 rt::ui::entry({.prompt = "Volgorde:", .field = &GRA.VOLGORDE, .width = 4, .picture = "@n3",
                                .tooltip = "Geef hier de rangorde op", .history = false}),
                 {.kind = Kind::Lookup, .prompt = "Artikel:", .field = &GRA.ARTIKEL, .width = 14,
                  .tooltip = "Gerelateerde artikelen", .read_only_in_view = true, .lookup = article_lookup()},
             }}};
  f.saved_key = saved_row();
  // The list started the row in the article's group: it goes after the group's last.
  f.prime = [] { GRA.VOLGORDE = next_position(GRA.GERELATEERD.str()); };
  return f;
}

ui::FormDecl gerelateerd_parent_form() {
  ui::FormDecl f;
  f.procedure = "UpdateGerelateerdArtikelParent";
  f.access = Access::GERELATEERDARTIKEL;
  f.relate = Relate::GERELATEERDARTIKEL;
  f.captions = captions("(hoofdartikel)");
  f.tabs = {{"Algemeen",
             {
                 {.kind = Kind::Lookup, .prompt = "Artikel:", .field = &GRA.GERELATEERD, .width = 14,
                  .tooltip = "Gerelateerde artikelen", .read_only_in_view = true, .lookup = article_lookup()},
             }}};
  f.saved_key = saved_row();
  // A row that comes into a group (a new one, or one given another main article) goes after
  // the group's last; the group's head is made in the transaction that writes the row.
  f.before_store = []() -> ui::Verdict {
    if (!same_code(GRA.GERELATEERD.str(), B2B::SAVEGERELATEERDPARENT))
      GRA.VOLGORDE = next_position(GRA.GERELATEERD.str());
    return ui::passed();
  };
  f.on_save = [] { return head_for(GRA.GERELATEERD.str()); };
  return f;
}

}  // namespace ovmaster

void BrowseGerelateerdArtikel(std::string_view article, std::string_view description) {
  const std::string code(rt::rtrim(article));
  const bool view = GLOBALREQUEST == 6;
  ovlogic::run_list(ovmaster::gerelateerd_browse(code, description, view), Ovmaster::settings());
  if (const std::string failed = ovmaster::put_head_in_line(code); !failed.empty())
    ovlogic::tell(
        {.title = "Fout", .text = failed, .icon = rt::MessageIcon::Stop, .buttons = rt::MessageButtons::Ok});
}

void UpdateGerelateerdArtikel(std::uint8_t mode) {
  if (mode == 1) UpdateGerelateerdArtikelParent();
  else UpdateGerelateerdArtikelChild();
}

void UpdateGerelateerdArtikelParent() { ovlogic::run_form(ovmaster::gerelateerd_parent_form(), Ovmaster::settings()); }
void UpdateGerelateerdArtikelChild() { ovlogic::run_form(ovmaster::gerelateerd_child_form(), Ovmaster::settings()); }
