// The banner editor's image choice, Reset and Apply: what reaches the state
// file field by field, the stored JPEG, the notification, the failure of the
// image write, images that are no images or far too large ones, and the
// engine's banner after Apply against the editor's preview.

#include "EditorFixture.h"

#include "alarm/AlarmBannerView.h"
#include "alarm/AlarmManager.h"
#include "core/ColorText.h"
#include "platform/sys/Notifications.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/SystemColors.h"
#include "support/ImageFiles.h"
#include "support/UiHarness.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

using namespace editortest;
using platform::Color;
using platform::Image;
using platform::Rect;

namespace {

// The value is set before the action is sent, so the control's action handler reads the new value,
// as it would after a user's drag.
void slide(platform::Slider& s, double v) {
    s.setDoubleValue(v);
    s.sendAction();
}

// Segment indices map to ratios as the notification cases show: 0 is 6:1, 1 is 4:1, 2 is 3:1, 3 is
// 2:1 and 4 is 16:9.
void chooseRatio(AlarmBackgroundWindow& e, int segment) {
    e.seg->setSelectedSegment(segment);
    e.seg->sendAction();
}

// The name matches the alarmBgImage value "alarm_bg.jpg" that Apply saves, so checks on this path
// and on the state field agree.
std::string bannerFile() { return core::ALARM_BG_DIR() + "/alarm_bg.jpg"; }

// The mean colour of a square of an image (pixels, bottom-left origin).
Color meanAt(const Image& img, int cx, int cy, int half = 3) {
    // These are sums over the square; they are divided by the count of pixels actually read, not
    // by the square's full area.
    double r = 0, g = 0, b = 0;
    int n = 0;
    // The square is (2 * half + 1) pixels on a side; the default half of 3 gives 7 x 7 = 49 pixels
    // around (cx, cy).
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x) {
            // Pixels outside the image are skipped, so a square at an edge averages fewer pixels
            // instead of reading out of range.
            if (x < 0 || y < 0 || x >= img.pixelWidth() || y >= img.pixelHeight()) continue;
            Color c = img.pixelColor(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    // n is zero only when the whole square lies outside the image; then a default Color is
    // returned rather than dividing by zero.
    return n ? Color(r / n, g / n, b / n) : Color();
}

}  // namespace

// EditorApply adds scripted open panels and engine cleanup to the editor fixture, so image choice,
// Apply and Reset run without a real dialog or a banner left over.
class EditorApply : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The editor's open panel answers from the queued answers in panels, and records each
        // panel it shows in panels->shown.
        panels = platform::ScriptedOpenPanels::install();
    }
    void TearDown() override {
        // The presenter is emptied before the base teardown, so no later test gets this test's
        // scripted panels.
        platform::OpenPanel::setPresenter({});
        // The engine is shared across tests; a banner left ringing by ringShortAlarm is dismissed
        // here so it can't carry into the next test.
        alarms::AlarmManager::shared().dismissAlert();
        EditorTest::TearDown();
    }
    // These are the notifications that reached the fixture's sink since it was last cleared;
    // several tests clear it per case.
    const std::vector<platform::UserNotification>& delivered() { return notes.sink->delivered; }
    // Picks `path` in the editor's open panel.
    void pick(AlarmBackgroundWindow& e, const std::string& path) {
        // The answer must be queued before pickImage, because pickImage shows the panel and takes
        // the next queued answer.
        panels->answers.push_back({path});
        e.pickImage();
        // Pending work on the test clock is run, so the choice is handled before the caller looks
        // at the stage or the notifications.
        testenv::clock().runPending();
    }
    // A short alarm runs out: the banner the engine shows, or null.
    static std::shared_ptr<alarms::AlarmBannerView> ringShortAlarm() {
        // The shared engine is used, the same one Apply configures, so the banner reflects what
        // Apply gave it.
        auto& engine = alarms::AlarmManager::shared();
        // The alarm runs 1.01 seconds; advancing 1.3 seconds takes the clock past its end so it
        // rings.
        engine.start(1.01);
        testenv::clock().advance(1.3);
        auto alert = engine.shownAlertPanel();
        // EXPECT, not ASSERT, so the helper can still return; callers ASSERT on the returned
        // pointer.
        EXPECT_TRUE(alert);
        // dynamic_pointer_cast gives null when the panel's content view is not an AlarmBannerView,
        // and null is also returned when no panel was shown.
        return alert ? std::dynamic_pointer_cast<alarms::AlarmBannerView>(alert->contentView()) : nullptr;
    }
    // Held for the whole test so cases can inspect the panels shown and queue further answers.
    std::shared_ptr<platform::ScriptedOpenPanels> panels;
};

// ---- Apply ------------------------------------------------------------------------------------

