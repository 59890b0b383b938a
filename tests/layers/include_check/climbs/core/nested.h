#pragma once
  #  include <base/../link/conn_table.h>
