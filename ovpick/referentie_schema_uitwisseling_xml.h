#pragma once
// The reference chart of accounts as an XML file: the writer the export uses, the reader and
// the checks the import uses, and the replacement of the table by a checked file. Neither
// knows of windows: the procedures put them behind their progress windows, the benchmark
// and the tests drive them directly.
//
// The file (the schema referentie_schema_uitwisseling.xsd beside this file describes it):
//
//   <?xml version="1.0" encoding="ISO-8859-1"?>
//   <!--Ovrim Versie 2.73 Build 2675-->
//   <RGS>
//     <Head TimeStamp="2026-12-14T08:30:00Z">
//       <Description>Referentie Grootboekschema</Description>
//       <Version>2.0</Version>
//     </Head>
//     <Accounts>
//       <Account>
//         <Reference>BIva</Reference> <Number>0</Number> <Description>...</Description>
//         <Balance>D</Balance> <Level>1</Level> <Wrapper/>
//       </Account>
//     </Accounts>
//   </RGS>
//
// Written in ISO-8859-1, a character that it lacks (the euro sign, curly quotes) as a character
// reference. Read in the encoding the declaration names: ISO-8859-1 and windows-1252 alike as
// code page 1252 (so bytes 0x80 to 0x9F are the euro sign and its neighbours), UTF-8 with or
// without a declaration. No DTD, no entities but the five predefined ones and character
// references, nothing fetched from the network; the reader streams, so a file takes little
// memory whatever its size.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/office/xml_writer.h"

namespace rt {
class Transaction;
class OpenGuard;
}  // namespace rt

namespace ovpick::rgs {

inline constexpr std::string_view file_name = "RGS20.XML";

// One account as a file carries it, in UTF-8, as read (trailing blanks and all).
struct Account {
  std::string code, number, description, balance, level, wrapper;
};

struct Fault {
  std::int64_t line = 0;  // 0: the file as a whole
  std::string account;    // the account's code as read; empty: none
  std::string text;
};

// The faults of a file: the first few in the order of their lines, and how many in all.
class Faults {
public:
  static constexpr std::size_t listed = 8;

  void add(Fault fault);
  bool empty() const { return count_ == 0; }
  std::int64_t count() const { return count_; }
  const std::vector<Fault>& first() const { return first_; }
  // The user's message: what was wrong with `file`, the first faults each on a line of its
  // own, and how many more there were.
  std::string message(const std::filesystem::path& file) const;

private:
  std::vector<Fault> first_;
  std::int64_t count_ = 0;
};

// ------------------------------------------------------------------------------------------
// Writing

// "2026-12-14T08:30:00Z": the moment in UTC, whole seconds.
std::string timestamp(std::chrono::system_clock::time_point when);

// The file written beside its target under a name of its own, and put in the target's place
// only by commit(): until then (and after a failure or abandon()) the target is as it was.
class Writer {
public:
  Writer();
  ~Writer();  // abandons what is not committed
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Creates the temporary file and writes everything before the first account.
  bool begin(const std::filesystem::path& target, std::string_view comment, std::string_view time_stamp);
  bool add(const Account& account);
  // Writes the rest, makes the file durable and renames it over the target.
  bool commit();
  void abandon();
  // Why the last step failed, in Dutch, for a second line under the failure message.
  const std::string& why() const { return why_; }

private:
  bool fail(std::string why);
  bool failed();  // the XML writer's fault, told

  rt::office::XmlWriter xml_;
  std::filesystem::path target_;
  std::string why_;
};

// ------------------------------------------------------------------------------------------
// Reading

// The accounts of a file one at a time, in file order; what is wrong with the file goes into
// `faults`. A fault of the XML itself (not well-formed, a DOCTYPE, another root, bytes outside
// the encoding) ends the reading; a fault of an account's structure (an unknown element) is
// noted and the reading goes on.
class Reader {
public:
  Reader(const std::filesystem::path& file, Faults& faults);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The next account and the line it starts on; false at the end or once reading has stopped.
  bool next(Account& account, std::int64_t& line);
  // The share of the file's bytes read so far, 0 to 1.
  double fraction() const;

private:
  struct State;
  std::unique_ptr<State> s_;
};

// An account's values against the table's rules (those of the dictionary: D or C, level 1 to
// 5, and the characters of the code page) and the widths of its fields, nothing cut: true
// with the thread's REFERENTIEGROOTBOEKSCHEMA buffer holding the record, else false with the
// faults noted. The table's file manager must be open.
bool fill_record(const Account& account, std::int64_t line, Faults& faults);

// ------------------------------------------------------------------------------------------
// Replacing the table

// Reads the file, checks it whole, and replaces the table by its accounts in one transaction:
// with `unlink` every chart account's reference code blanked first. Written directly, as a
// load of reference data is: no change triggers, no relation rules (the links of the chart of
// accounts stay as they are unless blanked). Run in slices of time, so that a window can show
// the progress and take "Annuleren" between them; nothing changes until the last slice commits.
class Replacement {
public:
  enum class Phase : std::uint8_t {
    Checking,   // reading the file and checking every account
    Unlinking,  // blanking the chart's reference codes
    Emptying,   // the old accounts removed
    Adding,     // the file's accounts added
    Done,       // committed
    Refused,    // the file is not fit: faults() says why; nothing changed
    Failed,     // the store failed: failure() says why; nothing changed
    Cancelled,  // nothing changed
  };

  // SCHEMA and REFERENTIEGROOTBOEKSCHEMA of the calling thread, opened for the run.
  Replacement(std::filesystem::path file, bool unlink);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Works until the phase has ended or `until` has passed; the phase then.
  Phase run(std::chrono::steady_clock::time_point until);
  // Everything to the end, at once.
  Phase run_all();
  // Rolls back what has been done; nothing changes.
  void cancel();

  Phase phase() const { return phase_; }
  bool running() const { return phase_ <= Phase::Adding; }
  // The work in steps (one per chart account blanked, old account removed and account added),
  // counted once the file has been checked; while checking, the share of the file read.
  std::int64_t steps_done() const { return done_; }
  std::int64_t steps_total() const { return total_; }
  double checked_fraction() const;
  std::int64_t accounts() const { return accounts_; }  // in the file
  std::int64_t added() const { return added_; }
  // After "Nee": the chart accounts that name a code the file does not hold (kept as they are).
  std::int64_t orphaned_links() const { return orphans_; }
  const Faults& faults() const { return faults_; }
  const std::string& failure() const { return failure_; }
  const std::filesystem::path& file() const { return file_; }

private:
  struct Keys;
  bool check_slice(std::chrono::steady_clock::time_point until);
  bool confirm_duplicates();
  bool begin_writing();
  bool unlink_slice(std::chrono::steady_clock::time_point until);
  bool add_slice(std::chrono::steady_clock::time_point until);
  bool finish();
  void fail(std::string why);

  std::filesystem::path file_;
  bool unlink_;
  Phase phase_ = Phase::Checking;
  Faults faults_;
  std::string failure_;
  std::unique_ptr<rt::OpenGuard> tables_;
  std::unique_ptr<Reader> reader_;
  std::unique_ptr<Keys> keys_;
  std::unique_ptr<rt::Transaction> transaction_;
  std::int64_t accounts_ = 0, added_ = 0, orphans_ = 0, done_ = 0, total_ = 0;
};

}  // namespace ovpick::rgs
