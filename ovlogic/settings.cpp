#include "ovlogic/settings.h"

#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/secrets.h"
#include "ovlogic/table_access.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"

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
    file.buffer().clear();
    set_key();
    Status st = file.try_fetch(key);
    if (st == Status::Ok) {
      set_value();
      return file.update() == rt::Severity::Benign ? 0 : 1;
    }
    if (st != Status::NoRecord) {
      file.report(FileManager::Operation::Read, st);
      return 1;
    }
    file.buffer().clear();
    set_key();
    set_value();
    st = file.try_insert();
    if (st == Status::Ok) return 0;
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

bool is_signed_on_user(std::string_view user) {
  return rt::compare_nocase(rt::rtrim(user), GLO::USER.get()) == 0;
}

}  // namespace

}  // namespace ovlogic

namespace Ovlogic {

using rt::data::Status;

std::string GETBASISVAR(std::int16_t admin, std::string_view key, std::string_view default_value) {
  rt::FileManager& file = ovlogic::basisvar_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use) return std::string(default_value);
  auto& bav = static_cast<BASISVAR&>(file.buffer());
  bav.clear();
  bav.NUMMER = admin;
  bav.SLEUTEL = key;
  if (file.try_fetch(bav.NummerKey) != Status::Ok) return std::string(default_value);
  return bav.WAARDE.str();
}

std::uint8_t PUTBASISVAR(std::int16_t admin, std::string_view key, std::string_view value) {
  rt::FileManager& file = ovlogic::basisvar_file();
  const rt::OpenGuard use(file, ovlogic::use_reported);
  if (!use) return 1;
  auto& bav = static_cast<BASISVAR&>(file.buffer());
  return ovlogic::put_record(
      file, bav.NummerKey,
      [&] {
        bav.NUMMER = admin;
        bav.SLEUTEL = key;
      },
      [&] { bav.WAARDE = value; });
}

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

std::string GETCONFIGURATIE(std::string_view key) {
  rt::FileManager& file = ovlogic::configuratie_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use) return {};
  auto& cfg = static_cast<CONFIGURATIE&>(file.buffer());
  cfg.clear();
  cfg.SLEUTEL = key;
  if (file.try_fetch(cfg.SleutelKey) != Status::Ok) return {};
  if (ovlogic::is_secret_setting(key)) return ovlogic::open_secret(cfg.WAARDE.str());
  return cfg.WAARDE.str();
}

std::uint8_t PUTCONFIGURATIE(std::string_view key, std::string_view value) {
  std::string stored(value);
  if (ovlogic::is_secret_setting(key)) {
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
  if (right < 1 || right > 999) return 0;
  if (ovlogic::is_signed_on_user(user)) return GLO::USERBEVOEGDHEID[right].load();
  rt::FileManager& file = ovlogic::usersbev_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use) return 0;
  auto& usb = static_cast<USERSBEV&>(file.buffer());
  usb.clear();
  usb.USER = user;
  usb.ACTIVITEIT = right;
  if (file.try_fetch(usb.UserKey) != Status::Ok) return 0;
  return static_cast<std::uint8_t>(usb.BEVOEGHEID.value());
}

}  // namespace Ovlogic
