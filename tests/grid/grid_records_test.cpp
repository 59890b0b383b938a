/*
 * Checks cell addresses, cell blocks and selection keys: when each counts as valid, which cells a
 * block contains, what Intersect yields, and that keys keep large rows and columns apart.
 */
#include <gtest/gtest.h>

#include "gridrecords.h"

TEST(GridRecords, AddressesAndBlocks) {
  EXPECT_FALSE(CCellID().IsValid());
  EXPECT_TRUE(CCellID(0, 0).IsValid());
  EXPECT_FALSE(CCellID(3, -1).IsValid());
  EXPECT_NE(CCellID(1, 2), CCellID(2, 1));

  struct Case {
    CCellArea a;
    bool valid;
    int row, col;
    bool contains;
  };
  const Case cases[] = {
      {CCellArea(), false, -1, -1, true},  // Contains does not test validity
      {CCellArea(3, 3, 2, 5), false, 3, 3, false},
      {CCellArea(0, 0, 0, 0), true, 0, 0, true},
      {CCellArea(0, 0, 0, 0), true, 0, 1, false},
      {CCellArea(2, 1, 4, 3), true, 4, 3, true},
      {CCellArea(2, 1, 4, 3), true, 5, 3, false},
      {CCellArea(0, -1, 3, 3), false, 0, 0, true},
  };
  // Contains is asked both by row and column and by CCellID, and the two forms must agree.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a.GetMinRow() << "," << c.a.GetMinCol() << "," << c.a.GetMaxRow()
                                      << "," << c.a.GetMaxCol());
    EXPECT_EQ(c.a.IsValid(), c.valid);
    EXPECT_EQ(c.a.Contains(c.row, c.col), c.contains);
    EXPECT_EQ(c.a.Contains(CCellID(c.row, c.col)), c.contains);
  }

  // Intersect keeps the larger minimums and the smaller maximums, giving rows 3 to 5 and columns 4
  // to 5.
  EXPECT_EQ(CCellArea(0, 0, 5, 5).Intersect(CCellArea(3, 4, 9, 9)), CCellArea(3, 4, 5, 5));
  const CCellArea apart = CCellArea(0, 0, 1, 1).Intersect(CCellArea(3, 3, 4, 4));
  // Blocks that do not meet give minimums above maximums, which IsValid rejects.
  EXPECT_EQ(apart, CCellArea(3, 3, 1, 1));
  EXPECT_FALSE(apart.IsValid());
  EXPECT_EQ(CCellArea(2, 7, 4, 9).GetTopLeft(), CCellID(2, 7));

  CCellArea a;
  a.Set(1, 2, 3, 4);
  a = a;
  EXPECT_EQ(a, CCellArea(1, 2, 3, 4));
  EXPECT_EQ(RANGE_HINT().range, CCellArea(-1, -1, -1, -1));
}

TEST(GridRecords, SelectionKeysKeepFullRowsAndColumns) {
  // A row or column of 65536 must not fold onto 0, as it would if each were cut to 16 bits.
  EXPECT_NE(CellKey(65536, 0), CellKey(0, 0));
  EXPECT_NE(CellKey(0, 65536), CellKey(0, 0));
  EXPECT_NE(CellKey(1, 0), CellKey(0, 1));
  EXPECT_EQ(CellKey(70000, 3), CellKey(70000, 3));
}
