#include "platform/sys/Smc.h"

namespace platform {

namespace {

// Linux: there is no System Management Controller service to talk to.
class NoSmcConnection : public SmcConnection {
public:
    SmcServiceHandle matchingService(const std::string&) override { return 0; }
    int open(SmcServiceHandle, uint32_t, SmcConnectionHandle& connection) override {
        connection = 0;
        return -1;
    }
    int callStruct(SmcConnectionHandle, uint32_t, const SmcRecord&, size_t, SmcRecord&,
                   size_t&) override {
        return -1;
    }
    void close(SmcConnectionHandle) override {}
    void release(SmcServiceHandle) override {}
};

}  // namespace

std::shared_ptr<SmcConnection> systemSmc() {
    static const std::shared_ptr<SmcConnection> conn = std::make_shared<NoSmcConnection>();
    return conn;
}

}  // namespace platform
