#include "ovmaster/windows.h"

#include "ovmaster/articles/artikel_browse.h"
#include "ovmaster/articles/artikel_dupliceren.h"
#include "ovmaster/articles/artikel_form.h"
#include "ovmaster/articles/artikel_prijsafspraak.h"
#include "ovmaster/articles/artikel_prijsinkoop.h"
#include "ovmaster/articles/artikel_report.h"
#include "ovmaster/articles/artikel_taal.h"
#include "ovmaster/articles/gerelateerd_artikel.h"
#include "ovmaster/articles/komt_voor_in.h"
#include "ovmaster/articles/product_report.h"
#include "ovmaster/articles/product_samenstelling_report.h"
#include "ovmaster/articles/samenstelling.h"
#include "ovmaster/relations/afspraken_kopie.h"
#include "ovmaster/relations/persoon_browse.h"
#include "ovmaster/relations/persoon_form.h"
#include "ovmaster/relations/persoon_report.h"
#include "ovmaster/relations/relatie_browse.h"
#include "ovmaster/relations/relatie_etiketten.h"
#include "ovmaster/relations/relatie_form.h"
#include "ovmaster/relations/relatie_print.h"
#include "ovmaster/relations/relatie_rapporten.h"
#include "runtime/ui/kit/registry.h"

