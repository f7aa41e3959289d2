// A frame on a headless platform, for tests of the view tree.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "gui/core/cframe.h"
#include "gui/platform/headless/headless_platform.h"

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { makeFrame(200, 150); }
  void TearDown() override {
    if (frame) frame->forget();
  }
  void makeFrame(long width, long height) {
    auto headless = std::make_unique<HeadlessPlatform>(width, height);
    platform = headless.get();
    frame = new CFrame(CRect(0, 0, width, height), std::move(headless), nullptr);
  }

  CFrame* frame = nullptr;
  HeadlessPlatform* platform = nullptr;
};
