// The banner's box and title size for a message, and the title font for a
// stored font name. Shared by the alert, the banner view and the editor.

#include "alarm/AlarmManager.h"

#include "alarm/AlarmBannerView.h"
#include "platform/sys/Strings.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace alarms {

// The lines kept are counted for the smallest size the layout gives; the
// banner never draws a title smaller than that.
static_assert(BANNER_MIN_TITLE_SIZE >= BANNER_MIN_SHRUNK_SIZE);

namespace {

// The regular weight on the font manager's 0...15 scale.
constexpr int FONT_MANAGER_REGULAR_WEIGHT = 5;

const FontLookup& platformFontLookup() {
    static const FontLookup lookup{
        [](const std::string& name, double size) { return platform::Font::named(name, size); },
        [](const std::string& family, int weight, double size) {
            return platform::Font::fromFamily(family, weight, size);
        },
    };
    return lookup;
}

}  // namespace

// ---- Fonts ---------------------------------------------------------------------

platform::Font resolveAlarmFont(const std::string& name, double size) {
    return resolveAlarmFont(name, size, platformFontLookup());
}

platform::Font resolveAlarmFont(const std::string& name, double size, const FontLookup& lookup) {
    if (!name.empty()) {
        if (lookup.named)
            if (auto f = lookup.named(name, size)) return *f;
        if (lookup.family)
            if (auto f = lookup.family(name, FONT_MANAGER_REGULAR_WEIGHT, size)) return *f;
    }
    return platform::Font::boldSystem(size);
}

// ---- Layout ----------------------------------------------------------------------

double AlarmManager::textWidth(const std::string& text, double size) {
    platform::AttributedString s(text, platform::TextAttributes(platform::Font::boldSystem(size)));
    return s.size().width;
}

std::string bannerTitle(const std::string& message) {
    // Only the ends of the message are read, its last lines, and of each
    // line its start.
    const std::string_view t = platform::trimmedWhitespaceAndNewlines(message);
    if (t.empty()) return ALARM_DEFAULT_TITLE;
    std::string title;
    for (const platform::TextLine& line : platform::lastLines(t, BANNER_TITLE_MAX_LINES)) {
        title += platform::leadingGraphemeClusters(line.text, BANNER_TITLE_MAX_CHARACTERS,
                                                   BANNER_TITLE_MAX_CODE_POINTS_PER_CHARACTER);
        title += line.lineBreak;
    }
    return platform::trimmingWhitespaceAndNewlines(title);
}

BannerLayout AlarmManager::layout(const std::string& message, double ratio, double desired) {
    return layout(message, ratio, desired, &AlarmManager::textWidth);
}

BannerLayout AlarmManager::layout(const std::string& message, double ratio, double desired,
                                  const TextMeasure& measure) {
    // 1. The ratio within 1.05...8 (not-a-number: 8).
    const double r = std::isnan(ratio) ? BANNER_MAX_RATIO : std::clamp(ratio, BANNER_MIN_RATIO, BANNER_MAX_RATIO);
    // 2. The text as measured.
    const std::string t = bannerTitle(message);
    // 3. The first trial size: the desired one above 1, else automatic. No
    //    text is measured above the probe size (a larger wish ends in the
    //    same box: the caps hold it).
    double f = desired > 1 ? std::min(desired, BANNER_PROBE_SIZE) : BANNER_AUTO_SIZE;

    // The box for a title size: as wide as the text (at least 500), as high
    // as a line (or as the ratio asks), the ratio exact, then the width cap,
    // then the height cap; whole points, halves away from zero.
    auto box = [&](double size) {
        const double tw = measure(t, size);
        double w = std::max(BANNER_MIN_WIDTH, tw + BANNER_H_ALLOWANCE);
        double h = std::max(size * BANNER_LINE_FACTOR + BANNER_V_ALLOWANCE, w / r);
        w = h * r;
        if (w > BANNER_MAX_WIDTH) {
            w = BANNER_MAX_WIDTH;
            h = BANNER_MAX_WIDTH / r;
        }
        if (h > BANNER_MAX_HEIGHT) {
            h = BANNER_MAX_HEIGHT;
            w = BANNER_MAX_HEIGHT * r;
        }
        return platform::Size{std::round(w), std::round(h)};
    };

    // 4-6. Shrink the title until it fits its box (within 1 %), at most 8 passes.
    platform::Size b = box(f);
    for (int pass = 0; pass < BANNER_FIT_PASSES; ++pass) {
        const double tw = measure(t, f);
        const double fitW = (b.width - BANNER_H_ALLOWANCE) * f / std::max(tw, 1.0);
        const double fitH = (b.height - BANNER_V_ALLOWANCE) / BANNER_LINE_FACTOR;
        const double fit = std::min(fitW, fitH);
        if (f <= fit * BANNER_FIT_TOLERANCE) break;
        f = std::max(BANNER_MIN_SHRUNK_SIZE, std::min(f, fit));
        b = box(f);
    }
    return {b, f};
}

double AlarmManager::maxTextSize(const std::string& message, double ratio) {
    return layout(message, ratio, BANNER_PROBE_SIZE).font;
}

double AlarmManager::maxTextSize(const std::string& message, double ratio, const TextMeasure& measure) {
    return layout(message, ratio, BANNER_PROBE_SIZE, measure).font;
}

}  // namespace alarms
