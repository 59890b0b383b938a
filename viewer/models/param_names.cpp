/*
 * Splits a stored parameter list back into names, undoing the comma, or comma and tab, joins that
 * BuildModel writes.
 */
#include "param_names.h"

namespace catalogue {

std::vector<std::string> ParamNames(const std::string &strParams) {
  std::vector<std::string> names;
  if (strParams.empty()) return names;
  size_t start = 0;
  for (;;) {
    const size_t comma = strParams.find(',', start);
    names.push_back(strParams.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return names;
    start = comma + 1;
    // Only one tab is skipped, so "a,\tb" gives {"a","b"} but "a,\t\tb" keeps a tab before b.
    if (start < strParams.size() && strParams[start] == '\t') ++start;
  }
}

}  // namespace catalogue
