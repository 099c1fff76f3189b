#include "core/Fatal.h"

#include <cstdio>
#include <cstdlib>

namespace core {

void fatal(const char* where, const char* what) {
    std::fprintf(stderr, "%s: %s\n", where, what);
    std::abort();
}

}  // namespace core
