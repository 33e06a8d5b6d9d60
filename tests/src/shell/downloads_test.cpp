/*
 * Saves base64 content under a cleaned file name in the Downloads folder of the home directory and
 * checks the real files that result. The fixture points HOME at a fresh temporary directory, so a
 * test can list and read what was saved. The tests go from cleaning the name, through numbered
 * names when one is taken, to decoding, size and write failures, and end with the command that
 * takes its arguments as JSON. Failed saves are expected to carry the one error kDownloadFailed,
 * and several tests also check that the folder is unchanged.
 */
#include "src/shell/downloads.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/desktop/fake_app_handle.h"
#include "platform/encoding/base64.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as empty text, so a
// comparison with expected content still fails.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh home directory per test, named by HOME alone.
class Downloads : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/quorvane-downloads-XXXXXX";
    home_ = mkdtemp(pattern);
    // The environment belongs to the whole process and some tests below change it, so both
    // variables are set again before each test.
    setenv("HOME", home_.c_str(), 1);
    unsetenv("USERPROFILE");
  }
  void TearDown() override { fs::remove_all(home_); }

  fs::path folder() const { return home_ / "Downloads"; }
  // A missing folder gives the same empty list as an empty one. Names are sorted because directory
  // iteration has no fixed order.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    if (fs::exists(folder()))
      for (const auto& e : fs::directory_iterator(folder())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path home_;
  const std::string content_ = encode_base64("content");
};

// The expected names follow from these steps: take what follows the last slash or backslash, drop
// characters other than ASCII letters, digits, dot, underscore and hyphen, and cut to 80
// characters. An empty result or one with a leading dot becomes the default name. The cut ignores
// the extension: 79 letters plus ".pdf" are 83 characters, so only the dot of the extension
// survives.
TEST(CleanDownloadName, Examples) {
  const std::pair<std::string, std::string> cases[] = {
      {"Q3 report (final).pdf", "Q3reportfinal.pdf"},
      {"reports/2024\\summary.csv", "summary.csv"},
      {"reports/", "quorvane-download"},
      {"reports\\", "quorvane-download"},
      {".env", "quorvane-download"},
      {"../../.bashrc", "quorvane-download"},
      {"", "quorvane-download"},
      {"\xc3\xa9\xc3\xa0\xc3\xbc", "quorvane-download"},  // only accented letters
      {"r\xc3\xa9sum\xc3\xa9.pdf", "rsum.pdf"},
      {std::string(100, 'a') + ".pdf", std::string(80, 'a')},
      {std::string(79, 'a') + ".pdf", std::string(79, 'a') + "."},
      {" .hidden", "quorvane-download"},  // the blank goes, then the name would be hidden
      {"a_b-c.D9", "a_b-c.D9"},
      {"con", "con"},
      {"notes.", "notes."},
  };
  for (const auto& [suggested, cleaned] : cases)
    EXPECT_EQ(clean_download_name(suggested), cleaned) << suggested;
}

// The number goes before the last dot, so "archive.tar.gz" becomes "archive.tar-1.gz". With
// nothing after the last dot, or no dot at all, it goes at the end.
TEST_F(Downloads, CandidatesKeepTheExtension) {
  struct Case {
    std::string suggested;
    std::string first;
    std::string second;
  };
  const std::vector<Case> cases = {
      {"Q3 report (final).pdf", "Q3reportfinal.pdf", "Q3reportfinal-1.pdf"},
      {"archive.tar.gz", "archive.tar.gz", "archive.tar-1.gz"},
      {"notes.", "notes.", "notes.-1"},
      {".env", "quorvane-download", "quorvane-download-1"},
      {"README", "README", "README-1"},
  };
  // All cases share one folder, so their cleaned names must differ from each other, or a first
  // save would already get a number.
  for (const Case& c : cases) {
    auto first = save_download(c.suggested, content_);
    auto second = save_download(c.suggested, content_);
    ASSERT_TRUE(first.ok() && second.ok()) << c.suggested;
    EXPECT_EQ(*first, (folder() / c.first).string());
    EXPECT_EQ(*second, (folder() / c.second).string());
    EXPECT_EQ(read_file(*second), "content");
  }
}

