// Starts a command, waits until the interface is painted on the X screen, and reports the time
// from exec to that frame and then the total PSS of the command's process tree.
//
// usage: paint_probe SETTLE_MS CMD [ARGS...]
// "Painted": the sign-in screen's light logo and text show in the middle of the screen, i.e.
// at least kLightPixels light pixels in the probed region (the page and the window start dark).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The region is centred on (640, 410) and reaches to x = 900 and y = 540, so the screen must be at
// least that large for XGetImage to accept it.
constexpr int kX = 380, kY = 280, kWidth = 520, kHeight = 260;
constexpr int kLightPixels = 800;

// Samples every second pixel in both directions and multiplies by 4 to estimate the full count:
// 260 x 130 = 33800 samples, of which 200 light ones reach kLightPixels. A failed grab counts as
// dark.
int light_pixels(Display* display) {
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), kX, kY, kWidth, kHeight, AllPlanes, ZPixmap);
  if (!image) return 0;
  int light = 0;
  for (int y = 0; y < kHeight; y += 2) {
    for (int x = 0; x < kWidth; x += 2) {
      unsigned long pixel = XGetPixel(image, x, y);
      int r = (pixel >> 16) & 255, g = (pixel >> 8) & 255, b = pixel & 255;
      // Light means a channel average above 170 but not near white: (200, 200, 200) counts, (255,
      // 255, 255) does not, so a blank white window is not taken for the painted screen.
      if (r + g + b > 3 * 170 && !(r > 240 && g > 240 && b > 240)) ++light;
    }
  }
  XDestroyImage(image);
  return light * 4;
}

// Collects root and its descendants by parent pid. /proc may list a child before its parent, so
// the scan repeats until a whole pass adds nothing.
std::set<pid_t> tree(pid_t root) {
  std::set<pid_t> found{root};
  bool grew = true;
  while (grew) {
    grew = false;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
      pid_t pid = std::atoi(entry->d_name);
      // atoi gives 0 for names that are not numbers, such as "self", and those are skipped here.
      if (pid <= 0 || found.count(pid)) continue;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      std::getline(stat, line);
      // The command name in parentheses may itself hold spaces or a ')', so reading starts after
      // the last one: "12 (a) b) S 7" gives state S and parent 7.
      auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state;
      pid_t parent;
      rest >> state >> parent;
      if (found.count(parent)) {
        found.insert(pid);
        grew = true;
      }
    }
    closedir(proc);
  }
  return found;
}

// PSS divides a shared page among the processes that map it, so summing over the tree does not
// count such a page in full for each. A process that has gone adds 0.
long pss_kib(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  long value;
  std::string unit;
  while (rollup >> key) {
    if (key == "Pss:") {
      rollup >> value;
      return value;
    }
    std::getline(rollup, unit);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: paint_probe SETTLE_MS CMD [ARGS...]\n");
    return 2;
  }
  int settle_ms = std::atoi(argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  // A screen that is already light would pass as painted on the first poll.
  if (light_pixels(display) >= kLightPixels) {
    std::fprintf(stderr, "paint_probe: the screen is not dark before start\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    // A process group of its own lets kill(-child) reach the command's processes without hitting
    // the probe.
    setpgid(0, 0);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  // Stays -1 when the command exits or 30 seconds pass without a painted frame; it is then printed
  // as -1 and the exit status is 1.
  double painted_ms = -1;
  while (true) {
    auto now = std::chrono::steady_clock::now();
    double elapsed = std::chrono::duration<double, std::milli>(now - start).count();
    if (light_pixels(display) >= kLightPixels) {
      painted_ms = elapsed;
      break;
    }
    if (elapsed > 30000 || waitpid(child, nullptr, WNOHANG) == child) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
  long total = 0;
  auto processes = tree(child);
  for (pid_t pid : processes) total += pss_kib(pid);
  std::printf("%.0f %.1f %zu\n", painted_ms, total / 1024.0, processes.size());
  std::fflush(stdout);
  for (pid_t pid : processes) kill(pid, SIGTERM);
  // The group signal also reaches members that the scan did not list, such as processes started
  // after it.
  kill(-child, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (pid_t pid : processes) kill(pid, SIGKILL);
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return painted_ms < 0 ? 1 : 0;
}