TEST_F(EditorApply, ApplyWritesEveryControlIntoTheStateAndTheEngineThenCloses) {
    auto e = open();
    // The start button's pointer is kept so a later inequality shows Apply rebuilt the popover's
    // panel.
    const auto startBefore = panel()->startBtn;
    // Color(0.1, 0.2, 0.3) is expected as #1A334D: 0.1 * 255 = 25.5 rounds to 26 (0x1A), 51 is
    // 0x33, and 76.5 rounds to 77 (0x4D).
    e->colorWell->setColor(Color(0.1, 0.2, 0.3));
    chooseRatio(*e, 2);  // 3:1
    slide(*e->fontSlider, 33.4);
    e->fontColorWell->setColor(Color(1, 0.8, 0));
    slide(*e->strokeSlider, 2.5);
    // Channels of 16, 32 and 48 over 255 are exact, so the stored hex is #102030 with no rounding.
    e->strokeColorWell->setColor(Color(16 / 255.0, 32 / 255.0, 48 / 255.0));
    e->fontFacePopup->userSelect(e->fontFacePopup->indexOfItem("DejaVu Sans"));
    e->posPad->setPos(0.36, -1);
    // The stepper's value is set and its action sent, so the sub-line gap counts as set and is
    // stored.
    e->subGapStepper->setDoubleValue(12);
    e->subGapStepper->sendAction();
    e->subColorWell->setColor(*core::colorFromHex("#34C759"));
    e->subColorWell->sendAction();
    // The image is picked after the controls are changed; the later expectations show picking
    // leaves those settings in place.
    pick(*e, pickable(landscape(800, 600)));
    ASSERT_TRUE(e->stage->hasImage());
    // Zooming moves off the default cover fit, so the crop compared with the state and the engine
    // is not merely the starting one.
    e->stage->zoom(1.5);
    // The crop is read before Apply, because Apply closes the editor and its stage.
    const auto crop = e->stage->cropInfo();
    ASSERT_TRUE(crop);

    e->applyAndClose();

    const core::AppState s = savedState();
    EXPECT_EQ(s.alarmBgColorHex, "#1A334D");
    EXPECT_EQ(s.alarmBgRatio, 3);
    // The size is stored unrounded at 33.4, while the notification below shows 33pt.
    EXPECT_EQ(s.alarmTextSize, 33.4);
    EXPECT_EQ(s.alarmTextColorHex, "#FFCC00");
    EXPECT_EQ(s.alarmTextStroke, 2.5);
    EXPECT_EQ(s.alarmTextStrokeColorHex, "#102030");
    EXPECT_EQ(s.alarmTextFont, "DejaVu Sans");
    EXPECT_EQ(s.alarmTextPosX, 0.36);
    EXPECT_EQ(s.alarmTextPosY, -1);
    EXPECT_EQ(s.alarmSubGap, 12);
    EXPECT_EQ(s.alarmSubColorHex, "#34C759");
    EXPECT_EQ(s.alarmBgImage, "alarm_bg.jpg");
    // The saved crop and mode must equal what the stage reported, so the banner can restore the
    // same view.
    EXPECT_EQ(s.alarmBgCrop, crop->crop);
    EXPECT_EQ(s.alarmBgMode, crop->mode);
    // The controller's in-memory state must equal what was written, so the running app and the
    // file do not differ.
    EXPECT_EQ(controller()->state, s);

    // The engine took it.
    auto& engine = alarms::AlarmManager::shared();
    EXPECT_EQ(core::hexString(engine.bannerColor), "#1A334D");
    EXPECT_EQ(engine.bannerRatio, 3);
    EXPECT_EQ(engine.textSize, 33.4);
    EXPECT_EQ(engine.textStroke, 2.5);
    EXPECT_EQ(engine.textFontName, "DejaVu Sans");
    EXPECT_EQ(engine.textPosX, 0.36);
    EXPECT_EQ(engine.subGap, 12);
    EXPECT_EQ(engine.bannerCrop, crop->crop);
    // 800 pixels is within the 1600-pixel stored width, so the engine's image keeps its size.
    EXPECT_EQ(engine.bannerImage.pixelWidth(), 800);
    EXPECT_EQ(engine.bannerImage.pixelHeight(), 600);

    // The JPEG, the rebuilt panel, the notification, the closed editor.
    const Image stored = Image::fromFile(bannerFile());
    EXPECT_EQ(stored.pixelWidth(), 800);
    EXPECT_EQ(stored.pixelHeight(), 600);
    // A different start button means the panel was built anew after Apply.
    EXPECT_NE(panel()->startBtn, startBefore);
    ASSERT_EQ(delivered().size(), 1u);
    EXPECT_EQ(delivered()[0].title, "✅ 提示框已更新");
    EXPECT_EQ(delivered()[0].body, "比例 3:1 · 字号 33pt · 自定义背景图");
    EXPECT_FALSE(AlarmBackgroundWindow::isOpen());
    // With the editor closed, the popover's behaviour is expected back at Transient.
    EXPECT_EQ(popover()->behavior(), platform::PopoverBehavior::Transient);
}

