// Until the countdown column joins the panel no build makes statLabel, so the
// time-left text is never shown; the countdown column's own definition
// replaces this one.

#include "panel/PopoverView.h"

namespace panel {

std::string PopoverView::daysUntilRestartDesc() const { return ""; }

}  // namespace panel
