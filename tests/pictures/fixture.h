// The picture tests' common setting: gPicture replaced by a MemoryPicture
// filled with a pattern, the screen services reset, message boxes recorded.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "display/colours.h"
#include "platform/screen.h"
#include "tests/pictures/tools.h"
#include "tests/support/recorder.h"

class PictureFixture : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = gPicture;
    picture_ = std::make_unique<MemoryPicture>(201, 123);  // odd width: rows need padding
    picture_->FillPattern();
    gPicture = picture_.get();
    SetScreenServices({});
    folder_ = TempFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    gPicture = saved_;
    SetScreenServices({});
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  // A window handle for the writers; the screen services decide what it shows.
  WindowHandle window_ = reinterpret_cast<WindowHandle>(0x1);
  std::unique_ptr<MemoryPicture> picture_;
  PictureSurface* saved_ = nullptr;
  std::string folder_;
  MessageBoxRecorder boxes_;
};
