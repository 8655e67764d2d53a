// Libraries opened while the game runs: found by file name and bound by symbol name, and one
// that is missing, or lacks a symbol, is told apart without failing anything else.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SharedLibrary.h"

using Velm::SharedLibrary;

TEST(SharedLibrary, OpensByFileNameBindsBySymbolAndTellsWhatIsMissing) {
    SharedLibrary maths("libm.so.6");
    EXPECT_EQ(maths.Symbol("cos"), nullptr) << "nothing before it is open";
    ASSERT_TRUE(maths.Open()) << maths.Error();
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(maths.Bind(cosine, "cos"));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_FALSE(maths.Bind(cosine, "no_such_function_here"));
    EXPECT_EQ(cosine, nullptr);

    SharedLibrary missing("libquillmoor-not-installed.so.9");
    EXPECT_FALSE(missing.Open());
    EXPECT_FALSE(missing.Open()) << "tried once, the answer stays";
    EXPECT_NE(missing.Error().find("libquillmoor-not-installed.so.9"), std::string::npos) << missing.Error();
    EXPECT_EQ(missing.Symbol("cos"), nullptr);
}
