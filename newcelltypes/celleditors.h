// Makes the extra cell types usable in wx grids: their classes and every
// in-place editor a cell may open (the grid's text editor, the drop-down
// list, the check list, the date and the time pickers). A program calls it once at start-up, before its
// first grid opens an editor. The grid finds editors only through this
// registration: a cell whose editor was never registered opens nothing.
#pragma once

void RegisterNewCellEditors();
