#pragma once
// PopoverView: the panel inside the status item's popover, PW = 820 points
// wide: a top bar and three columns below it.
//
// The panel never updates its layout in place: build() removes every subview
// and creates the whole content again from the controller's current state,
// then the layout pass gives the panel the height its content needs. Controls
// are placed in build coordinates (bottom-left origin, the panel taken as H0
// tall) and the layout pass moves them all together.
//
// Created once by the controller (PopoverView::create) and kept for the life
// of the application; it holds the controller weakly. Main thread only.

#include "core/AppState.h"
#include "core/ControllerViews.h"
#include "core/PopoverController.h"
#include "platform/ui/Color.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Fields.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace controls {
class MonthCalendarView;
class ColorWheelView;
class RotaryClockView;
}  // namespace controls

namespace panel {

// One line of the about box, shown enlarged by the notice window.
struct NoticeItem {
    std::string text;
    bool bold = false;
    double alpha = 1;
};

// The values one build computes and its sections share. They live only
// during that build.
struct BuildGeometry {
    double colW = 0;   // column width
    double topY = 0;   // centre line of the top bar
    // Cursors of the left, middle and right columns; they only move down.
    double leftY = 0;
    double midY = 0;
    double rightY = 0;
    // Bottom edge of the system monitor; the countdown buttons sit on it.
    double monY = 0;
    // The monitor's height once this build has laid it out at the column's
    // width (it is not built twice for one panel build).
    std::optional<double> monitorH;
    // The contact block's bold font size and line heights, from the fit of
    // the website's address to the column width; `reserve` sizes the about box.
    double contactFontSize = 0;
    double lineH = 0;
    double blockH = 0;
    double reserve = 0;
    // x of column i (0 left, 1 middle, 2 right).
    double colX(int i) const { return 16 + i * (colW + 14); }
};

class PopoverView : public core::PopoverPanelView, public platform::WindowDelegate {
    struct Token {};

public:
    // The two colours of the countdown's start button, made once on first use.
    struct CDColor {
        static const platform::Color& go();      // no countdown active
        static const platform::Color& pause();   // a countdown runs or is paused
    };
    // The notice window: a borderless panel that can still take the keyboard
    // (text selection, its close button).
    class KeyablePanel : public platform::Panel {
    public:
        using platform::Panel::Panel;
        bool canBecomeKey() const override { return true; }
    };

    // Panel width and the height every build starts from.
    static constexpr double PW = 820;
    static constexpr double H0 = 1000;
    // The layout pass keeps this much room above and below the content.
    static constexpr double TOP_MARGIN = 12;
    static constexpr double BOTTOM_MARGIN = 14;
    // Side of the countdown's square stop button and its gap to the start button.
    static constexpr double stopBtnSize = 30;
    static constexpr double stopBtnGap = 10;

    // The only way to make a panel: frame (0, 0, PW, H0), the controller held
    // weakly, then build().
    static std::shared_ptr<PopoverView> create(const std::shared_ptr<core::PopoverController>& appDel);
    PopoverView(Token, const std::shared_ptr<core::PopoverController>& appDel);
    ~PopoverView() override;

