// The one reader of a model's parameter list (FrameParamList::strParams):
// the settings dialog and the tests name parameter rows through it.
#pragma once

#include <string>
#include <vector>

namespace catalogue {

// The names in index order: the text split at each ",", one tab directly
// after a comma dropped (some models separate their names by a comma and a
// tab), nothing else trimmed, so blanks and leading FRAME numbers stay. An
// empty text has no names. A caller shows nParams rows and names the first
// ones from this list; rows past its end have no name, and names past
// nParams are not shown.
std::vector<std::string> ParamNames(const std::string &strParams);

}  // namespace catalogue
