/*
 * Runs one command line against the controller's state. A cursor-based Parser reads the text, and
 * LineRunner evaluates expressions by precedence (Expr, then Term, then Factor), performs
 * assignments and builds print output. Interpreter::Run chooses among "?*FRAME", printing and
 * assignment. Any error is thrown as a LineError carrying a controller status and caught in Run,
 * which keeps only that status. LineRunner writes tables and axis motion directly, so the caller
 * must hold the controller's lock.
 */
#include "interpreter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "controller.h"

namespace qmcsim {
namespace {

// A line's error: the status the controller reports for it.
struct LineError {
  uint32_t status;
};

class Parser {
 public:
  // Keeps a reference, so the text must outlive the parser, as Run's local line does.
  explicit Parser(const std::string &text) : s_(text) {}

  // Only spaces and tabs count as blanks.
  void SkipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= s_.size();
  }
  bool Accept(char ch) {
    SkipBlanks();
    if (pos_ < s_.size() && s_[pos_] == ch) {
      ++pos_;
      return true;
    }
    return false;
  }
  void Expect(char ch) {
    if (!Accept(ch)) throw LineError{kStatusSyntax};
  }
  bool Peek(char ch) {
    SkipBlanks();
    return pos_ < s_.size() && s_[pos_] == ch;
  }
  bool PeekName() {
    SkipBlanks();
    return pos_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_');
  }
  // Upper-casing makes names case-insensitive; the result is empty when the cursor is not on a
  // name character.
  std::string Name() {
    SkipBlanks();
    size_t b = pos_;
    while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
    std::string n = s_.substr(b, pos_ - b);
    for (char &ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return n;
  }
  bool PeekString() {
    SkipBlanks();
    return pos_ < s_.size() && s_[pos_] == '"';
  }
  // There are no escapes: the string runs to the next quote.
  std::string String() {
    Expect('"');
    size_t end = s_.find('"', pos_);
    if (end == std::string::npos) throw LineError{kStatusSyntax};
    std::string t = s_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return t;
  }
  bool Number(double &out) {
    SkipBlanks();
    // Signs are left to Factor, so a number starts only with a digit or '.'; a lone '.' fails and
    // is a syntax error.
    if (pos_ >= s_.size() || !(std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) return false;
    // The controller reads numbers the same whatever the PC's locale.
    const char *b = s_.c_str() + pos_;
    const auto r = std::from_chars(b, s_.c_str() + s_.size(), out);
    if (r.ec != std::errc() || r.ptr == b) throw LineError{kStatusSyntax};
    pos_ += static_cast<size_t>(r.ptr - b);
    return true;
  }
 private:
  const std::string &s_;
  size_t pos_ = 0;
};

}  // namespace

// Example: 12.5 becomes "12.5000" and then "12.5", and -0.00001 becomes "-0.0000", then "-0", then
// "0".
std::string FormatNumber(double v) {
  if (!std::isfinite(v)) return v > 0 ? "inf" : (v < 0 ? "-inf" : "nan");
  char buf[400];  // the largest double has 309 digits before the point
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);  // no locale
  std::string s(buf, r.ptr);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

// The interpreter proper, on the controller's state (lock held by the caller).
class LineRunner {
 public:
  LineRunner(Controller &c, double now, Parser &p) : c_(c), now_(now), p_(p) {}

  // Evaluation is left-associative: 8-2-1 gives 5.
  double Expr() {
    double v = Term();
    for (;;) {
      if (p_.Accept('+')) v += Term();
      else if (p_.Accept('-')) v -= Term();
      else return v;
    }
  }

  double Term() {
    double v = Factor();
    for (;;) {
      if (p_.Accept('*')) {
        v *= Factor();
      } else if (p_.Accept('/')) {
        double d = Factor();
        // For example, 5/0 gives 0.
        v = d == 0 ? 0 : v / d;  // the controller does not stop on a division by zero
      } else {
        return v;
      }
    }
  }

  double Factor() {
    double v;
    // Unary signs recurse, so "--3" gives 3.
    if (p_.Accept('-')) return -Factor();
    if (p_.Accept('+')) return Factor();
    if (p_.Accept('(')) {
      v = Expr();
      p_.Expect(')');
      return v;
    }
    if (p_.Number(v)) return v;
    if (!p_.PeekName()) throw LineError{kStatusSyntax};
    std::string name = p_.Name();
    // A bare name passes index -1 to ValueLocked.
    return Read(name, p_.Peek('(') ? Index() : -1);
  }

