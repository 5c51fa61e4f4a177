/*
 * Describes the session tables to the runtime dictionary and defines the objects through which
 * each thread uses them. Relations stand with the parent table and say what a change or deletion
 * there does to child rows; MustExist rules stand with the child and check the opposite direction.
 * Tables, keys and fields are referred to by text, so the compiler does not notice a name that no
 * longer matches its declaration in the header. register_session_tables puts the definitions into
 * the shared dictionary.
 */
#include "ovbase/dictionary/session_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::fixed_name;
using ovbase::named_by;

// Each thread has its own instance of these objects, so a pointer or reference to one must not be
// used after its thread ends.
thread_local BASIS BAS;
thread_local BASISJAAR BAJ;
thread_local BASISVAR BAV;
thread_local CONFIGURATIE CFG;
thread_local USERS USR;
thread_local USERSACT USA;
thread_local USERSBEV USB;
thread_local USERSBLK USK;
thread_local USERSAGN USG;
thread_local USERSTMP UST;
thread_local IPHOLD IPH;

// NUMMER is what the three children hang on: changing it from 5 to 7 cascades to rows with NUMMER
// 5 in BASISJAAR and BASISVAR and to rows with ADMIN 5 in USERSBLK, and a deletion takes the same
// rows along. Each child_key has the linked field as its first component, so the rows of one
// number lie together in that key. The range rule takes 1 and 999 but not 0 or 1000.
rt::TableInfo BASIS::info() {
  return {
      .label = "BASIS",
      .prefix = "BAS",
      .display_name = "Basis",
      .noun = "administratie",
      .storage = rt::Storage::Local,
      .file_name = fixed_name("BASIS"),
      .has_owner = true,
      .relations =
          {
              {.child = "BASISJAAR", .child_key = "BoekjaarKey", .links = {{"NUMMER", "NUMMER"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "BASISVAR", .child_key = "NummerKey", .links = {{"NUMMER", "NUMMER"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "USERSBLK", .child_key = "AdminKey", .links = {{"NUMMER", "ADMIN"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
          },
      .rules =
          {
              {.field = "NUMMER", .kind = RuleKind::Range, .low = 1, .high = 999,
               .field_text = "Voer hier het unieke administratienummer in", .message = "1 .. 999"},
          },
  };
}

// The file name is one letter shorter than the label, so neither can be derived from the other.
// NUMMER is looked up in BASIS through NummerKey, which means the BASIS row has to be there before
// its years. JAAR takes 2000 up to and including 2099.
rt::TableInfo BASISJAAR::info() {
  return {
      .label = "BASISJAAR",
      .prefix = "BAJ",
      .display_name = "BasisJaar",
      .noun = "boekjaar",
      .storage = rt::Storage::Local,
      .file_name = fixed_name("BASISJAA"),
      .has_owner = true,
      .parents = {"BASIS"},
      .rules =
          {
              {.field = "NUMMER", .kind = RuleKind::MustExist, .table = "BASIS", .key = "NummerKey",
               .field_text = "AdministratieNummer", .message = "Basis"},
              {.field = "JAAR", .kind = RuleKind::Range, .low = 2000, .high = 2099,
               .field_text = "Boekjaar", .message = "2000 .. 2099"},
          },
  };
}

// Has no rules, so unlike BASISJAAR this description does not check NUMMER against BASIS; the tie
// between the two is the cascade declared in BASIS.
rt::TableInfo BASISVAR::info() {
  return {
      .label = "BASISVAR",
      .prefix = "BAV",
      .display_name = "BasisVar",
      .storage = rt::Storage::Local,
      .file_name = fixed_name("BASISVAR"),
      .has_owner = true,
      .parents = {"BASIS"},
  };
}

// Stands alone, without relations, parents or rules. Its file is called Config, not CONFIGURATIE.
rt::TableInfo CONFIGURATIE::info() {
  return {
      .label = "CONFIGURATIE",
      .prefix = "CFG",
      .display_name = "Configuratie",
      .storage = rt::Storage::Local,
      .file_name = fixed_name("Config"),
      .has_owner = true,
  };
}

// Changing CODE from A1 to B2 cascades directly to USERSACT, USERSBEV, USERSBLK and the
// USERPRIMARY side of USERSAGN. The USERFOREIGN side is not listed here: it follows in a second
// step, through the relation that USERSACT has with USERSAGN.
rt::TableInfo USERS::info() {
  return {
      .label = "USERS",
      .prefix = "USR",
      .display_name = "Users",
      .noun = "gebruiker",
      .plural = "gebruikers",
      .storage = rt::Storage::Local,
      .file_name = fixed_name("USERS"),
      .has_owner = true,
      // A user's CRM activities keep the user code when the user is renamed or deleted.
      .relations =
          {
              {.child = "USERSAGN", .child_key = "UserKey", .links = {{"CODE", "USERPRIMARY"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "ACTIVITEIT", .child_key = "GebruikerKey", .links = {{"CODE", "GEBRUIKER"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::None},
              {.child = "USERSACT", .child_key = "Codekey", .links = {{"CODE", "CODE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "USERSBEV", .child_key = "UserKey", .links = {{"CODE", "USER"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "USERSBLK", .child_key = "UserKey", .links = {{"CODE", "USER"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
          },
  };
}

// Is both child and parent: a changed or deleted CODE arrives from USERS and is passed on to the
// USERSAGN rows that have it in USERFOREIGN. Deleting a row here therefore also deletes those
// rows, even when the user stays.
rt::TableInfo USERSACT::info() {
  return {
      .label = "USERSACT",
      .prefix = "USA",
      .display_name = "UsersAct",
      .storage = rt::Storage::Local,
      .file_name = fixed_name("USERSACT"),
      .has_owner = true,
      .relations =
          {
              {.child = "USERSAGN", .child_key = "ForeignKey", .links = {{"CODE", "USERFOREIGN"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
          },
      .parents = {"USERS"},
  };
}

// USER must exist in USERS. UserKey starts with USER, so the relation in USERS can use it although
// ACTIVITEIT follows as a second component.
rt::TableInfo USERSBEV::info() {
  return {
      .label = "USERSBEV",
      .prefix = "USB",
      .display_name = "UsersBev",
      .storage = rt::Storage::Local,
      .file_name = fixed_name("USERSBEV"),
      .has_owner = true,
      .parents = {"USERS"},
      .rules =
          {
              {.field = "USER", .kind = RuleKind::MustExist, .table = "USERS", .key = "CodeKey",
               .field_text = "Gebruikerscode", .message = "Users"},
          },
  };
}

// Links a user to an administration and needs both to exist; deleting either one deletes the row.
// The two relations arrive by different keys, UserKey from USERS and AdminKey from BASIS, so both
// keys must stay.
rt::TableInfo USERSBLK::info() {
  return {
      .label = "USERSBLK",
      .prefix = "USK",
      .display_name = "UsersBlk",
      .storage = rt::Storage::Local,
      .file_name = fixed_name("USERSBLK"),
      .has_owner = true,
      .parents = {"USERS", "BASIS"},
      .rules =
          {
              {.field = "USER", .kind = RuleKind::MustExist, .table = "USERS", .key = "CodeKey",
               .field_text = "Gebruikerscode", .message = "Users"},
              {.field = "ADMIN", .kind = RuleKind::MustExist, .table = "BASIS", .key = "NummerKey",
               .field_text = "Administratie", .message = "Basis"},
          },
  };
}

// The two codes are checked in different tables: USERPRIMARY in USERS, USERFOREIGN in USERSACT, so
// the second needs a USERSACT row and not just a user. The key names differ in one capital,
// CodeKey and Codekey, as their declarations do. The texts in the MUTATIE message run in the order
// of the codes, so code 2 goes with 'Wijzigen'.
rt::TableInfo USERSAGN::info() {
  return {
      .label = "USERSAGN",
      .prefix = "USG",
      .display_name = "UsersAgn",
      .storage = rt::Storage::Local,
      .file_name = fixed_name("USERSAGN"),
      .has_owner = true,
      .parents = {"USERS", "USERSACT"},
      .rules =
          {
              {.field = "USERPRIMARY", .kind = RuleKind::MustExist, .table = "USERS", .key = "CodeKey",
               .field_text = "USG:UserPrimary", .message = "Users"},
              {.field = "USERFOREIGN", .kind = RuleKind::MustExist, .table = "USERSACT", .key = "Codekey",
               .field_text = "USG:UserForeign", .message = "UsersAct"},
              // The CRM window stores 0 to 2; the table itself also accepts 3.
              {.field = "MUTATIE", .kind = RuleKind::InList, .codes = {"0", "1", "2", "3"},
               .field_text = "USG:Mutatie",
               .message = "'Raadplegen','Toevoegen','Wijzigen','verwijderen'"},
          },
  };
}

// Uses server storage, unlike the tables above. No relation leads here, so no cascade declared in
// this set removes its rows.
rt::TableInfo USERSTMP::info() {
  return {
      .label = "USERSTMP",
      .prefix = "UST",
      .display_name = "UsersTmp",
      .storage = rt::Storage::Server,
      .file_name = fixed_name("USERSTMP"),
      .has_owner = true,
  };
}

// The one table here whose file name comes from a BST entry through named_by instead of a fixed
// text.
rt::TableInfo IPHOLD::info() {
  return {
      .label = "IPHOLD",
      .prefix = "IPH",
      .display_name = "IPhold",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::IPHOLD),
      .has_owner = true,
  };
}

// Works on the classes only and does not touch the thread's table objects. BASIS goes in before
// the children that its relations name, so those names can point to tables added later. A new
// table needs its own line here as well as its info().
void register_session_tables() {
  auto& dictionary = rt::Dictionary::instance();
  dictionary.add(BASIS::definition());
  dictionary.add(BASISJAAR::definition());
  dictionary.add(BASISVAR::definition());
  dictionary.add(CONFIGURATIE::definition());
  dictionary.add(USERS::definition());
  dictionary.add(USERSACT::definition());
  dictionary.add(USERSBEV::definition());
  dictionary.add(USERSBLK::definition());
  dictionary.add(USERSAGN::definition());
  dictionary.add(USERSTMP::definition());
  dictionary.add(IPHOLD::definition());
}
