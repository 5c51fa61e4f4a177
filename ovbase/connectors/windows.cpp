/*
 * Ties the names under "Ovbase" to the web shop's posting procedures. Each entry wraps its
 * procedure in a lambda that takes the arguments by position and, where there is a result, packs
 * it as a byte. Registering posts nothing; that happens when an entry is run.
 */
#include "ovbase/connectors/windows.h"

#include "ovbase/connectors/queue.h"
#include "ovbase/connectors/web_producers.h"
#include "ovbase/connectors/web_sender.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/status.h"
#include "runtime/ui/kit/registry.h"

namespace ovbase::connectors {

namespace {

using rt::ui::ArgType;
using rt::ui::Arguments;
using rt::ui::DeclKind;
using rt::ui::Request;
using rt::ui::Result;

// The web shop's console sends the rows it lists; the first is there to send.
void first_row_queued() {
  // Uses a row buffer of its own, so no shared record is overwritten.
  WEBSYNCOUT row;
  rt::FileManager out(row);
  if (out.try_open() != rt::data::Status::Ok) return;
  row.clear();
  // The same number as the "1" in the calls of WebSoapExport below; the two have to change
  // together.
  row.ID = 1;
  const bool there = out.try_fetch(row.IDkey) == rt::data::Status::Ok;
  out.close();
  // The outcome is dropped: if no row 1 came of it, WebSoapExport tells so itself.
  if (!there) (void)queue_message(out, {.description = "Reset cache webserver", .message = "<bericht/>"});
}

}  // namespace

// The parameters of an entry have to match what its lambda reads: long_at(0) goes with a first
// parameter of type Long.
void register_windows() {
  rt::ui::register_windows(
      "Ovbase",
      {
          // Each posts as it opens and closes when the reply has come.
          {.procedure = "WebSoapExport", .kind = DeclKind::Window,
           .run_result = [](const Arguments& a) { return Result::of_byte(WebSoapExport(a.long_at(0))); },
           .result = ArgType::Byte,
           .parameters = {{.type = ArgType::Long}},
           .calls = {{"1"}},
           .requests = {Request::None},
           .before = first_row_queued},
          {.procedure = "WebLoginCheck", .kind = DeclKind::Window, .run = [] { WebLoginCheck(); },
           .requests = {Request::None}},
          {.procedure = "WebServerCheck", .kind = DeclKind::Window, .run = [] { WebServerCheck(); },
           .requests = {Request::None}},
          {.procedure = "WebSoapImport", .kind = DeclKind::Window,
           .run_result = [](const Arguments&) { return Result::of_byte(WebSoapImport()); },
           .result = ArgType::Byte,
           .requests = {Request::None}},
          // The console passes 0: every order is fetched again.
          {.procedure = "WebResetOrders", .kind = DeclKind::Window,
           .run_typed = [](const Arguments& a) { WebResetOrders(a.long_at(0)); },
           .parameters = {{.type = ArgType::Long}},
           .calls = {{"0"}},
           .requests = {Request::None}},
          {.procedure = "WebServerReset", .kind = DeclKind::Window, .run = [] { WebServerReset(); },
           .requests = {Request::None}},
      });
}

}  // namespace ovbase::connectors
