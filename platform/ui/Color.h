#pragma once
// sRGB colour with alpha, components as doubles in 0...1 (calibrated RGB is
// treated as sRGB). Plain value type: no Qt here.

namespace platform {

struct Color {
    double r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(double r_, double g_, double b_, double a_ = 1.0) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white(double alpha = 1.0) { return {1, 1, 1, alpha}; }
    static constexpr Color black(double alpha = 1.0) { return {0, 0, 0, alpha}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    constexpr Color withAlpha(double alpha) const { return {r, g, b, alpha}; }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform
