/*
 * Describes the article and the tables around it to the dictionary: translations, compositions,
 * related articles, brands, customers' own codes and favourites. The relations decide what a
 * changed or deleted code does to other tables, and the rules decide which values a field accepts.
 * ARTIKEL stands in the middle: its code runs on into PRODUCT and GERELATEERD, which pass it to
 * children of their own. Tables refer to each other by text, so labels, key names and field names
 * have to match the other side. register_article_tables puts the definitions into the shared
 * dictionary.
 */
#include "ovbase/dictionary/article_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::named_by;

// Each thread has its own set of these buffers, so a row read on one thread does not overwrite
// that of another.
thread_local ARTIKEL ART;
thread_local TAALARTIKEL TLA;
thread_local PRODUCT PRD;
thread_local SAMENSTELLING SAM;
thread_local GERELATEERD GRL;
thread_local GERELATEERDARTIKEL GRA;
thread_local MERK MRK;
thread_local RELATIEARTIKEL RLA;
thread_local FAVORIET FAV;

namespace {

// Every child of an article is linked by the article code alone.
rt::RelationDef article_child(std::string_view child, std::string_view child_key, std::string_view field,
                              RelationMode on_update, RelationMode on_delete) {
  // CODE is the article's side of the link and field the child's side, so a child may give its
  // field another name.
  return {.child = child, .child_key = child_key, .links = {{"CODE", field}},
          .on_update = on_update, .on_delete = on_delete};
}

}  // namespace