    // --- Fields ----------------------------------------------------------
    // A control field holds the control the last build created (empty before
    // the first build). The other fields survive rebuilds.
    std::weak_ptr<core::PopoverController> appDel;
    std::shared_ptr<platform::TextField> dayLabel;
    std::shared_ptr<platform::View> colorSwatch;
    std::shared_ptr<controls::MonthCalendarView> calendarView;
    std::shared_ptr<platform::Slider> timeSlider;
    std::shared_ptr<platform::TextField> timeLabel;
    std::shared_ptr<platform::TextField> nextTimeHint;
    std::shared_ptr<platform::TextField> topHint;
    std::shared_ptr<platform::TextField> statLabel;
    double displayMonth = 0;  // instant; the month the calendar shows
    std::optional<double> tempSelectedDate;
    std::shared_ptr<platform::TextField> midDateLabel;
    std::shared_ptr<platform::Button> startBtn;
    double calFullWidth = 0;
    std::shared_ptr<platform::Button> stopBtn;
    std::shared_ptr<platform::TextField> pickHintLabel;
    std::shared_ptr<platform::Switch> launchAtLoginSwitch;
    // colorWheelVisible: in core::PopoverPanelView.
    std::shared_ptr<controls::ColorWheelView> colorWheel;
    std::shared_ptr<platform::Slider> colorBrightnessSlider;
    std::shared_ptr<platform::TextField> colorHexField;
    std::shared_ptr<platform::PopUpButton> displaySleepPopup;
    std::shared_ptr<platform::Button> displaySleepRestoreBtn;
    std::shared_ptr<platform::TextField> displaySleepCustomField;
    std::shared_ptr<platform::TextField> alarmCountdown;
    std::shared_ptr<platform::TextField> alarmMinutesField;
    std::shared_ptr<platform::Button> alarmStartBtn;
    std::shared_ptr<platform::Button> alarmPauseBtn;
    std::shared_ptr<platform::Button> alarmStopBtn;
    std::shared_ptr<controls::RotaryClockView> alarmDial;
    std::shared_ptr<platform::TextField> alarmMessageField;
    std::shared_ptr<platform::ImageView> alarmVolumeIcon;
    std::shared_ptr<platform::TextField> alarmVolPct;
    std::shared_ptr<platform::PopUpButton> alarmSoundPopup;
    std::shared_ptr<platform::Button> alarmDeleteBtn;
    std::string alarmMinutesText = "25";
    std::shared_ptr<platform::Panel> noticePanel;
    std::optional<std::vector<NoticeItem>> noticeItems;
    // lockedHeight: in core::PopoverPanelView.

    // --- Build cycle -------------------------------------------------------

    // Recreates the whole content from the controller's current state and
    // runs the layout pass.
    void build();
    // Rebuilds (before every opening of the popover, after the reset, ...).
    void refresh() override;
    // Build step 13: gives the panel the height its content needs (at least
    // lockedHeight) and moves every subview, hidden ones included, so the
    // content ends TOP_MARGIN below the top.
    void layoutPass();
    // The notice window, as the controller and the outside-click rules see it.
    platform::Window* noticeWindow() const override { return noticePanel.get(); }
    // The message field's live text, for the banner editor's preview.
    std::string liveAlarmMessage() const override {
        return alarmMessageField ? alarmMessageField->stringValue() : std::string();
    }
    void closeNoticePanel() override;

    // --- Shared helpers ----------------------------------------------------

    // HSB brightness (0...1) of a colour.
    static double brightnessFrom(const platform::Color& color);
    // A white, non-template image of the symbol `name` at `size` points; a
    // white pause (two bars) or play (triangle) shape when there is no such
    // symbol.
    static platform::Image whiteSymbolImage(const std::string& name, double size);
    // The button's title in the system font of `size`, semibold, white, centred.
    static void setWhiteTitle(platform::Button& button, const std::string& title, double size = 12);
    // The button's title in the system font of `size` and `weight`, in
    // `color`, centred.
    static void whiteTitle(platform::Button& button, const std::string& title, double size = 12,
                           platform::FontWeight weight = platform::FontWeight::Semibold,
                           const platform::Color& color = platform::Color::white());

    // --- Top bar and global commands (TopBar.cpp) ----------------------------

    // Writes topHint (the plan's status) and statLabel (the time left) from
    // the current state. Nothing before the first build.
    void updateHint();
    // Closes the popover and ends the application (nothing without a controller).
    void quitApp();
    // After a warning: runs the check script with "--now".
    void restartNow();
    // Saves the switch's position and installs or removes the login agent.
    void toggleLaunchAtLogin();
    // After a warning: disable script, agents, alarm and banner folders, the
    // alarm engine, the default state, rebuild, repaint, notification.
    void globalReset();

    // --- Restart interval and time (IntervalTimeSection.cpp) ----------------

