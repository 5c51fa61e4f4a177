/*
 * Describes relations, their contact persons, delivery addresses, lines of business and interests,
 * plus the postcode table, and adds them to the shared dictionary. Each info() states what happens
 * to child rows when a parent's number changes or the parent is deleted, which values a field
 * accepts, and which extra sorts the lists need. Two helpers build the child relations, one
 * linking on a single number, the other on relation plus address number. Tables refer to each
 * other by string, so the compiler does not catch a misspelt table, key or field name.
 */
#include "ovbase/dictionary/relation_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::fixed_name;
using ovbase::named_by;

// The buffers are per thread: work on REL or PER in one thread leaves the record held by another
// thread alone.
thread_local RELATIE REL;
thread_local PERSOON PER;
thread_local AFLEVERADRES AFL;
thread_local RELATIEBRANCHE RLB;
thread_local PERSOONINTERESSE PIN;
thread_local POSTCODE PST;

namespace {

// Short names that keep a relation row readable on one line. On update, Cascade carries a new
// number into the children; on delete it removes them. Clear keeps the child but empties its link,
// Restrict refuses the change while children exist, and None leaves the children as they are.
constexpr auto None = RelationMode::None;
constexpr auto Clear = RelationMode::Clear;
constexpr auto Restrict = RelationMode::Restrict;
constexpr auto Cascade = RelationMode::Cascade;

// The parent's side of the link is fixed to NUMMER, so this serves only parents identified by a
// field of that name, here RELATIE and PERSOON. The child's field may be called otherwise: for
// ARTIKEL the link becomes NUMMER to LEVERANCIER. The two modes stand in the order update, delete;
// as they have the same type, swapping them compiles without complaint.
rt::RelationDef on_relation(std::string_view child, std::string_view child_key, std::string_view child_field,
                            RelationMode on_update, RelationMode on_delete) {
  return {.child = child, .child_key = child_key, .links = {{"NUMMER", child_field}},
          .on_update = on_update, .on_delete = on_delete};
}

// The children of a delivery address carry both the relation and the address number.
rt::RelationDef on_address(std::string_view child, std::string_view child_key, std::string_view relation_field,
                           std::string_view address_field, RelationMode on_update, RelationMode on_delete) {
  // A child belongs to an address only when both pairs match. For INKOOPORDER the links become
  // RELATIE to AFNEMER and NUMMER to AFNEMERADRES. With the number alone, a document of one
  // relation could be taken for a child of another relation's address that has the same number.
  return {.child = child, .child_key = child_key,
          .links = {{"RELATIE", relation_field}, {"NUMMER", address_field}},
          .on_update = on_update, .on_delete = on_delete};
}

}  // namespace

