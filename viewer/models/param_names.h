// The one reader of a parameter list's names (FrameParamList::strParams):
// every caller that shows or checks parameter names goes through it.
#pragma once

#include <string>
#include <vector>

namespace catalogue {

// The names in index order: the text split at each ",", with one tab
// directly after a comma dropped (some lists put one there) and nothing
// else trimmed. An empty text holds no names.
std::vector<std::string> ParamNames(const std::string &list);

}  // namespace catalogue
