/*
 * Reads a "?*FRAME" reply one character at a time. Text between delimiters builds a token. At each
 * '(', ',', ')' or line break, that token becomes the next value of the open entry, or a keyword
 * that opens a BASE, CONNFRAME or CONNREFRAME entry. A BASE's axes and raw line wait until the
 * next connection closes, which copies them into its record and then clears them. ScanFrameReply
 * uses a fresh scanner for each reply.
 */
#include "frame_reply.h"

#include <string_view>

#include "number_text.h"

namespace orvanta::live {
namespace {

bool IsDelimiter(char c) { return c == '(' || c == ',' || c == ')' || c == '\r' || c == '\n'; }

// The controller may put blanks before a keyword; they never belong to it.
std::string_view Keyword(const std::string &token) {
  std::string_view word(token);
  while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.remove_prefix(1);
  while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.remove_suffix(1);
  return word;
}

class FrameScanner {
 public:
  std::vector<FrameConnection> Run(const char *reply, size_t size) {
    // Stops at size or the first zero byte. found_ is moved out, so one scanner serves one reply.
    for (size_t i = 0; i < size && reply[i] != 0; ++i) Step(reply[i]);
    return std::move(found_);
  }

 private:
  enum class Entry { kNone, kBase, kFrame, kReframe };

  void Step(char c) {
    // Delimiters are collected too. For "BASE(1,2,3)\r\n", baseText becomes " - BASE(1,2,3)\r\n",
    // because the '(' step only switches collecting on.
    if (collecting_) {
      baseText_ += c;
      if (c == '\n') collecting_ = false;
    }
    if (!IsDelimiter(c)) {
      token_ += c;
      return;
    }
    // Only ',' and ')' end a value; '(' and line breaks never do.
    if (entry_ != Entry::kNone && (c == ',' || c == ')')) TakeValue(c == ')');
    OpenByKeyword();
  }

  void TakeValue(bool last) {
    // "BASE()" lists no axis rather than axis 0.
    if (!(last && values_ == 0 && Keyword(token_).empty())) {
      int32_t value = ReadInt(token_);
      if (entry_ == Entry::kBase) {
        // Axes after the sixth are counted in values_ but not stored.
        if (values_ < 6) base_[values_] = value;
      } else if (values_ == 0) {
        connection_.frame = value;
      } else if (values_ == 1) {
        connection_.paramTable = value;
      } else if (values_ < 8) {
        (entry_ == Entry::kFrame ? connection_.world : connection_.joint)[values_ - 2] = value;
      }
      ++values_;
    }
    token_.clear();
    if (last) CloseEntry();
  }

  void CloseEntry() {
    if (entry_ == Entry::kBase) {
      baseCount_ = values_;
    } else {
      if (values_ >= 2) {
        connection_.reframe = entry_ == Entry::kReframe;
        connection_.baseText = baseText_;
        if (connection_.reframe) {
          // The "CONNREFRAME(1,10,4,5,6)" case gives three joint axes.
          connection_.axes = values_ - 2;
          connection_.world = base_;
        } else {
          connection_.axes = baseCount_;
          connection_.joint = base_;
        }
        found_.push_back(connection_);
      }
      // A BASE serves the one connection that follows it.
      base_ = kNoAxes;
      baseCount_ = 0;
    }
    entry_ = Entry::kNone;
    values_ = 0;
  }

  void OpenByKeyword() {
    std::string_view word = Keyword(token_);
    if (word == "BASE") {
      entry_ = Entry::kBase;
      base_ = kNoAxes;
      baseText_ = " - BASE(";
      collecting_ = true;
    } else if (word == "CONNFRAME" || word == "CONNREFRAME") {
      entry_ = word == "CONNFRAME" ? Entry::kFrame : Entry::kReframe;
      connection_ = FrameConnection{};
    } else if (entry_ != Entry::kNone) {
      return;  // a value still being read
    }
    // Outside any entry, text that is not a keyword is dropped at each delimiter.
    values_ = 0;
    token_.clear();
  }

  Entry entry_ = Entry::kNone;
  std::string token_;
  int32_t values_ = 0;
  AxisList base_ = kNoAxes;
  int32_t baseCount_ = 0;
  std::string baseText_;
  bool collecting_ = false;
  FrameConnection connection_;
  std::vector<FrameConnection> found_;
};

}  // namespace

std::vector<FrameConnection> ScanFrameReply(const char *reply, size_t size) {
  if (!reply) return {};
  return FrameScanner().Run(reply, size);
}

}  // namespace orvanta::live
