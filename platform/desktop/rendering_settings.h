#pragma once

#include <span>
#include <string_view>

namespace quorvane::desktop {

enum class Rendering { software, hardware };

// Hardware rendering needs a GPU render node; without one, WebKit's compositing runs in
// software and costs start-up time and memory for nothing on a page like ours.
Rendering choose_rendering(std::string_view dri_directory = "/dev/dri");

// The libraries' own switches that software rendering wants, as (variable, value) pairs:
// GTK's GL probing, WebKit's GPU buffer sharing, GPU painting and render-node lookup all load
// the GL stack at start-up for nothing when there is no GPU. Empty for hardware rendering.
struct EnvironmentSetting {
  const char* name;
  const char* value;
};
std::span<const EnvironmentSetting> rendering_environment(Rendering rendering);

// Sets them in this process (inherited by WebKit's helper processes), leaving any the user set
// alone. Call before the toolkit starts and before any other thread exists.
void prepare_rendering_environment(Rendering rendering);

}  // namespace quorvane::desktop
