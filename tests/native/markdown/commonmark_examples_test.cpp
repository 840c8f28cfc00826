// Every example of the CommonMark reference, rendered through the event
// stream and compared with the reference HTML.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "html_render.hpp"

namespace quenbrix::markdown {
namespace {

struct Example {
  int number;
  std::string section, markdown, html;
};

// Each record in the fixture is a header line of tag, number, markdown length, HTML length and
// section, followed directly by that many bytes of markdown and then of HTML; binary mode keeps
// every byte, so the lengths match the data exactly.
std::vector<Example> load_examples() {
  std::ifstream in(QB_SOURCE_DIR "/tests/fixtures/commonmark_examples.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string data = ss.str();
  std::vector<Example> out;
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::size_t eol = data.find('\n', pos);
    std::istringstream header(data.substr(pos, eol - pos));
    std::string tag;
    Example ex;
    std::size_t md_len, html_len;
    header >> tag >> ex.number >> md_len >> html_len;
    // The section is the rest of the header line after the lengths, so it may contain spaces.
    std::getline(header >> std::ws, ex.section);
    pos = eol + 1;
    ex.markdown = data.substr(pos, md_len);
    ex.html = data.substr(pos + md_len, html_len);
    pos += md_len + html_len;
    out.push_back(std::move(ex));
  }
  return out;
}

TEST(CommonMarkExamples, AllPass) {
  std::vector<Example> examples = load_examples();
  // A misread length shifts every following record, so checking the total count catches a fixture
  // that was read out of step.
  ASSERT_EQ(examples.size(), 652u);
  // Failures are counted rather than stopping at the first one, so a single run reports every
  // failing example with its markdown, expected and actual HTML.
  int failed = 0;
  for (const Example& ex : examples) {
    std::string got = testing::render_html(ex.markdown, Options::commonmark());
    if (got != ex.html) {
      ++failed;
      ADD_FAILURE() << "example " << ex.number << " (" << ex.section << ")\n--- markdown:\n"
                    << ex.markdown << "--- expected:\n"
                    << ex.html << "--- got:\n"
                    << got;
    }
  }
  EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace quenbrix::markdown
