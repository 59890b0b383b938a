/*
 * Tests the grid's delimited-text file support by writing bytes to a temporary file, calling Load
 * with a separator and comparing every cell's text, or by filling cells, calling Save and reading
 * the bytes back. Further tests check that cells made only when asked for behave like cells made
 * at load time, that random texts survive a Save then Load, how load and save failures and virtual
 * mode are handled, that column layout records are checked before use, and the UTF-8 check.
 * Helpers reuse one path per name, so each case overwrites the previous file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "fake_host.h"
#include "delimitedtext.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

// Collects every cell's text row by row over the whole grid, fixed rows included; a grid with no
// rows gives an empty table, which is what the empty-file case expects.
Table Texts(const CGridCore& g) {
  Table t;
  for (int r = 0; r < g.GetRowCount(); ++r) {
    t.emplace_back();
    for (int c = 0; c < g.GetColumnCount(); ++c) t.back().push_back(g.GetItemText(r, c));
  }
  return t;
}

// Every test file lives in the gtest temporary directory under one prefix; the same name always
// gives the same path.
std::string TempPath(const std::string& name) {
  return std::string(::testing::TempDir()) + "/grid_textfile_" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps "\r\n" as written, and the temporary stream is flushed and closed at the end
  // of this statement, so the file is complete before Load opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(GridTextFile, FileContents) {
  const std::string longText(100000, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    char sep;
    Table expected;
  };
  // The first line sets the column count: shorter rows are padded with empty fields and extra
  // fields are dropped, so "1,2,3,4" under "A,B" keeps only "1" and "2". A quote starts a quoted
  // field only at the start of a field, and a doubled quote inside it is one quote.
  const Case cases[] = {
      {"empty file", "", ',', {}},
      {"headings only", "Name\n", ',', {{"Name"}}},
      {"last line without a line feed", "A,B\n1,2", ',', {{"A", "B"}, {"1", "2"}}},
      {"two separators in a row", "A,B,C\n1,,3\n", ',', {{"A", "B", "C"}, {"1", "", "3"}}},
      {"separator before the line feed", "A,B,C\nx,y,\n", ',', {{"A", "B", "C"}, {"x", "y", ""}}},
      {"separator at the very end", "A,B,C\nx,y,", ',', {{"A", "B", "C"}, {"x", "y", ""}}},
      {"an empty line adds an empty row", "A,B\n\n1,2\n", ',', {{"A", "B"}, {"", ""}, {"1", "2"}}},
      {"extra fields dropped", "A,B\n1,2,3,4\n", ',', {{"A", "B"}, {"1", "2"}}},
      {"no trimming", "A\n  x \n", ',', {{"A"}, {"  x "}}},
      {"CR LF line ends", "A\tB\r\n1\t2\r\n", '\t', {{"A", "B"}, {"1", "2"}}},
      {"a 100,000-character line", "A,B\n" + longText + ",end\n", ',', {{"A", "B"}, {longText, "end"}}},
      {"GB18030 (not UTF-8)", "\xC3\xFB\xB3\xC6\n\xD6\xD0\xCE\xC4\n", ',',
       {{"\xE5\x90\x8D\xE7\xA7\xB0"}, {"\xE4\xB8\xAD\xE6\x96\x87"}}},
      {"quoted separator, quote and line feed", "A,B\n\"1,5\",\"say \"\"hi\"\"\"\n\"two\nlines\",x\n", ',',
       {{"A", "B"}, {"1,5", "say \"hi\""}, {"two\nlines", "x"}}},
      {"a quote not closed before a separator is text", "A,B\n\"a\"b,c\n", ',', {{"A", "B"}, {"\"a\"b", "c"}}},
      {"an unclosed quote is text", "A,B\n\"abc,d\nx,y\n", ',', {{"A", "B"}, {"\"abc", "d"}, {"x", "y"}}},
      {"a quote inside a field is text", "A\nab\"c\n", ',', {{"A"}, {"ab\"c"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath("case");
    WriteFile(path, c.bytes);
    // The grid starts with one fixed row and one fixed column, so the check below shows that Load
    // resets the fixed rows to 0 rather than keeping them.
    TestGrid t(3, 3, 1, 1);
    ASSERT_TRUE(t.grid.Load(path, c.sep));
    EXPECT_EQ(Texts(t.grid), c.expected);
    EXPECT_EQ(t.grid.GetFixedRowCount(), 0);
    // An empty file leaves no column whose width could be checked.
    if (!c.expected.empty()) {
      // The columns were fitted to what they hold.
      EXPECT_GT(t.grid.GetColumnWidth(0), 0);
    }
  }
}

namespace {

// Differs from the default cell only in its runtime class, so Look.classes shows which cells were
// made after the default type was changed.
class TaggedCell : public CGridCell {
  DECLARE_GRID_CELL(TaggedCell)
};
IMPLEMENT_GRID_CELL(TaggedCell, CGridCell)

// What a user or a caller can see of a grid. Widths and the saved text are
// read first: they must come right without a cell being asked for.
struct Look {
  std::vector<int> widths, heights;
  std::string saved;
  Table texts;
  std::vector<std::string> classes;
  std::vector<uint32_t> states, formats;
  bool modified;
};

Look LookAt(CGridCore& g) {
  Look l;
  for (int c = 0; c < g.GetColumnCount(); ++c) l.widths.push_back(g.GetColumnWidth(c));
  for (int r = 0; r < g.GetRowCount(); ++r) l.heights.push_back(g.GetRowHeight(r));
  l.saved = g.SaveText(',');
  l.texts = Texts(g);
  for (int r = 0; r < g.GetRowCount(); ++r) {
    for (int c = 0; c < g.GetColumnCount(); ++c) {
      l.classes.push_back(g.GetCell(r, c)->GetRuntimeClass()->name);
      l.states.push_back(g.GetItemState(r, c));
      l.formats.push_back(g.GetItemFormat(r, c));
    }
  }
  l.modified = g.GetModified();
  return l;
}

}  // namespace

// A loaded grid makes a field's cell only when something asks for it. Next
// to it the same file loaded into a grid whose every cell is asked for at
// once: whatever is done to both afterwards, they must look the same.
// Proportional text, so that a field's width does not follow its length.
TEST(GridTextFile, CellsMadeLateActAsCellsMadeAtTheLoad) {
  // Rows of differing length (a one-field row, an empty line), a quoted line feed and a quoted
  // separator, and letters of unequal width, such as ten 'i's against three 'M's, so that
  // proportional widths differ from text lengths.
  const std::string file =
      "Key,Name,Note\n"
      "iiiiiiiiii,MMM,\"two\nlines\"\n"
      "short\n"
      "\n"
      "b,WWWW,x\n"
      "a,l.l.l.l.l.l.,\"a, b\"\n";
  struct Step {
    const char* name;
    std::function<void(CGridCore&)> apply;
  };
  const Step steps[] = {
      {"as loaded", [](CGridCore&) {}},
      {"modified marks cleared", [](CGridCore& g) { g.SetModified(false); }},
      {"one cell read, all cleared, fitted",
       [](CGridCore& g) {
         g.GetCell(2, 1);
         g.SetModified(false);
         g.FitColumnsToContent();
       }},
      {"a text changed, fitted",
       [](CGridCore& g) {
         g.SetItemText(4, 2, "a much wider text");
         g.FitColumnsToContent();
       }},
      {"column inserted in the middle", [](CGridCore& g) { g.InsertColumn("New", DT_LEFT, 1); }},
      {"column deleted", [](CGridCore& g) { g.DeleteColumn(1); }},
      {"columns cut and grown again",
       [](CGridCore& g) {
         g.SetColumnCount(1);
         g.SetColumnCount(3);
       }},
      {"columns reordered, fitted",
       [](CGridCore& g) {
         g.SetColumnOrder({2, 0, 1});
         g.FitColumnsToContent();
       }},
      {"fixed row and column, fitted",
       [](CGridCore& g) {
         g.SetFixedRowCount(2);
         g.SetFixedColumnCount(1);
         g.FitColumnsToContent(FIT_SCOPE_BOTH);
       }},
      {"sorted by name", [](CGridCore& g) { g.SortByText(1, true); }},
      {"rows deleted", [](CGridCore& g) {
         g.DeleteRow(1);
         g.SetRowCount(3);
       }},
      {"default cell type changed, rows added",
       [](CGridCore& g) {
         g.SetDefaultCellType(TaggedCell::GetThisClass());
         g.SetRowCount(8);
       }},
  };
  const std::string path = TempPath("late");
  WriteFile(path, file);
  // The word-break format is set on the default cell before Load, so cells made later must still
  // take it; with the two-line field it also changes row heights.
  for (uint32_t format : {uint32_t{GRID_DEFAULT_FORMAT}, uint32_t{DT_LEFT | DT_WORDBREAK}}) {
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(step.name) + (format == GRID_DEFAULT_FORMAT ? "" : ", word wrap"));
      TestGrid late, early;
      for (TestGrid* t : {&late, &early}) {
        t->host.proportional = true;
        if (format != GRID_DEFAULT_FORMAT) t->grid.GetDefaultCell(false, false)->SetFormat(format);
        ASSERT_TRUE(t->grid.Load(path, ','));
      }
      // Forces every cell of the early grid into being right after Load, before any step runs.
      for (int r = 0; r < early.grid.GetRowCount(); ++r)
        for (int c = 0; c < early.grid.GetColumnCount(); ++c) ASSERT_TRUE(early.grid.GetCell(r, c));
      // The same step goes to both grids, so any difference afterwards comes from when their cells
      // were made.
      step.apply(late.grid);
      step.apply(early.grid);
      const Look a = LookAt(late.grid), b = LookAt(early.grid);
      EXPECT_EQ(a.widths, b.widths);
      EXPECT_EQ(a.heights, b.heights);
      EXPECT_EQ(a.saved, b.saved);
      EXPECT_EQ(a.texts, b.texts);
      EXPECT_EQ(a.classes, b.classes);
      EXPECT_EQ(a.states, b.states);
      EXPECT_EQ(a.formats, b.formats);
      EXPECT_EQ(a.modified, b.modified);
    }
  }
}

TEST(GridTextFile, SaveWritesTheFileBytes) {
  TestGrid t(3, 3, 1, 1);
  // Texts with a separator, quotes, an empty field, a line feed and a multibyte character, which
  // between them need every quoting rule.
  const Table texts = {{"Name", "Value", "Note"}, {"a", "1,5", ""}, {"\xE4\xB8\xAD", "say \"x\"", "two\nlines"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t.grid.SetItemText(r, c, texts[r][c]);
  const std::string path = TempPath("save");
  ASSERT_TRUE(t.grid.Save(path, ','));
  // Each row ends in CR LF. A field holding the separator, a quote or a line feed is quoted with
  // its inner quotes doubled, an empty field writes no bytes, and a line feed inside quotes stays
  // a bare LF.
  EXPECT_EQ(ReadFile(path),
            "Name,Value,Note\r\na,\"1,5\",\r\n\xE4\xB8\xAD,\"say \"\"x\"\"\",\"two\nlines\"\r\n");
  // With a tab separator the comma needs no quotes.
  ASSERT_TRUE(t.grid.Save(path, '\t'));
  // The 25 bytes are exactly the first two rows: 17 for the headings and 8 for "a", "1,5" and the
  // empty field.
  EXPECT_EQ(ReadFile(path).substr(0, 25), "Name\tValue\tNote\r\na\t1,5\t\r\n");
}

TEST(GridTextFile, RandomTextsSurviveASaveAndALoad) {
  // A fixed seed makes every round repeat the same texts from run to run.
  std::mt19937 rng(7);
  // Pieces cover all three separators, the quote, all three line ends, multibyte characters and
  // the empty string.
  const std::vector<std::string> pieces = {"a", "Z", " ", ",", "\t", "\"", "\n", "\r\n", "\r", "\xE4\xB8\xAD",
                                           "\xF0\x9F\x98\x80", ";", "x\"y", ""};
  for (char sep : {',', '\t', ';'}) {
    for (int round = 0; round < 20; ++round) {
      const int rows = 1 + static_cast<int>(rng() % 6), cols = 1 + static_cast<int>(rng() % 5);
      // One fixed row and no fixed column; Texts compares fixed rows too, so the headings must
      // round-trip as well.
      TestGrid t(rows, cols, 1, 0);
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
          std::string text;
          // Zero to four pieces per cell, so empty and very short fields are frequent.
          for (int k = static_cast<int>(rng() % 5); k > 0; --k) text += pieces[rng() % pieces.size()];
          t.grid.SetItemText(r, c, text);
        }
      }
      // The last field of the last row is never empty on its own: an
      // empty text there has no bytes to come back from.
      t.grid.SetItemText(rows - 1, cols - 1, t.grid.GetItemText(rows - 1, cols - 1) + "e");
      const std::string path = TempPath("roundtrip");
      ASSERT_TRUE(t.grid.Save(path, sep));
      // Starts from the default size; Load must set the rows and columns from the file.
      TestGrid back;
      ASSERT_TRUE(back.grid.Load(path, sep));
      EXPECT_EQ(Texts(back.grid), Texts(t.grid)) << "separator " << int(sep) << " round " << round;
    }
  }
}

TEST(GridTextFile, FailuresAndVirtualMode) {
  TestGrid t(2, 2);
  t.grid.SetItemText(1, 1, "kept");
  // The directory does not exist, so Load fails; the host gets exactly one message naming the
  // file, and the cell text set before survives.
  EXPECT_FALSE(t.grid.Load(TempPath("missing/none.txt"), ','));
  ASSERT_EQ(t.host.messages.size(), 1u);
  EXPECT_NE(t.host.messages[0].find("none.txt"), std::string::npos);
  EXPECT_EQ(t.grid.GetItemText(1, 1), "kept");
  EXPECT_FALSE(t.grid.Save(TempPath("missing/none.txt"), ','));

  TestGrid v;
  // In virtual mode Load returns false and leaves the row count as it was.
  v.grid.SetVirtualMode(true);
  v.grid.SetRowCount(2);
  v.grid.SetColumnCount(2);
  const std::string path = TempPath("virtual");
  WriteFile(path, "A\n1\n");
  EXPECT_FALSE(v.grid.Load(path, ','));
  EXPECT_EQ(v.grid.GetRowCount(), 2);
}

TEST(GridTextFile, ColumnLayoutRecords) {
  TestGrid t(2, 3);
  for (int c = 0; c < 3; ++c) t.grid.SetColumnWidth(c, 10 * (c + 1));
  ASSERT_TRUE(t.grid.SetColumnOrder({2, 0, 1}));
  // The record holds a leading marker value, the column count, the display order and then each
  // column's width by column index: 2 + 2 × 3 = 8 ints, with widths 10, 20 and 30 whatever the
  // order.
  const std::vector<int> saved = t.grid.SaveColumnLayout();
  ASSERT_EQ(saved.size(), 8u);
  EXPECT_EQ(saved, (std::vector<int>{0x5FD4E64, 3, 2, 0, 1, 10, 20, 30}));

  struct Case {
    const char* name;
    std::vector<int> record;
    bool applied;
  };
  // A record is applied only if its marker matches, its count equals the column count, its length
  // is exactly 2 + 2 × count, its order is a permutation and no width is negative (zero is
  // allowed). An applied record reads back unchanged; a rejected one leaves the layout as before.
  const Case cases[] = {
      {"good", {0x5FD4E64, 3, 1, 2, 0, 5, 6, 7}, true},
      {"zero widths", {0x5FD4E64, 3, 0, 1, 2, 0, 0, 0}, true},
      {"wrong magic", {0x5FD4E65, 3, 1, 2, 0, 5, 6, 7}, false},
      {"wrong count", {0x5FD4E64, 2, 1, 0, 5, 6}, false},
      {"short record", {0x5FD4E64, 3, 1, 2, 0, 5, 6}, false},
      {"long record", {0x5FD4E64, 3, 1, 2, 0, 5, 6, 7, 8}, false},
      {"order repeats", {0x5FD4E64, 3, 1, 1, 0, 5, 6, 7}, false},
      {"order outside", {0x5FD4E64, 3, 1, 3, 0, 5, 6, 7}, false},
      {"negative width", {0x5FD4E64, 3, 1, 2, 0, 5, -6, 7}, false},
      {"only the magic", {0x5FD4E64}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGrid g(2, 3);
    for (int col = 0; col < 3; ++col) g.grid.SetColumnWidth(col, 10 * (col + 1));
    const std::vector<int> before = g.grid.SaveColumnLayout();
    EXPECT_EQ(g.grid.RestoreColumnLayout(c.record.data(), c.record.size()), c.applied);
    EXPECT_EQ(g.grid.SaveColumnLayout(), c.applied ? c.record : before);
  }
  TestGrid g(2, 3);
  // A null record is rejected even though it claims 8 ints.
  EXPECT_FALSE(g.grid.RestoreColumnLayout(nullptr, 8));
}

// A sequence is judged the same wherever it falls among plain ASCII bytes,
// also across the eight-byte blocks the check takes at once.
TEST(GridTextFile, Utf8CheckAtEveryOffset) {
  struct Case {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"\xC3\xA9", true},           // é
      {"\xE4\xB8\xAD", true},       // a CJK character
      {"\xF0\x9F\x98\x80", true},   // a four-byte character
      {"\xFF", false},              // never in UTF-8
      {"\xC3", false},              // cut off
      {"\xE4\xB8", false},          // cut off
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\x80", false},              // a lone continuation byte
  };
  for (const Case& c : cases) {
    // Zero to seventeen leading bytes put the sequence at every offset across more than two
    // eight-byte blocks; 0, 1 or 9 trailing bytes end the text at the sequence, just after it, or
    // in the next block.
    for (size_t before = 0; before <= 17; ++before) {
      for (size_t after : {size_t{0}, size_t{1}, size_t{9}}) {
        const std::string text = std::string(before, 'a') + c.bytes + std::string(after, 'b');
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << " at " << before << " + " << after);
        EXPECT_EQ(IsValidUtf8(text), c.valid);
      }
    }
  }
  // Sixty-four ASCII bytes fill eight whole blocks with no tail.
  EXPECT_TRUE(IsValidUtf8(std::string(64, 'x')));
}
