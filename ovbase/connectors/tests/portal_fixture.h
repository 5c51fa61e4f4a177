#pragma once
// The fixture of the portal's tests: the embedded store or the PostgreSQL test server (behind a
// store that can fail a chosen write), the administration's tables named and the portal's
// settings as an installation has them, the channel on; its out-queue read back row by row.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/connectors/b2b_sender.h"
#include "ovbase/connectors/tests/element_tree.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/messages.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"

namespace ovbase::connectors::testing {

// A row of the portal's out-queue as the test reads it back.
struct PortalRow {
  std::int64_t id = 0;
  int status = 0;
  std::string user, description, password, message, reply;
  std::int64_t contact = 0;
};

class PortalTest : public ::testing::TestWithParam<const char*> {
public:
  void SetUp() override {
    register_all_tables();
    folder_ = ovtest::make_temp_folder("ovrim-portal");
    std::shared_ptr<rt::data::Store> real;
    if (std::string(GetParam()) == "postgres") {
      real = rt::data::pg_test::make_store();
      if (!real) return;
    } else {
      real = std::make_shared<rt::data::SqliteStore>(folder_);
    }
    store_ = std::make_shared<rt::data::testing::FailingStore>(real);
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    messages_ = std::make_shared<rt::RecordingMessageService>();
    previous_messages_ = rt::set_message_service(messages_);
#define OVBASE_NAME_FILE(table) BST::table = std::string("\\001\\" #table);
    OVBASE_ADMINISTRATION_TABLES(OVBASE_NAME_FILE)
#undef OVBASE_NAME_FILE
    GLO::USER = "jan";
    GLO::ADMINVALUTA = "EUR";
    GLO::BETALINGSCONDITIE = 2;
    GLO::VERZENDWIJZE = 3;
    B2B::GEBRUIKERSNAAM = "portaal";
    B2B::WACHTWOORD = "Portaal&Geheim<7";
    B2B::ID = "AC-99";
    B2B::SERVICE = "b2bportal";
    B2B::DIRECTSYNC = 1;
    // What is posted, without the window around it (one test drives the window itself).
    previous_carrier_ = set_portal_carrier(carry_directly);
  }

  void TearDown() override {
    set_portal_carrier(previous_carrier_);
    B2B::DIRECTSYNC = 0;
    B2B::VERSIE22ACTIEF = 0;
    B2B::NOEAN = 0;
    B2B::NOOEM = 0;
    B2B::GEBRUIKERSNAAM = "";
    B2B::WACHTWOORD = "";
    B2B::ID = "";
    B2B::SERVICE = "";
    B2B::SERVER = "";
    GLO::USER = "";
    rt::set_message_service(previous_messages_);
    rt::data::set_store(rt::Storage::Local, nullptr);
    rt::data::set_store(rt::Storage::Server, nullptr);
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  bool ready() const { return store_ != nullptr; }

  // Adds a record to its table through a buffer of its own, as `fill` sets it.
  template <class T>
  static void add(const std::function<void(T&)>& fill) {
    T buffer;
    rt::FileManager f(buffer);
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    buffer.clear();
    fill(buffer);
    ASSERT_EQ(f.try_insert_unchecked(), rt::data::Status::Ok) << buffer.def().label();
    f.close();
  }

  static std::vector<PortalRow> rows() {
    B2BSYNCOUT buffer;
    rt::FileManager f(buffer);
    std::vector<PortalRow> out;
    if (f.open() != rt::Severity::Benign) return out;
    f.set(&buffer.IDkey);
    while (f.try_next() == rt::data::Status::Ok)
      out.push_back({.id = buffer.ID,
                     .status = static_cast<int>(buffer.STATUS),
                     .user = buffer.USER.str(),
                     .description = buffer.OMSCHRIJVING.str(),
                     .password = buffer.WACHTWOORD.str(),
                     .message = std::string(buffer.BERICHT.get_text()),
                     .reply = std::string(buffer.ANTWOORD.get_text()),
                     .contact = buffer.CONTACTPERSOON});
    f.close();
    return out;
  }
  static std::vector<std::string> descriptions() {
    std::vector<std::string> out;
    for (const PortalRow& r : rows()) out.push_back(r.description);
    return out;
  }

  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const rt::Message& m : messages_->shown()) out.push_back(m.title + ": " + m.text);
    return out;
  }

  // The messages shown since the last call, as "title: text".
  std::vector<std::string> new_messages() {
    std::vector<std::string> all = shown();
    std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return out;
  }

  PortalCarrier previous_carrier_;
  std::size_t seen_ = 0;
  std::filesystem::path folder_;
  std::shared_ptr<rt::data::testing::FailingStore> store_;
  std::shared_ptr<rt::RecordingMessageService> messages_;
  std::shared_ptr<rt::MessageService> previous_messages_;
};

inline const std::string body = "soap:Envelope/soap:Body/";

// The head of every queued message as the tree shows it: the root's namespaces, the login with
// its empty password, the table and the action.
inline std::vector<std::string> message_head(const std::string& table, const std::string& action) {
  return {"soap:Envelope@xmlns:soap = http://schemas.xmlsoap.org/soap/envelope/",
          "soap:Envelope@xmlns:xsi = http://www.w3.org/1999/XMLSchema-instance",
          "soap:Envelope@xmlns:xsd = http://www.w3.org/1999/XMLSchema",
          body + "User = portaal",
          body + "Password = ",
          body + "Id = AC-99",
          body + "Table = " + table,
          body + "Action = " + action};
}

// The head and then each line below soap:Body.
inline std::vector<std::string> message_tree(const std::string& table, const std::string& action,
                                             const std::vector<std::string>& lines) {
  std::vector<std::string> t = message_head(table, action);
  for (const std::string& l : lines) t.push_back(body + l);
  return t;
}

}  // namespace ovbase::connectors::testing
