// parse_note throughput against a bare pass of the Markdown engine over the
// same texts, measured in one run and printed as a ratio. Notes without "$$"
// (one walk) and with "$$" (two walks) are reported separately.
//
//   bench_parse_text [--repeat N] [--generated N] PATH...
//
// Every *.md file under each PATH is read (UTF-8 files only); --generated
// adds that many generated notes rich in wiki links, tags, block ids and
// footnotes. Each measurement is the best of N rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "markdown/markdown.hpp"
#include "parser/parser.hpp"
#include "platform/file_read.hpp"
#include "unicode/utf8_validate.hpp"

namespace {

namespace md = quenbrix::markdown;
namespace fs = std::filesystem;
namespace platform = quenbrix::platform;
namespace unicode = quenbrix::unicode;

void collect(const fs::path& root, std::vector<std::string>& out) {
  // Only what parse_files accepts: readable files that are UTF-8.
  auto add = [&](const fs::path& p) {
    auto text = platform::read_whole_file(p.native());
    if (text && !unicode::validate_utf8(*text)) out.push_back(std::move(text).value());
  };
  std::error_code ec;
  if (fs::is_regular_file(root, ec)) {
    add(root);
    return;
  }
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".md") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) add(f);
}

std::vector<std::string> generated(std::size_t count) {
  static const char* const words[] = {"alpha", "beta", "gamma", "notes", "caf\xC3\xA9", "idea"};
  std::mt19937 rng(42);
  auto word = [&] { return std::string(words[rng() % 6]); };
  std::vector<std::string> out;
  for (std::size_t n = 0; n < count; ++n) {
    std::string t = "---\ntags: [a, b]\ntitle: " + word() + "\n---\n# " + word() + "\n\n";
    for (int s = 0; s < 6; ++s) {
      t += "## " + word() + " " + std::to_string(s) + "\n\n";
      for (int p = 0; p < 4; ++p) {
        t += "Some text about [[" + word() + "#" + word() + "|" + word() + "]] and ![[" + word() +
             ".png]] with #" + word() + " and a [link](" + word() + ".md) `code` *em* ^b" +
             std::to_string(p) + "\n\n";
      }
      t += "- item [[" + word() + "]]\n- item #" + word() + "\n\n[^" + std::to_string(s) +
           "]: a footnote\n\n";
    }
    out.push_back(std::move(t));
  }
  return out;
}

template <class F>
double best_seconds(int repeat, F&& f) {
  double best = 1e300;
  for (int r = 0; r < repeat; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

volatile std::size_t sink;

// Each measured loop is a function of its own, never inlined, so that a
// profiler (callgrind_annotate --inclusive=yes) shows the two costs apart.
[[gnu::noinline]] std::size_t engine_pass(const std::vector<std::string>& texts) {
  std::size_t events = 0;
  md::Event ev;
  for (const auto& t : texts) {
    md::Parser p(t, md::Options::notes());
    while (p.next(ev)) ++events;
  }
  return events;
}

[[gnu::noinline]] std::size_t parse_notes(const std::vector<std::string>& texts) {
  std::size_t facts = 0;
  for (const auto& t : texts) {
    const auto f = quenbrix::parser::parse_note(t);
    facts += f.tags.size() + f.links.size() + f.headings.size();
  }
  return facts;
}

void report(const char* name, const std::vector<std::string>& texts, int repeat) {
  std::size_t bytes = 0;
  for (const auto& t : texts) bytes += t.size();
  if (texts.empty()) {
    std::printf("%-12s no notes\n", name);
    return;
  }
  // The two loops take turns, so that a burst of load on a shared machine
  // falls on both rather than on whichever happened to run then.
  double engine = 1e300, parse = 1e300;
  for (int r = 0; r < repeat; ++r) {
    engine = std::min(engine, best_seconds(1, [&] { sink = engine_pass(texts); }));
    parse = std::min(parse, best_seconds(1, [&] { sink = parse_notes(texts); }));
  }
  const double mb = static_cast<double>(bytes) / 1e6;
  std::printf(
      "%-12s %7zu notes %8.2f MB  engine %8.1f MB/s  parse_note %8.1f MB/s  "
      "parse_note/engine time ratio %.2f\n",
      name, texts.size(), mb, mb / engine, mb / parse, parse / engine);
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 3;
  std::size_t gen = 0;
  std::vector<std::string> texts;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
      repeat = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--generated") == 0 && i + 1 < argc) {
      gen = static_cast<std::size_t>(std::atoll(argv[++i]));
    } else {
      collect(argv[i], texts);
    }
  }
  for (auto& t : generated(gen)) texts.push_back(std::move(t));
  if (texts.empty()) {
    std::fprintf(stderr, "usage: bench_parse_text [--repeat N] [--generated N] PATH...\n");
    return 2;
  }
  std::vector<std::string> plain, dollars;
  for (auto& t : texts) (t.find("$$") == std::string::npos ? plain : dollars).push_back(t);
  report("all", texts, repeat);
  report("without $$", plain, repeat);
  report("with $$", dollars, repeat);
  return 0;
}
