// A program that names the combo cell only by its class name still finds
// it: static linking keeps the cell types' registrations.
#include <gtest/gtest.h>

#include "gridcore.h"

TEST(GridCellTypes, FoundByNameWithoutAnyOtherReference) {
  const GridCellClass* cls = FindGridCellClass("CGridCellCombo");
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(cls->IsDerivedFrom(CGridCell::GetThisClass()));
  CGridCore grid(3, 3);
  ASSERT_TRUE(grid.SetCellType(1, 1, cls));
  EXPECT_TRUE(grid.GetCell(1, 1)->IsKindOf(cls));
}
