#pragma once
// What every test gets from the test main: a temporary HOME (emptied before
// each test), the offscreen Qt platform, TZ fixed to Asia/Shanghai, and a
// fresh ManualScheduler installed before each test. Before each test the
// application object is reset, and notifications, the workspace opener, sound
// and administrator commands are replaced by recording or refusing stand-ins
// (a test installs its own to look at them).

#include "platform/sys/ManualScheduler.h"

#include <string>

namespace testenv {

platform::ManualScheduler& clock();   // the scheduler of the running test
std::string home();                   // the temporary HOME
std::string snapshotDir();            // build/snapshots (created on demand)
std::string tempDir();                // a fresh empty folder under HOME for this call

// Sets TZ for the rest of the test (restored to the default after it).
void setTimeZone(const std::string& tz);

}  // namespace testenv