// On delete most children go along with the article. VERKOOPAFROEPREGEL and REGEL refuse the
// delete while they hold the article, REPARATIE stays with its article code cleared, and
// OPENPOSTEN is left untouched by a delete as well as by a changed code. The other children follow
// a changed code. A new child table needs a choice for both cases here, since the modes have no
// default in article_child.
rt::TableInfo ARTIKEL::info() {
  // Local names for the modes used most below; the rarer ones are written out so that they stand
  // out in the list.
  constexpr auto Cascade = RelationMode::Cascade;
  // In the list rules the codes and the labels pair up by position, not by value. DIERVOEDERSOORT
  // counts in steps of two, so "4" is the third label, 'Ruwvoer en enkelvoudige diervoeders'.
  // PRODUCTVORM runs from 0 to 12 with a label for each, so "9" is 'Vloeistof'. A code added
  // without its label shifts the ones after it. In the sorts a minus before a field turns its
  // order round, which brings the marked articles to the front.
  return {
      .label = "ARTIKEL",
      .prefix = "ART",
      .display_name = "Artikel",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::ARTIKEL),
      .has_owner = true,
      .relations =
          {
              article_child("RELATIEARTIKEL", "ArtikelKey", "ARTIKEL", Cascade, Cascade),
              article_child("VERKOOPAFROEPREGEL", "ArtikelKey", "ARTIKEL", Cascade, RelationMode::Restrict),
              article_child("OPENPOSTEN", "Artikelkey", "ARTIKEL", RelationMode::None, RelationMode::None),
              // Document lines include posted invoice lines: clearing their article code
              // would rewrite booked history, so an article still on any line stays.
              article_child("REGEL", "ArtikelKey", "ARTIKEL", Cascade, RelationMode::Restrict),
              article_child("PRIJSVERKOOP", "ArtikelKey", "ARTIKEL", Cascade, Cascade),
              article_child("PRIJSINKOOP", "ArtikelKey", "ARTIKEL", Cascade, Cascade),
              article_child("FAVORIET", "ArtikelKey", "ARTIKEL", Cascade, Cascade),
              article_child("GERELATEERD", "ArtikelKey", "ARTIKEL", Cascade, Cascade),
              article_child("GERELATEERDARTIKEL", "ArtikelKey", "ARTIKEL", Cascade, Cascade),
              article_child("PRODUCT", "ArtikelKey", "ARTIKEL", Cascade, Cascade),
              article_child("ARTIKELCATEGORIE", "ArtikelKey", "ARTIKEL", Cascade, Cascade),
              article_child("REPARATIE", "ArtikelKey", "ARTIKEL", Cascade, RelationMode::Clear),
              article_child("SAMENSTELLING", "ArtikelKey", "ARTIKEL", Cascade, Cascade),
              article_child("TAALARTIKEL", "ArtikelKey", "ARTIKEL", Cascade, Cascade),
              article_child("ARTIKELMUTATIEMAGAZIJNPRIJS", "ArtikelKey", "ARTIKEL", Cascade, Cascade),
              article_child("PRIJSAFSPRAAK", "ArtikelKey", "ARTIKEL", Cascade, Cascade),
              article_child("VOORRAAD", "ArtikelKey", "ARTIKEL", Cascade, Cascade),
          },
      .parents = {"GROEP", "RELATIE", "MERK", "LAND", "VOERSOORT", "ADRCODE"},
      .rules =
          {
              {.field = "GROEP", .kind = RuleKind::MustExist, .table = "GROEP", .key = "NummerKey",
               .field_text = "Plaats het artikel in een artikelgroep", .message = "Groep"},
              {.field = "MINIMUMVOORRAAD", .kind = RuleKind::Higher, .low = 0,
               .field_text = "Geef de minimumvoorraad van het artikel aan", .message = "0"},
              {.field = "MAXIMUMVOORRAAD", .kind = RuleKind::Higher, .low = 0,
               .field_text = "Geef de maximumvoorraad van het artikel aan", .message = "0"},
              {.field = "MAGAZIJNPRIJS", .kind = RuleKind::Higher, .low = 0,
               .field_text = "Geef hier de magazijnprijs van het artikel op", .message = "0"},
              {.field = "DIERVOEDERSOORT", .kind = RuleKind::InList, .codes = {"0", "2", "4", "6", "8", "10"},
               .field_text = "Kies hier het soort diervoeder",
               .message = "'Geen','Mengvoer volgens bijlage A','Ruwvoer en enkelvoudige diervoeders',"
                          "'Mengvoer overige','Kunstmest','Diverse (alleen voor KLW)'"},
              {.field = "PRODUCTVORM", .kind = RuleKind::InList,
               .codes = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
               .field_text = "ART:Productvorm",
               .message = "'N.v.t.','Granulaat','Mulch','Suspensie','Korrels','Poeder','Tabletten',"
                          "'Kristallijn','Prills','Vloeistof','Kruimels','Staafjes','Vlokken'"},
          },
      .prime =
          [](rt::Record& r) {
            // This function belongs to the description of ARTIKEL, so the record it gets is one
            // and the cast holds. EENHEIDPRIJS starts at 1 here.
            auto& t = static_cast<ARTIKEL&>(r);
            t.EENHEIDPRIJS = 1;
          },
      // A receipt writes the mixed price of each of its articles in one transaction: room on
      // the page for each new version keeps its many indexes out of it.
      .page_fill = 50,
      .sorts =
          {
              // One group, brand or EAN code among a million articles, read from its own part of a key in
              // code order (the article list, the price list, the price reading and their reports).
              {.fields = {"GROEP", "CODE"}, .since = 1},
              {.fields = {"MERK", "CODE"}, .since = 1},
              {.fields = {"EAN", "CODE"}, .since = 1},
              // The lookups' header sorts: every row in them, blanks included, unlike the OPT keys.
              {.fields = {"CODE"}, .since = 1},
              {.fields = {"ZOEKCODE"}, .since = 1},
              {.fields = {"OMSCHRIJVING"}, .since = 1},
              {.fields = {"EAN"}, .since = 1},
              {.fields = {"OEM"}, .since = 1},
              // The price list's own header sorts: marked web or online articles first, flags in order,
              // the price unit.
              {.fields = {"-WEB", "CODE"}, .since = 1},
              {.fields = {"-ONLINE", "CODE"}, .since = 1},
              {.fields = {"VLAG", "CODE"}, .since = 1},
              {.fields = {"EENHEIDPRIJS"}, .since = 1},
          },
      // The texts an article search looks inside: a search of three characters or more reads the
      // articles that hold it, the extended description included, instead of every article.
      .word_index = {{.fields = {"OMSCHRIJVING", "ZOEKCODE", "CODE", "OEM", "OMSCHRIJVINGUITGEBREID"}, .since = 1}},
  };
}

// Declares no update or delete rule of its own. The article's side cascades both, so the
// translations of an article follow its code and go with it.
rt::TableInfo TAALARTIKEL::info() {
  return {
      .label = "TAALARTIKEL",
      .prefix = "TLA",
      .display_name = "TaalArtikel",
      .noun = "artikelomschrijving",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::TAALARTIKEL),
      .has_owner = true,
      .parents = {"ARTIKEL", "TAAL"},
  };
}

