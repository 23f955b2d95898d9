// The background picture is tiled in whole steps from the top left corner:
// one column and row further than the window needs, every tile 8 twips
// taller than the step between rows.

#include <gtest/gtest.h>

#include <set>

#include "platform/toolkit/TileBackground.h"

using namespace vistrel;

namespace {

TEST(TileBackground, ColumnsRowsAndTheOverlapInTwips) {
    // 8895 / 1500 + 1 = 6, both bounds inclusive: 7 columns; 5205 / 600 + 1 = 9: 10 rows.
    const std::vector<QRect> tiles = tileRects(QSize(8895, 5205), QSize(1500, 600));
    std::set<int> lefts, tops;
    for (const QRect& tile : tiles) {
        lefts.insert(tile.left());
        tops.insert(tile.top());
        EXPECT_EQ(tile.size(), QSize(1500, 608));
    }
    EXPECT_EQ(lefts, (std::set<int>{0, 1500, 3000, 4500, 6000, 7500, 9000}));
    EXPECT_EQ(tops, (std::set<int>{0, 600, 1200, 1800, 2400, 3000, 3600, 4200, 4800, 5400}));
    EXPECT_EQ(tiles.size(), 70u);

    // A box of no width or height draws nothing.
    EXPECT_TRUE(tileRects(QSize(8895, 5205), QSize(0, 600)).empty());
    EXPECT_TRUE(tileRects(QSize(8895, 5205), QSize(1500, 0)).empty());
}

}  // namespace
