#pragma once
// The screenshot tests' frame: the Qt front end started offscreen over whatever fixture the
// test builds on, settled before each picture so that the picture shows the finished window.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/qt/application.h"
#include "runtime/ui/driver.h"

namespace ovcodes::testing {

template <class Fixture>
class ScreensOn : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    app_ = std::make_unique<rt::qt::Application>(rt::qt::Application::Options{.offscreen = true});
    app_->show();
  }
  void TearDown() override {
    app_.reset();
    Fixture::TearDown();
  }
  void settle() { ASSERT_TRUE(app_->settle()); }
  // Saved as ovcodes_<name>.png.
  void shot(const rt::ui::testing::Screen& s, const char* name) {
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), std::string("ovcodes_") + name + ".png")) << name;
  }

  std::unique_ptr<rt::qt::Application> app_;
};

}  // namespace ovcodes::testing
