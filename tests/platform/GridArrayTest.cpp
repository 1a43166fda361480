/*
 * Tests GridArray, a grid of QVariant cells addressed by row and column. An upper bound is the
 * count minus one, so an empty dimension gives -1. Out-of-range access and negative sizes throw
 * RangeError. redim clears the cells while redimPreserve keeps those still in range, and
 * GridArrayModel shows the cells to a Qt view.
 */
#include "platform/GridArray.h"
#include "platform/EdiError.h"
#include "platform/GridArrayModel.h"

#include <gtest/gtest.h>

TEST(GridArray, BoundsAreMinusOneWhenEmpty) {
    GridArray g;
    EXPECT_EQ(g.upperRow(), -1);
    EXPECT_EQ(g.upperCol(), -1);
    g.redim(3, 2);
    EXPECT_EQ(g.upperRow(), 2);
    EXPECT_EQ(g.upperCol(), 1);
    // With zero rows the row bound is -1 while the column bound stays 2, since each dimension is
    // kept on its own.
    g.redim(0, 3);
    EXPECT_EQ(g.upperRow(), -1);
    EXPECT_EQ(g.upperCol(), 2);
}

TEST(GridArray, RangeChecksThrow) {
    GridArray g(2, 2);
    EXPECT_THROW(g.value(2, 0), RangeError);
    EXPECT_THROW(g.setValue(0, -1, 1), RangeError);
    EXPECT_THROW(g.removeRow(5), RangeError);
    EXPECT_THROW(g.redim(-1, 1), RangeError);
    // A cell in range starts as a null QVariant.
    EXPECT_TRUE(g.value(1, 1).isNull());
}

TEST(GridArray, RedimKeepsOrClearsCells) {
    GridArray g(2, 2);
    g.setValue(0, 0, QStringLiteral("a"));
    g.setValue(1, 1, 5);
    // Shrinking to one column keeps (0,0) and drops column 1. The added row 2 starts null.
    g.redimPreserve(3, 1);
    EXPECT_EQ(g.text(0, 0), QStringLiteral("a"));
    EXPECT_TRUE(g.value(2, 0).isNull());
    // A plain redim clears the old cells, even at the same size.
    g.redim(3, 1);
    EXPECT_TRUE(g.value(0, 0).isNull());
    // appendRow returns the new row's index, which equals the old row count, 3.
    const int row = g.appendRow();
    EXPECT_EQ(row, 3);
    EXPECT_EQ(g.rowCount(), 4);
}

TEST(GridArray, FindAndSortOnSeveralKeys) {
    GridArray g(5, 2);
    const QVariant rows[5][2] = {{"B", 2}, {"A", 10}, {"B", 1}, {"A", 9}, {QVariant(), 3}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 2; ++c)
            g.setValue(r, c, rows[r][c]);
    EXPECT_EQ(g.find(0, QStringLiteral("B")), 0);
    // The third argument is the starting row, so searching from 1 skips row 0 and finds the second
    // "B" at row 2.
    EXPECT_EQ(g.find(0, QStringLiteral("B"), 1), 2);
    EXPECT_EQ(g.find(0, QStringLiteral("b")), -1);
    // Matching is case-sensitive unless asked otherwise.
    EXPECT_EQ(g.find(0, QStringLiteral("b"), 0, Qt::CaseInsensitive), 0);

    // Column 0 is the first key and column 1 breaks ties, sorted descending. The null in row 4
    // sorts ahead of every text.
    g.sort({{0, true, false, Qt::CaseSensitive}, {1, false, true, Qt::CaseSensitive}});
    // Null first, then A by descending number (10 before 9 only when compared as numbers).
    EXPECT_TRUE(g.value(0, 0).isNull());
    EXPECT_EQ(g.text(1, 0) + g.text(1, 1), QStringLiteral("A10"));
    EXPECT_EQ(g.text(2, 0) + g.text(2, 1), QStringLiteral("A9"));
    EXPECT_EQ(g.text(3, 0) + g.text(3, 1), QStringLiteral("B2"));
    EXPECT_EQ(g.text(4, 0) + g.text(4, 1), QStringLiteral("B1"));
}

TEST(GridArray, ModelShowsCells) {
    GridArray g(1, 2);
    g.setValue(0, 1, QStringLiteral("x"));
    GridArrayModel m;
    m.setArray(g);
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.columnCount(), 2);
    // The model returns the stored cell as display data at the same row and column.
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), QStringLiteral("x"));
}
