#pragma once
// Temperatures from the System Management Controller.

#include "platform/sys/Smc.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

// The request/reply record exchanged with the controller (56 bytes).
using SMCIn = platform::SmcRecord;

inline constexpr const char* SMC_SERVICE_CLASS = "AppleSMC";
inline constexpr uint32_t SMC_CONNECTION_TYPE = 0;
inline constexpr uint32_t SMC_READ_SELECTOR = 2;

// Processor and graphics temperature keys, asked in this order until one answers.
inline constexpr std::array<const char*, 6> SMC_CPU_TEMP_KEYS = {"Tp09", "Tp05", "Tp01",
                                                                 "Tp0D", "TC0p", "TC0P"};
inline constexpr std::array<const char*, 5> SMC_GPU_TEMP_KEYS = {"Tg0f", "Tg0D", "Tg0j",
                                                                 "TG0p", "TG0P"};

// Packs a key's UTF-8 bytes into 32 bits, the first byte most significant;
// bytes shifted out at the top are dropped.
uint32_t smcPackKey(std::string_view key);

// The all-zero record with `key` packed into it.
SMCIn smcRequest(std::string_view key);

// Data bytes 0 (more significant) and 1 as a signed 8.8 fixed-point number.
double smcDecodeTemp(uint8_t byte0, uint8_t byte1);

// One temperature in degrees Celsius, or nullopt when the key cannot be read.
// Looks the service up, opens a connection, makes one call, closes it and
// releases the service on every path. Keeps no state.
std::optional<double> smcReadTemp(const std::string& key, platform::SmcConnection& smc);
// The same on this machine's connection.
std::optional<double> smcReadTemp(const std::string& key);

// The first key of `keys` that gives a value ends the search (0.0 and below
// count as values); nullopt when none does.
template <size_t N>
std::optional<double> smcFirstTemp(const std::array<const char*, N>& keys,
                                   const std::function<std::optional<double>(const std::string&)>& read) {
    for (const char* key : keys) {
        if (auto t = read(key)) return t;
    }
    return std::nullopt;
}

}  // namespace monitor
