#pragma once
// AlarmBackgroundWindow: the banner editor, a floating panel in which the user
// sets the alarm banner's ratio, background colour or cropped image, title
// size, colours, outline, font, text position and the sub line's gap and
// colour, with a live preview on the crop stage. Nothing is saved until Reset
// (the image fields, at once) or Apply (everything, then the editor closes).
//
// At most one editor exists (`shared`); present() opens it or brings it to the
// front. While it is open the popover it came from is application-defined (it
// does not close by itself) and the application delegate leaves the popover
// open on outside clicks (isOpen). Closing restores the popover's behaviour.
//
// Where it is implemented: lifetime in AlarmBackgroundWindow.cpp, the
// construction in AlarmBackgroundWindowBuild.cpp, the preview, layout and
// control handlers in AlarmBackgroundWindowPreview.cpp, the image, Reset and
// Apply in AlarmBackgroundWindowApply.cpp. Main thread only.

#include "alarm/AlarmManager.h"
#include "alarm/BannerCropStage.h"
#include "alarm/TextPositionPad.h"
#include "alarm/WheelColorWell.h"
#include "core/PopoverController.h"
#include "platform/ui/Color.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Popover.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace alarms {

// ---- Texts -------------------------------------------------------------------------

inline constexpr const char* EDITOR_TITLE = "闹铃提示框背景";
inline constexpr const char* EDITOR_HEADING = "🖼 提示框背景与文字（比例、字号与到点弹框一致）";
inline constexpr const char* FONT_OPTION_SYSTEM = "系统默认（系统粗体）";
inline constexpr const char* PREVIEW_SUB_SAMPLE = "已计时 25:00 · 点击此框关闭提示并停止铃声";
inline constexpr const char* PICK_IMAGE_TITLE = "选择提示框背景图";
inline constexpr const char* BANNER_IMAGE_NAME = "alarm_bg.jpg";
inline constexpr const char* APPLY_NOTE_TITLE = "✅ 提示框已更新";
inline constexpr const char* APPLY_NOTE_IMAGE = " · 自定义背景图";
inline constexpr const char* APPLY_NOTE_COLOR = " · 纯色背景";
// The body's end when the chosen image could not be stored: the banner keeps
// its earlier background.
inline constexpr const char* APPLY_NOTE_IMAGE_NOT_SAVED = " · 背景图未能保存";

// A chosen image that cannot be used: the beep, and a notification with this
// title whose body is the file's name, " · " and the reason.
inline constexpr const char* IMAGE_REFUSED_TITLE = "⚠️ 无法使用这张图片";
inline constexpr const char* IMAGE_REFUSED_UNREADABLE = "无法读取该文件";
inline constexpr const char* IMAGE_REFUSED_FILE_TOO_LARGE = "文件超过 %zu MB";
inline constexpr const char* IMAGE_REFUSED_NOT_AN_IMAGE = "不是可读取的图片格式（可用 PNG、JPEG、GIF、BMP、TIFF、WebP）";
inline constexpr const char* IMAGE_REFUSED_TOO_LARGE = "图片过大（%.0f×%.0f 像素）";
inline constexpr const char* IMAGE_REFUSED_DAMAGED = "图片数据已损坏，无法解码";

// The extensions the open panel offers ("heic" only where an image plugin reads it).
inline const std::vector<std::string> BANNER_IMAGE_TYPES = {"png", "jpg", "jpeg", "heic", "tiff", "gif", "bmp", "webp"};
// The stored banner image: at most BANNER_JPEG_MAX_WIDTH pixels wide
// (BannerCropStage.h), this JPEG quality.
inline constexpr double BANNER_JPEG_QUALITY = 0.9;

// Limits of the controls. The banner itself takes stored numbers beyond
// them (AlarmManager::loadBannerBackground); the controls show such a number
// at their nearest end.
inline constexpr double EDITOR_DEFAULT_TEXT_SIZE = 16;
inline constexpr double TEXT_SIZE_MIN = 8;
inline constexpr double TEXT_SIZE_LIMIT_MIN = 9;
inline constexpr double TEXT_SIZE_LIMIT_MAX = 100;
inline constexpr double STROKE_MAX = 50;
inline constexpr double SUB_GAP_MAX = 60;

