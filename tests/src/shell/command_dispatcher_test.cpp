/*
 * Exercises the dispatcher and its command table with small handlers made up for each test. A test
 * fills a table, hands it to start, sends commands under call numbers and waits in the answer box
 * for the answer with the same number. Synchronous handlers share one command thread and
 * asynchronous ones run on the pool, so tests and handlers meet through atomics, gates and the
 * box. The cases cover name lookup, argument errors, ordering, overlap, and handlers that throw or
 * give no answer.
 */
#include "src/shell/command_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/bridge/command_arguments.h"
#include "platform/desktop/fake_app_handle.h"
#include "tests/support/answer_box.h"

namespace quorvane {
namespace {

using nlohmann::json;
using testing::AnswerBox;
using testing::Gate;

// The dispatcher outlives the test body, while handlers capture the body's locals by reference. A
// test therefore has to wait for its commands before it returns.
class DispatcherTest : public ::testing::Test {
 protected:
  // The table is moved into the dispatcher, so every command has to be added before this call, and
  // nothing can be dispatched until it has run.
  void start(CommandTable table) {
    dispatcher_ = std::make_unique<CommandDispatcher>(std::move(table), pool_);
    dispatcher_->attach(app_);
  }
  // The call number is the key for the answer; a test that sends several commands must give each
  // its own.
  void dispatch(const std::string& name, const json& args, int call = 0) {
    dispatcher_->dispatch_command({name, args, box_.responder(call)});
  }

  // Declared so that the dispatcher and the pool are gone before the answers' box.
  AnswerBox box_;
  std::shared_ptr<desktop::FakeAppHandle> app_ = std::make_shared<desktop::FakeAppHandle>();
  BlockingPool pool_;
  std::unique_ptr<CommandDispatcher> dispatcher_;
};

TEST_F(DispatcherTest, NamesMustMatchExactly) {
  std::atomic<int> runs{0};
  CommandTable table;
  ASSERT_TRUE(table.add("desktop_config", CommandMode::synchronous, [&](CommandCall call) {
    ++runs;
    call.resolve(nullptr);
  }));
  start(std::move(table));

  // Each entry is a near miss: case, blanks, a missing letter, a hyphen, nothing at all. The name
  // has 14 characters, so the explicit length of 15 keeps the NUL at the end, which a plain
  // literal would lose.
  const std::string misses[] = {"Desktop_config",
                                "DESKTOP_CONFIG",
                                "desktop_config ",
                                " desktop_config",
                                "desktop_confi",
                                "desktop-config",
                                std::string("desktop_config\0", 15),
                                ""};
  for (size_t i = 0; i < std::size(misses); ++i) {
    dispatch(misses[i], json::object(), int(i));
    auto answer = box_.wait(int(i));
    ASSERT_TRUE(answer) << misses[i];
    EXPECT_FALSE(answer->ok) << misses[i];
    EXPECT_EQ(answer->payload, desktop::unknown_command_error(misses[i]));
  }
  // Read after all the misses were answered, so zero means that no near miss reached the handler.
  EXPECT_EQ(runs.load(), 0);

  // The exact name proves the command was there to be found; 100 lies clear of the numbers 0 to 7
  // used above.
  dispatch("desktop_config", json::object(), 100);
  auto answer = box_.wait(100);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->ok);
  EXPECT_EQ(runs.load(), 1);
}

TEST(CommandTableTest, ANameIsEnteredOnce) {
  CommandTable table;
  EXPECT_TRUE(table.add("sign_out", CommandMode::synchronous, [](CommandCall) {}));
  // The second entry asks for the other mode, so finding synchronous below shows that the refused
  // add left the first entry untouched.
  EXPECT_FALSE(table.add("sign_out", CommandMode::asynchronous, [](CommandCall) {}));
  ASSERT_TRUE(table.find("sign_out"));
  EXPECT_EQ(table.find("sign_out")->mode, CommandMode::synchronous);
}

// A setting command reads "enabled" and changes `value` only when it could be read.
TEST_F(DispatcherTest, ArgumentErrorsStopTheCommandBeforeItsWork) {
  // Starts at -1, which the handler cannot store, so a run that went too far shows up whether it
  // read true or false.
  std::atomic<int> value{-1};
  CommandTable table;
  ASSERT_TRUE(table.add("set_thing", CommandMode::synchronous, [&](CommandCall call) {
    auto enabled = call.read_boolean("enabled");
    // Rejecting and returning here keeps the assignment below from running on a value that was not
    // read.
    if (!enabled) return call.reject(enabled.error());
    value = *enabled ? 1 : 0;
    call.resolve(nullptr);
  }));
  start(std::move(table));

  struct Case {
    json args;
    const char* complaint;  // empty: accepted
  };
  // Arguments that are null or an array count as lacking the key, not as a separate kind of error.
  // The key is matched by case, and neither "true" nor 1 passes for a boolean.
  const Case cases[] = {
      {json::object(), "the command is missing the required key \"enabled\""},
      {nullptr, "the command is missing the required key \"enabled\""},
      {json::array({true}), "the command is missing the required key \"enabled\""},
      {{{"Enabled", true}}, "the command is missing the required key \"enabled\""},
      {{{"enabled", "true"}}, "expected a boolean, found a string"},
      {{{"enabled", 1}}, "expected a boolean, found a number"},
      {{{"enabled", nullptr}}, "expected a boolean, found null"},
      {{{"enabled", json::object()}}, "expected a boolean, found an object"},
  };
  int call = 0;
  for (const auto& c : cases) {
    dispatch("set_thing", c.args, call);
    // Waits for the number just sent, then moves on to the next.
    auto answer = box_.wait(call++);
    ASSERT_TRUE(answer) << c.args;
    EXPECT_FALSE(answer->ok) << c.args;
    EXPECT_EQ(
        answer->payload,
        std::string("invalid argument \"enabled\" for command \"set_thing\": ") + c.complaint);
    EXPECT_EQ(value.load(), -1) << c.args;
  }

  // Keys the command does not read are ignored.
  dispatch("set_thing", {{"enabled", false}, {"extra", "whatever"}}, 50);
  auto answer = box_.wait(50);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->ok);
  EXPECT_EQ(answer->payload, "null");
  EXPECT_EQ(value.load(), 0);
}

