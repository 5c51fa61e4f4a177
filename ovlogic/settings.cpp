/*
 * Reads and writes settings kept as key and value rows, per administration in BASISVAR and for the
 * workstation in CONFIGURATIE, and looks up a user's level for a right. Secret settings are sealed
 * on the way in and opened on the way out; one still in the former cipher is sealed anew when a
 * read meets it. Both writers end in put_record, which updates or inserts. The functions work in
 * the tables' shared record buffers, so a value must be copied out before another step clears the
 * buffer.
 */
#include "ovlogic/settings.h"

#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/rights_table.h"
#include "ovlogic/secrets.h"
#include "ovlogic/table_access.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"

namespace ovlogic {

namespace {

using rt::FileManager;
using rt::data::Status;

// Inserts the record that `set_key` describes with `set_value` applied, or applies `set_value`
// to the one that exists. The table must be open. 0 when stored; otherwise the failure has been
// shown.
template <class SetKey, class SetValue>
std::uint8_t put_record(FileManager& file, const rt::Key& key, SetKey set_key, SetValue set_value) {
  // Two attempts: a record that another thread or workstation inserts between our read and our
  // insert is then replaced like any other.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The order matters: clearing after set_key would wipe the key that try_fetch looks up.
    file.buffer().clear();
    set_key();
    Status st = file.try_fetch(key);
    if (st == Status::Ok) {
      // The fetched record is in the buffer here, so fields that set_value does not touch keep
      // their stored contents.
      set_value();
      return file.update() == rt::Severity::Benign ? 0 : 1;
    }
    // Only a missing record may lead to an insert; after any other failure it is unknown whether
    // the record exists.
    if (st != Status::NoRecord) {
      file.report(FileManager::Operation::Read, st);
      return 1;
    }
    file.buffer().clear();
    set_key();
    set_value();
    st = file.try_insert();
    if (st == Status::Ok) return 0;
    // A duplicate on the first attempt means the record appeared after our read, so the loop goes
    // round and updates it. On the second attempt it is reported like any other failure.
    if (st != Status::DuplicateKey || attempt == 1) {
      file.report(FileManager::Operation::Insert, st);
      return 1;
    }
  }
  return 1;
}

void show_configuration_refusal(std::string text) {
  rt::message_service()->show({.title = "Configuratie",
                               .text = std::move(text),
                               .icon = rt::MessageIcon::Exclamation,
                               .buttons = rt::MessageButtons::Ok});
}

// A key that is not among the known settings counts as no secret, and its value is stored as
// given.
bool is_basis_secret(std::string_view key) {
  const Ovlogic::BasisSetting* s = Ovlogic::find_basis_setting(key);
  return s && s->secret;
}

// Whether some administration's setting is protected: then a key made now would differ from
// the one that protected it.
bool any_sealed_basis_value(rt::FileManager& file) {
  rt::View view(file);
  view.order(&static_cast<BASISVAR&>(file.buffer()).NummerKey);
  // Both sealed forms are found, since "~~~" also starts with "~~". No range is set, so the rows
  // of every administration count, and one hit is enough.
  view.filter(0, "WAARDE", rt::data::Condition::Op::StartsWith, std::string("~~"));
  count_basisvar_read();
  return view.first(1) == Status::Ok && view.size() > 0;
}

void show_secret_refusal(std::string text) {
  rt::message_service()->show({.title = "Instellingen",
                               .text = std::move(text),
                               .icon = rt::MessageIcon::Exclamation,
                               .buttons = rt::MessageButtons::Ok});
}

// The protected form of the administration's secret in `stored`; false when it cannot be
// protected, and the user has been told why.
bool seal_basis_secret(rt::FileManager& file, std::string_view value, std::string& stored) {
  // The table is searched only when it matters: an empty value needs no key, and with a key
  // present seal_secret does not look at this flag.
  const bool others = !value.empty() && !has_installation_key() && any_sealed_basis_value(file);
  switch (seal_secret(value, stored, SecretKey::Installation, others)) {
    case SealResult::Ok:
      return true;
    case SealResult::TooLong:
      show_secret_refusal("Het wachtwoord of de sleutel is te lang: hoogstens " +
                          std::to_string(max_installation_secret_length) + " tekens.");
      return false;
    case SealResult::BadText:
      show_secret_refusal("Het wachtwoord of de sleutel bevat tekens die niet bewaard kunnen worden.");
      return false;
    case SealResult::NoKey:
      show_secret_refusal("Het wachtwoord of de sleutel kan niet beveiligd bewaard worden: het sleutelbestand " +
                          installation_key_file().string() + " is niet te lezen of aan te maken.");
      return false;
    case SealResult::KeyMissing:
      show_secret_refusal(
          "Het wachtwoord of de sleutel kan niet bewaard worden: deze werkplek mist het sleutelbestand "
          "van de installatie (" + installation_key_file().string() +
          "). Kopieer het van een werkplek waar de wachtwoorden al zijn opgegeven.");
      return false;
  }
  return false;
}

// The pointer serves only to deduce N from the field's type, so a null one will do and no record
// is needed.
template <int N>
constexpr int width_of(const rt::Str<N>*) {
  return N;
}
// Worked out: 24 characters seal to 3 + (64 * 4 + 2) / 3 = 89, and 50 characters to 3 + (90 * 4 +
// 2) / 3 = 123. Raising either maximum needs a column that is wide enough.
static_assert(width_of(static_cast<decltype(CONFIGURATIE::WAARDE)*>(nullptr)) >= sealed_length(max_secret_length));
static_assert(width_of(static_cast<decltype(BASISVAR::WAARDE)*>(nullptr)) >=
              sealed_length(max_installation_secret_length));

// Secrets of the former cipher, just read: sealed anew and written back, all in one transaction.
// What cannot be written now keeps its former form, which still reads, and is sealed anew at a
// later reading.
void reseal_basis(FileManager& file, std::int16_t admin, const std::vector<std::pair<std::string, std::string>>& secrets) {
  if (secrets.empty()) return;
  // Each early return below leaves the transaction without its commit, so the secrets are
  // rewritten together or not at all.
  rt::Transaction tx({&file});
  if (tx.status() != Status::Ok) return;
  auto& bav = static_cast<BASISVAR&>(file.buffer());
  for (const auto& [key, secret] : secrets) {
    std::string sealed;
    // These secrets were just opened with the installation's key, so that key exists and
    // others_stored can stay false.
    if (seal_secret(secret, sealed, SecretKey::Installation) != SealResult::Ok) return;
    // put_record clears the buffer before it calls this, so the key must come from the captured
    // variables and not from the buffer.
    const auto set_key = [&] {
      bav.NUMMER = admin;
      bav.SLEUTEL = key;
    };
    if (put_record(file, bav.NummerKey, set_key, [&] { bav.WAARDE = sealed; }) != 0) return;
  }
  tx.commit();
}

// The key is copied: the buffer it is read from is cleared on the way.
void reseal_configuration(FileManager& file, std::string key, const std::string& secret) {
  std::string sealed;
  if (seal_secret(secret, sealed) != SealResult::Ok) return;
  auto& cfg = static_cast<CONFIGURATIE&>(file.buffer());
  // The result is not needed: the caller already has the secret in clear and returns it whether or
  // not the new form was stored.
  put_record(file, cfg.SleutelKey, [&] { cfg.SLEUTEL = key; }, [&] { cfg.WAARDE = sealed; });
}

// Case and trailing blanks do not count: "jan  " matches a signed-on "JAN".
bool is_signed_on_user(std::string_view user) {
  return rt::compare_nocase(rt::rtrim(user), GLO::USER.get()) == 0;
}

}  // namespace

