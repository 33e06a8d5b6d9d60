#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/opener/url_opener.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string read_when_there(const fs::path& path) {
  for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(10ms);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A desktop whose only https and http handler is a script that writes the address it was given.
class FakeBrowserDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorvane-opener-XXXXXX";
    root_ = mkdtemp(pattern);
    const fs::path handler = root_ / "fake-browser.sh";
    write_file(handler, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (root_ / "received.tmp").string() +
                            "\"\nmv \"" + (root_ / "received.tmp").string() + "\" \"" +
                            received().string() + "\"\n");
    fs::permissions(handler, fs::perms::owner_all);
    write_file(root_ / "data/applications/fake-browser.desktop",
               "[Desktop Entry]\nType=Application\nName=Fake browser\nExec=" + handler.string() +
                   " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n");
    write_file(root_ / "config/mimeapps.list",
               "[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\n"
               "x-scheme-handler/http=fake-browser.desktop\n");
    fs::create_directories(root_ / "empty");
    // GLib reads these once, at its first lookup: set them before anything in this process asks.
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ / "empty").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_ / "empty").c_str(), 1);
    setenv("HOME", root_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path received() const { return root_ / "received"; }

  fs::path root_;
};

TEST_F(FakeBrowserDesktop, HandlerReceivesTheExactAddressAndUnknownSchemesFail) {
  const std::string url = "https://example.com/a%20b/%C3%A9?q=1&r=a+b#frag";
  ASSERT_TRUE(open_url(url).ok());
  EXPECT_EQ(read_when_there(received()), url);

  EXPECT_FALSE(open_url("quorvane-no-such-scheme://x").ok());
}

}  // namespace
}  // namespace quorvane