// The middle link of a chain: a changed article code is carried into ARTIKEL here and from there
// into PRODUCT of the SAMENSTELLING rows. With a code going from A1 to A2, both tables end up with
// A2. A delete of the article runs down the same way and takes the whole composition along.
rt::TableInfo PRODUCT::info() {
  return {
      .label = "PRODUCT",
      .prefix = "PRD",
      .display_name = "Product",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::PRODUCT),
      .has_owner = true,
      .relations =
          {
              {.child = "SAMENSTELLING", .child_key = "ProductKey", .links = {{"ARTIKEL", "PRODUCT"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
          },
      .parents = {"ARTIKEL"},
  };
}

// A row points to articles twice: through PRODUCT to the composed article and through ARTIKEL to a
// part of it. The article cascades to both, so deleting an article that is only a part also
// removes its line from the compositions of other articles. REGEL is the sequence number within
// this table, not the table of document lines by that name.
rt::TableInfo SAMENSTELLING::info() {
  return {
      .label = "SAMENSTELLING",
      .prefix = "SAM",
      .display_name = "Samenstelling",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::SAMENSTELLING),
      .has_owner = true,
      .parents = {"PRODUCT", "ARTIKEL"},
      .rules =
          {
              {.field = "REGEL", .kind = RuleKind::Range, .low = 1, .high = 99,
               .field_text = "Geef hier het volgnummer op", .message = "1 .. 99"},
          },
  };
}

// Built like PRODUCT: the row hangs on an article, and its own children are linked by that
// article's code. Deleting it removes its GERELATEERDARTIKEL rows.
rt::TableInfo GERELATEERD::info() {
  return {
      .label = "GERELATEERD",
      .prefix = "GRL",
      .display_name = "Gerelateerd",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::GERELATEERD),
      .has_owner = true,
      .relations =
          {
              {.child = "GERELATEERDARTIKEL", .child_key = "GerelateerdKey", .links = {{"ARTIKEL", "GERELATEERD"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
          },
      .parents = {"ARTIKEL"},
  };
}

// Reached from two sides, as SAMENSTELLING is: a row disappears with the GERELATEERD row it
// belongs to and also with the article it names.
rt::TableInfo GERELATEERDARTIKEL::info() {
  return {
      .label = "GERELATEERDARTIKEL",
      .prefix = "GRA",
      .display_name = "GerelateerdArtikel",
      .noun = "artikelrelatie",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::GERELATEERDARTIKEL),
      .has_owner = true,
      .parents = {"GERELATEERD", "ARTIKEL"},
  };
}

// A changed number is carried into each of the three children, but a delete treats them
// differently. When brand 7 is deleted, its articles stay with MERK cleared, its VERKOOPDOEL rows
// go, and its WCKOPPELING rows stay and still say 7.
rt::TableInfo MERK::info() {
  return {
      .label = "MERK",
      .prefix = "MRK",
      .display_name = "Merk",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::MERK),
      .has_owner = true,
      .relations =
          {
              {.child = "ARTIKEL", .child_key = "MerkKey", .links = {{"NUMMER", "MERK"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "VERKOOPDOEL", .child_key = "MerkKey", .links = {{"NUMMER", "MERK"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              // The store still knows the brand: its link row outlives the delete.
              {.child = "WCKOPPELING", .child_key = "MerkKey", .links = {{"NUMMER", "MERK"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::None},
          },
  };
}

// Both codes have to exist: RELATIE is looked up by its NummerKey and ARTIKEL by its CodeKey. The
// article's side cascades, so a deleted article takes its customer codes along and a changed one
// is carried in here.
rt::TableInfo RELATIEARTIKEL::info() {
  return {
      .label = "RELATIEARTIKEL",
      .prefix = "RLA",
      .display_name = "RelatieArtikel",
      .noun = "artikelcode van de klant",
      .plural = "artikelcodes van de klant",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::RELATIEARTIKEL),
      .has_owner = true,
      .parents = {"RELATIE", "ARTIKEL"},
      .rules =
          {
              {.field = "RELATIE", .kind = RuleKind::MustExist, .table = "RELATIE", .key = "NummerKey",
               .field_text = "Geef hier een geldig klantnummer op", .message = "Relatie"},
              {.field = "ARTIKEL", .kind = RuleKind::MustExist, .table = "ARTIKEL", .key = "CodeKey",
               .field_text = "Geef hier uw eigen artikelcode op", .message = "Artikel"},
          },
  };
}

// Has the same two parents as RELATIEARTIKEL but no rules that check them. Favourites of a deleted
// article go with it through the cascade in ARTIKEL::info.
rt::TableInfo FAVORIET::info() {
  return {
      .label = "FAVORIET",
      .prefix = "FAV",
      .display_name = "Favoriet",
      .noun = "favoriet",
      .plural = "favorieten",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::FAVORIET),
      .has_owner = true,
      .parents = {"RELATIE", "ARTIKEL"},
  };
}

// The order does not follow the relations: MERK is added after ARTIKEL although it is one of its
// parents. What counts is that each table of this group is added, because the others refer to it
// by name alone.
void register_article_tables() {
  auto& dictionary = rt::Dictionary::instance();
  dictionary.add(ARTIKEL::definition());
  dictionary.add(TAALARTIKEL::definition());
  dictionary.add(PRODUCT::definition());
  dictionary.add(SAMENSTELLING::definition());
  dictionary.add(GERELATEERD::definition());
  dictionary.add(GERELATEERDARTIKEL::definition());
  dictionary.add(MERK::definition());
  dictionary.add(RELATIEARTIKEL::definition());
  dictionary.add(FAVORIET::definition());
}
