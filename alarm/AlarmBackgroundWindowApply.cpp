// The banner editor's image choice, Reset and Apply, the stored JPEG and the
// ratio titles of the notification.

#include "alarm/AlarmBackgroundWindow.h"

#include "alarm/AlarmManager.h"
#include "core/ColorText.h"
#include "core/Fatal.h"
#include "core/Paths.h"
#include "platform/sys/Files.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace alarms {

namespace {

// An outline at or below this is none.
constexpr double STROKE_STORED_MIN = 0.01;
// Ratios within this of a listed one carry its title.
constexpr double RATIO_MATCH = 0.01;

std::string bannerImageFile() { return core::ALARM_BG_DIR() + "/" + BANNER_IMAGE_NAME; }

}  // namespace

// ---- Helpers ------------------------------------------------------------------------

std::optional<std::vector<std::uint8_t>> AlarmBackgroundWindow::jpegData(const platform::Image& image,
                                                                         double maxWidth) {
    const int pw = image.pixelWidth(), ph = image.pixelHeight();
    if (image.isNull() || pw <= 0 || ph <= 0) return std::nullopt;
    // Never enlarged; whole pixels, cut.
    const double s = std::min(1.0, maxWidth / pw);
    const int w = int(pw * s), h = int(ph * s);
    if (w <= 0 || h <= 0) return std::nullopt;
    const platform::Image scaled = (w == pw && h == ph) ? image : image.scaledToPixels(w, h);
    std::vector<std::uint8_t> data = scaled.jpegData(BANNER_JPEG_QUALITY);
    if (data.empty()) return std::nullopt;
    return data;
}

std::string AlarmBackgroundWindow::ratioTitle(double ratio) {
    for (const auto& entry : core::ALARM_BG_RATIOS)
        if (std::abs(entry.ratio - ratio) < RATIO_MATCH) return std::string(entry.title);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f:1", ratio);
    return buf;
}

// ---- Choosing an image ------------------------------------------------------------------

void AlarmBackgroundWindow::pickImage() {
    auto panel = platform::OpenPanel::make();
    panel->canChooseFiles = true;
    panel->canChooseDirectories = false;
    panel->allowsMultipleSelection = false;
    panel->allowedExtensions = BANNER_IMAGE_TYPES;
    panel->title = PICK_IMAGE_TITLE;
    panel->beginSheet(window, [weak = weak_from_this(), panel](platform::ModalResponse response) {
        auto self = weak.lock();
        if (!self || response != platform::ModalResponse::OK) return;
        auto url = panel->url();
        if (!url) return;
        // Anything the user picked may be no image, or far too large a one:
        // then the stage stays as it was, and the user is told why.
        const platform::ImageReadResult read = readBannerImage(*url);
        if (read.image.isNull()) {
            self->refuseImage(*url, read);
            return;
        }
        self->stage->setImage(read.image);
        self->stage->setBgColor(self->colorWell->color());
        self->refreshPreview();
    });
}

void AlarmBackgroundWindow::refuseImage(const std::string& path, const platform::ImageReadResult& read) {
    platform::Application::shared().beep();
    auto h = host.lock();
    if (!h) return;
    using Failure = platform::ImageReadFailure;
    char reason[256];
    switch (read.failure.value_or(Failure::Damaged)) {
    case Failure::Unreadable: std::snprintf(reason, sizeof reason, "%s", IMAGE_REFUSED_UNREADABLE); break;
    case Failure::FileTooLarge:
        std::snprintf(reason, sizeof reason, IMAGE_REFUSED_FILE_TOO_LARGE, BANNER_IMAGE_MAX_BYTES >> 20);
        break;
    case Failure::NotAnImage: std::snprintf(reason, sizeof reason, "%s", IMAGE_REFUSED_NOT_AN_IMAGE); break;
    case Failure::TooLarge:
        std::snprintf(reason, sizeof reason, IMAGE_REFUSED_TOO_LARGE, read.pictureSize.width, read.pictureSize.height);
        break;
    case Failure::Damaged: std::snprintf(reason, sizeof reason, "%s", IMAGE_REFUSED_DAMAGED); break;
    }
    const std::size_t slash = path.rfind('/');
    h->notify(IMAGE_REFUSED_TITLE, (slash == std::string::npos ? path : path.substr(slash + 1)) + " · " + reason);
}

// ---- Reset ---------------------------------------------------------------------------------

