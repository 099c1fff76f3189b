#include "platform/ui/SystemColors.h"

namespace platform {

namespace {

constexpr Color rgb(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

struct Entry {
    SystemColor name;
    Color value;
};

// Dark appearance.
constexpr Entry TABLE[] = {
    {SystemColor::Green, rgb(50, 215, 75)},
    {SystemColor::Red, rgb(255, 69, 58)},
    {SystemColor::Orange, rgb(255, 159, 10)},
    {SystemColor::Yellow, rgb(255, 214, 10)},
    {SystemColor::Blue, rgb(10, 132, 255)},
    {SystemColor::Gray, rgb(152, 152, 157)},
    {SystemColor::Label, rgb(255, 255, 255, 0.85)},
    {SystemColor::SecondaryLabel, rgb(255, 255, 255, 0.55)},
    {SystemColor::TertiaryLabel, rgb(255, 255, 255, 0.25)},
    {SystemColor::QuaternaryLabel, rgb(255, 255, 255, 0.10)},
    {SystemColor::Separator, rgb(255, 255, 255, 0.10)},
    {SystemColor::ControlAccent, rgb(10, 132, 255)},
    {SystemColor::ControlBackground, rgb(30, 30, 30)},
    {SystemColor::TextBackground, rgb(30, 30, 30)},
    {SystemColor::WindowBackground, rgb(50, 50, 50)},
    {SystemColor::Text, rgb(255, 255, 255)},
    {SystemColor::ControlText, rgb(255, 255, 255, 0.85)},
    {SystemColor::PlaceholderText, rgb(255, 255, 255, 0.25)},
};

}  // namespace

Color systemColor(SystemColor c) {
    for (const auto& e : TABLE)
        if (e.name == c) return e.value;
    return Color::black();
}

}  // namespace platform