// An open failure is not reported here; the functions below open the table themselves and handle a
// failure in their own way.
SettingsTableOpen::SettingsTableOpen() {
  // Nothing to put back: the guard only keeps the table open.
  open_.emplace(rt::OpenGuard::Table(basisvar_file()), rt::OpenGuard::Options{.report = false, .keep_position = false});
}

}  // namespace ovlogic

namespace Ovlogic {

using rt::data::Status;

// The default stands in for a missing row or a table that does not open. A row with an empty value
// gives the empty value, and so does a secret that this workstation's key does not open.
std::string GETBASISVAR(std::int16_t admin, std::string_view key, std::string_view default_value) {
  rt::FileManager& file = ovlogic::basisvar_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use) return std::string(default_value);
  auto& bav = static_cast<BASISVAR&>(file.buffer());
  bav.clear();
  bav.NUMMER = admin;
  bav.SLEUTEL = key;
  ovlogic::count_basisvar_read();
  if (file.try_fetch(bav.NummerKey) != Status::Ok) return std::string(default_value);
  // Copied, because resealing clears and refills this buffer.
  const std::string stored = bav.WAARDE.str();
  if (!ovlogic::is_basis_secret(key)) return stored;
  // A value that is in the newer form, in clear or under another key gives nullopt here and is
  // left to open_secret.
  if (std::optional<std::string> former = ovlogic::former_secret(stored, ovlogic::SecretKey::Installation)) {
    ovlogic::reseal_basis(file, admin, {{bav.SLEUTEL.str(), *former}});
    return *former;
  }
  return ovlogic::open_secret(stored, ovlogic::SecretKey::Installation);
}

