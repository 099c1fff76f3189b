#pragma once
// The application object: owns the Qt application and its event loop.

#include <functional>

namespace platform {

// Creates the GUI application (offscreen when there is no display), installs
// the real scheduler, calls `didFinishLaunching` once the loop runs, and runs
// the loop until terminate. Returns the exit code.
int runApplication(int argc, char** argv, std::function<void()> didFinishLaunching);

}  // namespace platform
