// Must not compile with a layer's flags: the layer has no window toolkit.
#include <wx/defs.h>