TEST_F(DispatcherTest, TheFirstBadArgumentInReadingOrderIsReported) {
  CommandTable table;
  // The order of the reads decides which error is reported, since the handler stops at the first
  // one that fails.
  ASSERT_TRUE(table.add("save_thing", CommandMode::synchronous, [](CommandCall call) {
    auto filename = call.read_text("filename");
    if (!filename) return call.reject(filename.error());
    auto body = call.read_text("bodyBase64");
    if (!body) return call.reject(body.error());
    call.resolve(*filename + ":" + *body);
  }));
  start(std::move(table));

  // Both arguments are bad here and the body is written first, yet the complaint must name
  // "filename", because the handler reads it first.
  dispatch("save_thing", {{"bodyBase64", 7}, {"filename", false}}, 1);
  dispatch("save_thing", {{"filename", "a.txt"}}, 2);
  dispatch("save_thing", {{"filename", "a.txt"}, {"bodyBase64", "QQ=="}}, 3);
  EXPECT_EQ(box_.wait(1)->payload,
            "invalid argument \"filename\" for command \"save_thing\": expected a string, found a "
            "boolean");
  EXPECT_EQ(box_.wait(2)->payload,
            "invalid argument \"bodyBase64\" for command \"save_thing\": the command is missing "
            "the required key \"bodyBase64\"");
  // The payload is JSON text, so a string answer arrives with its quotes around it.
  EXPECT_EQ(box_.wait(3)->payload, "\"a.txt:QQ==\"");
}

TEST_F(DispatcherTest, ArgumentErrorTextsQuoteWhatThePageSent) {
  // The name is escaped as in JSON: the four characters a, quote, b, newline come out as six, with
  // a backslash before the quote and a backslash and n for the newline. Below, the stray byte FF
  // becomes the three bytes of the replacement character U+FFFD.
  EXPECT_EQ(desktop::unknown_command_error("a\"b\n"), "command \"a\\\"b\\n\" not found");
  // Bytes that are not UTF-8 cannot break the answer.
  EXPECT_EQ(desktop::unknown_command_error("x\xff"), "command \"x\xEF\xBF\xBD\" not found");
}

// Synchronous commands run one at a time in delivery order, off the delivering thread.
TEST_F(DispatcherTest, SynchronousCommandsKeepTheirOrder) {
  constexpr int kCalls = 300;
  std::vector<int> ran;  // only touched on the command thread
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> on_delivering_thread{false};
  const auto delivering = std::this_thread::get_id();
  CommandTable table;
  ASSERT_TRUE(table.add("step", CommandMode::synchronous, [&](CommandCall call) {
    // The count is raised on entry and lowered before the answer, so anything but 1 here means
    // that two handlers were inside at once.
    if (++inside != 1) overlapped = true;
    if (std::this_thread::get_id() == delivering) on_delivering_thread = true;
    int n = call.args()["n"].get<int>();
    // Giving up the processor at every seventh call lets other threads in, which makes a wrong
    // order or an overlap more likely to show.
    if (n % 7 == 0) std::this_thread::yield();
    ran.push_back(n);
    --inside;
    call.resolve(n);
  }));
  start(std::move(table));

  for (int i = 0; i < kCalls; ++i) dispatch("step", {{"n", i}}, i);
  // Waiting for the last call is enough when the order holds; the comparison of the whole order
  // below checks that it did.
  ASSERT_TRUE(box_.wait(kCalls - 1));
  std::vector<int> expected(kCalls);
  for (int i = 0; i < kCalls; ++i) expected[i] = i;
  EXPECT_EQ(box_.order(), expected);
  dispatcher_.reset();  // joins the command thread before `ran` is read
  EXPECT_EQ(ran, expected);
  EXPECT_FALSE(overlapped.load());
  EXPECT_FALSE(on_delivering_thread.load());
}