    // The interval slider's action: stores the days, recomputes the next
    // restart from now, saves, syncTimeUI().
    void intervalChanged(platform::Control& sender);
    // The time slider's action: snaps it to its half-hour step, stores the
    // time, recomputes from now, saves, syncTimeUI().
    void timeChanged(platform::Control& sender);
    // Brings the middle column's texts, the time slider, the calendar, the
    // right column's date and marquee, the top hint and the status item in
    // line with the state.
    void syncTimeUI();

    // --- Restart countdown and calendar (CountdownSection.cpp) -------------

    // "距重启 N 天" / "... 小时" / "... 分", "即将重启", or "未启动".
    std::string daysUntilRestartDesc() const;
    // A tapped calendar day: picked (not saved), shown, the calendar moved to it.
    void selectDate(double date);
    // "yyyy/MM/dd" of the picked day, else of the stored start day, else of today.
    std::string selectedOrStartDesc() const;
    // The start button: begins, pauses or resumes the countdown.
    void startSchedule();
    void beginCountdown();
    void pauseCountdown();
    void resumeCountdown();
    // The stop button: back to idle; the plan and the restart agent stay.
    void stopCountdown();
    // Start button width and title, stop button, hint line for the state.
    void updateCountdownButtons();
    // Bezel colour and icon title of the start button for a state.
    static void setCountdownTitle(platform::Button& button, bool paused, bool active);
    // The symbol and the title side by side in one white image, the
    // button's only content.
    static void setIconTitle(platform::Button& button, const std::string& title, const std::string& symbol,
                             double size = 13);
    // Start of the day the marquee runs to: the picked day, else the next
    // restart, else the stored start day.
    std::optional<double> countdownTargetDay() const;
    // Height of the calendar hanging from `calendarTop` down to 10 points
    // above the countdown buttons at `buttonsY`, never less than 160.
    static double calendarFillHeight(double calendarTop, double buttonsY);
    // Hands the countdown to the calendar's marquee.
    void syncMarquee();
    // The start day in large type, then the marquee.
    void syncDateUI();

    // --- Accent colour (AccentColorSection.cpp) --------------------------------

    // Opens or closes the colour box (the swatch's button).
    void toggleColorWheel();
    // Closes the colour box ("完成").
    void collapseColorWheel();
    // Rebuilds at the natural height and fits the popover to it.
    void relayoutWithSizeChange();
    // Saves `color` as the accent colour, repaints the status item and the
    // swatch; rebuilds nothing.
    void applyColorToIconOnly(const platform::Color& color);
    // The brightness slider's action.
    void colorBrightnessChanged(platform::Slider& slider);
    // The colour text field's Return or end of editing: a colour text is
    // applied as the wheel's pick would be; anything else beeps and the field
    // shows the colour in effect again.
    void colorHexEntered(platform::TextField& field);

    // --- About box, contact block, notice window (AboutSection.cpp,
    //     NoticeWindow.cpp) -----------------------------------------------------

    // Shows the about text enlarged in a window centred on the popover.
    void openNoticeWindow();
    // Closes the notice window, if one is open.
    void closeNoticeWindow();
    // The notice window is closing (the panel is its delegate).
    void windowWillClose(platform::Window& window) override;
    // Opens the maker's website in the default browser.
    void openWebsite();

    // --- Build steps of the sections above (build() runs them in order) -------

    // Step 4: notice, quit, restart-now, launch at login, reset, status line.
    void buildTopBar(const BuildGeometry& g, const core::AppState& state);
    // Step 6: the contact font and line heights.
    void fitContactFont(BuildGeometry& g);
    // Step 8, last section of the left column: the about box at g.leftY.
    void buildAboutBox(BuildGeometry& g);
    // Step 9, after the restart rows: the icon colour row at g.midY.
    void buildColorRow(BuildGeometry& g, const core::AppState& state);
    // Step 10 while colorWheelVisible: the colour box below the colour row.
    void buildColorBox(BuildGeometry& g, const core::AppState& state);
    // Step 10 otherwise: the contact block above the system monitor, when
    // there is room for it.
    void buildContactBlock(core::PopoverController& controller, BuildGeometry& g);

    // --- Alarm section (AlarmSection.cpp) ----------------------------------

