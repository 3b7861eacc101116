// Test support: a fixture whose every test gets an empty folder of its own
// under /tmp, removed with what the test left in it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

class FreshFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/tarnek-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf " + dir_).c_str()), 0); }
  std::string at(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};