// Returns 0 when the value is stored and 1 when it is not; the user has then been told why.
std::uint8_t PUTBASISVAR(std::int16_t admin, std::string_view key, std::string_view value) {
  rt::FileManager& file = ovlogic::basisvar_file();
  const rt::OpenGuard use(file, ovlogic::use_reported);
  if (!use) return 1;
  std::string stored(value);
  // A refusal returns before anything is written, so the earlier value stays. Sealing may also
  // browse this table, which is why it comes before the buffer is filled.
  if (ovlogic::is_basis_secret(key) && !ovlogic::seal_basis_secret(file, value, stored)) return 1;
  auto& bav = static_cast<BASISVAR&>(file.buffer());
  return ovlogic::put_record(
      file, bav.NummerKey,
      [&] {
        bav.NUMMER = admin;
        bav.SLEUTEL = key;
      },
      [&] { bav.WAARDE = stored; });
}

// The key is cut to 30 characters and case-folded to match how read_basis_rows files its rows. The
// default is for absent rows only; an unreadable secret is present and comes back empty.
std::string BasisRows::get(std::string_view key, std::string_view default_value) const {
  const auto it = rows_.find(rt::fold_nocase(rt::fit_string(key, 30)));
  return it == rows_.end() ? std::string(default_value) : it->second;
}

// Tells a row with an empty value from no row at all, which get cannot do when the default is
// empty too.
bool BasisRows::has(std::string_view key) const {
  return rows_.contains(rt::fold_nocase(rt::fit_string(key, 30)));
}

// An empty `keys` reads all settings of the administration. When the table does not open the
// result has no rows, so every get on it gives its default.
BasisRows read_basis_rows(std::int16_t admin, std::initializer_list<std::string_view> keys) {
  BasisRows out;
  rt::FileManager& file = ovlogic::basisvar_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use) return out;
  auto& bav = static_cast<BASISVAR&>(file.buffer());
  rt::View view(file);
  view.order(&bav.NummerKey);
  bav.clear();
  // The range takes its value from the buffer, on the first field of the key, so NUMMER must be
  // set before range is called.
  bav.NUMMER = admin;
  view.range(1);
  if (keys.size() != 0) {
    std::vector<rt::Filter> wanted;
    // Cut to the key's width, as GETBASISVAR's key is.
    for (const std::string_view key : keys)
      wanted.push_back(rt::Filter::where(bav.SLEUTEL, rt::Filter::Op::Eq, rt::fit_string(key, 30), true));
    view.filter(rt::Filter::any(std::move(wanted)));
  }
  // An administration has a few hundred settings; a page this large reads them in one go.
  constexpr int page = 4096;
  // Gathered here and resealed after the loop, because resealing writes through the same file and
  // buffer that the view is browsing.
  std::vector<std::pair<std::string, std::string>> former;
  ovlogic::count_basisvar_read();
  Status st = view.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& row = static_cast<const BASISVAR&>(view.row(i));
      const std::string key = row.SLEUTEL.str();
      std::string value = row.WAARDE.str();
      if (ovlogic::is_basis_secret(key)) {
        if (std::optional<std::string> text = ovlogic::former_secret(value, ovlogic::SecretKey::Installation))
          former.emplace_back(key, *text);
        // The row is still filed, with an empty value; this list is what tells an unreadable
        // secret from one that was left empty.
        if (!ovlogic::opens(value, ovlogic::SecretKey::Installation)) out.unreadable_.push_back(key);
        value = ovlogic::open_secret(value, ovlogic::SecretKey::Installation);
      }
      out.rows_[rt::fold_nocase(key)] = std::move(value);
    }
    // A page that is not full is the last one. With 5000 rows the first page brings 4096, the
    // second 904, and the loop stops without a third read.
    if (view.size() < page) break;
    ovlogic::count_basisvar_read();
    st = view.after(view.position(view.size() - 1), page);
  }
  // `out` already holds these secrets in clear, so the result is the same if the write back fails.
  ovlogic::reseal_basis(file, admin, former);
  return out;
}