// A changed relation number cascades to every child listed except OPENPOSTEN. For a delete, one
// child under Restrict is enough to refuse it: a relation with a single reminder stays, even if
// its other children would cascade or be cleared. PERSOON and AFLEVERADRES are deleted along with
// the relation but have child relations of their own below, so read a change to a delete mode here
// together with theirs.
rt::TableInfo RELATIE::info() {
  // In the InList rules the codes and the labels in the message pair up by position. For GROOTTE,
  // code "3" is the fourth code and belongs to the fourth label, '5 - 9'; insert or move a code
  // and its label together, or the stored codes get another meaning. In the sorts the field order
  // matters: values that a list holds fixed come first, then the fields it orders by. With SOORT
  // and GROEP fixed, the names of one group lie next to each other in SOORT, GROEP, NAAM, whereas
  // SOORT, NAAM mixes the groups.
  return {
      .label = "RELATIE",
      .prefix = "REL",
      .display_name = "Relatie",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::RELATIE),
      .has_owner = true,
      // Documents and postings stop a relation from being deleted; its own details go with
      // it; records that only refer to it (trajectories, activities, the mail log, supplied
      // articles) stay, with the relation cleared. The open-items work file is rebuilt per run
      // and is left alone.
      .relations =
          {
              on_relation("TRAJECT", "RelatieKey", "RELATIE", Cascade, Clear),
              on_relation("RELATIEBRANCHE", "RelatieKey", "RELATIE", Cascade, Cascade),
              on_relation("AANMANING", "RelatieKey", "RELATIE", Cascade, Restrict),
              on_relation("ACTIVITEIT", "RelatieKey", "RELATIE", Cascade, Clear),
              on_relation("REPARATIE", "RelatieKey", "RELATIE", Cascade, Restrict),
              on_relation("LOGMAIL", "RelatieKey", "RELATIE", Cascade, Clear),
              on_relation("PRIJSAFSPRAAK", "RelatieKey", "RELATIE", Cascade, Cascade),
              on_relation("INKOOPORDER", "RelatieKey", "RELATIE", Cascade, Restrict),
              on_relation("VERKOOPPAKBON", "RelatieKey", "RELATIE", Cascade, Restrict),
              on_relation("AFLEVERADRES", "RelatieKey", "RELATIE", Cascade, Cascade),
              on_relation("VERKOOPORDER", "RelatieKey", "RELATIE", Cascade, Restrict),
              on_relation("OPENPOSTEN", "RelatieKey", "RELATIE", None, None),
              on_relation("VERKOOPFACTUUR", "RelatieKey", "RELATIE", Cascade, Restrict),
              on_relation("PRIJSINKOOP", "RelatieKey", "RELATIE", Cascade, Cascade),
              on_relation("ARTIKEL", "LeverancierKey", "LEVERANCIER", Cascade, Clear),
              on_relation("DAGBOEKJOURNAAL", "RelatieKey", "RELATIE", Cascade, Restrict),
              on_relation("GROOTBOEKJOURNAAL", "RelatieKey", "RELATIE", Cascade, Restrict),
              on_relation("PERSOON", "RelatieKey", "RELATIE", Cascade, Cascade),
              on_relation("FAVORIET", "RelatieKey", "RELATIE", Cascade, Cascade),
              on_relation("BOEKINGSVOORSTEL", "RelatieKey", "RELATIE", Cascade, Cascade),
              on_relation("VERKOOPDOEL", "RelatieKey", "RELATIE", Cascade, Cascade),
              on_relation("TEONTVANGENFACTUREN", "RelatieKey", "RELATIE", Cascade, Restrict),
              on_relation("RELATIEARTIKEL", "RelatieKey", "RELATIE", Cascade, Cascade),
              on_relation("VERKOOPAFROEPCONTRACT", "RelatieKey", "RELATIE", Cascade, Restrict),
              on_relation("TIKKIE", "RelatieKey", "RELATIE", Cascade, Cascade),
              on_relation("PROJECT", "RelatieKey", "RELATIE", Cascade, Restrict),
              on_relation("WCKOPPELING", "RelatieKey", "RELATIE", Cascade, Cascade),
          },
      .parents = {"MAGAZIJN", "LAND", "SCHEMA", "GROEP", "BETALINGSCONDITIE", "VERZENDWIJZE", "RAYON",
                  "TAAL", "VALUTA"},
      .rules =
          {
              {.field = "SOORT", .kind = RuleKind::InList, .codes = {"D", "C", "P"},
               .field_text = "Geef aan of de relatie een debiteur of crediteur is",
               .message = "'Debiteur','Crediteur','Prospect'"},
              {.field = "GROEP", .kind = RuleKind::MustExist, .table = "GROEP", .key = "NummerKey",
               .field_text = "Plaats de debiteur in een debiteurengroep", .message = "Groep"},
              {.field = "LAND", .kind = RuleKind::MustExist, .table = "LAND", .key = "CodeKey",
               .field_text = "Geef hier de landcode op", .message = "Land"},
              {.field = "GROOTTE", .kind = RuleKind::InList,
               .codes = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
               .field_text = "Kies hier de bedrijfsgrootte (aantal wekzame personen)",
               .message = "'nul','1','2 - 4','5 - 9','10 - 19','20 - 49','50 - 99','100 - 199',"
                          "'200 - 249','500 of meer'"},
              {.field = "KOPIEFACTUUR", .kind = RuleKind::Range, .low = 0, .high = 9,
               .field_text = "Geef hier het aantal af te drukken kopiën op (indien afwijkend)",
               .message = "0 .. 9"},
              {.field = "KOPIEFACTUURDIGITAAL", .kind = RuleKind::InList, .codes = {"0", "1", "2"},
               .field_text = "Klant ontvangt digitale UBL factuur",
               .message = "'Nee','XML+PDF','XML (PDF ingesloten)'"},
              {.field = "KOPIEPAKBON", .kind = RuleKind::Range, .low = 0, .high = 9,
               .field_text = "Geef hier het aantal af te drukken kopiën op (indien afwijkend)",
               .message = "0 .. 9"},
              {.field = "VERZAMELFACTUUR", .kind = RuleKind::InList, .codes = {"0", "1", "2"},
               .field_text = "Leveringen aan de klant zoveel mogelijk verzamelen op één factuur",
               .message = "'Nee','Ja','Per order'"},
              {.field = "STAFFEL", .kind = RuleKind::Range, .low = 0, .high = 4,
               .field_text = "Leg hier de staffel afspraak voor de debiteur vast", .message = "0 .. 4"},
              {.field = "KORTING", .kind = RuleKind::Range, .low = 0, .high = 100,
               .field_text = "Leg hier de kortingsafspraak voor de debiteur vast", .message = "0 .. 100"},
              {.field = "KORTINGORDERFACTUUR", .kind = RuleKind::Range, .low = 0, .high = 100,
               .field_text = "Leg hier de standaard order- / factuurkorting vast", .message = "0 .. 100"},
          },
      .sorts =
          {
              // The relation list's orders over a million relations, read by keyset from an index: each
              // after the kind, which the list fixes, with a twin after the kind and the group for the
              // group choice (the number, the name, the address, the place, the postal address).
              {.fields = {"SOORT", "NUMMER"}, .since = 1},
              {.fields = {"SOORT", "GROEP", "NUMMER"}, .since = 1},
              {.fields = {"SOORT", "NAAM"}, .since = 1},
              {.fields = {"SOORT", "GROEP", "NAAM"}, .since = 1},
              {.fields = {"SOORT", "ADRES", "HUISNUMMER", "TOEVOEGING"}, .since = 1},
              {.fields = {"SOORT", "GROEP", "ADRES", "HUISNUMMER", "TOEVOEGING"}, .since = 1},
              {.fields = {"SOORT", "PLAATS"}, .since = 1},
              {.fields = {"SOORT", "GROEP", "PLAATS"}, .since = 1},
              {.fields = {"SOORT", "ADRES2", "HUISNUMMER2", "TOEVOEGING2"}, .since = 1},
              {.fields = {"SOORT", "GROEP", "ADRES2", "HUISNUMMER2", "TOEVOEGING2"}, .since = 1},
              // The other header sorts of the list and the relation lookup, and the orders of the prints,
              // after the kind only: a group's few hundred relations sort fast enough from its number key.
              {.fields = {"SOORT", "ZOEKNAAM"}, .since = 1},
              {.fields = {"SOORT", "POSTCODE"}, .since = 1},
              {.fields = {"SOORT", "TELEFOON"}, .since = 1},
              {.fields = {"SOORT", "TELEFAX"}, .since = 1},
              {.fields = {"SOORT", "POSTCODE2"}, .since = 1},
              {.fields = {"SOORT", "PLAATS2"}, .since = 1},
              {.fields = {"SOORT", "LAND"}, .since = 1},
              {.fields = {"SOORT", "WEBSITE"}, .since = 1},
              {.fields = {"SOORT", "EMAIL"}, .since = 1},
              {.fields = {"SOORT", "POSTCODESORTEER"}, .since = 1},
              // The joined names of the document lists and the person list: the customers in the order of
              // their names, each one's documents through the document's own sort.
              {.fields = {"NAAM"}, .since = 1},
              {.fields = {"ZOEKNAAM"}, .since = 1},
              {.fields = {"PLAATS"}, .since = 1},
              // A territory's customers with their number: a user held to his own territory has the
              // packing-slip list ask them once a page instead of reading each slip's customer.
              {.fields = {"RAYON", "NUMMER"}, .since = 1},
          },
  };
}

