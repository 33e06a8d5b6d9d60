/*
 * Tests the choice between hardware and software rendering and the environment switches that
 * follow from it. The choice is made from a directory of device files, built here in a temporary
 * place, and the switches are applied to the real process environment, so both tests tidy up after
 * themselves.
 */
#include "platform/desktop/rendering_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quorvane::desktop {
namespace {

TEST(ChooseRendering, HardwareOnlyWithARenderNode) {
  auto root = std::filesystem::temp_directory_path() /
              ("quorvane-dri-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // Clears what an interrupted run with the same seed may have left.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "card-only");
  // Ordinary files are enough, so the test needs no graphics device.
  std::ofstream(root / "card-only" / "card0").put('x');
  std::filesystem::create_directories(root / "render");
  std::ofstream(root / "render" / "card0").put('x');
  std::ofstream(root / "render" / "renderD128").put('x');
  EXPECT_EQ(choose_rendering((root / "missing").string()), Rendering::software);
  EXPECT_EQ(choose_rendering((root / "card-only").string()), Rendering::software);
  EXPECT_EQ(choose_rendering((root / "render").string()), Rendering::hardware);
  std::filesystem::remove_all(root);
}

// The switches go to this process's environment, where WebKit's helper processes inherit them;
// a value the user chose wins, and hardware rendering changes nothing.
TEST(RenderingEnvironment, SoftwareSetsMissingSwitchesAndKeepsTheUsers) {
  auto settings = rendering_environment(Rendering::software);
  ASSERT_FALSE(settings.empty());
  // Values inherited from the shell running the tests would otherwise count as the user's choice.
  for (const auto& setting : settings) unsetenv(setting.name);
  setenv(settings[0].name, "user-choice", 1);

  prepare_rendering_environment(Rendering::hardware);
  // Starts at 1 because the first switch already holds the user's value.
  for (std::size_t i = 1; i < settings.size(); ++i) EXPECT_EQ(getenv(settings[i].name), nullptr);

  prepare_rendering_environment(Rendering::software);
  EXPECT_STREQ(getenv(settings[0].name), "user-choice");
  for (std::size_t i = 1; i < settings.size(); ++i) {
    EXPECT_STREQ(getenv(settings[i].name), settings[i].value) << settings[i].name;
  }
  // The environment is shared by the whole process, so later tests must not inherit these.
  for (const auto& setting : settings) unsetenv(setting.name);
}

}  // namespace
}  // namespace quorvane::desktop
