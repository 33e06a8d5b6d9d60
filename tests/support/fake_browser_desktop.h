#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/eventually.h"

namespace quorvane::testing {

// A desktop of its own whose default http and https handler is tests/fake_browser, told to write
// the exact address it was given to a file instead of visiting it. GLib reads the XDG variables
// once, at its first lookup: use this fixture before anything else in the process asks GLib for
// an application.
class FakeBrowserDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorvane-opener-XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directories(root_ / "empty");
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ / "empty").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_ / "empty").c_str(), 1);
    setenv("QUORVANE_FAKE_BROWSER_RECEIVED", received().c_str(), 1);
    const char* source = std::getenv("QUORVANE_SOURCE_DIR");
    const std::string install =
        std::string(source ? source : ".") + "/tests/fake_browser/install.sh";
    ASSERT_EQ(std::system(install.c_str()), 0);
  }
  void TearDown() override {
    unsetenv("QUORVANE_FAKE_BROWSER_RECEIVED");
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path received() const { return root_ / "received"; }

  // What the handler was given, once it has written it ("" when it never did).
  std::string received_address() const {
    if (!eventually([&] { return std::filesystem::exists(received()); })) return "";
    std::ifstream in(received());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path root_;
};

}  // namespace quorvane::testing
