/*
 * Function-local statics build each object on first call and share it afterwards.
 */
#include "tests/program.h"

#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "tests/temp_folder.h"

namespace ovtest {

rt::ErrorObject& program_errors() {
  static rt::ErrorObject errors;
  return errors;
}

rt::SettingsStore& program_settings() {
  // program_subfolder() completes its static root first, so the folder outlasts this store.
  static rt::SettingsStore settings("Ovrim27", program_subfolder());
  return settings;
}

}  // namespace ovtest
