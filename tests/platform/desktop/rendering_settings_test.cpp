#include "platform/desktop/rendering_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quorvane::desktop {
namespace {

TEST(ChooseRendering, HardwareOnlyWithARenderNode) {
  auto root = std::filesystem::temp_directory_path() /
              ("quorvane-dri-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "card-only");
  std::ofstream(root / "card-only" / "card0").put('x');
  std::filesystem::create_directories(root / "render");
  std::ofstream(root / "render" / "card0").put('x');
  std::ofstream(root / "render" / "renderD128").put('x');
  EXPECT_EQ(choose_rendering((root / "missing").string()), Rendering::software);
  EXPECT_EQ(choose_rendering((root / "card-only").string()), Rendering::software);
  EXPECT_EQ(choose_rendering((root / "render").string()), Rendering::hardware);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace quorvane::desktop
