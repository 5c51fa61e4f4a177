#pragma once
// Where the session's tables live, as the workstation's data-server settings choose:
//   - without a data server (IP::SERVER blank): the embedded store in the working folder, for
//     the installation's tables and every administration's (each in a folder of its own);
//   - with one: a PostgreSQL server (host IP::SERVER, port IP::POORT, role IP::GEBRUIKER with
//     password IP::WACHTWOORD, the database named after the role) for all of them, shared by
//     the workstations, except the workstation's own configuration table CONFIGURATIE, which
//     stays in the working folder: it holds the password needed to reach the server.
// The password goes to the server as a connection parameter only; it is never part of a text
// that is shown or logged (IP::CONNECTSTRING describes the server without it).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "runtime/data/driver.h"
#include "runtime/data/pg_driver.h"
#include "runtime/ui/window_manager.h"

namespace ovadmin {

// The PostgreSQL server that the IP:: globals describe.
rt::data::PgConfig data_server_config();

// The schema of the installation's shared tables on the server ("ovrim"; an administration's
// tables go to "ovrim_001" and so on). Tests set one of their own before choosing the store.
void set_data_server_schema(std::string schema);
std::string data_server_schema();

// The protection of the connections to the server as the settings ask for it (libpq's
// sslmode: "require", the settings' default, "verify-full", or "prefer" or empty where TLS is
// switched off and taken only when the server offers it) and the server's certificate that
// "verify-full" checks; "require" with a certificate named checks the server as "verify-full"
// does, since naming it says whose server it must be. INITAPPLICATIE sets them from the settings.
void set_data_server_tls(std::string sslmode, std::string server_certificate);

// The store of the workstation's own tables in `working_folder`.
std::shared_ptr<rt::data::Store> workstation_store(const std::filesystem::path& working_folder);

// Makes the stores of the local and the server tables the ones the IP:: globals choose, with
// `workstation` (see workstation_store) for the workstation's own table and, without a data
// server, for all tables.
void use_data_server(std::shared_ptr<rt::data::Store> workstation);

// Whether the data server of the IP:: globals serves the installation's tables (made where
// missing): empty when it does, and on a workstation without a data server; otherwise why not,
// in Dutch, with the server and the port, never the password.
std::string data_server_problem();

// At start, before the sign-on, whose users' table is on the data server: while the server
// cannot be reached, says why and offers the application preferences on their tab of the
// data-server settings; after OK there the start is tried again with what was stored
// (INITAPPLICATIE), so that the new settings are in effect at once. 0: the program goes on;
// 1: it ends (the user declined, or left the preferences with Annuleren).
std::uint8_t reach_data_server();

// The application preferences on this thread, opened on their tab of the data-server
// settings: Completed when OK stored them. INITADMIN starts them on a thread of their own when
// it cannot reach the data server and the user may change these settings (right 906).
rt::ui::Response show_data_server_settings();

// A store that keeps the workstation's configuration table in one store and every other table
// in another, on one connection per thread: a transaction is the other store's (the
// configuration table's writes are single records, each kept on its own), or, while that
// store cannot be reached, the workstation's, so that its settings can still be written.
class WorkstationSplitStore final : public rt::data::Store {
public:
  WorkstationSplitStore(std::shared_ptr<rt::data::Store> workstation,
                        std::shared_ptr<rt::data::Store> shared);
  ~WorkstationSplitStore() override;

  std::string_view driver_name() const override;  // the shared store's
  rt::data::Connection& connection() override;
  const std::shared_ptr<rt::data::Store>& workstation() const { return workstation_; }
  const std::shared_ptr<rt::data::Store>& shared() const { return shared_; }

private:
  std::shared_ptr<rt::data::Store> workstation_;
  std::shared_ptr<rt::data::Store> shared_;
  std::uint64_t id_;
};

}  // namespace ovadmin