namespace ovmaster {

using rt::ui::ArgType;
using rt::ui::Arguments;
using rt::ui::DeclKind;
using rt::ui::Request;

void register_windows() {
  rt::ui::register_windows("Ovmaster", {
      // Relation lists
      {.procedure = "BrowseRelatie", .kind = DeclKind::List, .run_with = BrowseRelatie, .arguments = {"D", "C", "P"},
       .list = relatie_browse},
      // Contact person list and report
      {.procedure = "BrowsePersoon", .kind = DeclKind::List, .run = BrowsePersoon,
       .list = [](std::string_view) { return persoon_browse(); }},
      {.procedure = "PresetPersoon", .kind = DeclKind::PrintOptions, .run = PresetPersoon,
       .print_options = persoon_preset},
      // Relation form
      // A delete shows no window, only the question (or the refusal): the walk opens the rest.
      {.procedure = "UpdateRelatie", .kind = DeclKind::Form, .run_with = UpdateRelatie, .arguments = {"D", "C", "P"},
       .requests = {Request::Insert, Request::Change, Request::View}, .form_with = relatie_form},
      // Contact person forms
      // A delete asks before anything shows, so the walk adds, changes and views. The relation
      // form passes its web contact, the one it had at opening, and whether the relation is
      // active on the portal; the person list a fixed relation or none (a choice).
      {.procedure = "UpdateRelatiePersoon", .kind = DeclKind::Form,
       .run_typed = [](const Arguments& a) { UpdateRelatiePersoon(a.long_at(0), a.long_at(1), a.byte_at(2)); },
       .parameters = {{.type = ArgType::Long}, {.type = ArgType::Long}, {.type = ArgType::Byte}},
       .calls = {{"0", "0", "0"}, {"12", "0", "1"}, {"12", "12", "1"}},
       .requests = {Request::Insert, Request::Change, Request::View},
       .form_typed = [](const Arguments& a) { return relatie_persoon_form(a.long_at(0), a.long_at(1), a.byte_at(2)); }},
      {.procedure = "UpdatePersoon", .kind = DeclKind::Form, .run_with = update_persoon,
       .run_typed = [](const Arguments& a) { UpdatePersoon(a.long_at(0)); }, .parameters = {{.type = ArgType::Long}},
       .calls = {{"0"}, {"1"}}, .requests = {Request::Insert, Request::Change, Request::View},
       .form_typed = [](const Arguments& a) { return persoon_form(a.long_at(0)); }},
      // Price agreement copy
      {.procedure = "ProcessCopyAfspraken", .kind = DeclKind::Settings, .run_with = ProcessCopyAfspraken,
       .arguments = {"1"}},
      // Relation list print options (the list, its sheet, labels and letters): the kind and the
      // group the list shows (0: every group).
      {.procedure = "PresetRelatie", .kind = DeclKind::PrintOptions,
       .run_typed = [](const Arguments& a) { PresetRelatie(a.text(0), a.short_at(1)); },
       .parameters = {{}, {.type = ArgType::Short}}, .calls = {{"D", "0"}, {"C", "0"}, {"P", "0"}, {"D", "3"}},
       .print_options_typed = [](const Arguments& a) { return relatie_preset(a.text(0), a.short_at(1)); }},
      // Address label of the relation in the buffer
      {.procedure = "PresetRelatieEtiket", .kind = DeclKind::Settings, .run_with = PresetRelatieEtiket,
       .arguments = {"D"}},
      // Per-relation reports: the options windows of the relation form's print buttons, for
      // the relation whose number they are given.
      {.procedure = "PresetRelatieArtikel", .kind = DeclKind::PrintOptions,
       .run_typed = [](const Arguments& a) { PresetRelatieArtikel(a.long_at(0)); }, .parameters = {{.type = ArgType::Long}},
       .calls = {{"1"}},
       .print_options_with = relatie_artikel_preset},
      {.procedure = "PresetRelatieAfspraken", .kind = DeclKind::PrintOptions,
       .run_typed = [](const Arguments& a) { PresetRelatieAfspraken(a.long_at(0)); }, .parameters = {{.type = ArgType::Long}},
       .calls = {{"1"}},
       .print_options_with = relatie_afspraken_preset},
      {.procedure = "PresetRelatieInkoopprijzen", .kind = DeclKind::PrintOptions,
       .run_typed = [](const Arguments& a) { PresetRelatieInkoopprijzen(a.long_at(0)); }, .parameters = {{.type = ArgType::Long}},
       .calls = {{"1"}},
       .print_options_with = relatie_inkoopprijzen_preset},
      // Related articles and the where-used list of an article (the article form starts them
      // with its code; the walk with one that has no rows)
      {.procedure = "BrowseGerelateerdArtikel", .kind = DeclKind::List,
       .run_typed = [](const Arguments& a) { BrowseGerelateerdArtikel(a.text(0), a.text(1)); },
       .parameters = {{}, {}}, .calls = {{"A1", "Omschrijving A1"}}, .requests = {Request::None, Request::View},
       .list_typed = [](const Arguments& a) { return gerelateerd_browse(a.text(0), a.text(1)); }},
      {.procedure = "UpdateGerelateerdArtikelChild", .kind = DeclKind::Form, .run = UpdateGerelateerdArtikelChild,
       .form = gerelateerd_child_form},
      {.procedure = "UpdateGerelateerdArtikelParent", .kind = DeclKind::Form, .run = UpdateGerelateerdArtikelParent,
       .form = gerelateerd_parent_form},
      {.procedure = "WindowVervangGerelateerdArtikel", .kind = DeclKind::Window, .run = WindowVervangGerelateerdArtikel,
       .requests = {Request::None}},
      // The where-used list has no form: its rows change in the compositions it opens.
      {.procedure = "BrowseKomtVoorIn", .kind = DeclKind::ListWith, .run_with = BrowseKomtVoorIn, .arguments = {"A1"},
       .requests = {Request::None, Request::View}},
      // Article purchase price form and article duplication
      {.procedure = "UpdateArtikelPrijsInkoop", .kind = DeclKind::Form, .run = UpdateArtikelPrijsInkoop,
       .requests = {Request::Insert, Request::Change, Request::View}, .form = artikel_prijsinkoop_form},
      // Only a copy of the article in the buffer: a change or a delete is refused before anything shows.
      {.procedure = "UpdateArtikelDupliceren", .kind = DeclKind::Form, .run = UpdateArtikelDupliceren,
       .requests = {Request::Insert}, .form = artikel_dupliceren_form},
      // Article price agreement
      {.procedure = "UpdateArtikelPrijsAfspraak", .kind = DeclKind::Form, .run = UpdateArtikelPrijsAfspraak,
       .form = artikel_prijsafspraak_form},
      // Article form
      // A delete shows no window, only the question (or the refusal): the walk opens the rest.
      {.procedure = "UpdateArtikel", .kind = DeclKind::Form, .run = UpdateArtikel,
       .requests = {Request::Insert, Request::Change, Request::View}, .form = artikel_form},
      // Article texts per language: from the language list (no arguments) and from the flag
      // buttons (article and language, the language fixed).
      {.procedure = "UpdateArtikelTaal", .kind = DeclKind::Form,
       .run_typed = [](const Arguments& a) { UpdateArtikelTaal(a.text(0), a.text(1)); },
       .parameters = {{.optional = true}, {.optional = true}}, .calls = {{}, {"A-100", "UK"}},
       .requests = {Request::Insert, Request::Change, Request::View},
       .form_typed = [](const Arguments& a) { return artikel_taal_form(a.text(0), a.text(1)); }},
      // Article list
      {.procedure = "BrowseArtikel", .kind = DeclKind::List, .run = BrowseArtikel, .list = artikel_browse},
      // Product compositions and their print: the product's code is the argument.
      {.procedure = "BrowseSamenstelling", .kind = DeclKind::List, .run_with = BrowseSamenstelling,
       .arguments = {"PRODUCT"}, .requests = {Request::None, Request::View}, .list = samenstelling_browse},
      {.procedure = "UpdateSamenstelling", .kind = DeclKind::Form, .run = UpdateSamenstelling,
       .requests = {Request::Insert, Request::View}, .form = samenstelling_form},
      // The product, its description and whether the warehouse prices show; `run_with` is the
      // print button of the compositions list.
      {.procedure = "PresetProduct", .kind = DeclKind::PrintOptions, .run_with = samenstelling_afdrukken,
       .run_typed = [](const Arguments& a) { PresetProduct(a.text(0), a.text(1), a.byte_at(2)); },
       .parameters = {{}, {}, {.type = ArgType::Byte}}, .calls = {{"PRODUCT", "Mengvoer", "0"}, {"PRODUCT", "", "1"}},
       .print_options_typed = [](const Arguments& a) { return product_preset(a.text(0), a.text(1), a.byte_at(2)); }},
      // The article list's print options (without the list's group filter: a group that is not
      // there is refused with a message) and the composed products report's.
      {.procedure = "PresetArtikel", .kind = DeclKind::PrintOptions,
       .run_typed = [](const Arguments& a) { PresetArtikel(a.short_at(0)); }, .parameters = {{.type = ArgType::Short}},
       .print_options_typed = [](const Arguments& a) { return artikel_preset(a.short_at(0)); }},
      // Over every composition, not the print of one list.
      {.procedure = "PresetProductSamenstelling", .kind = DeclKind::Settings, .run = PresetProductSamenstelling},
  });
}

}  // namespace ovmaster
