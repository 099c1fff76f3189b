#pragma once
// A calendar in a window of its own, and the local days the tests name.

#include "controls/MonthCalendarView.h"
#include "platform/sys/Dates.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>

namespace caltest {

// Local midnight of a day in the zone of the test (Asia/Shanghai).
inline double day(int year, int month, int d) {
    return platform::dates::Calendar::current().instant(year, month, d).value();
}

// The panel's column width.
inline constexpr double COLUMN_W = (820.0 - 60) / 3;

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application::shared().resetForTesting();
        // The manual clock starts on 2027-01-15 16:00 in Shanghai.
        today = day(2027, 1, 15);
    }
    void TearDown() override {
        if (window) window->close();
    }

    // A built calendar of the column's width showing `month`, not yet in a window.
    std::shared_ptr<controls::MonthCalendarView> make(double fillHeight, double month,
                                                      std::optional<double> highlight = std::nullopt) {
        auto cal = std::make_shared<controls::MonthCalendarView>(platform::Rect{0, 0, COLUMN_W, fillHeight});
        cal->fillHeight = fillHeight;
        cal->setDisplayMonth(month);
        cal->setHighlightDate(highlight);
        cal->build();
        return cal;
    }

    // Puts the calendar into a shown window.
    void show(const std::shared_ptr<controls::MonthCalendarView>& cal) {
        if (!window) {
            window = std::make_shared<platform::Window>(platform::Rect{100, 100, 300, 560},
                                                        platform::WINDOW_STYLE_BORDERLESS);
            window->orderFront();
        }
        cal->setFrameOrigin({10, 10});
        window->contentView()->addSubview(cal);
    }

    double today = 0;
    std::shared_ptr<platform::Window> window;
};

}  // namespace caltest
