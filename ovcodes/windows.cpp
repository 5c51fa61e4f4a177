/*
 * Tells the window registry which windows this library offers and how to start and build them, and
 * then which list serves as the lookup of a table. No window is opened here: the entries hold
 * names, function pointers and small lambdas for later calls. The two parts are tied together by
 * text, as a lookup names its list by the procedure name registered before it. Within an entry the
 * run side starts the window, while the list, form or print options side only builds the
 * declaration, as BrowseVerzendwijze and verzendwijze_browse do for the shipping methods.
 */
#include "ovcodes/windows.h"

#include "ovcodes/finance/btw.h"
#include "ovcodes/finance/dagboek.h"
#include "ovcodes/finance/herwaardering.h"
#include "ovcodes/finance/kostenplaats.h"
#include "ovcodes/finance/rubriek.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/finance/valuta.h"
#include "ovcodes/general/contact.h"
#include "ovcodes/general/reparatiestatus.h"
#include "ovcodes/general/staldier.h"
#include "ovcodes/general/taal.h"
#include "ovcodes/general/voersoort.h"
#include "ovcodes/trade/adrcode.h"
#include "ovcodes/trade/betalingsconditie.h"
#include "ovcodes/trade/groep.h"
#include "ovcodes/trade/groep_prijsafspraak.h"
#include "ovcodes/trade/land.h"
#include "ovcodes/trade/magazijn.h"
#include "ovcodes/trade/merk.h"
#include "ovcodes/trade/rayon.h"
#include "ovcodes/trade/verkoopdoel.h"
#include "ovcodes/trade/verzendwijze.h"
#include "runtime/ui/kit/registry.h"

