// What a line of a cell's text is to everything that draws, measures,
// places, cuts, tips or hit-tests it: the line with each byte that starts
// no well-formed UTF-8 character shown as U+FFFD, cut at a character
// start to at most kGridLineMostBytes bytes. A line this short, and
// well-formed, is taken whole, as it is; a longer one stops where the
// bound cuts it, as an editor of source code stops drawing a line after a
// limit. The cell itself keeps, copies, saves and edits every byte; only
// what is shown is bounded. A line and the same line with its replacement
// characters written in are shown alike, and a line as shown is shown as
// it is.
//
// No other code walks a line's raw bytes: whatever reaches the text
// engine has come through here, so every reader of a line sees the same
// characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The bound. A line of a megabyte is laid out no further than this, so
// what it costs to measure and draw is what a line of this length costs.
constexpr size_t kGridLineMostBytes = 4096;

// The line as it is shown. dropBreaks: the line is taken without its
// carriage returns and line feeds (a text drawn on a single line).
std::string GridShownLine(std::string_view line, bool dropBreaks = false);

// The line as shown, cut at a character start to at most most bytes (no
// more than the bound): for a field that holds fewer bytes than a cell
// shows.
std::string GridShownLineWithin(std::string_view line, size_t most);

// Whether line is shown as it is (short enough and well-formed).
bool GridLineShownAsIs(std::string_view line);

// A text as it is shown: each of its lines, parted by line feeds, shown
// as above, the line feeds kept. The text itself when it is shown as it
// is (the common case costs no copy); else holder, filled.
const std::string& GridShownText(const std::string& text, std::string* holder);
