#include "platform/desktop/rendering_settings.h"

#include <filesystem>

namespace quorvane::desktop {

Rendering choose_rendering(std::string_view dri_directory) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dri_directory, error)) {
    if (entry.path().filename().string().starts_with("renderD")) return Rendering::hardware;
  }
  return Rendering::software;
}

}  // namespace quorvane::desktop
