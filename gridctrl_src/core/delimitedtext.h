// Delimited text as the grid reads and writes it: one record per line,
// fields split at one separator character. A field holding the separator,
// a quote or a line break is written quoted (inner quotes doubled); any
// other field stays bare. Reading takes a field as quoted only when its
// opening quote is closed right before a separator or the record's end;
// anything else is taken as it stands.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Calls onRecord with the fields of each record in order. A record ends
// at "\n" or "\r\n" outside quotes. An empty field after a separator at
// the very end of the text (no line feed after it) is not a field.
void ParseDelimitedText(const std::string& text, char separator,
                        const std::function<void(std::vector<std::string>& fields)>& onRecord);

// The field as written: quoted when it must be.
void AppendDelimitedField(std::string* out, const std::string& field, char separator);

bool IsValidUtf8(const std::string& bytes);
// Bytes of a file made elsewhere, as UTF-8: valid UTF-8 stays; anything
// else is read as GB18030 (a superset of the common Chinese code page),
// with U+FFFD for a byte sequence that is not even that.
std::string DecodeTextFileBytes(const std::string& bytes);
