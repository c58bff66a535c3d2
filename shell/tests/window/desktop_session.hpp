#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::window_test {

using namespace std::chrono_literals;

// Polls `done` until it holds or `timeout` passes; returns whether it held.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

struct Size {
  int width = 0;
  int height = 0;
};

// A private X server on a display number of its own choosing.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }

  // xdotool's standard output for these arguments on this display.
  std::string xdotool(const std::vector<std::string>& arguments) const;

  void screenshot(const std::filesystem::path& file) const;

  // How many pixels of the screen are within `tolerance` of the colour #rrggbb.
  std::size_t count_pixels(unsigned rgb, int tolerance) const;

  // The window's minimum size as its size hints tell the window manager; zero when none is set.
  Size minimum_size(const std::string& window) const;

 private:
  pid_t server_ = -1;
  std::string name_;
};

// One run of a desktop program on a display, with its own environment.
class DesktopProgram {
 public:
  DesktopProgram(const std::string& executable, const std::map<std::string, std::string>& environment);
  ~DesktopProgram();
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;

  // The exit status once the process has ended within `timeout`; nothing while it still runs.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The window titled `title`, found within `timeout`; empty when none appeared.
std::string find_window(const VirtualDisplay& display, const std::string& title, std::chrono::milliseconds timeout);

Size window_size(const VirtualDisplay& display, const std::string& window);

// Waits until the page has painted something in the accent gold, i.e. its script has run.
bool wait_for_gold(const VirtualDisplay& display, std::chrono::milliseconds timeout);

}  // namespace velmora::window_test
