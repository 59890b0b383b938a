// Only "layer/header.h" includes; dots elsewhere are no climb.
#include "link/conn_table.h"
#include "core/v1..v2.h"
const char* path = "../pack/qsecure.h";
