#pragma once
// The administration's settings as the outside services read them: the value of a key of
// BASISVAR for the current administration, a sealed secret opened. The settings layer keeps
// them (and the key that opens the secrets) above this library, so the program installs its
// reader at the start and the tests install their own; without one every setting reads empty,
// so a service that needs one sends nothing it should not.

#include <functional>
#include <string>
#include <string_view>

namespace ovbase::connectors {

// Installed by the program (null removes it). Process-wide.
void set_service_setting_reader(std::function<std::string(std::string_view key)> reader);
// The setting without its trailing blanks; empty when there is no reader or no such setting.
std::string service_setting(std::string_view key);

}  // namespace ovbase::connectors