TEST_F(Downloads, HundredCandidatesThenFailure) {
  // The first save takes a.txt and the other 99 take a-1.txt to a-99.txt, which uses up the 100
  // names.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(save_download("a.txt", content_).ok()) << i;
  EXPECT_TRUE(fs::exists(folder() / "a-99.txt"));
  const auto before = entries();
  auto refused = save_download("a.txt", content_);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), kDownloadFailed);
  EXPECT_EQ(entries(), before);
}

TEST_F(Downloads, NeverWritesThroughAnExistingEntry) {
  fs::create_directories(folder());
  const fs::path target = home_ / "elsewhere" / "target.txt";
  // With the parent in place, a write through the link could create target.txt. Without it, the
  // check that the target is absent would pass for the wrong reason.
  fs::create_directories(target.parent_path());
  fs::create_symlink(target, folder() / "link.txt");  // dangling
  // The dangling link is neither followed nor passed over in favour of link-1.txt: the save fails.
  EXPECT_EQ(save_download("link.txt", content_).error(), kDownloadFailed);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(entries(), std::vector<std::string>{"link.txt"});

  // A link to an existing file counts as taken: the next name is used and the file untouched.
  std::ofstream(target) << "keep";
  ASSERT_TRUE(save_download("link.txt", content_).ok());
  EXPECT_EQ(read_file(target), "keep");
  EXPECT_EQ(read_file(folder() / "link-1.txt"), "content");
}

TEST_F(Downloads, Folder) {
  // Missing: created with its parents.
  setenv("HOME", (home_ / "new" / "home").c_str(), 1);
  auto saved = save_download("a.txt", content_);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(*saved, (home_ / "new" / "home" / "Downloads" / "a.txt").string());

  // A file in its place.
  setenv("HOME", home_.c_str(), 1);
  // The save above went to another home, so nothing is at this path yet and a plain file can be
  // created there.
  std::ofstream(folder()) << "not a folder";
  EXPECT_EQ(save_download("a.txt", content_).error(), kDownloadFailed);
  EXPECT_EQ(read_file(folder()), "not a folder");
}

TEST_F(Downloads, HomeDirectory) {
  const fs::path profile = home_ / "profile";
  unsetenv("HOME");
  setenv("USERPROFILE", profile.c_str(), 1);
  // With HOME unset, USERPROFILE names the home.
  auto saved = save_download("a.txt", content_);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(*saved, (profile / "Downloads" / "a.txt").string());

  // A HOME that is not UTF-8 is the home all the same; the saved file's path could not be
  // answered as text, so nothing is saved.
  setenv("HOME", (home_.string() + "/\xff").c_str(), 1);
  // USERPROFILE is still set, so the check after this one also shows that such a HOME does not
  // fall back to it.
  EXPECT_EQ(save_download("b.txt", content_).error(), kDownloadFailed);
  EXPECT_FALSE(fs::exists(profile / "Downloads" / "b.txt"));
  EXPECT_FALSE(fs::exists(home_.string() + "/\xff"));

  unsetenv("HOME");
  unsetenv("USERPROFILE");
  // Without either variable there is no folder to save to.
  EXPECT_EQ(save_download("c.txt", content_).error(), kDownloadFailed);
}