// The number field of a person is called NUMMER too, so on_relation serves here unchanged. No
// child has Restrict, so these relations never hold up deleting a person; orders, packing slips,
// repairs and the others merely lose the reference. Deleting the relation takes its persons along,
// as RELATIE declares.
rt::TableInfo PERSOON::info() {
  // TITEL has fourteen codes and fourteen labels, paired by position: "O" is the seventh code and
  // stands for the seventh label, 'Dr.'. The letters are not always the initial of the label, so
  // check the position when adding one. Code "A" occurs in both lists, for a contact that is a
  // department and not a person. LAND, RELATIE and FUNCTIE are parents without a MustExist rule,
  // so the rules here do not check that they exist.
  return {
      .label = "PERSOON",
      .prefix = "PER",
      .display_name = "Persoon",
      .noun = "contactpersoon",
      .plural = "contactpersonen",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::PERSOON),
      .has_owner = true,
      // A person's documents and addresses stay, without the person; only the interests go.
      .relations =
          {
              on_relation("PERSOONINTERESSE", "PersoonKey", "PERSOON", Cascade, Cascade),
              on_relation("ACTIVITEIT", "PersoonKey", "PERSOON", Cascade, Clear),
              on_relation("VERKOOPORDER", "PersoonKey", "PERSOON", Cascade, Clear),
              on_relation("VERKOOPPAKBON", "PersoonKey", "PERSOON", Cascade, Clear),
              on_relation("REPARATIE", "PersoonKey", "PERSOON", Cascade, Clear),
              on_relation("VERKOOPAFROEPCONTRACT", "PersoonKey", "PERSOON", Cascade, Clear),
              on_relation("AFLEVERADRES", "PersoonKey", "PERSOON", Cascade, Clear),
              on_relation("INKOOPORDER", "PersoonKey", "PERSOON", Cascade, Clear),
          },
      .parents = {"LAND", "RELATIE", "FUNCTIE"},
      .rules =
          {
              {.field = "GESLACHT", .kind = RuleKind::InList, .codes = {"M", "V", "A"},
               .field_text = "Selecteer het geslacht", .message = "'Man','Vrouw','Afdeling'"},
              {.field = "TITEL", .kind = RuleKind::InList,
               .codes = {"D", "M", "R", "N", "I", "S", "O", "T", "U", "H", "F", "V", "W", "A"},
               .field_text = "Geef hier de titulatuur op",
               .message = "'Dhr.','Mw.','Drs.','Ing.','Ir.','Ds.','Dr.','Mr.','Mrs.','Herr','Frau','Mvr.',"
                          "'Ms.','Afd.'"},
          },
      .prime =
          [](rt::Record& r) {
            // The cast is unchecked and holds only because this function belongs to PERSOON's own
            // definition; copied to another table, it must name that table's type. The reference
            // matters as well: the values have to land in the caller's record and not in a copy.
            auto& t = static_cast<PERSOON&>(r);
            // A primed person starts with the online price switched on and the Netherlands as
            // country; both are ordinary field values that can be overwritten afterwards.
            t.ONLINEPRIJS = 1;
            t.LAND = "NL";
          },
      .sorts =
          {
              // The person list's header sorts and the person report: no kind narrows the persons, so
              // each sort stands on its field alone.
              {.fields = {"NAAM"}, .since = 1},
              {.fields = {"VOORNAAM"}, .since = 1},
              {.fields = {"EMAIL"}, .since = 1},
              {.fields = {"MOBIEL"}, .since = 1},
              {.fields = {"TELEFOON"}, .since = 1},
              {.fields = {"RELATIE"}, .since = 1},
              {.fields = {"FUNCTIE"}, .since = 1},
          },
  };
}

