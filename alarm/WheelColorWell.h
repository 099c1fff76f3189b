#pragma once
// WheelColorWell: a colour well that opens the shared colour panel on its
// colour wheel, without an opacity control. The banner editor's four wells
// (background, text, outline, sub line) are of this kind. The panel comes in
// front of the well's window, also when that window floats above the usual
// level, and beside it when it would cover it. Nothing restores the panel's
// settings afterwards. Main thread only.

#include "platform/ui/ColorWell.h"

namespace alarms {

class WheelColorWell : public platform::ColorWell {
public:
    using platform::ColorWell::ColorWell;
    // Wheel and no opacity, then the well's own activation, then the wheel
    // again; the panel is lifted in front of the well's window when below it
    // and moved beside it when over it.
    void activate(bool exclusive) override;
};

}  // namespace alarms
