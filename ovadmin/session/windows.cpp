#include "ovadmin/session/windows.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "ovadmin/imports/image_links.h"
#include "ovadmin/imports/import_window.h"
#include "ovadmin/maintenance/layout_windows.h"
#include "ovadmin/maintenance/stock_index.h"
#include "ovadmin/ovadmin.h"
#include "ovadmin/session/basis_windows.h"
#include "ovadmin/session/users_windows.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/session_tables.h"
#include "runtime/ui/kit/registry.h"

namespace ovadmin {

using rt::ui::DeclKind;
using rt::ui::Request;

void register_windows() {
  rt::ui::register_windows("Ovadmin", {
      // Both answer whether the user got through: 0 signed on, 1 not.
      {.procedure = "AANMELDEN",
       .kind = DeclKind::Window,
       .run_result = [](const rt::ui::Arguments&) { return rt::ui::Result::of_byte(AANMELDEN()); },
       .result = rt::ui::ArgType::Byte,
       .requests = {Request::None}},
      {.procedure = "AANMELDENADMINISTRATIE",
       .kind = DeclKind::Window,
       .run_result = [](const rt::ui::Arguments& a) { return rt::ui::Result::of_byte(AANMELDENADMINISTRATIE(a.text(0))); },
       .result = rt::ui::ArgType::Byte,
       .parameters = {{}},
       .requests = {Request::None}},
      // The frame's menu calls it for the signed-on user, whose row it reads by the code.
      {.procedure = "UPDATEWACHTWOORD",
       .kind = DeclKind::Window,
       .run = UPDATEWACHTWOORD,
       .requests = {Request::Change, Request::View},
       .before = [] { USR.CODE = GLO::USER.get(); }},
      {.procedure = "APPINFO", .kind = DeclKind::Window, .run = APPINFO, .requests = {Request::None}},
      {.procedure = "UPDATEVOORKEURENADMINISTRATIE", .kind = DeclKind::Settings, .run = UPDATEVOORKEURENADMINISTRATIE},
      {.procedure = "WIZARDBASIS", .kind = DeclKind::Wizard, .run = WIZARDBASIS,
       .requests = {Request::Insert, Request::View}},
      {.procedure = "BROWSEBASIS", .kind = DeclKind::List, .run = BROWSEBASIS, .list = basis_browse},
      {.procedure = "UPDATEBASIS", .kind = DeclKind::Form, .run = UPDATEBASIS, .form = basis_form},
      // Exported as BROWSEUSERS and UPDATEUSERS; the names are those the windows keep their places under.
      {.procedure = "BrowseUsers", .kind = DeclKind::List, .run = BROWSEUSERS,
       .requests = {Request::None, Request::View}, .list = users_browse},
      {.procedure = "UpdateUsers", .kind = DeclKind::Form, .run = UPDATEUSERS, .form = users_form},
      {.procedure = "UPDATEVOORKEURENGEBRUIKER", .kind = DeclKind::Settings, .run = UPDATEVOORKEURENGEBRUIKER},
      {.procedure = "UPDATEVOORKEURENAPPLICATIE", .kind = DeclKind::Settings, .run = UPDATEVOORKEURENAPPLICATIE},
      // The frame's menu passes no kind, the preferences' lookups a kind letter.
      {.procedure = "BrowseLayout", .kind = DeclKind::List,
       .run_with = BrowseLayout, .arguments = {"", "F"}, .list = layout_browse},
      {.procedure = "UpdateLayout", .kind = DeclKind::Form, .run = UpdateLayout, .form = layout_form},
      // The list calls it with the number it proposes.
      {.procedure = "UpdateLayoutDupliceren", .kind = DeclKind::Form,
       .run_typed = [](const rt::ui::Arguments& a) { UpdateLayoutDupliceren(a.byte_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Byte}}, .calls = {{"20"}}, .requests = {Request::Insert},
       .form_with = layout_copy_form},
      // The frame's Importeren menu passes the kind; the walk opens each on a small file of its
      // own, past the warning and the file dialog.
      {.procedure = "ImporterenBestand", .kind = DeclKind::Window, .run_with = ImporterenBestand,
       .arguments = {"B", "R", "G", "A", "X", "L", "D", "C", "P"}, .requests = {Request::None},
       .before = ovadmin::imports::open_next_on_walk_file},
      {.procedure = "PresetAfbeeldingenKoppelen", .kind = DeclKind::Window, .run = PresetAfbeeldingenKoppelen,
       .requests = {Request::None}},
      // The options window calls it with what is ticked.
      {.procedure = "ProcessAfbeeldingenKoppelen", .kind = DeclKind::Process,
       .run_typed =
           [](const rt::ui::Arguments& a) {
             ProcessAfbeeldingenKoppelen(a.byte_at(0), a.text(1), a.byte_at(2), a.text(3), a.byte_at(4), a.text(5),
                                         a.text(6), a.byte_at(7), a.text(8), a.byte_at(9));
           },
       .parameters = {{.type = rt::ui::ArgType::Byte}, {}, {.type = rt::ui::ArgType::Byte}, {},
                      {.type = rt::ui::ArgType::Byte}, {}, {}, {.type = rt::ui::ArgType::Byte}, {},
                      {.type = rt::ui::ArgType::Byte}},
       .calls = {{"1", "", "0", "", "0", "", "jpg", "0", "", "0"}}},
      // The frame's menu asks first.
      {.procedure = "ProcessBankNummers", .kind = DeclKind::Process, .run = ProcessBankNummers},
      {.procedure = "ImporterenBestand2", .kind = DeclKind::Window, .run_with = ImporterenBestand2,
       .arguments = {"TLA", "WEB", "PXO", "LOCATIE", "IBAN", "RLA", "PRV", "PRI", "CAT", "ACG", "RGS"}, .requests = {Request::None},
       .before = ovadmin::imports::open_next_on_walk_file},
      {.procedure = "UpdateLayoutControlHand", .kind = DeclKind::Form, .run = UpdateLayoutControlHand,
       .requests = {Request::Change}, .form = layout_control_form},
      {.procedure = "CopyLayoutControl", .kind = DeclKind::Settings, .run = CopyLayoutControl},
      // The article (empty: all), the warehouse, and whether it runs without log and message.
      {.procedure = "ProcessVoorraadIndexeren", .kind = DeclKind::Process,
       .run_typed = [](const rt::ui::Arguments& a) { ProcessVoorraadIndexeren(a.text(0), a.byte_at(1), a.byte_at(2)); },
       .parameters = {{}, {.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Byte, .optional = true}},
       .calls = {{"", "1", "1"}, {"", "1"}}},
  });
}

}  // namespace ovadmin
