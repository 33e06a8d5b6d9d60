#include "platform/desktop/rendering_settings.h"

#include <filesystem>

#include "platform/base/process_environment.h"

namespace quorvane::desktop {

Rendering choose_rendering(std::string_view dri_directory) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dri_directory, error)) {
    if (entry.path().filename().string().starts_with("renderD")) return Rendering::hardware;
  }
  return Rendering::software;
}

namespace {
constexpr EnvironmentSetting kSoftwareEnvironment[] = {
    {"GDK_GL", "disable"},
    {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
    {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"},
    // WebKit asks the GL stack for the GPU's render node on the first load, which maps Mesa's
    // software renderer into this process (about 17 MiB and 120 ms of the main thread). There
    // is no render node to find: name one that does not exist.
    {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/none"},
};
}  // namespace

std::span<const EnvironmentSetting> rendering_environment(Rendering rendering) {
  if (rendering == Rendering::hardware) return {};
  return kSoftwareEnvironment;
}

void prepare_rendering_environment(Rendering rendering) {
  for (const auto& setting : rendering_environment(rendering)) {
    set_program_environment(setting.name, setting.value, /*keep_users_value=*/true);
  }
}

}  // namespace quorvane::desktop