// The modes differ per document. A sales order, call-off contract or invoice that uses the address
// refuses its delete, a purchase order has its reference cleared, and a repair is left untouched.
// A changed number still cascades to all five, the repair included.
rt::TableInfo AFLEVERADRES::info() {
  // A purchase order is tied to the address through AFNEMER and AFNEMERADRES, while RELATIE owns
  // the same order through its field RELATIE. One order can therefore refer to two relations: the
  // one it is placed under and the one whose address it delivers to.
  return {
      .label = "AFLEVERADRES",
      .prefix = "AFL",
      .display_name = "Afleveradres",
      .noun = "afleveradres",
      .plural = "afleveradressen",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::AFLEVERADRES),
      .has_owner = true,
      // A repair keeps the number of a deleted address; documents that deliver to it stop the delete.
      .relations =
          {
              on_address("REPARATIE", "RelatieKey", "RELATIE", "AFLEVERADRES", Cascade, None),
              on_address("INKOOPORDER", "AfleverKey", "AFNEMER", "AFNEMERADRES", Cascade, Clear),
              on_address("VERKOOPFACTUUR", "RelatieKey", "RELATIE", "AFLEVERADRES", Cascade, Restrict),
              on_address("VERKOOPORDER", "RelatieKey", "RELATIE", "AFLEVERADRES", Cascade, Restrict),
              on_address("VERKOOPAFROEPCONTRACT", "RelatieKey", "RELATIE", "AFLEVERADRES", Cascade, Restrict),
          },
      .parents = {"LAND", "RELATIE", "PERSOON"},
      .prime =
          [](rt::Record& r) {
            // As with PERSOON, the unchecked cast relies on the record being an AFLEVERADRES, the
            // table this function is defined for.
            auto& t = static_cast<AFLEVERADRES&>(r);
            t.LAND = "NL";
          },
  };
}