  // "(expr)" after a name, as an index.
  long Index() {
    p_.Expect('(');
    double v = Expr();
    p_.Expect(')');
    // The index must be a whole number from 0 to 1e9, so TABLE(1.5) reports kStatusIndexOver.
    if (v != std::floor(v) || v < 0 || v > 1e9) throw LineError{kStatusIndexOver};
    return static_cast<long>(v);
  }

  size_t Check(long i, size_t size) {
    if (i < 0 || static_cast<size_t>(i) >= size) throw LineError{kStatusIndexOver};
    return static_cast<size_t>(i);
  }

  int Axis(long i) { return static_cast<int>(Check(i, static_cast<size_t>(c_.machine_.axes))); }

  double Read(const std::string &name, long i) {
    double v = 0;
    if (uint32_t st = c_.ValueLocked(name, i, now_, &v)) throw LineError{st};
    return v;
  }

  // IFAUTOUP_PORT maps any nonzero value to 1. DELAY takes no '=' and is capped, so DELAY(700000)
  // gives 600000. Run checks for trailing text only after the store, so "VR(1)=2 x" writes VR(1)
  // and then reports a syntax error.
  void Assign(const std::string &name, LineResult &r) {
    if (name == "IFAUTOUP_PORT") {
      p_.Expect('=');
      r.autoup = Expr() != 0 ? 1 : 0;
      return;
    }
    if (name == "DELAY") {
      long ms = Index();
      r.delay_ms = static_cast<int>(std::min<long>(ms, 600000));
      return;
    }
    if (name != "TABLE" && name != "VR" && name != "UNITS" && name != "DPOS") throw LineError{kStatusUnknownName};
    long i = Index();
    p_.Expect('=');
    double v = Expr();
    if (name == "TABLE") {
      // TABLE and VR hold floats, so the value loses precision.
      c_.table_[Check(i, c_.table_.size())] = static_cast<float>(v);
    } else if (name == "VR") {
      c_.vr_[Check(i, c_.vr_.size())] = static_cast<float>(v);
    } else if (name == "UNITS") {
      if (v == 0) throw LineError{kStatusParamRange};
      c_.machine_.motion[Axis(i)].units = v;
    } else {
      AxisMotion &m = c_.machine_.motion[Axis(i)];
      m.offset = v;
      m.period = 0;  // an axis placed by hand stays there
    }
  }

  // Items must be separated by commas and print with one blank between them, and a trailing comma
  // suppresses the line break. Example: "? 1,2" gives "1 2\n", "? 1," gives "1", and a bare "?"
  // gives "\n".
  void Print(LineResult &r) {
    std::string out;
    bool trailing_comma = false;
    bool first = true;
    while (!p_.AtEnd()) {
      if (!first) out += ' ';
      first = false;
      if (p_.PeekString()) out += p_.String();
      else out += FormatNumber(Expr());
      trailing_comma = p_.Accept(',');
      if (!trailing_comma && !p_.AtEnd()) throw LineError{kStatusSyntax};
    }
    if (!trailing_comma) out += '\n';
    r.output += out;
  }

 private:
  Controller &c_;
  double now_;
  Parser &p_;
};

LineResult Interpreter::Run(const std::string &raw) {
  LineResult r;
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  Parser p(line);
  LineRunner run(c_, now_, p);
  try {
    if (p.AtEnd()) return r;
    bool print = p.Accept('?');
    if (print && p.Accept('*')) {
      std::string what = p.Name();
      if (what != "FRAME" || !p.AtEnd()) throw LineError{kStatusUnknownName};
      r.output = FrameReport(c_.machine_);
      return r;
    }
    if (print) {
      run.Print(r);
      return r;
    }
    if (!p.PeekName()) throw LineError{kStatusSyntax};
    std::string name = p.Name();
    if (name == "PRINT") {
      run.Print(r);
      return r;
    }
    run.Assign(name, r);
    if (!p.AtEnd()) throw LineError{kStatusSyntax};
  } catch (const LineError &e) {
    // On error the output, autoup and delay are all discarded, leaving only the status.
    r = LineResult{};
    r.status = e.status;
  }
  return r;
}

}  // namespace qmcsim
