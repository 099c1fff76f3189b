// The script runner's time-out: the check script and the disable script are
// stopped after 60 s (the runner itself is tested with a short time-out).

#include "AppFixtures.h"

#include <gtest/gtest.h>

using ScriptRunner = apptest::AppTest;

TEST_F(ScriptRunner, ScriptsAreStoppedAfterSixtySeconds) {
    EXPECT_EQ(core::SCRIPT_TIMEOUT, 60.0);
    auto controller = std::make_shared<core::PopoverController>();
    EXPECT_EQ(controller->scriptTimeout, 60.0) << "a new controller runs its scripts with the 60 s time-out";
}