namespace ovcodes {

using rt::ui::ArgType;
using rt::ui::Arguments;
using rt::ui::DeclKind;
using rt::ui::Request;

// A new code table usually needs work in both calls: its windows in the first and, if forms are to
// pick from it, a row in the second. The shipping methods have BrowseVerzendwijze,
// UpdateVerzendwijze and PresetVerzendwijze above and VERZENDWIJZE below. The names are plain
// strings, so the compiler does not notice a misspelt or renamed one, while it does check the
// functions beside them. The inner call needs its rt::ui prefix, because the bare name would find
// this function, which takes no arguments.
void register_windows() {
  // The start function goes in the member that fits its signature: run takes nothing, run_with one
  // text, and run_typed unpacks its arguments by position. For ProcessValutaHerwaardering the call
  // {"USD", "1.08", "1.1"} is read as text(0), real_at(1) and real_at(2), so the parameters must
  // keep that order and those types. The three group windows share the letters D, C, P and A; a
  // new kind belongs in all three. The four contact tables share templates, and the Contact value
  // picks the table, so it must match the procedure name. Members must be named in the order their
  // struct declares them.
  rt::ui::register_windows("Ovcodes", {
      {.procedure = "BrowseLand", .kind = DeclKind::List, .run = BrowseLand, .list = land_browse},
      {.procedure = "UpdateLand", .kind = DeclKind::Form, .run = UpdateLand, .form = land_form},
      {.procedure = "PresetLand", .kind = DeclKind::PrintOptions, .run = PresetLand, .print_options = land_preset},
      // Chart of accounts, headings, cost centres
      {.procedure = "BrowseSchema", .kind = DeclKind::List, .run_with = BrowseSchema,
       .parameters = {{.optional = true}}, .arguments = {"", "B", "V", "W"}, .list = schema_browse},
      {.procedure = "UpdateSchema", .kind = DeclKind::Form, .run = UpdateSchema, .form = schema_form},
      {.procedure = "PresetSchema", .kind = DeclKind::PrintOptions, .run = PresetSchema, .print_options = schema_preset},
      {.procedure = "BrowseRubriek", .kind = DeclKind::List, .run = BrowseRubriek, .list = rubriek_browse},
      {.procedure = "UpdateRubriek", .kind = DeclKind::Form, .run = UpdateRubriek, .form = rubriek_form},
      {.procedure = "PresetRubriek", .kind = DeclKind::PrintOptions, .run = PresetRubriek, .print_options = rubriek_preset},
      {.procedure = "BrowseRubriekSchema", .kind = DeclKind::ListWith, .run_with = browse_heading_links,
       .run_typed = [](const Arguments& a) { BrowseRubriekSchema(a.short_at(0)); },
       .parameters = {{.type = ArgType::Short}}, .calls = {{"1"}}},
      {.procedure = "BrowseKostenplaats", .kind = DeclKind::List, .run = BrowseKostenplaats, .list = kostenplaats_browse},
      {.procedure = "UpdateKostenplaats", .kind = DeclKind::Form, .run = UpdateKostenplaats, .form = kostenplaats_form},
      {.procedure = "PresetKostenplaats", .kind = DeclKind::PrintOptions, .run = PresetKostenplaats,
       .print_options = kostenplaats_preset},
      // Journals, VAT codes
      {.procedure = "BrowseDagboek", .kind = DeclKind::List, .run = BrowseDagboek, .list = dagboek_browse},
      {.procedure = "UpdateDagboek", .kind = DeclKind::Form, .run = UpdateDagboek, .form = dagboek_form},
      {.procedure = "PresetDagboek", .kind = DeclKind::PrintOptions, .run = PresetDagboek, .print_options = dagboek_preset},
      {.procedure = "BrowseBtw", .kind = DeclKind::List, .run_with = BrowseBtw,
       .arguments = {"", "I", "C", "K", "B", "V", "D"}, .list = btw_browse},
      {.procedure = "UpdateBtw", .kind = DeclKind::Form, .run = UpdateBtw, .form = btw_form},
      {.procedure = "PresetBtw", .kind = DeclKind::PrintOptions, .run = PresetBtw, .print_options = btw_preset},
      // Currencies and the revaluation
      {.procedure = "BrowseValuta", .kind = DeclKind::List, .run = BrowseValuta, .list = valuta_browse},
      {.procedure = "UpdateValuta", .kind = DeclKind::Form, .run = UpdateValuta, .form = valuta_form},
      {.procedure = "PresetValuta", .kind = DeclKind::PrintOptions, .run = PresetValuta, .print_options = valuta_preset},
      {.procedure = "ProcessValutaHerwaardering", .kind = DeclKind::Process,
       .run_typed = [](const Arguments& a) { ProcessValutaHerwaardering(a.text(0), a.real_at(1), a.real_at(2)); },
       .parameters = {{}, {.type = ArgType::Real}, {.type = ArgType::Real}}, .calls = {{"USD", "1.08", "1.1"}}},
      // Sales regions, targets, payment conditions
      {.procedure = "BrowseRayon", .kind = DeclKind::List, .run = BrowseRayon, .list = rayon_browse},
      {.procedure = "UpdateRayon", .kind = DeclKind::Form, .run = UpdateRayon, .form = [] { return rayon_form(); }},
      {.procedure = "PresetRayon", .kind = DeclKind::PrintOptions, .run = PresetRayon, .print_options = rayon_preset},
      // The year the caller's list shows last (0: none) and the subject's dimension; `run` is
      // the region form's target list's call.
      {.procedure = "UpdateVerkoopDoel", .kind = DeclKind::Form, .run = UpdateVerkoopDoelRayon,
       .run_typed = [](const Arguments& a) { UpdateVerkoopDoel(a.short_at(0), a.text(1)); },
       .parameters = {{.type = ArgType::Short}, {}}, .calls = {{"0", "RAY"}, {"2024", "REL"}},
       .form_typed = [](const rt::ui::Call& call, const Arguments& a) {
         // This is the one entry whose form builder also receives the request, so the declaration
         // can differ between an insert and a change. In the sample call {"2024", "REL"},
         // short_at(0) gives 2024 and text(1) gives "REL". The run_typed lambda above reads the
         // same two positions, so a change to the parameters has to be made in both lambdas and in
         // the sample calls. BrowseVerzendwijze further down follows the same pattern with a
         // single byte, which is optional: one of its sample calls passes nothing and the other
         // passes "1".
         return verkoopdoel_form(call.request, a.short_at(0), a.text(1));
       }},
      {.procedure = "BrowseBetalingsconditie", .kind = DeclKind::List, .run_with = BrowseBetalingsconditie,
       .arguments = {"", "I", "V"}, .list = betalingsconditie_browse},
      {.procedure = "UpdateBetalingsConditie", .kind = DeclKind::Form, .run = UpdateBetalingsConditie,
       .form = [] { return betalingsconditie_form(); }},
      {.procedure = "PresetBetalingsconditie", .kind = DeclKind::PrintOptions, .run = PresetBetalingsconditie,
       .print_options = betalingsconditie_preset},
      // Shipping methods, warehouses
      // `run_with` is the lookup the relation form calls with its flag as text.
      {.procedure = "BrowseVerzendwijze", .kind = DeclKind::List, .run_with = browse_verzendwijze_with,
       .run_typed = [](const Arguments& a) { BrowseVerzendwijze(a.byte_at(0)); },
       .parameters = {{.type = ArgType::Byte, .optional = true}}, .calls = {{}, {"1"}}, .list = verzendwijze_browse},
      {.procedure = "UpdateVerzendwijze", .kind = DeclKind::Form, .run = UpdateVerzendwijze, .form = verzendwijze_form},
      {.procedure = "PresetVerzendwijze", .kind = DeclKind::PrintOptions, .run = PresetVerzendwijze,
       .print_options = verzendwijze_preset},
      {.procedure = "BrowseMagazijn", .kind = DeclKind::List, .run = BrowseMagazijn, .list = magazijn_browse},
      {.procedure = "UpdateMagazijn", .kind = DeclKind::Form, .run = UpdateMagazijn, .form = magazijn_form},
      {.procedure = "PresetMagazijn", .kind = DeclKind::PrintOptions, .run = PresetMagazijn,
       .print_options = magazijn_preset},
      // Languages, contact tables, repair statuses
      {.procedure = "BrowseTaal", .kind = DeclKind::List, .run = BrowseTaal, .list = taal_browse},
      {.procedure = "UpdateTaal", .kind = DeclKind::Form, .run = UpdateTaal, .form = taal_form},
      // Its texts are only changed and shown: an insert is refused with a message.
      {.procedure = "UpdateTaalTekst", .kind = DeclKind::Form, .run = UpdateTaalTekst,
       .requests = {rt::ui::Request::View}, .form = taaltekst_form},
      {.procedure = "PresetTaal", .kind = DeclKind::PrintOptions, .run = PresetTaal, .print_options = taal_preset},
      {.procedure = "BrowseFunctie", .kind = DeclKind::List, .run = BrowseFunctie,
       .list = contact_browse_of<Contact::Functie>},
      {.procedure = "UpdateFunctie", .kind = DeclKind::Form, .run = UpdateFunctie,
       .form = contact_form_of<Contact::Functie>},
      {.procedure = "PresetFunctie", .kind = DeclKind::PrintOptions, .run = PresetFunctie,
       .print_options = contact_preset_of<Contact::Functie>},
      {.procedure = "BrowseActiviteitsoort", .kind = DeclKind::List, .run = BrowseActiviteitsoort,
       .list = contact_browse_of<Contact::Activiteitsoort>},
      {.procedure = "UpdateActiviteitsoort", .kind = DeclKind::Form, .run = UpdateActiviteitsoort,
       .form = contact_form_of<Contact::Activiteitsoort>},
      {.procedure = "PresetActiviteitsoort", .kind = DeclKind::PrintOptions, .run = PresetActiviteitsoort,
       .print_options = contact_preset_of<Contact::Activiteitsoort>},
      {.procedure = "BrowseBranche", .kind = DeclKind::List, .run = BrowseBranche,
       .list = contact_browse_of<Contact::Branche>},
      {.procedure = "UpdateBranche", .kind = DeclKind::Form, .run = UpdateBranche,
       .form = contact_form_of<Contact::Branche>},
      {.procedure = "PresetBranche", .kind = DeclKind::PrintOptions, .run = PresetBranche,
       .print_options = contact_preset_of<Contact::Branche>},
      {.procedure = "BrowseInteresse", .kind = DeclKind::List, .run = BrowseInteresse,
       .list = contact_browse_of<Contact::Interesse>},
      {.procedure = "UpdateInteresse", .kind = DeclKind::Form, .run = UpdateInteresse,
       .form = contact_form_of<Contact::Interesse>},
      {.procedure = "PresetInteresse", .kind = DeclKind::PrintOptions, .run = PresetInteresse,
       .print_options = contact_preset_of<Contact::Interesse>},
      {.procedure = "BrowseReparatieStatus", .kind = DeclKind::List, .run = BrowseReparatieStatus,
       .list = reparatiestatus_browse},
      {.procedure = "UpdateRepartieStatus", .kind = DeclKind::Form, .run = UpdateRepartieStatus,
       .form = reparatiestatus_form},
      {.procedure = "PresetReparatieStatus", .kind = DeclKind::PrintOptions, .run = PresetReparatieStatus,
       .print_options = reparatiestatus_preset},
      // Groups and their category runs
      {.procedure = "BrowseGroep", .kind = DeclKind::List, .run_with = BrowseGroep, .arguments = {"D", "C", "P", "A"},
       .list = groep_browse},
      {.procedure = "UpdateGroep", .kind = DeclKind::Form, .run_with = UpdateGroep, .arguments = {"D", "C", "P", "A"},
       .form_with = groep_form},
      {.procedure = "PresetGroep", .kind = DeclKind::PrintOptions, .run_with = PresetGroep,
       .arguments = {"D", "C", "P", "A"}, .print_options_with = groep_preset},
      // Price agreements, brands, animal and feed kinds, dangerous goods
      {.procedure = "UpdateGroepPrijsAfspraak", .kind = DeclKind::Form, .run = UpdateGroepPrijsAfspraak,
       .form = [] { return groep_prijsafspraak_form(); }},
      {.procedure = "BrowseMerk", .kind = DeclKind::List, .run = BrowseMerk, .list = merk_browse},
      {.procedure = "UpdateMerk", .kind = DeclKind::Form, .run = UpdateMerk, .form = merk_form},
      {.procedure = "PresetMerk", .kind = DeclKind::PrintOptions, .run = PresetMerk, .print_options = merk_preset},
      {.procedure = "BrowseStaldier", .kind = DeclKind::List, .run = BrowseStaldier, .list = staldier_browse},
      {.procedure = "UpdateStaldier", .kind = DeclKind::Form, .run = UpdateStaldier, .form = staldier_form},
      {.procedure = "PresetStaldier", .kind = DeclKind::PrintOptions, .run = PresetStaldier,
       .print_options = staldier_preset},
      {.procedure = "BrowseVoersoort", .kind = DeclKind::List, .run = BrowseVoersoort, .list = voersoort_browse},
      {.procedure = "UpdateVoersoort", .kind = DeclKind::Form, .run = UpdateVoersoort, .form = voersoort_form},
      {.procedure = "BrowseAdrCode", .kind = DeclKind::List, .run = BrowseAdrCode, .list = adrcode_browse},
      {.procedure = "UpdateAdrCode", .kind = DeclKind::Form, .run = UpdateAdrCode, .form = adrcode_form},
      {.procedure = "PresetAdrCode", .kind = DeclKind::PrintOptions, .run = PresetAdrCode,
       .print_options = adrcode_preset},
  });
  // Each row links a table to the list a user picks from and to the field that describes the
  // picked row, NAAM for some tables and OMSCHRIJVING for others. The list must be the exact
  // procedure name of an entry in the first call. An argument is given just for the lists
  // registered with run_with: BrowseSchema, BrowseBtw, BrowseBetalingsconditie, BrowseVerzendwijze
  // and BrowseGroep. The other lists are started through run and take none, so a list that moves
  // from run to run_with needs an argument here as well. For GROEP the letter "A" is one of the
  // four that BrowseGroep is registered with.
  rt::ui::register_lookups("Ovcodes", {
      {.table = "LAND", .list = "BrowseLand", .name = "NAAM"},
      {.table = "SCHEMA", .list = "BrowseSchema", .argument = "", .name = "NAAM"},
      {.table = "RUBRIEK", .list = "BrowseRubriek", .name = "NAAM"},
      {.table = "BTWCODE", .list = "BrowseBtw", .argument = "", .name = "OMSCHRIJVING"},
      {.table = "KOSTENPLAATS", .list = "BrowseKostenplaats", .name = "NAAM"},
      {.table = "VALUTA", .list = "BrowseValuta", .name = "NAAM"},
      {.table = "RAYON", .list = "BrowseRayon", .name = "NAAM"},
      {.table = "BETALINGSCONDITIE", .list = "BrowseBetalingsconditie", .argument = "", .name = "OMSCHRIJVING"},
      {.table = "VERZENDWIJZE", .list = "BrowseVerzendwijze", .argument = "", .name = "OMSCHRIJVING"},
      {.table = "TAAL", .list = "BrowseTaal", .name = "OMSCHRIJVING"},
      // The groups of articles, unless the form names its own kind (a relation's group).
      {.table = "GROEP", .list = "BrowseGroep", .argument = "A", .name = "NAAM"},
      {.table = "MERK", .list = "BrowseMerk", .name = "NAAM"},
      {.table = "VOERSOORT", .list = "BrowseVoersoort", .name = "OMSCHRIJIVNG"},
      {.table = "ADRCODE", .list = "BrowseAdrCode", .name = "OMSCHRIJVING"},
      {.table = "MAGAZIJN", .list = "BrowseMagazijn", .name = "NAAM"},
      {.table = "REPARATIESTATUS", .list = "BrowseReparatieStatus", .name = "OMSCHRIJVING"},
  });
}

}  // namespace ovcodes
