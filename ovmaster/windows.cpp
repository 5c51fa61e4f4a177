#include "ovmaster/windows.h"

#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/library_life.h"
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
      // A delete asks before anything shows, so the walk adds, changes and views. The argument:
      // the relation active on the portal ("1") or not; a fixed relation ("1") or a choice.
      {.procedure = "UpdateRelatiePersoon", .kind = DeclKind::Form,
       .run_with = [](std::string_view online) {
         UpdateRelatiePersoon(static_cast<std::int32_t>(REL.CONTACTWEB.value()),
                              static_cast<std::int32_t>(REL.CONTACTWEB.value()), ovbase::byte_argument(online));
       },
       .arguments = {"0", "1"}, .requests = {Request::Insert, Request::Change, Request::View},
       .form_with = [](std::string_view online) {
         return relatie_persoon_form(static_cast<std::int32_t>(REL.CONTACTWEB.value()),
                                     static_cast<std::int32_t>(REL.CONTACTWEB.value()), ovbase::byte_argument(online));
       }},
      {.procedure = "UpdatePersoon", .kind = DeclKind::Form,
       .run_with = update_persoon, .arguments = {"0", "1"}, .requests = {Request::Insert, Request::Change, Request::View},
       .form_with = [](std::string_view relation) { return persoon_form(ovbase::long_argument(relation)); }},
      // Price agreement copy
      {.procedure = "ProcessCopyAfspraken", .kind = DeclKind::Settings, .run_with = ProcessCopyAfspraken,
       .arguments = {"1"}},
      // Relation list print options (the list, its sheet, labels and letters)
      {.procedure = "PresetRelatie", .kind = DeclKind::PrintOptions,
       .run_with = [](std::string_view kind) { PresetRelatie(kind, 0); }, .arguments = {"D", "C", "P"},
       .print_options_with = [](std::string_view kind) { return relatie_preset(kind, 0); }},
      // Address label of the relation in the buffer
      {.procedure = "PresetRelatieEtiket", .kind = DeclKind::Settings, .run_with = PresetRelatieEtiket,
       .arguments = {"D"}},
      // Per-relation reports: the options windows of the relation form's print buttons, for
      // the relation whose number they are given.
      {.procedure = "PresetRelatieArtikel", .kind = DeclKind::PrintOptions,
       .run_with = [](std::string_view r) { PresetRelatieArtikel(ovbase::long_argument(r)); }, .arguments = {"1"},
       .print_options_with = relatie_artikel_preset},
      {.procedure = "PresetRelatieAfspraken", .kind = DeclKind::PrintOptions,
       .run_with = [](std::string_view r) { PresetRelatieAfspraken(ovbase::long_argument(r)); }, .arguments = {"1"},
       .print_options_with = relatie_afspraken_preset},
      {.procedure = "PresetRelatieInkoopprijzen", .kind = DeclKind::PrintOptions,
       .run_with = [](std::string_view r) { PresetRelatieInkoopprijzen(ovbase::long_argument(r)); }, .arguments = {"1"},
       .print_options_with = relatie_inkoopprijzen_preset},
      // Related articles and the where-used list of an article (the article form starts them
      // with its code; the walk with one that has no rows)
      {.procedure = "BrowseGerelateerdArtikel", .kind = DeclKind::List,
       .run_with = [](std::string_view article) { BrowseGerelateerdArtikel(article, ""); }, .arguments = {"A1"},
       .requests = {Request::None, Request::View},
       .list = [](std::string_view article) { return gerelateerd_browse(article, ""); }},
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
       .run_with = [](std::string_view text) {
         const ArtikelTaalArguments a = artikel_taal_arguments(text);
         UpdateArtikelTaal(a.article, a.language);
       },
       .arguments = {"", "A-100|UK"}, .requests = {Request::Insert, Request::Change, Request::View},
       .form_with = [](std::string_view text) {
         const ArtikelTaalArguments a = artikel_taal_arguments(text);
         return artikel_taal_form(a.article, a.language);
       }},
      // Article list
      {.procedure = "BrowseArtikel", .kind = DeclKind::List, .run = BrowseArtikel, .list = artikel_browse},
      // Product compositions and their print: the product's code is the argument.
      {.procedure = "BrowseSamenstelling", .kind = DeclKind::List, .run_with = BrowseSamenstelling,
       .arguments = {"PRODUCT"}, .requests = {Request::None, Request::View}, .list = samenstelling_browse},
      {.procedure = "UpdateSamenstelling", .kind = DeclKind::Form, .run = UpdateSamenstelling,
       .requests = {Request::Insert, Request::View}, .form = samenstelling_form},
      {.procedure = "PresetProduct", .kind = DeclKind::PrintOptions, .run_with = samenstelling_afdrukken,
       .arguments = {"PRODUCT"},
       .print_options_with = [](std::string_view p) { return product_preset(p, artikel_omschrijving(p), 1); }},
      // The article list's print options (without the list's group filter: a group that is not
      // there is refused with a message) and the composed products report's.
      {.procedure = "PresetArtikel", .kind = DeclKind::PrintOptions,
       .run_with = [](std::string_view g) { PresetArtikel(static_cast<std::int16_t>(ovbase::long_argument(g))); },
       .arguments = {"0"},
       .print_options_with = [](std::string_view g) {
         return artikel_preset(static_cast<std::int16_t>(ovbase::long_argument(g)));
       }},
      // Over every composition, not the print of one list.
      {.procedure = "PresetProductSamenstelling", .kind = DeclKind::Settings, .run = PresetProductSamenstelling},
  });
}

}  // namespace ovmaster
