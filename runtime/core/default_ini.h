#pragma once
// The runtime's default settings file: one file per user, "ovrim.ini" in the user's
// configuration folder (user_config_dir()), beside the settings store. Options windows keep
// their last choices in it by section and entry ("Periodiek" / "FacturenPeriodiek", "Uitvoer" /
// the last output), so that the next time the window opens with them, on any administration.
//
//   rt::IniFile& ini = rt::default_ini();
//   const std::string period = ini.get("Periodiek", "FacturenPeriodiek", "5");
//   ini.put("Periodiek", "FacturenPeriodiek", "4");
//
// The file object is shared by every thread (IniFile allows that).

#include <filesystem>

#include "runtime/core/ini.h"

namespace rt {

IniFile& default_ini();

// Puts the default file in `folder` from now on (a test program's own folder); an empty
// folder returns it to the user's configuration folder.
void set_default_ini_folder(std::filesystem::path folder);

}  // namespace rt
