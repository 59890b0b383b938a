// A core source reaching the packaging layer round its include path.
#include <cstdint>

#include "link/conn_table.h"
#include "../pack/qsecure.h"
int uses_pack;
