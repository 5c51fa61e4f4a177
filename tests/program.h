#pragma once
// The objects a test program starts its libraries with. They outlive every test, as the
// program's own do, because a library that starts once per process keeps them. The settings
// store lives in a temporary folder that goes when the test program ends.

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace ovtest {

rt::ErrorObject& program_errors();
rt::SettingsStore& program_settings();

}  // namespace ovtest
