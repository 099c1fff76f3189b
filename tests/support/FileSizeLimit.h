#pragma once
// A file-size limit (as `ulimit -f` sets it) for a stretch of a test: files
// written meanwhile end at the limit, as on a full disk (writing more fails
// with EFBIG). The process takes the signal such a write raises as the
// application's own process does.

#include "platform/ui/Application.h"

#include <sys/resource.h>

namespace testenv {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        platform::prepareProcess();
        ::getrlimit(RLIMIT_FSIZE, &before_);
        struct rlimit limit = before_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &before_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit before_ {};
};

}  // namespace testenv
