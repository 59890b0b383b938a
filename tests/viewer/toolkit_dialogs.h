// The toolkit's own dialogs (message boxes) have no wx window for their
// buttons: tests reach them through the toolkit's C interface, looked up in
// the running process (it is loaded with the toolkit), without its headers.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace toolkitdialogs {

// The next toolkit dialog that shows is answered from its own loop: its
// button labels (mnemonic marks removed) go to `seen`, then it is closed as
// OK. Call before the code that shows it; false when the toolkit is not found.
bool AnswerNextDialog(std::function<void(const std::vector<std::string> &)> seen);

}  // namespace toolkitdialogs
