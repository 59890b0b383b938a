#include "param_names.h"

namespace catalogue {

std::vector<std::string> ParamNames(const std::string &list) {
  std::vector<std::string> names;
  if (list.empty()) return names;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    names.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
    if (start < list.size() && list[start] == '\t') ++start;
  }
  return names;
}

}  // namespace catalogue
