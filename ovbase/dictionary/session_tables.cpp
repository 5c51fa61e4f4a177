#include "ovbase/dictionary/session_tables.h"

#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::fixed_name;

thread_local BASIS BAS;
thread_local BASISJAAR BAJ;

rt::TableInfo BASIS::info() {
  return {
      .label = "BASIS",
      .prefix = "BAS",
      .display_name = "Basis",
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

rt::TableInfo BASISJAAR::info() {
  return {
      .label = "BASISJAAR",
      .prefix = "BAJ",
      .display_name = "BasisJaar",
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
