#pragma once
// A programming error that must stop the program (a missing controller where
// one must exist, and the like): says where on standard error, then aborts.

namespace core {

[[noreturn]] void fatal(const char* where, const char* what);

}  // namespace core
