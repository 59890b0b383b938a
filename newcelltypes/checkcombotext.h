// The text of a set of ticked options: the ticked ones joined by the list
// separator, and the ticks a text names. The check combo box and the
// check-combo cell share these, so a cell's text reads back as the ticks
// it was written from.
#pragma once

#include <string>
#include <vector>

// The process-wide list separator (the platform has no per-user one):
// default ",". Set it before any grid is shown; it is read, not copied,
// by every join.
void SetListSeparator(const std::string& separator);
std::string GetListSeparator();

// What goes between two joined options: the separator less trailing
// blanks (";" when that leaves nothing), then one blank.
std::string JoinSeparator();

// The options whose tick is set, in option order, separator only between.
// ticks may be shorter than options (the rest unticked).
std::string JoinChecked(const std::vector<std::string>& options, const std::vector<bool>& ticks);

// One tick per option: set where the text, split at the separator with
// blanks trimmed from each piece, names the option.
std::vector<bool> TicksFromText(const std::vector<std::string>& options, const std::string& text);
