/*
 * Registers the six extra cell classes with the grid by handing each class's descriptor to
 * RegisterGridCellClass, in list order.
 */
#include "celltypes.h"

#include "gridcellcheck.h"
#include "gridcellcheckcombo.h"
#include "gridcellcombo.h"
#include "gridcelldatetime.h"
#include "gridcellnumeric.h"
#include "gridurlcell.h"

void RegisterNewCellTypes() {
  for (const GridCellClass* cls :
       {CGridCellCombo::GetThisClass(), CGridCellCheck::GetThisClass(), CGridURLCell::GetThisClass(),
        CGridCellCheckCombo::GetThisClass(), CGridCellDateTime::GetThisClass(), CGridCellNumeric::GetThisClass()})
    RegisterGridCellClass(cls);
}