BasisRows read_basis_rows(std::int16_t admin) { return read_basis_rows(admin, {}); }

// The record is fetched first because delete_record works on the one in the buffer. A key that is
// not there is passed over without a message.
void DELBASISVAR(std::int16_t admin, std::string_view key) {
  rt::FileManager& file = ovlogic::basisvar_file();
  const rt::OpenGuard use(file, ovlogic::use_reported);
  if (!use) return;
  auto& bav = static_cast<BASISVAR&>(file.buffer());
  bav.clear();
  bav.NUMMER = admin;
  bav.SLEUTEL = key;
  if (file.try_fetch(bav.NummerKey) == Status::Ok) file.delete_record();
}

// There is no default to pass: a missing row, a table that does not open and an unreadable
// password all give an empty string.
std::string GETCONFIGURATIE(std::string_view key) {
  rt::FileManager& file = ovlogic::configuratie_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use) return {};
  auto& cfg = static_cast<CONFIGURATIE&>(file.buffer());
  cfg.clear();
  cfg.SLEUTEL = key;
  if (file.try_fetch(cfg.SleutelKey) != Status::Ok) return {};
  const std::string stored = cfg.WAARDE.str();
  if (!ovlogic::is_secret_setting(key)) return stored;
  if (std::optional<std::string> former = ovlogic::former_secret(stored, ovlogic::SecretKey::Workstation)) {
    ovlogic::reseal_configuration(file, cfg.SLEUTEL.str(), *former);
    return *former;
  }
  return ovlogic::open_secret(stored);
}

std::uint8_t PUTCONFIGURATIE(std::string_view key, std::string_view value) {
  std::string stored(value);
  if (ovlogic::is_secret_setting(key)) {
    // Sealing comes before the table is opened, so a refused password leaves the stored one
    // untouched. An empty password stays empty and needs no key.
    switch (ovlogic::seal_secret(value, stored)) {
      case ovlogic::SealResult::Ok:
        break;
      case ovlogic::SealResult::TooLong:
        ovlogic::show_configuration_refusal("Het wachtwoord is te lang: hoogstens " +
                                            std::to_string(ovlogic::max_secret_length) + " tekens.");
        return 1;
      case ovlogic::SealResult::BadText:
        ovlogic::show_configuration_refusal("Het wachtwoord bevat tekens die niet bewaard kunnen worden.");
        return 1;
      case ovlogic::SealResult::NoKey:
      case ovlogic::SealResult::KeyMissing:  // the workstation's key is this workstation's own
        ovlogic::show_configuration_refusal(
            "Het wachtwoord kan niet beveiligd bewaard worden: het sleutelbestand " +
            ovlogic::secret_key_file().string() + " is niet te lezen of aan te maken.");
        return 1;
    }
  }
  rt::FileManager& file = ovlogic::configuratie_file();
  const rt::OpenGuard use(file, ovlogic::use_reported);
  if (!use) return 1;
  auto& cfg = static_cast<CONFIGURATIE&>(file.buffer());
  return ovlogic::put_record(
      file, cfg.SleutelKey, [&] { cfg.SLEUTEL = key; }, [&] { cfg.WAARDE = stored; });
}

std::uint8_t GETBEVOEGDHEID(std::string_view user, std::int16_t right) {
  // This check must come first, as `right` is used as an index just below. Rights 0 and 1000 both
  // give level 0.
  if (right < 1 || right > 999) return 0;
  // The signed-on user's levels come from memory, without a read of the table; a row changed there
  // does not show here until that array is filled again.
  if (ovlogic::is_signed_on_user(user)) return GLO::USERBEVOEGDHEID[right].load();
  rt::FileManager& file = ovlogic::usersbev_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use) return ovlogic::level_without_row(right);
  auto& usb = static_cast<USERSBEV&>(file.buffer());
  usb.clear();
  usb.USER = user;
  usb.ACTIVITEIT = right;
  // A user without a row for this right gets the same level as when the table does not open. A
  // stored level is returned as it is, 0 included.
  if (file.try_fetch(usb.UserKey) != Status::Ok) return ovlogic::level_without_row(right);
  return static_cast<std::uint8_t>(usb.BEVOEGHEID.value());
}

}  // namespace Ovlogic