    // Seconds of a typed duration: "H:M" (hours and minutes), else minutes,
    // with "分钟" or "分" allowed. 0 for an empty or unreadable text, a
    // negative or non-finite result, and one above MAX_ALARM_SECONDS.
    static double parseAlarmDuration(const std::string& text);
    static constexpr double MAX_ALARM_SECONDS = 1e9;
    // Minutes as a whole number when within 0.01 of one, else with one decimal.
    static std::string fmtMinutes(double minutes);
    // Start (button and Return in the minutes field), pause/resume, stop.
    void alarmStart();
    void alarmPause();
    void alarmStop();
    // The sound pop-up's choice: given to the engine, saved, previewed.
    void alarmSoundChanged(platform::PopUpButton& popup);
    // Opens the banner editor.
    void chooseAlarmBackground();
    // The volume slider, released: given to the engine, saved, previewed.
    void alarmVolumeChanged(platform::Slider& slider);
    // "静音", or the volume as a whole percentage.
    static std::string volPctText(float volume);
    // The speaker symbol's name for a volume, and the icon showing it.
    static std::string volumeSymbolName(float volume);
    void updateVolumeIcon(float volume);
    // The message field's text, trimmed, to the state and the engine.
    void alarmMessageChanged();
    // End of editing of a text field: only the message field's counts.
    void controlTextDidEndEditing(platform::TextField& field);
    // Shows the engine's state (its onUpdate forwards here).
    void syncAlarmUI(double remaining, bool running, bool paused);
    // The idle text after a dial change (nothing while a countdown exists).
    void refreshAlarmIdleLabel();

    // --- Alarm sound files (AlarmSoundFiles.cpp) -------------------------------

    // Enables the delete button exactly while an imported sound is chosen.
    void updateDeleteBtnState();
    // The file dialog (modeless); the chosen file is imported.
    void alarmChooseFile();
    // Deletes the chosen imported sound (a system sound only beeps).
    void alarmDeleteSound();

    // --- Display sleep (DisplaySleepSection.cpp) -------------------------------

    void displaySleepPopupChanged();
    void displaySleepCustomChanged();
    void displaySleepApply();
    void displaySleepRestore();
    void syncDisplaySleepUI();

private:
    // The owning controller; its absence is a programming error.
    core::PopoverController& controller() const;
    // A control action calling `method` on this panel while it exists.
    std::function<void()> action(void (PopoverView::*method)());
    platform::Control::Action senderAction(void (PopoverView::*method)(platform::Control&));

    // Build steps of the sections.
    void buildIntervalTimeRows(BuildGeometry& g, const core::AppState& state);
    void buildCountdownColumn(BuildGeometry& g, const core::AppState& state);

    static double startOfMonth(double date);
    void applyCountdownChange(const std::string& title, const std::string& body);
    std::string countdownTargetDayDesc() const;

    // Sets the system monitor's frame to the middle column's x and width,
    // builds it and returns the height it took (once per panel build).
    double measureSystemMonitor(core::PopoverController& controller, BuildGeometry& g);

    // Build step 7: the engine's volume and banner from the saved state.
    void loadAlarmEngineSettings(const core::AppState& state);
    // Build step 8: the alarm and display-sleep sections, from the top of the
    // left column down; each lowers g.leftY.
    void buildAlarmSection(core::PopoverController& controller, BuildGeometry& g);
    void buildDisplaySleepSection(core::PopoverController& controller, BuildGeometry& g);
    // Copies the file into the alarm folder under a free name and chooses it.
    void importAlarmFile(const std::string& path);
    // Refills the sound pop-up from the folder (the selection is not kept).
    void rebuildSoundPopup();
    // The sound list: the system sounds, then (when there are any) a
    // separator and the engine's imported sounds, one item per title.
    static void fillSoundList(platform::PopUpButton& popup);
    std::weak_ptr<PopoverView> weakPanel();

    // Places the system monitor one column wide in the middle column, 18
    // points below the last middle-column row or lower, its bottom on the
    // left column's cursor at the lowest; sets g.monY.
    void placeSystemMonitor(core::PopoverController& controller, BuildGeometry& g);
};

}  // namespace panel
