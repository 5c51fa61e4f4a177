/*
 * Declares the brand list and the brand form and runs them with the settings of Ovcodes. The list
 * names UpdateMerk and PresetMerk as the functions behind its form and its print options, and the
 * form in turn names the list, so the two refer to each other through functions. Both work on the
 * shared MRK record buffer, and the picture fields take their folder from GLO::MAPAFBEELDING.
 */
#include "ovcodes/trade/merk.h"

#include <filesystem>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/windows.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"
#include "runtime/ui/navigation.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

rt::ui::ListDecl merk_browse(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseMerk";
  b.access = Access::MERK;
  b.relate = Relate::MERK;
  b.caption = "Merken";
  b.select_caption = "Selecteer een merk";
  b.columns = {
      {.header = "Nr.", .field = &MRK.NUMMER, .width = 24, .picture = "@n4b", .align = Align::Right,
       .header_align = Align::Center},
      // No key holds the name, yet the list sorts by it.
      {.header = "Naam", .field = &MRK.NAAM, .width = 80, .sortable = true},
  };
  b.orders = {{"Algemeen", &MRK.NummerKey}};
  b.tips = {
      .insert = "Een merk toevoegen",
      .change = "Geselecteerde merk wijzigen",
      .remove = "Geselecteerde merk verwijderen",
      .view = "Geselecteerde merk raadplegen",
      .select = "Kies het geselecteerde merk",
      .print = "Merken afdrukken of exporteren (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = 18;
  b.form = UpdateMerk;
  b.print_options = PresetMerk;
  b.reread_after_print = true;
  // Every opening starts in number order.
  b.keep_sort = false;
  return b;
}

std::optional<std::string> choose_merk_image() {
  std::optional<std::filesystem::path> file = rt::ui::ask_open_file(
      "Selecteer een afbeelding", {{"All Files", "*.jpg *.png"}}, GLO::MAPAFBEELDING.get());
  // An empty optional, not an empty string, stands for a cancelled dialog, so the caller can tell
  // it from a choice.
  if (!file) return std::nullopt;
  return file->string();
}

rt::ui::FormDecl merk_form() {
  // Reads the global at each call, not once when the form is built, so a changed folder counts
  // from the next call on. The file entry and the preview share this function and so look for
  // MRK.AFBEELDING in the same place.
  const auto folder = [] { return std::filesystem::path(GLO::MAPAFBEELDING.get()); };
  rt::ui::FormDecl f;
  f.procedure = "UpdateMerk";
  f.access = Access::MERK;
  f.relate = Relate::MERK;
  f.captions = {"Merk raadplegen", "Merk toevoegen", "Merk wijzigen"};
  f.tabs = {{"Algemeen",
             {
                 rt::ui::spin({.prompt = "N&ummer:", .field = &MRK.NUMMER, .picture = "@n4b",
                               .tooltip = "Elk merk heeft een uniek nummer", .low = 0, .high = 9999}),
                 rt::ui::entry({.prompt = "&Naam:", .field = &MRK.NAAM, .width = 40,
                                .tooltip = "Geef hier de merknaam op"}),
                 {.kind = Kind::File, .prompt = "&Afbeelding:", .field = &MRK.AFBEELDING, .width = 40,
                  .history = true, .read_only_in_view = true, .folder = folder, .choose_file = choose_merk_image},
                 // The preview box of 60 by 52, right of the fields.
                 {.kind = Kind::Image, .field = &MRK.AFBEELDING, .width = 60, .lines = 52, .folder = folder,
                  .name = "?Afbeelding", .new_column = true},
             }}};
  // The tooltip goes to a control that none of the fields above declares by name, so it is looked
  // up by its id once there is a window to search.
  f.before_show = [](rt::ui::Window& w) {
    w.set_tooltip(w.id_of("?MRK:AFBEELDINGKies"), "Selecteer een afbeelding");
    rt::ui::record_navigation::decline();  // the brand form keeps out of the frame's record navigation
  };
  f.saved_key = rt::ui::saved_key(B2B::SAVEMERK, MRK.NUMMER);
  f.list = [] { return merk_browse(); };
  return f;
}

}  // namespace ovcodes

void BrowseMerk() { ovlogic::run_list(ovcodes::merk_browse(), Ovcodes::settings()); }

void UpdateMerk() { ovlogic::run_form(ovcodes::merk_form(), Ovcodes::settings()); }
