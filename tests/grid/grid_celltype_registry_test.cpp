// A program that names the extra cell types only by their class names
// finds them once it has registered them.
#include <gtest/gtest.h>

#include "celltypes.h"
#include "gridcore.h"

TEST(GridCellTypes, FoundByNameWithoutAnyOtherReference) {
  RegisterNewCellTypes();
  for (const char* name : {"CGridCellCombo", "CGridCellCheck", "CGridURLCell", "CGridCellCheckCombo",
                           "CGridCellDateTime", "CGridCellNumeric"}) {
    SCOPED_TRACE(name);
    const GridCellClass* cls = FindGridCellClass(name);
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->IsDerivedFrom(CGridCell::GetThisClass()));
    CGridCore grid(3, 3);
    ASSERT_TRUE(grid.SetCellType(1, 1, cls));
    EXPECT_TRUE(grid.GetCell(1, 1)->IsKindOf(cls));
    EXPECT_STREQ(grid.GetCell(1, 1)->GetRuntimeClass()->name, name);
  }
}
