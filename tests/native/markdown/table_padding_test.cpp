// A table pads rows shorter than its header with empty cells, at most 2^18
// of them over all its rows: a wide header over many short rows would
// otherwise yield cells quadratic in the note's size. A row that would take
// the count past that is no row: the table ends before it and the line
// starts a paragraph, its text read once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kept_events.hpp"
#include "markdown/markdown.hpp"
#include "pathological_inputs.hpp"

namespace quenbrix::markdown {
namespace {

constexpr std::size_t kLimit = std::size_t(1) << 18;
constexpr std::size_t kColumns = 1025;  // a row of one cell needs 1024 = 2^10 empty cells

std::string row_of(std::size_t cells, const std::string& text) {
  return "|" + text + testing::repeat("|c", cells - 1) + "|\n";
}

struct Counts {
  std::size_t tables = 0, rows = 0, cells = 0, paragraphs = 0;
  std::vector<std::size_t> table_ends, paragraph_starts;
  std::vector<std::string> texts;
};

Counts count(const std::string& text) {
  Counts c;
  for (const Event& ev : kept_events(text)) {
    if (ev.kind == EventKind::Start) {
      c.tables += ev.tag == Tag::Table;
      c.rows += ev.tag == Tag::TableRow;
      c.cells += ev.tag == Tag::TableCell;
      if (ev.tag == Tag::Paragraph) {
        ++c.paragraphs;
        c.paragraph_starts.push_back(ev.start);
      }
    } else if (ev.kind == EventKind::End && ev.tag == Tag::Table) {
      c.table_ends.push_back(ev.end);
    } else if (ev.kind == EventKind::Text && ev.text.size() > 1) {
      c.texts.emplace_back(ev.text);
    }
  }
  return c;
}

TEST(TablePadding, RowReachingTheLimitStaysOneThatPassesItEnds) {
  std::string text =
      "|h" + testing::repeat("|h", kColumns - 1) + "|\n" + testing::repeat("|-", kColumns) + "|\n";
  // 255 rows of one cell and one of two: 2^18 - 1 empty cells.
  const std::size_t short_rows = kLimit / (kColumns - 1) - 1;
  text += testing::repeat(row_of(1, "s"), short_rows) + row_of(2, "s");
  // One more empty cell reaches the limit; full and longer rows need none.
  text += row_of(kColumns - 1, "reach") + row_of(kColumns, "full") + row_of(kColumns + 3, "long");
  const std::size_t refused = text.size();
  text += row_of(kColumns - 1, "over") + "tail\n";

  const Counts c = count(text);
  EXPECT_EQ(c.tables, 1u);
  const std::size_t rows = short_rows + 4;
  EXPECT_EQ(c.rows, rows);
  EXPECT_EQ(c.cells, (rows + 1) * kColumns);
  ASSERT_EQ(c.table_ends.size(), 1u);
  EXPECT_LE(c.table_ends[0], refused);
  ASSERT_EQ(c.paragraphs, 1u);
  EXPECT_EQ(c.paragraph_starts[0], refused);
  // Each text once: the refused row is read as the paragraph's alone.
  std::size_t reach = 0, full = 0, over = 0, tail = 0;
  for (const std::string& t : c.texts) {
    reach += t == "reach";
    full += t == "full";
    over += t.find("over") != std::string::npos;
    tail += t == "tail";
  }
  EXPECT_EQ(reach, 1u);
  EXPECT_EQ(full, 1u);
  EXPECT_EQ(over, 1u);
  EXPECT_EQ(tail, 1u);
}

// The count is the table's own: the next table starts from none.
TEST(TablePadding, EachTableCountsItsOwnCells) {
  const std::string header =
      "|h" + testing::repeat("|h", kColumns - 1) + "|\n" + testing::repeat("|-", kColumns) + "|\n";
  const std::size_t fit = kLimit / (kColumns - 1);
  const std::string table = header + testing::repeat("x\n", fit);
  const Counts c = count(table + "\n" + table + "x\n\n" + table);
  EXPECT_EQ(c.tables, 3u);
  EXPECT_EQ(c.rows, 3 * fit);
  EXPECT_EQ(c.paragraphs, 1u);
}

// A header of one column pads nothing however many rows follow; rows with
// more cells than the header are never refused.
TEST(TablePadding, RowsThatNeedNoEmptyCellsAreNeverRefused) {
  const std::size_t rows = kLimit + 10;
  const Counts narrow = count("|a|\n|-|\n" + testing::repeat("x\n", rows));
  EXPECT_EQ(narrow.rows, rows);
  EXPECT_EQ(narrow.paragraphs, 0u);
}

}  // namespace
}  // namespace quenbrix::markdown