TEST_F(Downloads, Base64AndSize) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> saved;
  };
  // White space is trimmed at both ends only, including U+00A0 and U+3000, and the rest must be
  // strict base64. In "aGVsbG9=" the last digit, 9, has the value 61, binary 111101, whose two low
  // bits belong to no byte and must be zero. The digit 8, value 60, meets that.
  const std::vector<Case> cases = {
      {"plain", "aGVsbG8=", "hello"},
      {"trailing line break", "aGVsbG8=\n", "hello"},
      {"white space around", "\xc2\xa0 \taGVsbG8=\r\n\xe3\x80\x80", "hello"},
      {"blank inside", "aGVs bG8=", std::nullopt},
      {"URL-safe alphabet", "-_-_", std::nullopt},
      {"length not a multiple of four", "aGVsbG8", std::nullopt},
      {"non-zero padding bits", "aGVsbG9=", std::nullopt},
      {"empty", "", std::nullopt},
      {"only white space", " \n", std::nullopt},
  };
  for (const Case& c : cases) {
    auto saved = save_download("file.bin", c.text);
    ASSERT_EQ(saved.ok(), c.saved.has_value()) << c.name;
    if (c.saved) {
      EXPECT_EQ(read_file(*saved), *c.saved) << c.name;
      // Frees the name for the next case and keeps the folder empty, so the check after the loop
      // shows that refused content left no file.
      fs::remove(*saved);
    } else {
      EXPECT_EQ(saved.error(), kDownloadFailed);
    }
  }
  EXPECT_TRUE(entries().empty());

  // The limit is inclusive and counts decoded bytes: the base64 text of this content is about a
  // third longer than the limit and is still accepted. One more byte is refused.
  const std::string largest(kLargestDownload, '\x5a');
  auto saved = save_download("big.bin", encode_base64(largest));
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(fs::file_size(*saved), kLargestDownload);
  EXPECT_EQ(save_download("bigger.bin", encode_base64(largest + "x")).error(), kDownloadFailed);
  EXPECT_EQ(entries(), std::vector<std::string>{"big.bin"});
}

TEST_F(Downloads, AFailedWriteLeavesNoPartialFile) {
  // A file size limit below the content makes the write fail part way, as a full disk would.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an error
  // that the code under test can handle.
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again without privileges. The
  // content of 64 KiB is well above these 4096 bytes.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto saved_download = save_download("big.bin", encode_base64(std::string(64 * 1024, 'x')));
  // The limit and the signal action are put back before the assertions, because a failed ASSERT
  // leaves the test at once and would pass both on to later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  ASSERT_FALSE(saved_download);
  EXPECT_EQ(saved_download.error(), kDownloadFailed);
  EXPECT_EQ(entries(), std::vector<std::string>{});
  // The name is free again for the next try.
  auto retried = save_download("big.bin", content_);
  ASSERT_TRUE(retried) << retried.error();
  EXPECT_EQ(fs::path(*retried).filename(), "big.bin");
}

TEST_F(Downloads, Command) {
  struct Answer {
    bool ok = false;
    std::string payload;
  };
  auto app = std::make_shared<desktop::FakeAppHandle>();
  // The responder writes into a local variable, so the answer has to come before the command
  // returns. Without an answer the result is not ok and has an empty payload.
  auto call = [&](const nlohmann::json& args) {
    Answer answer;
    desktop::CommandResponder responder([&](desktop::CommandAnswer a) {
      answer = {a.ok, std::move(a.payload)};
    });
    save_download_command(CommandCall({"save_download", args, responder}, app));
    return answer;
  };
  const Answer saved = call({{"filename", "x.txt"}, {"bodyBase64", content_}, {"extra", true}});
  ASSERT_TRUE(saved.ok);
  // The answer is a JSON string, quotes included, so it is parsed before it is compared with the
  // path. The unknown "extra" argument did no harm.
  EXPECT_EQ(nlohmann::json::parse(saved.payload), (folder() / "x.txt").string());

  // A missing argument and one of the wrong type are both refused, with a message that names the
  // command.
  for (const nlohmann::json& args :
       {nlohmann::json{{"bodyBase64", content_}}, nlohmann::json{{"filename", "x.txt"}},
        nlohmann::json{{"filename", 1}, {"bodyBase64", content_}},
        nlohmann::json{{"filename", "x.txt"}, {"bodyBase64", nullptr}}}) {
    const Answer refused = call(args);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.payload.find("save_download"), std::string::npos) << refused.payload;
  }
  // The file name is read first.
  EXPECT_NE(call(nlohmann::json::object()).payload.find("filename"), std::string::npos);
  // Both arguments have the right type, so this failure comes from the save itself and is answered
  // with its plain sentence.
  EXPECT_EQ(call({{"filename", "y.txt"}, {"bodyBase64", "!"}}).payload, kDownloadFailed);
}

}  // namespace
}  // namespace quorvane
