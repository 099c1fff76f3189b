#include "platform/ui/SystemColors.h"

namespace platform {

Color systemColor(SystemColor c) {
    switch (c) {
        case SystemColor::Green: return {48 / 255.0, 209 / 255.0, 88 / 255.0, 1};
        case SystemColor::Red: return {255 / 255.0, 69 / 255.0, 58 / 255.0, 1};
        case SystemColor::Orange: return {255 / 255.0, 159 / 255.0, 10 / 255.0, 1};
        case SystemColor::Yellow: return {255 / 255.0, 214 / 255.0, 10 / 255.0, 1};
    }
    return Color::black();
}

}  // namespace platform
