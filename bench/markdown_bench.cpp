// Throughput of the Markdown engine against cmark-gfm on the same texts in
// the same process, and the growth of the engine's time on hostile inputs
// from size n to 2n.
//
//   markdown_bench [extra files...]
//
// The corpus is every *.md under /usr/share/doc plus a generated set of
// notes (and any files named on the command line). Both engines run with the
// extensions the notes use; the engine walks its whole event stream, the
// peer builds its whole document tree.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include "markdown/markdown.hpp"
#include "pathological_inputs.hpp"

namespace md = quenbrix::markdown;
using Clock = std::chrono::steady_clock;

namespace {

std::size_t run_engine(const std::string& text) {
  md::Parser parser(text, md::Options::notes());
  md::Event ev;
  std::size_t n = 0;
  while (parser.next(ev)) n += ev.end - ev.start;
  return n;
}

std::size_t run_peer(const std::string& text) {
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_FOOTNOTES);
  for (const char* name : {"table", "strikethrough", "tasklist"}) {
    if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name)) cmark_parser_attach_syntax_extension(parser, ext);
  }
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* doc = cmark_parser_finish(parser);
  std::size_t n = doc != nullptr;
  cmark_node_free(doc);
  cmark_parser_free(parser);
  return n;
}

std::vector<std::string> load_corpus(int argc, char** argv) {
  std::vector<std::string> texts;
  auto add_file = [&](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    texts.push_back(ss.str());
  };
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(
           "/usr/share/doc", std::filesystem::directory_options::skip_permission_denied, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file(ec) && it->path().extension() == ".md") add_file(it->path());
  }
  for (int i = 1; i < argc; ++i) add_file(argv[i]);
  // Generated notes: front matter, headings, prose with emphasis, links,
  // tags, code, lists, task lists, tables, quotes and footnotes.
  std::mt19937 rng(42);
  const char* words[] = {"alpha", "note", "project", "meeting", "idea", "the", "and", "with", "for", "daily",
                         "review", "plan", "draft", "todo", "link", "Ünïcode", "日本語", "café"};
  auto word = [&] { return std::string(words[rng() % (sizeof words / sizeof *words)]); };
  for (int n = 0; n < 400; ++n) {
    std::string s = "---\ntitle: Note " + std::to_string(n) + "\ntags: [a, b]\n---\n# " + word() + " " + word() + "\n\n";
    int sections = 3 + int(rng() % 6);
    for (int k = 0; k < sections; ++k) {
      s += "## " + word() + " " + std::to_string(k) + "\n\n";
      for (int p = 0; p < 3; ++p) {
        for (int w = 0; w < 40; ++w) {
          switch (rng() % 16) {
            case 0: s += "*" + word() + "* "; break;
            case 1: s += "**" + word() + "** "; break;
            case 2: s += "[" + word() + "](" + word() + ".md) "; break;
            case 3: s += "[[" + word() + "]] "; break;
            case 4: s += "#" + word() + " "; break;
            case 5: s += "`" + word() + "` "; break;
            case 6: s += "~~" + word() + "~~ "; break;
            default: s += word() + " ";
          }
          if (w % 12 == 11) s += "\n";
        }
        s += "\n\n";
      }
      switch (k % 5) {
        case 0: s += "- [ ] " + word() + "\n- [x] " + word() + "\n  - " + word() + "\n\n"; break;
        case 1: s += "```python\ndef f(x):\n    return x * 2\n```\n\n"; break;
        case 2: s += "| a | b |\n|---|:-:|\n| " + word() + " | " + word() + " |\n| 1 | 2 |\n\n"; break;
        case 3: s += "> " + word() + " " + word() + "\n> " + word() + "[^1]\n\n[^1]: " + word() + "\n\n"; break;
        default: s += "1. " + word() + "\n2. " + word() + "\n\n";
      }
    }
    texts.push_back(std::move(s));
  }
  return texts;
}

template <class F>
double seconds(F&& f) {
  auto a = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - a).count();
}

// Best of `reps` timings, which filters out noise from other processes.
template <class F>
double best(int reps, F&& f) {
  double b = 1e30;
  for (int i = 0; i < reps; ++i) b = std::min(b, seconds(f));
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  cmark_gfm_core_extensions_ensure_registered();
  std::vector<std::string> corpus = load_corpus(argc, argv);
  std::size_t bytes = 0;
  for (const auto& t : corpus) bytes += t.size();
  volatile std::size_t sink = 0;
  double engine = 1e30, peer = 1e30;
  for (int round = 0; round < 5; ++round) {
    engine = std::min(engine, seconds([&] {
      for (const auto& t : corpus) sink = sink + run_engine(t);
    }));
    peer = std::min(peer, seconds([&] {
      for (const auto& t : corpus) sink = sink + run_peer(t);
    }));
  }
  std::printf("corpus: %zu texts, %.1f MB\n", corpus.size(), bytes / 1e6);
  std::printf("  engine    %8.1f MB/s\n", bytes / 1e6 / engine);
  std::printf("  cmark-gfm %8.1f MB/s\n", bytes / 1e6 / peer);
  std::printf("  ratio (engine speed / cmark-gfm speed): %.2f\n\n", peer / engine);

  std::printf("hostile inputs: time(2n) / time(n), engine (cmark-gfm for reference)\n");
  double worst = 0;
  for (const auto& p : md::testing::pathological_inputs()) {
    const std::size_t n = 10000;
    std::string a = p.make(n), b = p.make(2 * n);
    double ta = best(9, [&] { sink = sink + run_engine(a); });
    double tb = best(9, [&] { sink = sink + run_engine(b); });
    double pa = best(3, [&] { sink = sink + run_peer(a); });
    double pb = best(3, [&] { sink = sink + run_peer(b); });
    worst = std::max(worst, tb / ta);
    std::printf("  %-40s %5.2f  (%5.2f)   n: %7.3f ms, %zu bytes\n", p.name, tb / ta, pb / pa, ta * 1e3, a.size());
  }
  std::printf("  worst ratio: %.2f\n", worst);
  return 0;
}
