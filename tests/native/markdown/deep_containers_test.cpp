// Lines under thousands of open containers that continue none of them: each
// is a lazy line of the paragraph, read the same whatever the depth, also
// where it could start a table or close a code span. And tables that a pipe
// line starts where the next line continues all, or only some, of the
// containers of the paragraph it would interrupt.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "kept_events.hpp"
#include "markdown/markdown.hpp"
#include "pathological_inputs.hpp"

namespace quenbrix::markdown {
namespace {

constexpr std::size_t kDepth = 3000;

// `prefix` repeated `depth` times opens the containers; `first` ends that
// line, then every line of `lines` follows it.
std::string deep_text(const std::string& prefix, std::size_t depth, const std::string& first,
                      const std::vector<std::string>& lines) {
  std::string s = testing::repeat(prefix, depth) + first + "\n";
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The Starts of the containers, and the events of the paragraph's text
// (a tight item's paragraph has no Start and End of its own).
struct Split {
  std::vector<Event> inside;
  std::size_t containers = 0, paragraphs = 0;
};

Split split(const std::vector<Event>& evs) {
  Split out;
  for (const Event& ev : evs) {
    const bool block = ev.tag == Tag::BlockQuote || ev.tag == Tag::List || ev.tag == Tag::Item ||
                       ev.tag == Tag::Paragraph;
    if (ev.kind == EventKind::Start && block) {
      ++(ev.tag == Tag::Paragraph ? out.paragraphs : out.containers);
    } else if (!(ev.kind == EventKind::End && block)) {
      out.inside.push_back(ev);
    }
  }
  return out;
}

using DeepCase = std::tuple<const char*, const char*>;  // prefix, first line's text

class DeepContainers : public ::testing::TestWithParam<DeepCase> {};

TEST_P(DeepContainers, LazyLinesReadAsUnderOneContainer) {
  const auto& [prefix, first] = GetParam();
  // Pipe lines that could start a table, one that is a delimiter row, and
  // backticks whose code spans run over the line ends.
  const std::vector<std::string> lines = {"|",  " |", "  |", "|-|", "| a |", "`b",
                                          "c`", "`",  "|",   "`",   "a|",    "-|"};
  const std::string shallow = deep_text(prefix, 1, first, lines);
  const std::string deep = deep_text(prefix, kDepth, first, lines);
  const Split one = split(kept_events(shallow));
  const Split many = split(kept_events(deep));
  EXPECT_EQ(many.containers, one.containers * kDepth);
  EXPECT_LE(one.paragraphs, 1u);
  EXPECT_EQ(many.paragraphs, one.paragraphs);
  const std::size_t shift = deep.size() - shallow.size();
  ASSERT_EQ(many.inside.size(), one.inside.size());
  ASSERT_FALSE(one.inside.empty());
  for (std::size_t i = 0; i < one.inside.size(); ++i) {
    const Event& a = one.inside[i];
    const Event& b = many.inside[i];
    EXPECT_EQ(b.kind, a.kind) << "event " << i;
    EXPECT_EQ(b.tag, a.tag) << "event " << i;
    EXPECT_EQ(b.start, a.start + shift) << "event " << i;
    EXPECT_EQ(b.end, a.end + shift) << "event " << i;
    EXPECT_EQ(b.text, a.text) << "event " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Prefixes, DeepContainers,
                         ::testing::Combine(::testing::Values("> ", ">", "- ", "* ", "1. ", "1) ",
                                                              "- > ", "> - "),
                                            ::testing::Values("|", "a", "`")));

// One event a line: its range and "+Tag" or "-Tag", or the text of a Text
// event.
std::string render(std::string_view text) {
  static const char* const kTags[] = {
      "None",   "Paragraph", "Heading", "BlockQuote", "CodeBlock", "HtmlBlock", "List",
      "Item",   "Footnote",  "Table",   "TableHead",  "TableRow",  "TableCell", "Emphasis",
      "Strong", "Strike",    "Link",    "Image",      "Metadata"};
  std::string out;
  for (const Event& ev : kept_events(std::string(text))) {
    out += std::to_string(ev.start) + ".." + std::to_string(ev.end) + " ";
    if (ev.kind == EventKind::Start || ev.kind == EventKind::End)
      out += (ev.kind == EventKind::Start ? "+" : "-") + std::string(kTags[int(ev.tag)]);
    else if (ev.kind == EventKind::Text)
      out += "'" + std::string(ev.text) + "'";
    else
      out += ev.kind == EventKind::SoftBreak ? "SoftBreak" : "other";
    out += "\n";
  }
  return out;
}

// A pipe line interrupts the paragraph only when the delimiter row after it
// continues every container of that paragraph; the containers are those of
// each paragraph in turn.
TEST(DeepContainers, PipeLineInterruptsOnlyWhereTheNextLineContinuesAll) {
  EXPECT_EQ(render("> > a\n> > |x|\n> > |-|\n> |y|\n> |-|\n|z|\n"),
            "0..34 +BlockQuote\n2..22 +BlockQuote\n4..6 +Paragraph\n4..5 'a'\n4..6 "
            "-Paragraph\n10..14 +Table\n10..13 +TableHead\n11..12 +TableCell\n11..12 'x'\n11..12 "
            "-TableCell\n10..13 -TableHead\n10..14 -Table\n2..22 -BlockQuote\n24..28 "
            "+Table\n24..27 +TableHead\n25..26 +TableCell\n25..26 'y'\n25..26 -TableCell\n24..27 "
            "-TableHead\n24..28 -Table\n0..34 -BlockQuote\n34..38 +Paragraph\n34..37 '|z|'\n34..38 "
            "-Paragraph\n");
  EXPECT_EQ(render("- - a\n  |x|\n  |-|\n"),
            "0..18 +List\n0..18 +Item\n2..18 +List\n2..18 +Item\n4..5 'a'\n5..8 SoftBreak\n8..11 "
            "'|x|'\n11..14 SoftBreak\n14..17 '|-|'\n2..18 -Item\n2..18 -List\n0..18 -Item\n0..18 "
            "-List\n");
}

}  // namespace
}  // namespace quenbrix::markdown
