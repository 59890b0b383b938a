// Linked into every GUI test: a toolkit assert fails the test that raised
// it, with where and why, instead of a dialog, an abort or nothing at all
// (release builds of a program turn them off). The handler is set before
// main and again before the first test, in case starting the toolkit put
// its own in place.
#include <gtest/gtest.h>

#include <wx/debug.h>
#include <wx/string.h>

namespace {

void FailOnAssert(const wxString &file, int line, const wxString &func, const wxString &cond, const wxString &msg) {
  ADD_FAILURE_AT(file.utf8_string().c_str(), line)
      << "toolkit assert in " << func.utf8_string() << ": " << cond.utf8_string() << " (" << msg.utf8_string()
      << ")";
}

class AssertsFail : public testing::Environment {
 public:
  void SetUp() override { wxSetAssertHandler(FailOnAssert); }
};

const bool installed = (wxSetAssertHandler(FailOnAssert), testing::AddGlobalTestEnvironment(new AssertsFail), true);

}  // namespace
