/*
 * Registers the extra cell classes first, then each of the four in-place editors.
 */
#include "celleditors.h"

#include "celltypes.h"
#include "inplacechecklist.h"
#include "inplacedatetime.h"
#include "inplaceedit.h"
#include "inplacelist.h"

void RegisterNewCellEditors() {
  RegisterNewCellTypes();
  RegisterInPlaceEdit();
  RegisterInPlaceList();
  RegisterInPlaceCheckList();
  RegisterInPlaceDateTime();
}