TEST_F(DispatcherTest, ASlowAsynchronousCommandDoesNotHoldBackSynchronousOnes) {
  Gate release;
  CommandTable table;
  ASSERT_TRUE(table.add("slow_request", CommandMode::asynchronous, [&](CommandCall call) {
    // Both slow calls stop here until the test opens the gate, so they are certain to be
    // unfinished when "quick" is answered.
    release.wait();
    call.resolve("late");
  }));
  ASSERT_TRUE(
      table.add("quick", CommandMode::synchronous, [](CommandCall call) { call.resolve("now"); }));
  start(std::move(table));

  dispatch("slow_request", json::object(), 1);
  dispatch("slow_request", json::object(), 2);
  dispatch("quick", json::object(), 3);
  auto quick = box_.wait(3);
  ASSERT_TRUE(quick);
  EXPECT_EQ(quick->payload, "\"now\"");
  // Peeking does not wait: no answer yet shows that the slow calls were still held when "quick"
  // came through.
  EXPECT_FALSE(box_.peek(1));
  EXPECT_FALSE(box_.peek(2));

  // Has to come before the waits below, since the slow calls cannot answer until it is open; one
  // opening lets both through.
  release.open();
  EXPECT_EQ(box_.wait(1)->payload, "\"late\"");
  EXPECT_EQ(box_.wait(2)->payload, "\"late\"");
}

// Asynchronous commands run beside each other: two that wait for one another both finish.
TEST_F(DispatcherTest, AsynchronousCommandsRunTogether) {
  Gate first_started;
  Gate second_started;
  CommandTable table;
  // Each call opens its own gate and then waits for the other's. Run one after the other, the
  // first would wait for a gate that the second had no chance to open.
  ASSERT_TRUE(table.add("meet", CommandMode::asynchronous, [&](CommandCall call) {
    bool first = call.args()["first"].get<bool>();
    (first ? first_started : second_started).open();
    bool met = (first ? second_started : first_started).wait();
    // The answer carries the result of the wait, so "true" means that the other call really had
    // started.
    call.resolve(met);
  }));
  start(std::move(table));

  dispatch("meet", {{"first", true}}, 1);
  dispatch("meet", {{"first", false}}, 2);
  EXPECT_EQ(box_.wait(1)->payload, "true");
  EXPECT_EQ(box_.wait(2)->payload, "true");
}

TEST_F(DispatcherTest, AHandlerThatForgetsToAnswerStillAnswers) {
  CommandTable table;
  // The handlers take the call and return without resolving or rejecting it. Whoever sent the
  // command must still get a failure, in both modes.
  ASSERT_TRUE(table.add("silent_sync", CommandMode::synchronous, [](CommandCall) {}));
  ASSERT_TRUE(table.add("silent_async", CommandMode::asynchronous, [](CommandCall) {}));
  start(std::move(table));

  dispatch("silent_sync", json::object(), 1);
  dispatch("silent_async", json::object(), 2);
  for (int call : {1, 2}) {
    auto answer = box_.wait(call);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->payload, kCommandNotAnswered);
  }
}

TEST_F(DispatcherTest, AHandlerThatThrowsIsAnsweredAndLaterCommandsStillRun) {
  CommandTable table;
  // One handler throws on the command thread and one on the pool. Neither exception may escape,
  // and the sender gets the same text as for a handler that gave no answer.
  ASSERT_TRUE(table.add("throws_sync", CommandMode::synchronous,
                        [](CommandCall) { throw std::runtime_error("broken"); }));
  ASSERT_TRUE(table.add("throws_async", CommandMode::asynchronous,
                        [](CommandCall) { throw std::bad_alloc(); }));
  ASSERT_TRUE(
      table.add("works", CommandMode::synchronous, [](CommandCall call) { call.resolve("fine"); }));
  start(std::move(table));

  dispatch("throws_sync", json::object(), 1);
  dispatch("throws_async", json::object(), 2);
  dispatch("works", json::object(), 3);
  for (int call : {1, 2}) {
    auto answer = box_.wait(call);
    ASSERT_TRUE(answer) << call;
    EXPECT_FALSE(answer->ok) << call;
    EXPECT_EQ(answer->payload, kCommandNotAnswered) << call;
  }
  // This command is synchronous like the first thrower and was sent after it, so its answer shows
  // that the command thread survived.
  auto after = box_.wait(3);
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->ok);
  EXPECT_EQ(after->payload, "\"fine\"");
}

}  // namespace
}  // namespace quorvane
