#pragma once
// Connection to the machine's System Management Controller: look the service
// up by class name, open a user-client connection, exchange one fixed 56-byte
// record through a structure call, close, release. Linux has no "AppleSMC"
// service, so the system connection finds nothing and every read is absent.
// Tests hand in their own SmcConnection.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The record sent to and received from the controller: 56 bytes, no gaps.
struct SmcRecord {
    uint32_t key = 0;          // packed four-character key, machine byte order
    uint8_t info[13] = {};
    uint8_t res = 0;
    uint8_t st = 0;
    uint8_t d8 = 0;
    uint32_t d32 = 0;
    uint8_t bytes[32] = {};    // the data; bytes 0 and 1 carry a temperature
};
static_assert(sizeof(SmcRecord) == 56, "the controller exchanges exactly 56 bytes");
static_assert(offsetof(SmcRecord, key) == 0);
static_assert(offsetof(SmcRecord, info) == 4);
static_assert(offsetof(SmcRecord, res) == 17);
static_assert(offsetof(SmcRecord, st) == 18);
static_assert(offsetof(SmcRecord, d8) == 19);
static_assert(offsetof(SmcRecord, d32) == 20);
static_assert(offsetof(SmcRecord, bytes) == 24);

using SmcServiceHandle = uint32_t;     // 0: no service
using SmcConnectionHandle = uint32_t;

class SmcConnection {
public:
    virtual ~SmcConnection() = default;
    // The service of that class, or 0 when there is none.
    virtual SmcServiceHandle matchingService(const std::string& className) = 0;
    // Opens a user-client connection of `type` to `service` for this process;
    // returns a status (0 success) and sets `connection`.
    virtual int open(SmcServiceHandle service, uint32_t type, SmcConnectionHandle& connection) = 0;
    // Structure call `selector`: sends `inSize` bytes of `in`, receives at most
    // `outSize` bytes into `out` (outSize is updated). Returns a status (0 success).
    virtual int callStruct(SmcConnectionHandle connection, uint32_t selector, const SmcRecord& in,
                           size_t inSize, SmcRecord& out, size_t& outSize) = 0;
    virtual void close(SmcConnectionHandle connection) = 0;
    virtual void release(SmcServiceHandle service) = 0;
};

// The connection of this machine (shared, safe from any thread). On Linux it
// finds no service.
std::shared_ptr<SmcConnection> systemSmc();

}  // namespace platform
