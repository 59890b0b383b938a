#include "orvantaapp.h"

wxIMPLEMENT_APP(COrvantaApp);
