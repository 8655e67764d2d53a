#include <gtest/gtest.h>

#include <string>

#include "game/rules/TrayRules.h"

using namespace Quillmoor;

namespace {

// "AAB..R" : letters are foods (A = Apple, B = Banana, ...), '.' an empty slot, 'R' a rainbow piece.
TrayView Tray(const std::string& s) {
    TrayView tray;
    for (char ch : s) {
        TraySlotView v;
        if (ch == 'R') {
            v.occupied = true;
            v.rainbow = true;
        } else if (ch != '.') {
            v.occupied = true;
            v.type = static_cast<FoodType>(ch - 'A');
        }
        tray.push_back(v);
    }
    return tray;
}

constexpr FoodType A = FoodType::Apple, B = FoodType::Banana, C = FoodType::Blueberry, D = FoodType::Strawberry;

TEST(TrayRules, InsertIndexFollowsTheLastPieceOfTheKind) {
    EXPECT_EQ(TrayInsertIndex(Tray("AAB...."), A), 2);
    EXPECT_EQ(TrayInsertIndex(Tray("AB....."), A), 1);
    EXPECT_EQ(TrayInsertIndex(Tray("ABC...."), D), 3);
    EXPECT_EQ(TrayInsertIndex(Tray("......."), D), 0);
    EXPECT_EQ(TrayInsertIndex(Tray("ABCABCD"), D), 7);   // joins the last D, past the end
    EXPECT_EQ(TrayInsertIndex(Tray("ABCABCA"), D), -1);  // full, none of the kind
}

TEST(TrayRules, RainbowInsertJoinsAPairOrGoesToTheEnd) {
    struct Case {
        const char* tray;
        int index;
        FoodType target;
    };
    for (const Case& c : {
             Case{"BBC....", 2, B},
             Case{"AB.....", 2, A},  // single pieces: the leftmost food, at the end of the row
             Case{".......", 0, FoodType::None},
             Case{"ABBAC..", 4, A},  // equal counts: A occurs first
             Case{"RRA....", 2, FoodType::None},  // rainbows count under None
             Case{"ABCDEFG", 6, A},  // no pair and no empty slot: the last slot
             Case{"ABCDABC", 5, A},  // three pairs: the first, A
         }) {
        FoodType target = FoodType::Pizza;
        EXPECT_EQ(TrayRainbowInsertIndex(Tray(c.tray), target), c.index) << c.tray;
        EXPECT_EQ(target, c.target) << c.tray;
    }
}

TEST(TrayRules, LeftmostTriple) {
    EXPECT_EQ(TrayLeftmostTriple(Tray("AAA....")), 0);
    EXPECT_EQ(TrayLeftmostTriple(Tray("BAAABBB")), 1);
    EXPECT_EQ(TrayLeftmostTriple(Tray("AABAA..")), -1);
    EXPECT_EQ(TrayLeftmostTriple(Tray("CRRR...")), 1);
    EXPECT_EQ(TrayLeftmostTriple(Tray("AA.A...")), -1);
    EXPECT_EQ(TrayLeftmostTriple(Tray("AAA")), 0);
    EXPECT_EQ(TrayLeftmostTriple(Tray("AA")), -1);
}

TEST(TrayRules, RainbowTargetIgnoresRainbows) {
    RainbowTarget t;
    EXPECT_FALSE(TrayRainbowTarget(Tray("R......"), t));
    ASSERT_TRUE(TrayRainbowTarget(Tray("RCBB..."), t));
    EXPECT_EQ(t.type, B);
    EXPECT_EQ(t.lastIndex, 3);
    ASSERT_TRUE(TrayRainbowTarget(Tray("CRB...."), t));
    EXPECT_EQ(t.type, C);
    EXPECT_EQ(t.lastIndex, 0);
}

}  // namespace
