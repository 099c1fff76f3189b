#pragma once
// The real views behind the controller's lazy fields: the system monitor
// (520 x 200 at first, its host the controller) and the popover panel.

#include <functional>
#include <memory>

namespace monitor {
class SystemStatsFetcher;
}

namespace app {

// Installs them for every controller made afterwards. `makeFetcher` gives the
// monitor its sampler (empty: one on this machine's sources).
void installViewFactories(std::function<std::shared_ptr<monitor::SystemStatsFetcher>()> makeFetcher = {});

}  // namespace app
