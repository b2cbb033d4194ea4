// vorlane-cli's JSON numbers: the fewest digits that read back as the same float, plain decimals
// for the values of the files, the exponent form far outside them, null for what JSON lacks.

#include "CliJson.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

TEST(JsonNumber, ShortestTextOfTheFloat) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {-50.0f, "-50"},
        {10.0f, "10"},
        {-59.9f, "-59.9"},
        {48.75f, "48.75"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {-76.9897f, "-76.9897"},
        {1e-4f, "1e-04"}, // a hair below 1e-4 as a float
        {123456792.0f, "123456792"},
        {2e-4f, "0.0002"},
        {1e15f, "999999986991104"}, // a hair below 1e15 as a float
        {2e15f, "2e+15"},
        {9.9e-5f, "9.9e-05"},
        {-3.4028235e38f, "-3.4028235e+38"},
        {1e-45f, "1e-45"},
    };
    for (auto [value, text] : cases) {
        EXPECT_EQ(JsonNumber(value), text) << value;
    }
}

TEST(JsonNumber, InfinityAndNanAreNull) {
    EXPECT_EQ(JsonNumber(std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(JsonNumber(-std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(JsonNumber(std::numeric_limits<float>::quiet_NaN()), "null");
}

TEST(JsonNumber, EveryFiniteFloatReadsBackTheSame) {
    std::mt19937 rng(7);
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t bits = rng();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) {
            continue;
        }
        const std::string text = JsonNumber(value);
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    }
}

} // namespace