// Ties a relation to a line of business, so a row means nothing unless both ends exist; hence a
// MustExist rule on each. RELATIE cascades both its number and its delete to these rows, which
// keeps the relation's end valid afterwards.
rt::TableInfo RELATIEBRANCHE::info() {
  return {
      .label = "RELATIEBRANCHE",
      .prefix = "RLB",
      .display_name = "RelatieBranche",
      .noun = "branche",
      .plural = "branches",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::RELATIEBRANCHE),
      .has_owner = true,
      .parents = {"BRANCHE", "RELATIE"},
      .rules =
          {
              {.field = "RELATIE", .kind = RuleKind::MustExist, .table = "RELATIE", .key = "NummerKey",
               .field_text = "Geef hier een geldig relatienummer op", .message = "Relatie"},
              {.field = "BRANCHE", .kind = RuleKind::MustExist, .table = "BRANCHE", .key = "NummerKey",
               .field_text = "Geef hier een geldige branchecode op", .message = "Branche"},
          },
  };
}

// Ties a person to an interest in the same way, with both ends checked. PERSOON cascades to these
// rows on update and on delete, so no interest is left pointing at a deleted person.
rt::TableInfo PERSOONINTERESSE::info() {
  return {
      .label = "PERSOONINTERESSE",
      .prefix = "PIN",
      .display_name = "PersoonInteresse",
      .noun = "interesse",
      .plural = "interesses",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::PERSOONINTERESSE),
      .has_owner = true,
      .parents = {"INTERESSE", "PERSOON"},
      .rules =
          {
              {.field = "PERSOON", .kind = RuleKind::MustExist, .table = "PERSOON", .key = "NummerKey",
               .field_text = "Geef hier een geldig contactpersoon op", .message = "Persoon"},
              {.field = "INTERESSE", .kind = RuleKind::MustExist, .table = "INTERESSE", .key = "NummerKey",
               .field_text = "Geef hier een geldige interesse op", .message = "Interesse"},
          },
  };
}

// The file name is the literal POSTCODE and does not come from a BST name like those of the other
// tables here. The table declares no parents, relations or rules, so changes to relations or
// addresses do not reach it through this definition.
rt::TableInfo POSTCODE::info() {
  return {
      .label = "POSTCODE",
      .prefix = "PST",
      .display_name = "Postcode",
      .storage = rt::Storage::Server,
      .file_name = fixed_name("POSTCODE"),
      .has_owner = true,
  };
}

// Adds the six tables to the one dictionary instance. RELATIE also names children that
// register_receivables_tables adds, such as AANMANING and TEONTVANGENFACTUREN, so both functions
// must have run before those relations have both their ends. A new table in this file needs its
// own add here, as nothing else in the file registers it.
void register_relation_tables() {
  auto& dictionary = rt::Dictionary::instance();
  dictionary.add(RELATIE::definition());
  dictionary.add(PERSOON::definition());
  dictionary.add(AFLEVERADRES::definition());
  dictionary.add(RELATIEBRANCHE::definition());
  dictionary.add(PERSOONINTERESSE::definition());
  dictionary.add(POSTCODE::definition());
}
