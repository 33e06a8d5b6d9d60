/*
 * Covers the answer to "desktop_config" and the command that switches automatic sign-in. The first
 * tests call the answer function directly with a made-up sign-in probe, to count what it asks and
 * when. The ProgramCommands tests send the same commands through the dispatcher and the program's
 * own table to a fake app, then compare the answers with the marker file and the flags in the
 * state.
 */
#include "src/shell/desktop_config.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "src/lib/command_table.h"
#include "src/signin/token_cache.h"
#include "src/signin/unix_clock.h"
#include "tests/support/answer_box.h"
#include "tests/support/app_fixture.h"

namespace quorvane {
namespace {

using nlohmann::json;
using testing::AnswerBox;
using testing::AppFixture;
using testing::Gate;

// Counts how often desktop_config asked sign-in.
struct ProbeRecorder {
  bool cached = false;
  bool restored = false;
  std::atomic<int> cache_asked{0};
  std::atomic<int> restore_asked{0};
  // The functions hold a pointer to the recorder, so it must outlive the probe. The state they are
  // given is ignored; the answers come from the two fields above.
  SignInProbe probe() {
    return {[this](AppState&) {
              ++cache_asked;
              return cached;
            },
            [this](AppState&) {
              ++restore_asked;
              return restored;
            }};
  }
};

// Without OAuth the pointer in the startup values stays null, which the answer reports as
// "oauthConfigured" false.
std::shared_ptr<AppState> make_state(std::optional<std::string> api_base, bool oauth) {
  StartupValues values;
  values.api_base_url = std::move(api_base);
  if (oauth) values.oauth = std::make_shared<OAuthConfig>(OAuthConfig{"https://id.example", "c"});
  return std::make_shared<AppState>(std::move(values));
}

TEST(DesktopConfig, AnswersConfigurationAndFlagsInTheirOrder) {
  ProbeRecorder none;
  struct Case {
    std::optional<std::string> api_base;
    bool oauth;
    bool automatic_sign_in;
    bool background_running;
    const char* answer;
  };
  // Compared as raw text, not as parsed JSON, so the order of the members counts too. A missing
  // address has to appear as null and may not be left out.
  const Case cases[] = {
      {"https://api.example/v1", true, true, false,
       R"({"apiBaseUrl":"https://api.example/v1","oauthConfigured":true,"signedIn":false,)"
       R"("automaticSignIn":true,"backgroundRunning":false})"},
      {std::nullopt, false, false, true,
       R"({"apiBaseUrl":null,"oauthConfigured":false,"signedIn":false,)"
       R"("automaticSignIn":false,"backgroundRunning":true})"},
  };
  for (const auto& c : cases) {
    auto state = make_state(c.api_base, c.oauth);
    state->automatic_sign_in = c.automatic_sign_in;
    state->background_running = c.background_running;
    EXPECT_EQ(desktop_config_answer(*state, none.probe()), c.answer);
  }
}

TEST(DesktopConfig, SignedInAsksSignInOnlyAsFarAsNeeded) {
  struct Case {
    const char* what;
    bool flag;
    bool cached;
    bool restored;
    bool signed_in;
    int cache_asked;
    int restore_asked;
  };
  // The sources are asked from cheapest to dearest, and the first yes ends the search: the flag,
  // then the cached token, then a restore. With a valid cached token the counts are 1 and 0, so no
  // restore is tried.
  const Case cases[] = {
      {"flag set: nothing else consulted", true, false, false, true, 0, 0},
      {"valid cached token", false, true, false, true, 1, 0},
      {"restore succeeds", false, false, true, true, 1, 1},
      {"nothing", false, false, false, false, 1, 1},
  };
  for (const auto& c : cases) {
    auto state = make_state("https://api.example", true);
    state->signed_in = c.flag;
    ProbeRecorder recorder;
    recorder.cached = c.cached;
    recorder.restored = c.restored;
    // Parsed here because a single member matters; the layout of the text is checked above.
    json answer = json::parse(desktop_config_answer(*state, recorder.probe()));
    EXPECT_EQ(answer["signedIn"], c.signed_in) << c.what;
    EXPECT_EQ(recorder.cache_asked.load(), c.cache_asked) << c.what;
    EXPECT_EQ(recorder.restore_asked.load(), c.restore_asked) << c.what;
  }
}

// The restore may turn automatic sign-in off meanwhile; the answer shows the flag as it is then.
TEST(DesktopConfig, FlagsAreReadAfterTheRestore) {
  auto state = make_state("https://api.example", true);
  state->automatic_sign_in = true;
  // The cache question is left empty, which must count as "no cached token" and lead on to the
  // restore. The restore then changes the flag while the answer is being made.
  SignInProbe probe{nullptr, [](AppState& s) {
                      s.automatic_sign_in = false;
                      return false;
                    }};
  // The flag was true when the call began, so reading it before the restore would give true here.
  EXPECT_EQ(json::parse(desktop_config_answer(*state, probe))["automaticSignIn"], false);
}

// The dispatcher and the pool are declared last and so destroyed first, before the app and the
// answer box that their commands use.
class ProgramCommands : public ::testing::Test {
 protected:
  // Takes a table so that a test can add commands of its own to the program's before it is moved
  // into the dispatcher.
  void start(CommandTable table = build_command_table()) {
    dispatcher_ = std::make_unique<CommandDispatcher>(std::move(table), pool_);
    dispatcher_->attach(fixture_.app);
  }
  // Sends and waits in one step; the result is empty if no answer came. Ids must not repeat within
  // a test.
  std::optional<AnswerBox::Answer> call(const std::string& name, const json& args, int id) {
    dispatcher_->dispatch_command({name, args, box_.responder(id)});
    return box_.wait(id);
  }
  std::filesystem::path marker() const { return fixture_.state->automatic_sign_in_path; }

