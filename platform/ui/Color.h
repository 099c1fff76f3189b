#pragma once
// sRGB colour with alpha, components as doubles in 0...1 (calibrated RGB is
// treated as sRGB). Plain value type: no Qt here.

#include <algorithm>
#include <cmath>

namespace platform {

// Hue, saturation, brightness, alpha, each 0...1 (hue 1 = 360 degrees).
struct HSB {
    double hue = 0, saturation = 0, brightness = 0, alpha = 1;
};

struct Color {
    double r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(double r_, double g_, double b_, double a_ = 1.0) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white(double alpha = 1.0) { return {1, 1, 1, alpha}; }
    static constexpr Color black(double alpha = 1.0) { return {0, 0, 0, alpha}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // A grey of `white` (0 black ... 1 white).
    static constexpr Color gray(double white, double alpha = 1.0) { return {white, white, white, alpha}; }

    constexpr Color withAlpha(double alpha) const { return {r, g, b, alpha}; }

    // HSB <-> RGB (the hexcone model). Hue wraps (1.25 = 0.25); saturation
    // and brightness are clamped to 0...1.
    static Color fromHSB(double hue, double saturation, double brightness, double alpha = 1.0) {
        double h = hue - std::floor(hue);
        double s = std::clamp(saturation, 0.0, 1.0), v = std::clamp(brightness, 0.0, 1.0);
        if (s <= 0) return {v, v, v, alpha};
        double h6 = h * 6.0;
        int i = int(std::floor(h6)) % 6;
        double f = h6 - std::floor(h6);
        double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (i) {
            case 0: return {v, t, p, alpha};
            case 1: return {q, v, p, alpha};
            case 2: return {p, v, t, alpha};
            case 3: return {p, q, v, alpha};
            case 4: return {t, p, v, alpha};
            default: return {v, p, q, alpha};
        }
    }
    static Color fromHSB(const HSB& h) { return fromHSB(h.hue, h.saturation, h.brightness, h.alpha); }

    // The colour's hue (0 for greys), saturation and brightness.
    HSB hsb() const {
        double mx = std::max({r, g, b}), mn = std::min({r, g, b});
        double d = mx - mn;
        HSB out;
        out.brightness = mx;
        out.saturation = mx > 0 ? d / mx : 0;
        out.alpha = a;
        if (d <= 0) return out;
        double h;
        if (mx == r)
            h = (g - b) / d;
        else if (mx == g)
            h = 2 + (b - r) / d;
        else
            h = 4 + (r - g) / d;
        h /= 6.0;
        if (h < 0) h += 1;
        out.hue = h;
        return out;
    }
    double hue() const { return hsb().hue; }
    double saturation() const { return hsb().saturation; }
    // HSB brightness: the largest of the three components.
    double brightness() const { return std::max({r, g, b}); }

    // Mixes `fraction` (0...1) of `other` into this colour, alpha included.
    constexpr Color blended(const Color& other, double fraction) const {
        double f = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
        return {r + (other.r - r) * f, g + (other.g - g) * f, b + (other.b - b) * f, a + (other.a - a) * f};
    }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform
