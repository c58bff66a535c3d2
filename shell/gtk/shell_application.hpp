#pragma once

#include <stdexcept>

#include "core/app_description.hpp"

namespace velmora::gtk {

struct ShellError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs the desktop application until its window is closed or Quit is chosen.
// Throws ShellError when the shell cannot be created or its event loop fails.
void run_application(const core::AppDescription& description);

}  // namespace velmora::gtk