void AlarmBackgroundWindow::resetImage() {
    if (!stage || !colorWell) core::fatal("AlarmBackgroundWindow::resetImage", "the editor is not built");
    // 1. The colour alone on the stage.
    stage->setImage({});
    // 2. The image fields saved at once.
    if (auto h = host.lock()) {
        core::AppState& s = h->state;
        s.alarmBgImage.reset();
        s.alarmBgCrop.reset();
        s.alarmBgMode.reset();
        s.alarmBgRatio = curRatio;
        if (!s.alarmBgColorHex) s.alarmBgColorHex = core::hexString(colorWell->color());
        s.save();
        AlarmManager::shared().loadBannerBackground(s);
    }
    // 3. The stored image goes (nothing there is no failure).
    platform::files::remove(bannerImageFile());
}

// ---- Apply ---------------------------------------------------------------------------------

void AlarmBackgroundWindow::applyAndClose() {
    // 1. Without the host nothing can be saved.
    auto h = host.lock();
    if (!h) {
        closeWindow();
        return;
    }
    if (!stage || !colorWell || !fontSlider || !fontColorWell || !strokeSlider || !strokeColorWell ||
        !fontFacePopup || !posPad || !subGapField || !subColorWell)
        core::fatal("AlarmBackgroundWindow::applyAndClose", "the editor is not built");

    // 2. Every banner setting, in the state's order.
    core::AppState& s = h->state;
    s.alarmBgColorHex = core::hexString(colorWell->color());
    s.alarmBgRatio = curRatio;
    s.alarmTextSize = fontSlider->doubleValue();
    s.alarmTextColorHex = core::hexString(fontColorWell->color());
    const double stroke = strokeSlider->doubleValue();
    s.alarmTextStroke = stroke > STROKE_STORED_MIN ? std::optional<double>(stroke) : std::nullopt;
    s.alarmTextStrokeColorHex = core::hexString(strokeColorWell->color());
    const platform::MenuItem* font = fontFacePopup->selectedItem();
    if (font && !font->representedObject.empty())
        s.alarmTextFont = font->representedObject;
    else
        s.alarmTextFont.reset();
    s.alarmTextPosX = posPad->posX();
    s.alarmTextPosY = posPad->posY();
    if (subGapTouched) {
        const double g = subGapField->doubleValue();
        s.alarmSubGap = std::isfinite(g) ? std::clamp(g, 0.0, SUB_GAP_MAX) : 0.0;
    } else {
        s.alarmSubGap.reset();
    }
    if (subColorTouched)
        s.alarmSubColorHex = core::hexString(subColorWell->color());
    else
        s.alarmSubColorHex.reset();

    // 3. The background image: stored as a JPEG, and named in the state only
    //    once the file is in place. An image that cannot be stored leaves the
    //    earlier image fields (and file) as they were.
    bool imageNotSaved = false;
    const auto crop = stage->cropInfo();
    if (stage->hasImage() && crop) {
        platform::files::createDirectories(core::ALARM_BG_DIR());
        const auto data = jpegData(stage->image(), BANNER_JPEG_MAX_WIDTH);
        // A link at the image's name is replaced, never written through.
        if (data && platform::files::writeAtomic(bannerImageFile(), std::string(data->begin(), data->end()),
                                                 platform::files::Links::Replace)) {
            s.alarmBgImage = BANNER_IMAGE_NAME;
            s.alarmBgCrop = crop->crop;
            s.alarmBgMode = crop->mode;
        } else {
            imageNotSaved = true;
        }
    } else {
        // A plain colour: an earlier image file stays on disk.
        s.alarmBgImage.reset();
        s.alarmBgCrop.reset();
        s.alarmBgMode.reset();
    }

    // 4-6. Saved, taken by the engine, shown by the panel.
    s.save();
    AlarmManager::shared().loadBannerBackground(s);
    if (h->hasPopoverView()) h->popoverView()->refresh();

    // 7. What was applied.
    char size[32];
    std::snprintf(size, sizeof size, "%.0f", std::round(fontSlider->doubleValue()));
    std::string body = "比例 " + ratioTitle(curRatio) + " · 字号 " + size + "pt";
    if (imageNotSaved)
        body += APPLY_NOTE_IMAGE_NOT_SAVED;
    else
        body += stage->hasImage() ? APPLY_NOTE_IMAGE : APPLY_NOTE_COLOR;
    h->notify(APPLY_NOTE_TITLE, body);

    // 8.
    closeWindow();
}

}  // namespace alarms
