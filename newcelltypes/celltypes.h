// Makes the extra cell classes known to the grid by name. A program calls
// it (or RegisterNewCellEditors, which does it too) once at start-up: the
// classes' own initialisers run only when a static link happens to keep
// their objects, so nothing may depend on them.
#pragma once

void RegisterNewCellTypes();
