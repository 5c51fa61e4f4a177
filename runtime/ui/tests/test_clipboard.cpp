// The clipboard: what a window's thread copies reaches the installed service, the driver
// records it for its tests, and without a service a copy does nothing.
#include <gtest/gtest.h>

#include <string>

#include "runtime/ui/clipboard.h"
#include "runtime/ui/driver.h"

namespace rt::ui {
namespace {

TEST(Clipboard, WhatAWindowsThreadCopiesIsRecordedAndNothingWithoutAService) {
  {
    testing::Driver driver;
    EXPECT_EQ(driver.clipboard(), "");
    driver.start("Kopieer", [] { copy_to_clipboard("NL91ABNA0417164300"); }).result();
    EXPECT_EQ(driver.clipboard(), "NL91ABNA0417164300");
    driver.start("Kopieer", [] { copy_to_clipboard(""); }).result();
    EXPECT_EQ(driver.clipboard(), "");
  }
  // The driver put back what was there before it: none.
  const std::shared_ptr<ClipboardService> none = set_clipboard_service(nullptr);
  EXPECT_EQ(none, nullptr);
  copy_to_clipboard("niets");
}

}  // namespace
}  // namespace rt::ui
