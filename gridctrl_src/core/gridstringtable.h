// The application's string table: id to UTF-8 text, for the format texts
// cells are filled from and the title printed in the page header.
#pragma once

#include <string>

void RegisterGridString(unsigned id, const std::string& text);
// False when no text has the id.
bool LoadGridString(unsigned id, std::string* text);
