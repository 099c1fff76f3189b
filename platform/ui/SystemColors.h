#pragma once
// The platform's named system colours, in their DARK appearance values. One
// table (SystemColors.cpp); add a name there when a view needs it.

#include "platform/ui/Color.h"

namespace platform {

enum class SystemColor {
    Green,
    Red,
    Orange,
    Yellow,
    Blue,
    Gray,
    Label,              // primary text
    SecondaryLabel,
    TertiaryLabel,
    QuaternaryLabel,
    Separator,
    ControlAccent,      // the user's accent (blue)
    ControlBackground,
    TextBackground,
    WindowBackground,
    Text,               // text in text views and fields
    ControlText,
    PlaceholderText,
};

Color systemColor(SystemColor c);

}  // namespace platform
