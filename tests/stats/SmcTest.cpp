#include "Fakes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

using namespace monitor;
using statstest::FakeSmc;

TEST(Smc, DecodesSignedFixedPoint) {
    struct Case {
        uint8_t b0, b1;
        double expected;
    };
    const Case cases[] = {
        {0x2D, 0x80, 45.5}, {0x00, 0x00, 0.0}, {0xFF, 0x80, -0.5},
        {0x7F, 0xFF, 127.99609375}, {0x80, 0x00, -128.0}, {0x00, 0x01, 1.0 / 256},
    };
    for (const auto& c : cases) EXPECT_EQ(smcDecodeTemp(c.b0, c.b1), c.expected);
}

TEST(Smc, PacksKeysFirstCharacterMostSignificant) {
    EXPECT_EQ(smcPackKey("Tp09"), 0x54703039u);
    EXPECT_EQ(smcPackKey("TC0P"), 0x54433050u);
    EXPECT_EQ(smcPackKey("ABCDE"), 0x42434445u);  // bytes shifted out are dropped
    EXPECT_EQ(smcPackKey(""), 0u);

    // The request for "TC0P": the key in machine byte order, every other byte zero.
    SMCIn request = smcRequest("TC0P");
    unsigned char raw[56];
    std::memcpy(raw, &request, 56);
    const uint32_t key = 0x54433050u;
    EXPECT_EQ(std::memcmp(raw, &key, 4), 0);
    if constexpr (std::endian::native == std::endian::little) {
        EXPECT_EQ(raw[0], 0x50);
        EXPECT_EQ(raw[3], 0x54);
    }
    for (int i = 4; i < 56; ++i) EXPECT_EQ(raw[i], 0) << "byte " << i;
}

TEST(Smc, ReadsOneKeyThroughOneConnection) {
    FakeSmc smc;
    smc.answers["Tp09"] = {0x2D, 0x80};
    auto t = smcReadTemp("Tp09", smc);
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, 45.5);
    EXPECT_EQ(smc.matchedClasses, std::vector<std::string>{"AppleSMC"});
    EXPECT_EQ(smc.openTypes, std::vector<uint32_t>{0});
    EXPECT_EQ(smc.selectors, std::vector<uint32_t>{2});
    EXPECT_EQ(smc.sizes, (std::vector<std::pair<size_t, size_t>>{{56, 56}}));
    EXPECT_EQ(smc.requests[0].key, 0x54703039u);
    EXPECT_EQ(smc.closes, 1);
    EXPECT_EQ(smc.releases, 1);
}

TEST(Smc, FailuresAreAbsentAndCleanUpWhatWasOpened) {
    {
        FakeSmc smc;  // no service: nothing opened, nothing to release
        smc.hasService = false;
        smc.answers["Tp09"] = {0x2D, 0x80};
        EXPECT_FALSE(smcReadTemp("Tp09", smc));
        EXPECT_EQ(smc.opens + smc.closes + smc.releases, 0);
    }
    {
        FakeSmc smc;  // the connection cannot be opened: the service is released
        smc.openStatus = 5;
        smc.answers["Tp09"] = {0x2D, 0x80};
        EXPECT_FALSE(smcReadTemp("Tp09", smc));
        EXPECT_TRUE(smc.selectors.empty());
        EXPECT_EQ(smc.closes, 0);
        EXPECT_EQ(smc.releases, 1);
    }
    {
        FakeSmc smc;  // the key is rejected: closed and released
        EXPECT_FALSE(smcReadTemp("Tp09", smc));
        EXPECT_EQ(smc.closes, 1);
        EXPECT_EQ(smc.releases, 1);
    }
}

TEST(Smc, ThisMachineHasNoControllerSoEveryKeyIsAbsent) {
    for (const char* key : SMC_CPU_TEMP_KEYS) EXPECT_FALSE(smcReadTemp(key)) << key;
    for (const char* key : SMC_GPU_TEMP_KEYS) EXPECT_FALSE(smcReadTemp(key)) << key;
}
