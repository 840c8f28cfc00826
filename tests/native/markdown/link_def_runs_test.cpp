// Long runs of link reference definitions. The block pass takes the
// definitions of an open paragraph as its lines arrive, once later lines
// cannot change them, and gives back the room of paragraphs that held
// only definitions: a note of many definitions keeps a few lines and
// blocks at a time. What the definitions mean must not depend on where
// such a take falls, so each tricky ending of a run is tried at every
// offset from the point where the first take happens.
#include <gtest/gtest.h>

#include <string>

#include "html_render.hpp"
#include "markdown/internal.hpp"
#include "markdown/markdown.hpp"

namespace quenbrix::markdown {
namespace {

std::string repeat(std::string_view unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

struct StorageCase {
  const char* name;
  std::string text;
};

void PrintTo(const StorageCase& c, std::ostream* os) { *os << c.name; }

class DefinitionStorage : public ::testing::TestWithParam<StorageCase> {};

TEST_P(DefinitionStorage, KeepsFewLinesAndBlocks) {
  detail::Document doc;
  doc.src = GetParam().text;
  doc.options = Options::notes();
  detail::parse_blocks(doc);
  EXPECT_LT(doc.segs.size(), 200u);
  EXPECT_LT(doc.blocks.size(), 10u);
}

std::string distinct_labels(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "[a" + std::to_string(i) + "]: /u\n";
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DefinitionStorage,
    ::testing::Values(StorageCase{"Contiguous", repeat("[a]: /u\n", 20000)},
                      StorageCase{"BlankSeparated", repeat("[a]: /u\n\n", 20000)},
                      StorageCase{"DistinctLabels", distinct_labels(20000)},
                      StorageCase{"TitleOnNextLine", repeat("[a]: /u\n  'title'\n", 20000)},
                      StorageCase{"InQuote", repeat("> [a]: /u\n", 20000)},
                      StorageCase{"InItem", "- x\n\n" + repeat("  [a]: /u\n", 20000)},
                      StorageCase{"InNestedItems",
                                  repeat("- ", 5) + "\n" + repeat("[a]: /u\n", 20000)},
                      StorageCase{"QuoteBlankSeparated", repeat("> [a]: /u\n>\n", 20000)}),
    [](const auto& info) { return std::string(info.param.name); });

// Endings of a run of definitions whose meaning lines after a take could
// change: a title or destination on the next line, a title over several
// lines or never closed, a label over two lines, a setext underline, a
// table, text. Each is followed by a paragraph that uses its label.
struct EndingCase {
  const char* name;
  const char* ending;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class DefinitionRunEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(DefinitionRunEnding, MeansTheSameWhereverATakeFalls) {
  const std::string ending = std::string(GetParam().ending) + "\n\n[z] [z y] [d]\n";
  for (const char* prefix : {"", "> "}) {
    auto quoted = [&](const std::string& text) {
      if (*prefix == 0) return text;
      std::string out;
      for (std::size_t p = 0; p < text.size();) {
        std::size_t e = text.find('\n', p);
        e = e == std::string::npos ? text.size() : e + 1;
        out += prefix + text.substr(p, e - p);
        p = e;
      }
      return out;
    };
    const std::string want = testing::render_html(quoted("[d]: /d\n" + ending), Options::notes());
    for (int run = 50; run <= 70; ++run) {
      const std::string text = quoted(repeat("[d]: /d\n", run) + ending);
      EXPECT_EQ(testing::render_html(text, Options::notes()), want)
          << "prefix '" << prefix << "', " << run << " definitions before";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, DefinitionRunEnding,
                         ::testing::Values(EndingCase{"TitleOnNextLine", "[z]: /z\n\"t\""},
                                           EndingCase{"TitleOverLines", "[z]: /z\n\"t\nu\nv\nw\""},
                                           EndingCase{"TitleNeverClosed", "[z]: /z\n\"t\nu\nv"},
                                           EndingCase{"TitleThenText", "[z]: /z\n\"t\" x\nmore"},
                                           EndingCase{"DestinationOnNextLine", "[z]:\n/z\n[q]: /q"},
                                           EndingCase{"LabelOverLines", "[z\ny]: /z\n't'"},
                                           EndingCase{"SetextUnderline", "[z]: /z\n==="},
                                           EndingCase{"TextThenUnderline", "[z]: /z\ntext\n---"},
                                           EndingCase{"Table", "[z]: /z\n| a |\n| - |\n| b |"},
                                           EndingCase{"TextAfter", "[z]: /z\ntext\n[y]: /y"},
                                           EndingCase{"LaterDuplicateLoses",
                                                      "[d]: /other\n[z]: /z"},
                                           EndingCase{"IndentedBlankLine", "[z]: /z\n        \nx"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quenbrix::markdown