class AlarmBackgroundWindow : public platform::WindowDelegate,
                              public std::enable_shared_from_this<AlarmBackgroundWindow> {
public:
    // One font face offered in the font pop-up.
    struct FontOption {
        std::string label;
        std::string name;  // "" for the bold system font
        friend bool operator==(const FontOption&, const FontOption&) = default;
    };

    // ---- Type-level --------------------------------------------------------------
    // Brings the open editor to the front (the new host is not taken), or opens
    // a new one for `host`: built from the saved state, centred, shown as key.
    static void present(const std::shared_ptr<core::PopoverController>& host);
    // An editor exists and its panel is visible.
    static bool isOpen();
    // The open editor, or null.
    static std::shared_ptr<AlarmBackgroundWindow> shared();
    // The faces offered: the system default first, then every installed
    // family in the font manager's order, but those whose name begins with ".".
    static std::vector<FontOption> FONT_OPTIONS();
    static std::vector<FontOption> fontOptionsFor(const std::vector<std::string>& families);
    // The JPEG of an image at most `maxWidth` pixels wide (never enlarged),
    // quality 0.9; none for an empty image or when encoding fails.
    static std::optional<std::vector<std::uint8_t>> jpegData(const platform::Image& image, double maxWidth);
    // A ratio's title in ALARM_BG_RATIOS ("6:1", ...; within 0.01), else "%.2f:1".
    static std::string ratioTitle(double ratio);
    // The stage height for a ratio (ratio within 1.05 and up, at least 64) and
    // the panel's content height for a stage height (248 more).
    static double stageHeight(double ratio);
    static double contentHeight(double stageH);
    // The ratio of ALARM_BG_RATIOS within 0.01 of a stored one, else 6.
    static double snappedRatio(std::optional<double> stored);

    // An editor with no panel; only present() makes one that is shown.
    AlarmBackgroundWindow() = default;
    ~AlarmBackgroundWindow() override;

    // ---- Lifetime ------------------------------------------------------------------
    // Takes the panel off the screen and closes it (windowWillClose follows).
    void closeWindow();
    // The panel is closing: the colour-panel observation ends, the host's
    // popover gets its earlier behaviour back, and the editor is no longer
    // the open one (it is released once the current event is done).
    void windowWillClose(platform::Window&) override;

    // ---- Preview and layout (AlarmBackgroundWindowPreview.cpp) ----------------------
    // The message the preview and the limits use: the panel's live message,
    // else the saved one, trimmed.
    std::string currentMessage() const;
    void refreshPreview();
    void layoutAll(double H, double stageH);
    void syncLimits();
    void updateRecommend();
    // Control handlers.
    void textStyleChanged();
    void subGapChanged();
    void subColorChanged();
    void controlTextDidChange(platform::TextField& field);
    void colorPanelChanged(const platform::Color& c);
    void ratioChanged();
    void colorChanged();

    // ---- Image, Reset and Apply (AlarmBackgroundWindowApply.cpp) ----------------------
    void pickImage();
    // The chosen file `path` gave no image: the beep and the notification.
    void refuseImage(const std::string& path, const platform::ImageReadResult& read);
    void resetImage();
    void applyAndClose();

    // ---- Fields ---------------------------------------------------------------------
    std::weak_ptr<core::PopoverController> host;
    std::shared_ptr<platform::Panel> window;
    std::shared_ptr<platform::View> root;
    std::shared_ptr<BannerCropStage> stage;
    std::shared_ptr<WheelColorWell> colorWell;
    std::shared_ptr<platform::Button> applyBtn;
    std::shared_ptr<platform::SegmentedControl> seg;
    std::shared_ptr<platform::TextField> titleLabel;
    std::shared_ptr<platform::TextField> ratioLabel;
    std::shared_ptr<platform::TextField> recLabel;
    std::shared_ptr<platform::TextField> fontLabel;
    std::shared_ptr<platform::Slider> fontSlider;
    std::shared_ptr<platform::TextField> fontValue;
    std::shared_ptr<platform::TextField> fontColorLabel;
    std::shared_ptr<WheelColorWell> fontColorWell;
    std::shared_ptr<platform::TextField> strokeLabel;
    std::shared_ptr<platform::Slider> strokeSlider;
    std::shared_ptr<platform::TextField> strokeValue;
    std::shared_ptr<platform::TextField> strokeColorLabel;
    std::shared_ptr<WheelColorWell> strokeColorWell;
    std::shared_ptr<platform::TextField> subGapLabel;
    std::shared_ptr<platform::TextField> subGapField;
    std::shared_ptr<platform::Stepper> subGapStepper;
    std::shared_ptr<platform::TextField> subColorLabel;
    std::shared_ptr<WheelColorWell> subColorWell;
    std::shared_ptr<platform::TextField> fontFaceLabel;
    std::shared_ptr<platform::PopUpButton> fontFacePopup;
    std::shared_ptr<TextPositionPad> posPad;
    platform::PopoverBehavior prevBehavior = platform::PopoverBehavior::Transient;
    bool subGapTouched = false;
    bool subColorTouched = false;
    double curRatio = 6;
    static constexpr double winW = 540;
    static constexpr double stageW = 480;
    static constexpr double stageY = 58;

private:
    // Creates the panel and every control from the saved state (once, by present).
    void build();
    // A control action that reaches this editor while it exists.
    std::function<void()> action(void (AlarmBackgroundWindow::*handler)());

    int colorObserver_ = 0;
    static std::shared_ptr<AlarmBackgroundWindow>& sharedSlot();
};

}  // namespace alarms