TEST_F(EditorApply, TheNotificationBodyNamesRatioSizeAndBackground) {
    struct Case {
        int segment;
        double size;
        bool image;
        const char* body;
    } cases[] = {
        {4, 16, false, "比例 16:9 · 字号 16pt · 纯色背景"},
        {0, 16.5, false, "比例 6:1 · 字号 17pt · 纯色背景"},
        {1, 20.4, true, "比例 4:1 · 字号 20pt · 自定义背景图"},
        {3, 8, false, "比例 2:1 · 字号 8pt · 纯色背景"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The sink is cleared per case so exactly one notification from this Apply is counted.
        notes.sink->delivered.clear();
        auto e = open();
        chooseRatio(*e, c.segment);
        slide(*e->fontSlider, c.size);
        // The stage is set directly, not through the open panel; an empty Image stands for a plain
        // colour background.
        e->stage->setImage(c.image ? landscape(400, 300) : Image());
        e->applyAndClose();
        ASSERT_EQ(delivered().size(), 1u);
        EXPECT_EQ(delivered()[0].body, c.body);
        // The notification rounds the size (16.5 shows 17pt and 20.4 shows 20pt), but the state
        // keeps the slider's exact value.
        EXPECT_EQ(savedState().alarmTextSize, c.size);
        // Pending work from this Apply is run before the next case opens a new editor.
        testenv::clock().runPending();
    }
}

TEST_F(EditorApply, OutlinesFontGapAndSubColourAreStoredOnlyWhenSet) {
    struct Case {
        double stroke;
        std::optional<double> stored;
    } cases[] = {{0, std::nullopt}, {0.01, std::nullopt}, {0.02, 0.02}, {7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stroke);
        // The editor opens on a stored face, so choosing the system face must clear the field, not
        // leave it.
        auto e = openWith([](core::AppState& s) { s.alarmTextFont = "DejaVu Sans"; });
        slide(*e->strokeSlider, c.stroke);
        e->fontFacePopup->userSelect(0);  // the system face
        e->applyAndClose();
        const core::AppState s = savedState();
        EXPECT_EQ(s.alarmTextStroke, c.stored);
        EXPECT_FALSE(s.alarmTextFont);
        // Gap and sub colour were never touched, so they stay empty and the banner keeps its
        // automatic values.
        EXPECT_FALSE(s.alarmSubGap);       // untouched: automatic
        EXPECT_FALSE(s.alarmSubColorHex);  // untouched: follows the text
        testenv::clock().runPending();
    }
    // Opened on stored ones, they count as set and are stored again.
    auto e = openWith([](core::AppState& s) {
        s.alarmSubGap = 14;
        s.alarmSubColorHex = "#34c759";
    });
    e->applyAndClose();
    EXPECT_EQ(savedState().alarmSubGap, 14);
    // The lowercase stored hex is written back in uppercase.
    EXPECT_EQ(savedState().alarmSubColorHex, "#34C759");
}

TEST_F(EditorApply, APlainColourClearsTheImageFieldsAndLeavesTheOldFile) {
    // A real file is stored first, so the later check shows Apply with a plain colour leaves it on
    // disk.
    storeImage(landscape(600, 100));
    auto e = openWith([](core::AppState& s) {
        s.alarmBgImage = "alarm_bg.jpg";
        s.alarmBgCrop = std::vector<double>{0, 0, 1, 1};
        s.alarmBgMode = 0;
    });
    ASSERT_TRUE(e->stage->hasImage());
    // Clearing the stage directly skips Reset's immediate save and file removal, so only Apply's
    // handling is checked.
    e->stage->setImage({});  // as after Reset, without its save
    e->applyAndClose();
    const core::AppState s = savedState();
    EXPECT_FALSE(s.alarmBgImage);
    EXPECT_FALSE(s.alarmBgCrop);
    EXPECT_FALSE(s.alarmBgMode);
    // Apply clears the image fields but does not delete the earlier JPEG; only Reset removes it.
    EXPECT_TRUE(platform::files::isRegularFile(bannerFile()));
    ASSERT_EQ(delivered().size(), 1u);
    EXPECT_EQ(delivered()[0].body, "比例 6:1 · 字号 16pt · 纯色背景");
    // The engine's banner image is emptied, so the next banner uses the plain colour.
    EXPECT_TRUE(alarms::AlarmManager::shared().bannerImage.isNull());
}

TEST_F(EditorApply, WhenTheImageCannotBeStoredTheEarlierImageFieldsStay) {
    // Each block makes the JPEG write fail: a file where the banner folder should be, or a folder
    // at the JPEG's own name.
    const std::vector<std::pair<const char*, std::function<void()>>> blocks = {
        {"the banner folder is a file",
         [] { ASSERT_TRUE(platform::files::writeAtomic(core::ALARM_BG_DIR(), "not a folder")); }},
        {"the image's name is a folder",
         [] { ASSERT_TRUE(platform::files::createDirectories(core::ALARM_BG_DIR() + "/alarm_bg.jpg")); }},
    };
    for (const auto& [what, block] : blocks) {
        SCOPED_TRACE(what);
        // The banner folder is removed first, so each block starts from nothing and the previous
        // case's block does not remain.
        platform::files::removeAll(core::ALARM_BG_DIR());
        block();
        notes.sink->delivered.clear();
        auto e = openWith([](core::AppState& s) {
            s.alarmBgImage = "earlier.jpg";
            s.alarmBgCrop = std::vector<double>{0.1, 0.2, 0.3, 0.4};
            s.alarmBgMode = 1;
        });
        e->stage->setImage(landscape(400, 300));
        slide(*e->fontSlider, 20);
        e->applyAndClose();
        const core::AppState s = savedState();
        // When the write fails, the earlier image name, crop and mode are kept as they were, not
        // cleared or pointed at a file that wasn't written.
        EXPECT_EQ(s.alarmBgImage, "earlier.jpg");
        EXPECT_EQ(s.alarmBgCrop, (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
        EXPECT_EQ(s.alarmBgMode, 1);
        EXPECT_EQ(s.alarmTextSize, 20);  // the rest is applied
        ASSERT_EQ(delivered().size(), 1u);
        // The notification reports that the background image could not be saved in place of the
        // usual background description.
        EXPECT_EQ(delivered()[0].body, "比例 6:1 · 字号 20pt · 背景图未能保存");
        EXPECT_FALSE(AlarmBackgroundWindow::isOpen());
        testenv::clock().runPending();
    }
}

// A link at the image's name (to a file elsewhere, or leading nowhere) is
// replaced by the stored image: nothing is written where it leads.
TEST_F(EditorApply, ALinkAtTheImagesNameIsReplacedNotWrittenThrough) {
    // The links point into a separate temporary folder, whose contents must stay untouched.
    const std::string elsewhere = testenv::tempDir();
    ASSERT_TRUE(platform::files::writeAtomic(elsewhere + "/mine.jpg", "someone else's"));
    // The first target exists; the second does not, to check that a dangling link does not make
    // Apply create a file where it points.
    for (const std::string& target : {elsewhere + "/mine.jpg", elsewhere + "/made.jpg"}) {
        SCOPED_TRACE(target);
        platform::files::removeAll(core::ALARM_BG_DIR());
        ASSERT_TRUE(platform::files::createDirectories(core::ALARM_BG_DIR()));
        // The link sits at exactly the name Apply writes, inside a freshly made banner folder.
        ASSERT_EQ(::symlink(target.c_str(), bannerFile().c_str()), 0);
        auto e = openWith([](core::AppState&) {});
        e->stage->setImage(landscape(400, 300));
        e->applyAndClose();
        EXPECT_EQ(savedState().alarmBgImage, "alarm_bg.jpg");
        // A regular file now takes the link's place, holding the 400-pixel-wide stored image.
        EXPECT_FALSE(platform::files::isSymbolicLink(bannerFile()));
        EXPECT_EQ(Image::fromFile(bannerFile()).pixelWidth(), 400);
        // The linked-to file's contents are unchanged, so nothing was written through the link.
        EXPECT_EQ(platform::files::read(elsewhere + "/mine.jpg"), "someone else's");
        EXPECT_FALSE(platform::files::exists(elsewhere + "/made.jpg"));
        testenv::clock().runPending();
    }
}

TEST_F(EditorApply, WithoutItsHostApplyOnlyCloses) {
    // The editor is presented for a separate controller, not the fixture's, so releasing it leaves
    // the editor with no host.
    auto other = std::make_shared<core::PopoverController>();
    AlarmBackgroundWindow::present(other);
    auto e = AlarmBackgroundWindow::shared();
    ASSERT_TRUE(e);
    const std::string before = apptest::readFile(core::STATE_PATH());
    // Dropping the only owner ends the host's lifetime before Apply runs.
    other.reset();
    e->stage->setImage(landscape(400, 300));
    e->applyAndClose();
    EXPECT_FALSE(AlarmBackgroundWindow::isOpen());
    // With no host, Apply only closes: the state file is byte-for-byte the same, no JPEG is
    // written and nothing is announced.
    EXPECT_EQ(apptest::readFile(core::STATE_PATH()), before);
    EXPECT_FALSE(platform::files::exists(bannerFile()));
    EXPECT_TRUE(delivered().empty());
}

TEST_F(EditorApply, TheReturnKeyApplies) {
    auto e = open();
    slide(*e->fontSlider, 24);
    // The Return key equivalent must be handled by the editor's root and run the same Apply as the
    // button.
    EXPECT_TRUE(platform::performKeyEquivalent(*e->root, "\r"));
    EXPECT_EQ(savedState().alarmTextSize, 24);
    EXPECT_FALSE(AlarmBackgroundWindow::isOpen());
}

// ---- The stored JPEG ------------------------------------------------------------------------------

TEST(EditorJpeg, AtMost1600PixelsWideNeverEnlarged) {
    // Cases cover scaling down, no change at or under 1600 wide, a very flat image and a single
    // pixel.
    struct Case {
        int w, h, outW, outH;
    } cases[] = {{4000, 3000, 1600, 1200}, {800, 600, 800, 600}, {1600, 900, 1600, 900}, {3201, 10, 1600, 4},
                 {1, 1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        auto data = AlarmBackgroundWindow::jpegData(solid(c.w, c.h, Color(0.2, 0.6, 0.3)), 1600);
        ASSERT_TRUE(data);
        ASSERT_GT(data->size(), 2u);
        // 0xFF 0xD8 is the JPEG start-of-image marker, so the output is a JPEG regardless of how
        // the input was made.
        EXPECT_EQ((*data)[0], 0xFF);  // a JPEG
        EXPECT_EQ((*data)[1], 0xD8);
        Image back = Image::fromData(*data);
        EXPECT_EQ(back.pixelWidth(), c.outW);
        EXPECT_EQ(back.pixelHeight(), c.outH);
    }
    // An empty image gives no data rather than an empty or invalid JPEG.
    EXPECT_FALSE(AlarmBackgroundWindow::jpegData(Image(), 1600));
}

TEST_F(EditorApply, ALargePickedImageIsStoredAt1600By1200) {
    auto e = open();
    // 4000 x 3000 is more than twice the stored width, so the stored file must be scaled to 1600 x
    // 1200, aspect kept.
    pick(*e, pickable(solid(4000, 3000, Color(0.3, 0.5, 0.7)), "big.png"));
    ASSERT_TRUE(e->stage->hasImage());
    e->applyAndClose();
    const Image stored = Image::fromFile(bannerFile());
    EXPECT_EQ(stored.pixelWidth(), 1600);
    EXPECT_EQ(stored.pixelHeight(), 1200);
    // Mode 0 is the cover mode the stage reports for a freshly placed image.
    EXPECT_EQ(savedState().alarmBgMode, 0);
}

// ---- Choosing an image ------------------------------------------------------------------------------

TEST_F(EditorApply, ThePickedImageGoesOnTheStageAndNothingIsSaved) {
    storeImage(landscape(600, 100));
    auto e = openWith([](core::AppState& s) {
        s.alarmBgImage = "alarm_bg.jpg";
        s.alarmBgColorHex = "#204060";
    });
    // Both the state file and the stored JPEG are read before picking, so closing without Apply
    // can be compared byte for byte.
    const std::string stateBefore = apptest::readFile(core::STATE_PATH());
    const std::string fileBefore = apptest::readFile(bannerFile());
    // The colour change stays on the editor and is not applied; the stage should still show it
    // behind the new image.
    e->colorWell->setColor(Color(0, 0.5, 0));  // not yet applied
    pick(*e, pickable(landscape(1000, 500)));
    ASSERT_EQ(panels->shown.size(), 1u);
    const auto& shown = panels->shown[0];
    EXPECT_EQ(shown.title, "选择提示框背景图");
    EXPECT_TRUE(shown.canChooseFiles);
    EXPECT_FALSE(shown.canChooseDirectories);
    EXPECT_FALSE(shown.allowsMultipleSelection);
    // Only these extensions may be chosen; the refusal cases below show the content is still
    // checked after choosing.
    EXPECT_EQ(shown.allowedExtensions,
              (std::vector<std::string>{"png", "jpg", "jpeg", "heic", "tiff", "gif", "bmp", "webp"}));
    EXPECT_EQ(e->stage->image().pixelWidth(), 1000);
    // The picked image is placed at its cover scale, as setImage places any image.
    EXPECT_DOUBLE_EQ(e->stage->imgScale(), e->stage->coverScale({1000, 500}));
    EXPECT_EQ(e->stage->bgColor(), Color(0, 0.5, 0));
    EXPECT_EQ(apptest::readFile(core::STATE_PATH()), stateBefore);
    // Closing the window without Apply leaves the state file and the stored JPEG unchanged, even
    // after a new image was picked.
    e->window->performClose();
    EXPECT_EQ(apptest::readFile(core::STATE_PATH()), stateBefore);
    EXPECT_EQ(apptest::readFile(bannerFile()), fileBefore);
}

TEST_F(EditorApply, ACancelledChoiceChangesNothingAndARefusedOneSaysWhy) {
    auto e = open();
    // A 300-wide image is on the stage, so every refused or cancelled choice can be shown to leave
    // it there.
    e->stage->setImage(landscape(300, 50));
    const std::string dir = testenv::tempDir();
    const std::string notImage = imagefiles::writeFile(dir + "/notes.png", "just text");
    // Only a PNG header announcing 20000 x 20000 is written, 400 million pixels, above the
    // 300,000,000 of BANNER_IMAGE_MAX_PIXELS, so refusal needs no real pixel data.
    const std::string huge = imagefiles::writeFile(dir + "/huge.png", imagefiles::pngHeader(20000, 20000));
    const std::string damaged =
        imagefiles::writeFile(dir + "/cut.jpg", std::string("\xFF\xD8\xFF\xE0\0\x02junk", 10));
    const std::string photo = imagefiles::jpegBytes(640, 480);
    // Two thirds of a complete JPEG; the case below expects it refused as damaged, not shown
    // half-drawn.
    const std::string cutShort = imagefiles::writeFile(dir + "/download.jpg", photo.substr(0, photo.size() * 2 / 3));
    const std::string tooBig = imagefiles::writeFile(dir + "/big.jpg", imagefiles::jpegBytes(64, 48));
    // 256 << 20 is 268,435,456 bytes; one more passes BANNER_IMAGE_MAX_BYTES.
    std::filesystem::resize_file(tooBig, (std::uintmax_t(256) << 20) + 1);  // sparse: nothing is written
    const std::string fifo = dir + "/pipe.png";
    // A named pipe has a picture's extension but is not a regular file; it is expected to be
    // refused as unreadable.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;  // "": Cancel
        std::string body;  // "": nothing said
    } cases[] = {
        {"", ""},
        {notImage, "notes.png · 不是可读取的图片格式（可用 PNG、JPEG、GIF、BMP、TIFF、WebP）"},
        {huge, "huge.png · 图片过大（20000×20000 像素）"},
        {damaged, "cut.jpg · 图片数据已损坏，无法解码"},
        {cutShort, "download.jpg · 图片数据已损坏，无法解码"},
        {tooBig, "big.jpg · 文件超过 256 MB"},
        {fifo, "pipe.png · 无法读取该文件"},
        {dir + "/missing.png", "missing.png · 无法读取该文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        notes.sink->delivered.clear();
        platform::Application::shared().resetBeepCount();
        // An empty path is Cancel: an empty answer is queued and pickImage is called directly,
        // since pick would queue a path.
        if (c.path.empty()) {
            panels->answers.push_back({});  // Cancel
            e->pickImage();
            testenv::clock().runPending();
        } else {
            pick(*e, c.path);
        }
        // In every case, cancelled or refused, the stage keeps the earlier 300-pixel-wide image.
        EXPECT_EQ(e->stage->image().pixelWidth(), 300);
        if (c.body.empty()) {
            EXPECT_EQ(platform::Application::shared().beepCount(), 0);
            EXPECT_TRUE(delivered().empty());
        } else {
            // Each refusal beeps once and delivers one notification naming the file and the
            // reason.
            EXPECT_EQ(platform::Application::shared().beepCount(), 1);
            ASSERT_EQ(delivered().size(), 1u);
            EXPECT_EQ(delivered()[0].title, "⚠️ 无法使用这张图片");
            EXPECT_EQ(delivered()[0].body, c.body);
        }
    }
    // Refusals do not close the editor.
    EXPECT_TRUE(AlarmBackgroundWindow::isOpen());
}

TEST_F(EditorApply, PhotosAndTallPicturesAreShownStoredAtMost1600WideAndRingInTheBanner) {
    // Complete JPEGs of the sizes of phone photos, and a long screenshot.
    struct Case {
        std::string what;
        std::string bytes;
        int w, h;  // read, shown and stored
    } cases[] = {
        {"48 megapixels", imagefiles::flatJpeg(8000, 6000), 1600, 1200},
        {"48 megapixels taken upright", imagefiles::withOrientation(imagefiles::flatJpeg(8000, 6000), 6), 1600, 2133},
        {"200 megapixels", imagefiles::flatJpeg(16320, 12240), 1600, 1200},
        {"a long screenshot", imagefiles::flatJpeg(1200, 5000), 1200, 5000},
        {"a tall photo", imagefiles::flatJpeg(3000, 9000), 1600, 4800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notes.sink->delivered.clear();
        auto e = open();
        pick(*e, imagefiles::writeFile(testenv::tempDir() + "/IMG_0001.jpg", c.bytes));
        ASSERT_TRUE(e->stage->hasImage());
        EXPECT_EQ(e->stage->image().pixelWidth(), c.w);
        EXPECT_EQ(e->stage->image().pixelHeight(), c.h);
        // The stage places the image at the cover scale of the read size, not of the file's
        // original pixel size.
        EXPECT_DOUBLE_EQ(e->stage->imgScale(), e->stage->coverScale({double(c.w), double(c.h)}));
        EXPECT_TRUE(delivered().empty());
        // The zoom moves off the default fit, so the banner must carry this exact crop through the
        // state and the engine.
        e->stage->zoom(1.5);
        const auto crop = e->stage->cropInfo();
        ASSERT_TRUE(crop);
        e->applyAndClose();
        testenv::clock().runPending();

        const Image stored = Image::fromFile(bannerFile());
        // Already at most 1600 wide, the read image is stored at the same size, not scaled again.
        EXPECT_EQ(stored.pixelWidth(), c.w);
        EXPECT_EQ(stored.pixelHeight(), c.h);
        EXPECT_EQ(savedState().alarmBgCrop, crop->crop);

        auto banner = ringShortAlarm();
        ASSERT_TRUE(banner);
        // The engine's banner is expected to use the stored image at the same size and the crop
        // the stage reported.
        EXPECT_EQ(banner->bgImage().pixelWidth(), c.w);
        EXPECT_EQ(banner->bgImage().pixelHeight(), c.h);
        EXPECT_EQ(banner->bgCrop(), crop->crop);
        alarms::AlarmManager::shared().dismissAlert();
    }
}

TEST_F(EditorApply, ACutShortJpegIsRefusedAndApplyStoresNoImage) {
    auto e = open();
    platform::Application::shared().resetBeepCount();
    const std::string jpeg = imagefiles::flatJpeg(1200, 5000);
    // Half of the tall JPEG is written; reading it must fail as damaged rather than give a
    // part-drawn image.
    pick(*e, imagefiles::writeFile(testenv::tempDir() + "/half.jpg", jpeg.substr(0, jpeg.size() / 2)));
    EXPECT_FALSE(e->stage->hasImage());
    EXPECT_EQ(platform::Application::shared().beepCount(), 1);
    ASSERT_EQ(delivered().size(), 1u);
    EXPECT_EQ(delivered()[0].body, "half.jpg · 图片数据已损坏，无法解码");
    e->applyAndClose();
    EXPECT_FALSE(savedState().alarmBgImage);
    EXPECT_FALSE(platform::files::exists(bannerFile()));
    EXPECT_TRUE(alarms::AlarmManager::shared().bannerImage.isNull());
    // The refusal and the Apply each deliver one notification, and the second describes a plain
    // colour background.
    ASSERT_EQ(delivered().size(), 2u);
    EXPECT_EQ(delivered()[1].body, "比例 6:1 · 字号 16pt · 纯色背景");
}

TEST(EditorImageLimit, PicturesAreReadWithinTheLimitsScaledToTheStoredWidth) {
    const std::string dir = testenv::tempDir();
    const std::string path = dir + "/photo.png";
    ASSERT_TRUE(solid(300, 200, Color(1, 0, 0)).writePng(path));
    // 300 x 200 is exactly 60000 pixels, so a limit of 60000 reads it and 59999 refuses it.
    EXPECT_EQ(alarms::readBannerImage(path, 60000).image.pixelWidth(), 300);
    EXPECT_TRUE(alarms::readBannerImage(path, 59999).image.isNull());
    // A file no larger than allowed is read; a larger one is not.
    const auto size = platform::files::read(path)->size();
    platform::ImageReadLimits limits;
    limits.maxPixels = 60000;
    // A file exactly maxBytes long is read; one byte less as the limit refuses it.
    limits.maxBytes = size;
    EXPECT_FALSE(Image::readFile(path, limits).image.isNull());
    limits.maxBytes = size - 1;
    EXPECT_TRUE(Image::readFile(path, limits).image.isNull());
    // Far above what a PNG may be decoded whole, announced in the header: refused.
    imagefiles::writeFile(dir + "/huge.png", imagefiles::pngHeader(12000, 10000));
    EXPECT_TRUE(alarms::readBannerImage(dir + "/huge.png").image.isNull());
    // The limits are expected at 300 million pixels and 256 MiB.
    EXPECT_EQ(alarms::BANNER_IMAGE_MAX_PIXELS, 300'000'000);
    EXPECT_EQ(alarms::BANNER_IMAGE_MAX_BYTES, std::size_t(256) << 20);
    // A JPEG is read scaled while decoding up to the limit, not beyond.
    const auto limit = alarms::readBannerImage(imagefiles::writeFile(dir + "/a.jpg", imagefiles::flatJpeg(20000, 15000)));
    EXPECT_EQ(limit.image.pixelWidth(), 1600);
    EXPECT_EQ(limit.image.pixelHeight(), 1200);
    // 20000 x 15001 is 300,020,000 pixels, just past the limit, so it fails as TooLarge even
    // though its real pixel data is only 64 x 48.
    const auto beyond = alarms::readBannerImage(
        imagefiles::writeFile(dir + "/b.jpg", imagefiles::announcing(imagefiles::jpegBytes(64, 48), 20000, 15001)));
    EXPECT_TRUE(beyond.image.isNull());
    EXPECT_EQ(beyond.failure, platform::ImageReadFailure::TooLarge);
    // Tall pictures at the width Apply stores, up to 1600 x 12800 pixels in
    // all; beyond that scaled to that many, aspect kept.
    struct Tall {
        int w, h, outW, outH;
    } talls[] = {{1200, 5000, 1200, 5000}, {3200, 25600, 1600, 12800}, {1000, 32000, 800, 25600}};
    for (const Tall& t : talls) {
        SCOPED_TRACE(std::to_string(t.w) + "x" + std::to_string(t.h));
        const auto read = alarms::readBannerImage(imagefiles::writeFile(dir + "/tall.jpg", imagefiles::flatJpeg(t.w, t.h)));
        EXPECT_EQ(read.image.pixelWidth(), t.outW);
        EXPECT_EQ(read.image.pixelHeight(), t.outH);
    }
}

// ---- Reset ------------------------------------------------------------------------------------------

TEST_F(EditorApply, ResetClearsTheImageSavesAtOnceAndDeletesTheFile) {
    storeImage(landscape(600, 100));
    struct Case {
        // An empty stored colour shows that Reset saves the editor's current colour, here #00FF00
        // from Color(0, 1, 0).
        std::optional<std::string> storedColour;
        std::string savedColour;
    } cases[] = {{std::string("#204060"), "#204060"}, {std::nullopt, "#00FF00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.savedColour);
        storeImage(landscape(600, 100));
        auto e = openWith([&](core::AppState& s) {
            s.alarmBgImage = "alarm_bg.jpg";
            s.alarmBgCrop = std::vector<double>{0, 0, 1, 1};
            s.alarmBgMode = 1;
            s.alarmBgColorHex = c.storedColour;
            s.alarmTextSize = 22;
        });
        // The state is saved and loaded into the engine, so the engine holds an image for Reset to
        // clear.
        controller()->state.save();
        alarms::AlarmManager::shared().loadBannerBackground(controller()->state);
        ASSERT_FALSE(alarms::AlarmManager::shared().bannerImage.isNull());
        e->colorWell->setColor(Color(0, 1, 0));
        // Segment 1 is 4:1; the saved ratio of 4 shows Reset saves the chosen ratio along with the
        // cleared image.
        chooseRatio(*e, 1);
        // The font size is not part of Reset; the saved size stays 22, not 40.
        slide(*e->fontSlider, 40);  // not part of Reset

        paneltest::clickMiddle(*paneltest::button(*e->root, "↩︎ 重置"));

        EXPECT_FALSE(e->stage->hasImage());
        const core::AppState s = savedState();
        EXPECT_FALSE(s.alarmBgImage);
        EXPECT_FALSE(s.alarmBgCrop);
        EXPECT_FALSE(s.alarmBgMode);
        // The ratio reaches the file, as Reset saves immediately instead of waiting for Apply.
        EXPECT_EQ(s.alarmBgRatio, 4);
        EXPECT_EQ(s.alarmBgColorHex, c.savedColour);
        EXPECT_EQ(s.alarmTextSize, 22);
        // Unlike Apply with a plain colour, Reset deletes the stored JPEG and empties the engine's
        // image.
        EXPECT_FALSE(platform::files::exists(bannerFile()));
        EXPECT_TRUE(alarms::AlarmManager::shared().bannerImage.isNull());
        // Reset keeps the editor open and sends no notification.
        EXPECT_TRUE(AlarmBackgroundWindow::isOpen());
        EXPECT_TRUE(delivered().empty());
        closeEditor();
    }
    // With no file there, Reset still saves.
    auto e = openWith([](core::AppState& s) {
        s.alarmBgImage = "alarm_bg.jpg";
        s.alarmBgRatio = 3;
    });
    // With no JPEG on disk, Reset still clears the image field and saves; the untouched ratio
    // stays 3.
    e->resetImage();
    EXPECT_FALSE(savedState().alarmBgImage);
    EXPECT_EQ(savedState().alarmBgRatio, 3);
}

TEST_F(EditorApply, WithoutItsHostResetOnlyClearsTheStageAndTheFile) {
    storeImage(landscape(600, 100));
    auto other = std::make_shared<core::PopoverController>();
    AlarmBackgroundWindow::present(other);
    auto e = AlarmBackgroundWindow::shared();
    e->stage->setImage(landscape(600, 100));
    const std::string before = apptest::readFile(core::STATE_PATH());
    // The host is released before Reset, so Reset can still clear the stage and delete the file
    // but cannot save.
    other.reset();
    e->resetImage();
    EXPECT_FALSE(e->stage->hasImage());
    EXPECT_FALSE(platform::files::exists(bannerFile()));
    // The state file is unchanged because there is no host to save through.
    EXPECT_EQ(apptest::readFile(core::STATE_PATH()), before);
}

// ---- The banner after Apply ----------------------------------------------------------------------------

TEST_F(EditorApply, StoredNumbersBeyondTheControlsRingWithoutApplyAndStayWhenTheEditorCloses) {
    // Another program wrote them; the panel's rebuild gives them to the
    // engine as they are.
    writeState([](core::AppState& s) {
        // 1.5 is not among the listed ratios, and the other numbers lie past the editor's
        // controls.
        s.alarmBgRatio = 1.5;
        s.alarmTextSize = 150;
        s.alarmTextStroke = 70;
        s.alarmSubGap = 90;
        s.alarmTextPosX = 3;
    });
    const std::string file = apptest::readFile(core::STATE_PATH());
    auto& engine = alarms::AlarmManager::shared();
    // The same checks run before opening the editor and after closing it, showing the editor's
    // clamped controls never reach the engine.
    auto rings = [&] {
        SCOPED_TRACE("ringing");
        EXPECT_EQ(engine.bannerRatio, 1.5);
        EXPECT_EQ(engine.textSize, 150);
        EXPECT_EQ(engine.textStroke, 70);
        EXPECT_EQ(engine.subGap, 90);
        auto banner = ringShortAlarm();
        ASSERT_TRUE(banner);
        // The layout is computed for the same message, ratio and size, so the banner's title font
        // can be compared.
        const auto lay = alarms::AlarmManager::layout(engine.message, 1.5, 150);
        // A 1.5 ratio gives a 450 x 300 banner, height taken as width divided by the ratio.
        EXPECT_EQ(banner->frame().size, (platform::Size{450, 300}));
        EXPECT_EQ(banner->titleFontSize(), lay.font);
        EXPECT_EQ(banner->strokeW(), 70);
        EXPECT_EQ(banner->subGapOverride(), 90);
        // The stored posX of 3 stays in the engine, but the banner uses it as 1.
        EXPECT_EQ(banner->posX(), 1);
        engine.dismissAlert();
    };
    rings();

    // The editor shows them at its controls' ends and, closed without
    // Apply, changes nothing.
    auto e = open();
    // With no listed ratio at 1.5, the segment control shows segment 0 (6:1).
    EXPECT_EQ(e->seg->selectedSegment(), 0);  // 6:1: no listed ratio is 1.5
    EXPECT_EQ(e->fontSlider->doubleValue(), e->fontSlider->maxValue());
    EXPECT_EQ(e->strokeSlider->doubleValue(), alarms::STROKE_MAX);
    // The sub-gap field shows 60 even though 90 is stored; the stored value is not changed unless
    // Apply runs.
    EXPECT_EQ(e->subGapField->stringValue(), "60");
    closeEditor();
    // Closing without Apply leaves the state file byte for byte as it was written.
    EXPECT_EQ(apptest::readFile(core::STATE_PATH()), file);
    rings();
}

TEST_F(EditorApply, TheEnginesBannerAfterApplyIsWhatTheEditorShowed) {
    // The message typed in the panel; its editing ends when the editor takes
    // the focus, which saves it and gives it to the engine.
    const std::string message = "午休结束，起来活动一下";
    ASSERT_TRUE(panel()->alarmMessageField);
    panel()->alarmMessageField->setStringValue(message);
    // Ending the field's editing saves the message and gives it to the engine, so the banner shows
    // the same title as the stage.
    panel()->controlTextDidEndEditing(*panel()->alarmMessageField);
    ASSERT_EQ(alarms::AlarmManager::shared().message, message);

    struct Case {
        const char* name;
        bool image;
        int segment;
        double zoom, dx, dy;
        double posX, posY;
    } cases[] = {
        {"image", true, 0, 1.8, -60, 25, -1, 0.4},
        {"image_3to1", true, 2, 1.3, 80, -40, 0.5, -1},
        {"plain", false, 1, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = open();
        chooseRatio(*e, c.segment);
        if (c.image) {
            pick(*e, pickable(landscape(1600, 1200)));
            e->stage->zoom(c.zoom);
            // The press is at the default location, so the drag's location is itself the pan by
            // (dx, dy).
            e->stage->mouseDown({});
            platform::MouseEvent drag;
            drag.location = {c.dx, c.dy};
            e->stage->mouseDragged(drag);
            e->stage->mouseUp(drag);
        } else {
            // Reset clears the image and saves, so the plain case rings with no image; its colour
            // is then set and sent.
            e->resetImage();
            e->colorWell->setColor(Color(0.18, 0.32, 0.6));
            e->colorWell->sendAction();
        }
        slide(*e->fontSlider, 28);
        e->fontColorWell->setColor(Color(1, 0.93, 0.6));
        slide(*e->strokeSlider, 2);
        e->posPad->setPos(c.posX, c.posY);
        e->subColorWell->setColor(Color(0.8, 0.9, 1));
        e->subColorWell->sendAction();
        // The image rect, font and layout are read before Apply, because Apply closes the editor.
        const Rect stageRect = e->stage->imageRect();
        const double stageFont = e->stage->previewFont();
        const auto stageLayout = e->stage->previewLayout();
        apptest::snapshotOn(*e->root, platform::systemColor(platform::SystemColor::WindowBackground),
                            std::string("editor_") + c.name);
        // The stage is hosted so it can be drawn for a snapshot at the same size as shown in the
        // editor.
        uitest::host(*e->stage);
        const Image preview = e->stage->snapshot();

        e->applyAndClose();
        testenv::clock().runPending();

        // The alarm rings: the engine shows its banner from the saved settings.
        auto banner = ringShortAlarm();
        ASSERT_TRUE(banner);
        const platform::Size b = banner->bounds().size;
        // k turns banner points into stage points: the stage is 480 wide, so a banner 960 wide
        // gives k = 0.5.
        const double k = 480 / b.width;
        // The ratio is only expected within 0.03, since the banner's points are whole sizes while
        // the listed ratios need not divide evenly.
        EXPECT_NEAR(b.width / b.height, core::ALARM_BG_RATIOS[size_t(c.segment)].ratio, 0.03);

        // Same text, size, colours, outline and position, scaled.
        EXPECT_EQ(banner->titleText(), message);
        EXPECT_NEAR(banner->titleFontSize() * k, stageFont, 1e-9);
        // Color(1, 0.93, 0.6) becomes #FFED99: 0.93 * 255 = 237.15 rounds to 0xED and 0.6 * 255 =
        // 153 is 0x99.
        EXPECT_EQ(core::hexString(banner->titleColor()), "#FFED99");
        EXPECT_EQ(banner->strokeW(), 2);
        EXPECT_EQ(banner->posX(), c.posX);
        EXPECT_EQ(banner->posY(), c.posY);
        // Color(0.8, 0.9, 1) becomes #CCE6FF: 204 is 0xCC and 229.5 rounds to 230, 0xE6.
        EXPECT_EQ(core::hexString(*banner->subColorOverride()), "#CCE6FF");
        // The gap stepper was never touched, so the banner has no gap override.
        EXPECT_FALSE(banner->subGapOverride());

        uitest::host(*banner);
        const Image shown = banner->snapshot();
        // The banner is drawn above the stage's preview on a dark ground and written out for
        // people to compare by eye.
        const Image side = Image::draw({std::max(480.0, b.width) + 20, preview.size().height + b.height + 30},
                                       [&](platform::DrawContext& ctx) {
                                           ctx.fillRect({0, 0, 2000, 2000}, Color(0.16, 0.16, 0.17));
                                           ctx.drawImage(shown, {10, 10, b.width, b.height});
                                           ctx.drawImage(preview, {10, b.height + 20, 480, preview.size().height});
                                       });
        EXPECT_TRUE(side.writePng(testenv::snapshotDir() + "/editor_vs_banner_" + c.name + ".png"));
        EXPECT_TRUE(shown.writePng(testenv::snapshotDir() + "/banner_after_apply_" + c.name + ".png"));

        if (c.image) {
            // The image where the stage had it: the banner's rectangle, scaled
            // to the stage, within a point and a half.
            ASSERT_FALSE(banner->bgImage().isNull());
            // The banner's image rect is computed from its own image, size, crop and mode, the
            // same inputs the state carries.
            const Rect r = alarms::bannerImageRect(banner->bgImage().size(), b, banner->bgCrop(), banner->bgMode());
            // A point and a half of slack allows for the rounding of the banner's size and of the
            // stored image.
            EXPECT_NEAR(r.x() * k, stageRect.x(), 1.5);
            EXPECT_NEAR(r.y() * k, stageRect.y(), 1.5);
            EXPECT_NEAR(r.width() * k, stageRect.width(), 1.5);
            EXPECT_NEAR(r.height() * k, stageRect.height(), 1.5);
        } else {
            EXPECT_TRUE(banner->bgImage().isNull());
            // Color(0.18, 0.32, 0.6) becomes #2E5299: 45.9 rounds to 46 (0x2E), 81.6 to 82 (0x52)
            // and 153 is 0x99.
            EXPECT_EQ(core::hexString(banner->bgColor()), "#2E5299");
        }
        // And the pixels agree wherever neither shows text: banner points
        // scaled by k onto the stage.
        const auto layout = stageLayout;
        const auto placed = banner->textPlacement();
        const platform::Size title = banner->titleRenderSize();
        // The stage's sub-line width is measured with the banner's sub attributes at the stage's
        // sub size, to size the area excluded around it.
        const double stageSubW =
            platform::AttributedString(e->stage->previewSub(),
                                       alarms::bannerSubAttributes(layout.subSize, Color(0.8, 0.9, 1)))
                .size()
                .width;
        const double bannerSubW = platform::AttributedString(banner->subText(), banner->subAttrs()).size().width;
        // A sample point is skipped when it falls near text in either image, or near the banner's
        // icon, since text is drawn at different pixel sizes in each.
        auto nearText = [&](double fx, double fy) {
            // Boxes are grown by 6 points; the sub line's height is taken as 1.4 times its font
            // size.
            const Rect texts[] = {
                Rect{layout.titleAt, layout.title}.insetBy(-6, -6),
                Rect{layout.subAt, {stageSubW, layout.subSize * 1.4}}.insetBy(-6, -6),
            };
            const Rect bannerTexts[] = {
                Rect{placed.title, title}.insetBy(-6, -6),
                Rect{placed.sub, {bannerSubW, banner->subFontSize() * 1.4}}.insetBy(-6, -6),
                banner->icon()->frame().insetBy(-4, -4),
            };
            // The same fractions are mapped into each image: a stage point out of 480 wide and a
            // banner point out of its own width.
            const platform::Point ps{fx * 480, fy * preview.size().height}, pb{fx * b.width, fy * b.height};
            for (const Rect& r : texts)
                if (r.contains(ps)) return true;
            for (const Rect& r : bannerTexts)
                if (r.contains(pb)) return true;
            return false;
        };
        int compared = 0;
        // 8 columns by 5 rows give 40 sample points, of which those near text are skipped.
        for (double fx : {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.9, 0.97})
            for (double fy : {0.15, 0.3, 0.5, 0.7, 0.85}) {
                if (nearText(fx, fy)) continue;
                ++compared;
                // Mean colours over small squares are compared rather than single pixels, so a
                // line of anti-aliasing cannot decide the result.
                const Color p = meanAt(preview, int(fx * preview.pixelWidth()), int(fy * preview.pixelHeight()));
                const Color q = meanAt(shown, int(fx * shown.pixelWidth()), int(fy * shown.pixelHeight()));
                SCOPED_TRACE(std::to_string(fx) + "," + std::to_string(fy));
                // Each channel may differ by 0.08 between the stage's preview and the banner.
                EXPECT_NEAR(p.r, q.r, 0.08);
                EXPECT_NEAR(p.g, q.g, 0.08);
                EXPECT_NEAR(p.b, q.b, 0.08);
            }
        // At least 8 points must have been compared, so a layout that hides every sample behind
        // text cannot pass unchecked.
        EXPECT_GE(compared, 8);
        // The banner is dismissed and the sink cleared so the next case starts without a ringing
        // alarm or earlier notifications.
        alarms::AlarmManager::shared().dismissAlert();
        notes.sink->delivered.clear();
    }
}
