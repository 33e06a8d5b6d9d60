#pragma once

#include <string_view>

namespace quorvane::desktop {

enum class Rendering { software, hardware };

// Hardware rendering needs a GPU render node; without one, WebKit's compositing runs in
// software and costs start-up time and memory for nothing on a page like ours.
Rendering choose_rendering(std::string_view dri_directory = "/dev/dri");

}  // namespace quorvane::desktop

// Backend only: applies the choice to a web view's settings.
typedef struct _WebKitSettings WebKitSettings;
namespace quorvane::desktop {
void apply_rendering_settings(WebKitSettings* settings);
}