  AnswerBox box_;
  AppFixture fixture_;
  BlockingPool pool_;
  std::unique_ptr<CommandDispatcher> dispatcher_;
};

TEST_F(ProgramCommands, SetAutomaticSignInWritesTheMarkerThenTheFlag) {
  start();
  // The extra key "other" is ignored and does not make the arguments invalid.
  auto on = call("set_automatic_sign_in", {{"enabled", true}, {"other", 1}}, 1);
  ASSERT_TRUE(on && on->ok) << on->payload;
  EXPECT_EQ(on->payload, "null");
  EXPECT_EQ(AppFixture::read(marker()), "enabled\n");
  EXPECT_TRUE(fixture_.state->automatic_sign_in.load());

  auto off = call("set_automatic_sign_in", {{"enabled", false}}, 2);
  ASSERT_TRUE(off && off->ok);
  EXPECT_EQ(AppFixture::read(marker()), "disabled\n");
  EXPECT_FALSE(fixture_.state->automatic_sign_in.load());
  // Turning it on or off neither signs in nor out.
  EXPECT_FALSE(fixture_.state->signed_in.load());
}

TEST_F(ProgramCommands, BadArgumentsChangeNeitherFileNorFlag) {
  start();
  int id = 0;
  // A missing key, a string and a number. The last two would turn the setting on if they were
  // converted, which is what the checks after the loop look for.
  for (const json& args : {json::object(), json{{"enabled", "true"}}, json{{"enabled", 1}}}) {
    auto answer = call("set_automatic_sign_in", args, ++id);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_NE(answer->payload.find("\"set_automatic_sign_in\""), std::string::npos);
    EXPECT_NE(answer->payload.find("\"enabled\""), std::string::npos);
  }
  // Not even a "disabled" marker may appear, since a refused command has nothing to save.
  EXPECT_FALSE(std::filesystem::exists(marker()));
  EXPECT_FALSE(fixture_.state->automatic_sign_in.load());
}

TEST_F(ProgramCommands, AFailedSaveKeepsTheOldSetting) {
  start();
  // A file where the application-data directory's parent should be.
  std::filesystem::create_directories(fixture_.root / "Library");
  // The temporary stream closes at the end of this statement, so the file is in the way before the
  // command runs.
  std::ofstream(fixture_.root / "Library" / "Application Support") << "not a directory";

  auto answer = call("set_automatic_sign_in", {{"enabled", true}}, 1);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->payload, "Automatic sign-in could not be saved.");
  EXPECT_FALSE(fixture_.state->automatic_sign_in.load());

  // Asks again through the other command, so that what is reported is also seen to be the old
  // setting.
  auto config = call("desktop_config", json::object(), 2);
  ASSERT_TRUE(config && config->ok);
  EXPECT_EQ(json::parse(config->payload)["automaticSignIn"], false);
}

// The program's table asks sign-in's token cache; automatic sign-in is off, so no restore.
TEST_F(ProgramCommands, DesktopConfigThroughTheProgramTable) {
  start();
  // Each call needs a new id. The unknown key in the arguments is there to be ignored.
  auto signed_in = [&](int id) {
    auto answer = call("desktop_config", {{"ignored", true}}, id);
    EXPECT_TRUE(answer && answer->ok);
    return json::parse(answer->payload)["signedIn"].get<bool>();
  };
  EXPECT_FALSE(signed_in(1));

  const std::uint64_t now = *unix_now();
  // An expiry just behind the present: a token that is in the cache but has run out must not count
  // as signed in.
  cache_access_token(*fixture_.state->token_cache, "expired", now - 1);
  EXPECT_FALSE(signed_in(2));
  cache_access_token(*fixture_.state->token_cache, "valid", now + 3600);
  EXPECT_TRUE(signed_in(3));
  EXPECT_FALSE(fixture_.state->signed_in.load());  // the cache does not set the flag

  // Emptied first, so that the flag alone can account for the last answer.
  clear_cached_token(*fixture_.state->token_cache);
  fixture_.state->signed_in = true;
  EXPECT_TRUE(signed_in(4));
}

TEST_F(ProgramCommands, DesktopConfigIsNotHeldBackBySlowAsynchronousCommands) {
  Gate release;
  CommandTable table = build_command_table();
  ASSERT_TRUE(table.add("slow", CommandMode::asynchronous, [&](CommandCall c) {
    release.wait();
    c.resolve(nullptr);
  }));
  start(std::move(table));
  // All four wait at the gate, so an answer to the next command shows that it does not need any of
  // them to finish.
  for (int i = 0; i < 4; ++i)
    dispatcher_->dispatch_command({"slow", json::object(), box_.responder(i)});
  auto config = call("desktop_config", json::object(), 10);
  ASSERT_TRUE(config && config->ok);
  // Must be checked before the gate opens; afterwards the answers could arrive at any moment.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(box_.peek(i));
  release.open();
  // Waits for all four before the test ends, because their handler uses the gate, a local of this
  // test.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(box_.wait(i));
}

}  // namespace
}  // namespace quorvane
