/*
 * Reads a temperature from the controller. It packs the key into a zeroed request, makes one read
 * call on a freshly opened connection, and decodes the first two reply bytes.
 */
#include "monitor/Smc.h"

namespace monitor {

uint32_t smcPackKey(std::string_view key) {
    uint32_t packed = 0;
    // Keys longer than four bytes keep only their last four; shorter ones leave the top bytes
    // zero.
    for (char c : key) packed = (packed << 8) | uint32_t(uint8_t(c));
    return packed;
}

SMCIn smcRequest(std::string_view key) {
    SMCIn request{};
    request.key = smcPackKey(key);
    return request;
}

double smcDecodeTemp(uint8_t byte0, uint8_t byte1) {
    // Example: bytes 0x1A, 0x80 give 6784 / 256 = 26.5; bytes 0xFF, 0x00 give -256 / 256 = -1.0.
    auto raw = int16_t(uint16_t((uint16_t(byte0) << 8) | byte1));
    return double(raw) / 256.0;
}

std::optional<double> smcReadTemp(const std::string& key, platform::SmcConnection& smc) {
    platform::SmcServiceHandle service = smc.matchingService(SMC_SERVICE_CLASS);
    if (service == 0) return std::nullopt;
    platform::SmcConnectionHandle connection = 0;
    if (smc.open(service, SMC_CONNECTION_TYPE, connection) != 0) {
        smc.release(service);
        return std::nullopt;
    }
    const SMCIn request = smcRequest(key);
    SMCIn reply{};
    size_t replySize = sizeof(SMCIn);
    int status = smc.callStruct(connection, SMC_READ_SELECTOR, request, sizeof(SMCIn), reply, replySize);
    std::optional<double> temp;
    // Only a zero status is decoded; any other status leaves the result empty.
    if (status == 0) temp = smcDecodeTemp(reply.bytes[0], reply.bytes[1]);
    smc.close(connection);
    smc.release(service);
    return temp;
}

std::optional<double> smcReadTemp(const std::string& key) {
    return smcReadTemp(key, *platform::systemSmc());
}

}  // namespace monitor
