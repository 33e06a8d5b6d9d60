#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace quorvane::testing {

// A desktop whose only https and http handler is a script that writes the address it was given
// to a file. GLib reads the XDG variables once, at its first lookup: use this fixture before
// anything else in the process asks GLib for an application.
class FakeBrowserDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorvane-opener-XXXXXX";
    root_ = mkdtemp(pattern);
    const auto handler = root_ / "fake-browser.sh";
    const auto partial = root_ / "received.tmp";
    write_file(handler, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + partial.string() + "\"\nmv \"" +
                            partial.string() + "\" \"" + received().string() + "\"\n");
    std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
    write_file(root_ / "data/applications/fake-browser.desktop",
               "[Desktop Entry]\nType=Application\nName=Fake browser\nExec=" + handler.string() +
                   " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n");
    write_file(root_ / "config/mimeapps.list",
               "[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\n"
               "x-scheme-handler/http=fake-browser.desktop\n");
    std::filesystem::create_directories(root_ / "empty");
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ / "empty").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_ / "empty").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path received() const { return root_ / "received"; }

  // What the handler was given, once it has written it (up to 5 s).
  std::string received_address() const {
    using namespace std::chrono_literals;
    for (int i = 0; i < 500 && !std::filesystem::exists(received()); ++i)
      std::this_thread::sleep_for(10ms);
    std::ifstream in(received());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  static void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

  std::filesystem::path root_;
};

}  // namespace quorvane::testing
