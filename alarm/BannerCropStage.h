#pragma once
// BannerCropStage: the stage of the banner editor. It shows the banner's
// background at preview size, lets the user place the background image by
// dragging (pan), the scroll wheel (zoom) and a double click (back to
// cover-fitted and centred), and previews the banner's title and sub line on
// top, by the banner's own drawing rules (AlarmBannerView.h).
//
// The visible part of the image is reported as a crop rectangle [x, y, w, h]
// in fractions of the image (origin bottom left) and a fit mode (0 cover,
// 1 contain); the banner draws a stored crop by the same conventions, so what
// the stage shows on Apply is what the alert shows.
//
// Coordinates are bottom-left, y up. The stage is made in code only, with its
// frame constructor. Main thread only.

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace alarms {

// The stage's hint while it has neither an image nor a preview text.
inline constexpr const char* STAGE_HINT = "点下方「选择图片」加背景图，或直接挑个背景色";
inline constexpr double STAGE_CORNER_RADIUS = 10;

// Background images. A file is read only when it is a regular file of at most
// BANNER_IMAGE_MAX_BYTES holding a picture of at most BANNER_IMAGE_MAX_PIXELS
// (and within what the platform may decode, platform::Image::readFile), so no
// file can exhaust the memory; a file whose data is damaged or cut short is
// refused. The image is read scaled down to what the stored banner image can
// use: at most BANNER_JPEG_MAX_WIDTH pixels wide (the width Apply stores), so
// Apply stores it as read. Only a picture whose stored width would still hold
// more than BANNER_IMAGE_FIT_PIXELS pixels (a portrait of 1:8 at that width,
// 82 MB of pixels) is scaled further, to that many. Crops are fractions of the
// image, so they hold for the scaled image as for the whole picture.
inline constexpr std::int64_t BANNER_IMAGE_MAX_PIXELS = 300'000'000;
inline constexpr std::size_t BANNER_IMAGE_MAX_BYTES = std::size_t(256) << 20;
inline constexpr double BANNER_JPEG_MAX_WIDTH = 1600;
inline constexpr std::int64_t BANNER_IMAGE_FIT_PIXELS = 1600 * 12800;

// Reads a background image within those limits; a null image and the reason
// when the file is missing, not a regular file, too large or not an image.
platform::ImageReadResult readBannerImage(const std::string& path,
                                            std::int64_t maxPixels = BANNER_IMAGE_MAX_PIXELS);

// The visible part of the stage's image.
struct StageCrop {
    std::vector<double> crop;  // x, y, w, h fractions, origin bottom left
    int64_t mode = 0;          // 0 cover, 1 contain
};

class BannerCropStage : public platform::View {
public:
    explicit BannerCropStage(const platform::Rect& frame);

    // ---- Fields (each setter marks the stage for redrawing) -----------------
    const platform::Image& image() const { return image_; }
    // Places the image afresh: cover-fitted and centred (resetView).
    void setImage(const platform::Image& img);
    // Whether there is an image with a width and a height above 0. An image of
    // zero width or height is no image anywhere on the stage.
    bool hasImage() const;
    const platform::Color& bgColor() const { return bgColor_; }
    void setBgColor(const platform::Color& c);

    // Called after each pan step, each zoom that changed the scale and each
    // double-click reset; setters, resetView and restore never call it.
    std::function<void()> onEdit;

    // The preview, in stage points.
    const std::string& previewTitle() const { return previewTitle_; }
    void setPreviewTitle(const std::string& t);
    const std::string& previewSub() const { return previewSub_; }
    void setPreviewSub(const std::string& t);
    double previewFont() const { return previewFont_; }
    void setPreviewFont(double f);
    const platform::Color& previewColor() const { return previewColor_; }
    void setPreviewColor(const platform::Color& c);
    double previewStroke() const { return previewStroke_; }
    void setPreviewStroke(double s);
    const platform::Color& previewStrokeColor() const { return previewStrokeColor_; }
    void setPreviewStrokeColor(const platform::Color& c);
    const std::optional<std::string>& previewFontName() const { return previewFontName_; }
    void setPreviewFontName(const std::optional<std::string>& n);
    bool previewShowsIcon() const { return previewShowsIcon_; }
    void setPreviewShowsIcon(bool b);
    double previewPosX() const { return previewPosX_; }
    void setPreviewPosX(double x);
    double previewPosY() const { return previewPosY_; }
    void setPreviewPosY(double y);
    std::optional<double> previewSubGap() const { return previewSubGap_; }
    void setPreviewSubGap(std::optional<double> g);
    const std::optional<platform::Color>& previewSubColor() const { return previewSubColor_; }
    void setPreviewSubColor(const std::optional<platform::Color>& c);

    // ---- Operations -----------------------------------------------------------
    // Cover-fitted and centred (scale 1 at the origin without an image).
    void resetView();
    // Places the image so that a stored crop fills the stage as the banner
    // shows it (mode 1 contain, any other cover). Ignored without an image and
    // for a crop that is not four finite fractions in 0...1 with a width and
    // a height above 0.001.
    void restore(const std::vector<double>& crop, int64_t mode);
    // The visible part of the image; none without an image.
    std::optional<StageCrop> cropInfo() const;
    // Scales the image about the stage's centre by `factor`, kept between half
    // the contain scale and three times the cover scale.
    void zoom(double factor);

    // ---- Derived values ----------------------------------------------------------
    double fw() const;  // bounds width, at least 1
    double fh() const;  // bounds height, at least 1
    double coverScale(platform::Size s) const;
    double containScale(platform::Size s) const;
    platform::Font previewFace() const;
    double imgScale() const { return imgScale_; }
    platform::Point offset() const { return offset_; }
    // Where the image is drawn: (offset, image size x imgScale).
    platform::Rect imageRect() const;
    bool isDragging() const { return dragging_; }

    // Where the preview text goes, as draw() places it.
    struct PreviewLayout {
        platform::Size title;     // measured with the outline when there is one
        double subSize = 0;       // sub line font size
        double gap = 0;           // between the sub line and the title
        bool showSub = false;
        double left = 0;          // left margin
        platform::Point titleAt;  // lower-left corners
        platform::Point subAt;
    };
    PreviewLayout previewLayout() const;
    // Whether draw() shows the preview text (and, over an image, the veil).
    bool showsPreviewText() const;

    // ---- Events ----------------------------------------------------------------
    void draw(platform::DrawContext& ctx) override;
    void mouseDown(const platform::MouseEvent& e) override;
    void mouseDragged(const platform::MouseEvent& e) override;
    void mouseUp(const platform::MouseEvent& e) override;
    void scrollWheel(const platform::MouseEvent& e) override;

private:
    void clampOffset();
    void drawPreviewText(platform::DrawContext& ctx) const;

    platform::Image image_;
    platform::Color bgColor_;
    std::string previewTitle_;
    std::string previewSub_;
    double previewFont_ = 0;
    platform::Color previewColor_ = platform::Color::white();
    double previewStroke_ = 0;
    platform::Color previewStrokeColor_ = platform::Color::black();
    std::optional<std::string> previewFontName_;
    bool previewShowsIcon_ = true;
    double previewPosX_ = 0;
    double previewPosY_ = 0;
    std::optional<double> previewSubGap_;
    std::optional<platform::Color> previewSubColor_;
    double imgScale_ = 1;
    platform::Point offset_;
    bool dragging_ = false;
    platform::Point lastPt_;
};

}  // namespace alarms
