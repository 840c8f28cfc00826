// Throughput of the Markdown engine against two peers on the same texts in
// the same run, and the growth of the engine's time on hostile inputs from
// size n to 2n.
//
//   markdown_bench [--no-hostile] [files or folders...]
//
// Texts come in groups: the *.md files under /usr/share/doc, a generated set
// of notes, and each file or folder named on the command line (folders are
// searched for *.md files, e.g. the shared notes corpus). Peers:
// - cmark-gfm (Debian's libcmark-gfm), in this process; it builds its whole
//   document tree with the extensions the notes use;
// - the reference parser (pulldown-cmark through `pcevents --bench`, parse
//   only, events with offsets), as a subprocess over the same bytes. It is
//   built with ../shared/reference/build-pcevents.sh when cargo is there, or
//   taken from $QB_REFERENCE_PARSER; otherwise it is skipped with a message.
// The engine walks its whole event stream with byte ranges. Speeds are the
// best pass of five turns of two passes each, the engines taking turns.
//
// Hostile inputs are grown until one run of the engine takes 0.2 s (or the
// input reaches 16 MB); time(2n) / time(n) is then the growth for twice the
// bytes, 2 for linear time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name))
      cmark_parser_attach_syntax_extension(parser, ext);
  }
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* doc = cmark_parser_finish(parser);
  std::size_t n = doc != nullptr;
  cmark_node_free(doc);
  cmark_parser_free(parser);
  return n;
}

struct Group {
  std::string name;
  std::vector<std::string> paths;  // files read from disk
  std::vector<std::string> texts;
};

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every *.md file under `root` (or `root` itself when it is a file), sorted.
Group files_group(const std::string& name, const std::filesystem::path& root) {
  Group g{name, {}, {}};
  std::error_code ec;
  if (std::filesystem::is_regular_file(root, ec)) {
    g.paths.push_back(root.string());
  } else {
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (it->is_regular_file(ec) && it->path().extension() == ".md")
        g.paths.push_back(it->path().string());
    }
    std::sort(g.paths.begin(), g.paths.end());
  }
  for (const auto& p : g.paths) g.texts.push_back(read_file(p));
  return g;
}

Group generated_notes() {
  Group g{"generated notes", {}, {}};
  std::vector<std::string>& texts = g.texts;
  // Generated notes: front matter, headings, prose with emphasis, links,
  // tags, code, lists, task lists, tables, quotes and footnotes.
  std::mt19937 rng(42);
  const char* words[] = {"alpha", "note", "project", "meeting", "idea",   "the",
                         "and",   "with", "for",     "daily",   "review", "plan",
                         "draft", "todo", "link",    "Ünïcode", "日本語", "café"};
  auto word = [&] { return std::string(words[rng() % (sizeof words / sizeof *words)]); };
  for (int n = 0; n < 400; ++n) {
    std::string s = "---\ntitle: Note " + std::to_string(n) + "\ntags: [a, b]\n---\n# " + word() +
                    " " + word() + "\n\n";
    int sections = 3 + int(rng() % 6);
    for (int k = 0; k < sections; ++k) {
      s += "## " + word() + " " + std::to_string(k) + "\n\n";
      for (int p = 0; p < 3; ++p) {
        for (int w = 0; w < 40; ++w) {
          switch (rng() % 16) {
            case 0:
              s += "*" + word() + "* ";
              break;
            case 1:
              s += "**" + word() + "** ";
              break;
            case 2:
              s += "[" + word() + "](" + word() + ".md) ";
              break;
            case 3:
              s += "[[" + word() + "]] ";
              break;
            case 4:
              s += "#" + word() + " ";
              break;
            case 5:
              s += "`" + word() + "` ";
              break;
            case 6:
              s += "~~" + word() + "~~ ";
              break;
            default:
              s += word() + " ";
          }
          if (w % 12 == 11) s += "\n";
        }
        s += "\n\n";
      }
      switch (k % 5) {
        case 0:
          s += "- [ ] " + word() + "\n- [x] " + word() + "\n  - " + word() + "\n\n";
          break;
        case 1:
          s += "```python\ndef f(x):\n    return x * 2\n```\n\n";
          break;
        case 2:
          s += "| a | b |\n|---|:-:|\n| " + word() + " | " + word() + " |\n| 1 | 2 |\n\n";
          break;
        case 3:
          s += "> " + word() + " " + word() + "\n> " + word() + "[^1]\n\n[^1]: " + word() + "\n\n";
          break;
        default:
          s += "1. " + word() + "\n2. " + word() + "\n\n";
      }
    }
    texts.push_back(std::move(s));
  }
  return g;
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

// The reference parser's binary, or "" with the reason printed.
std::string reference_parser() {
  if (const char* env = std::getenv("QB_REFERENCE_PARSER")) return env;
  std::string cargo =
      std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.cargo/bin/cargo";
  if (std::system("command -v cargo >/dev/null 2>&1") != 0 && !std::filesystem::exists(cargo)) {
    std::printf("reference parser skipped: cargo not found to build it\n");
    return "";
  }
  std::string out;
  if (FILE* f = popen("bash " QB_SOURCE_DIR "/../shared/reference/build-pcevents.sh", "r")) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    if (pclose(f) != 0) out.clear();
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  if (out.empty()) std::printf("reference parser skipped: build-pcevents.sh failed\n");
  return out;
}

// The reference's parse-only speed (events with offsets, best of `rounds`)
// over the texts of `g`, in MB/s, or 0 when it fails. Texts that are not
// files of their own are written to a scratch folder first.
double reference_speed(const std::string& binary, const Group& g, int rounds) {
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / "qb-markdown-bench";
  std::filesystem::create_directories(scratch);
  std::vector<std::string> paths = g.paths;
  if (paths.empty()) {
    for (std::size_t i = 0; i < g.texts.size(); ++i) {
      paths.push_back((scratch / ("note" + std::to_string(i) + ".md")).string());
      std::ofstream(paths.back(), std::ios::binary) << g.texts[i];
    }
  }
  const std::string list = (scratch / "list").string();
  {
    std::ofstream out(list);
    for (const auto& p : paths) out << p << "\n";
  }
  std::string cmd = "'" + binary + "' --bench '" + list + "' " + std::to_string(rounds);
  double speed = 0;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, f)) {
      // "pulldown-cmark events+offsets: ... -> 138.3 MB/s best, ..."
      const char* tag = std::strstr(buf, "events+offsets:");
      const char* arrow = tag ? std::strstr(tag, "-> ") : nullptr;
      if (arrow) speed = std::atof(arrow + 3);
    }
    pclose(f);
  }
  std::filesystem::remove_all(scratch);
  return speed;
}

void throughput(const Group& g, const std::string& reference) {
  std::size_t bytes = 0;
  for (const auto& t : g.texts) bytes += t.size();
  if (bytes == 0) return;
  volatile std::size_t sink = 0;
  double engine = 1e30, peer = 1e30, ref = 0;
  // The three take turns, round by round, so that a burst of load from
  // other processes slows each of them rather than whichever was running.
  // Each turn is two passes, as the reference's first pass in a fresh
  // process and the engines' first pass after another program's are cold.
  for (int round = 0; round < 5; ++round) {
    for (int pass = 0; pass < 2; ++pass)
      engine = std::min(engine, seconds([&] {
                          for (const auto& t : g.texts) sink = sink + run_engine(t);
                        }));
    for (int pass = 0; pass < 2; ++pass)
      peer = std::min(peer, seconds([&] {
                        for (const auto& t : g.texts) sink = sink + run_peer(t);
                      }));
    if (!reference.empty()) ref = std::max(ref, reference_speed(reference, g, 2));
  }
  const double mb = bytes / 1e6;
  std::printf("%s: %zu texts, %.1f MB\n", g.name.c_str(), g.texts.size(), mb);
  std::printf("  engine            %8.1f MB/s\n", mb / engine);
  std::printf("  cmark-gfm         %8.1f MB/s   engine speed / cmark-gfm speed: %.2f\n", mb / peer,
              peer / engine);
  if (!reference.empty()) {
    if (ref > 0) {
      std::printf("  reference parser  %8.1f MB/s   engine speed / reference speed: %.2f\n", ref,
                  mb / engine / ref);
    } else {
      std::printf("  reference parser  failed\n");
    }
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  cmark_gfm_core_extensions_ensure_registered();
  bool hostile = true;
  std::vector<Group> groups;
  groups.push_back(generated_notes());
  groups.push_back(files_group("/usr/share/doc", "/usr/share/doc"));
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-hostile") == 0) {
      hostile = false;
    } else {
      groups.push_back(files_group(argv[i], argv[i]));
    }
  }
  const std::string reference = reference_parser();
  for (const auto& g : groups) throughput(g, reference);
  if (!hostile) return 0;

  std::printf("hostile inputs: time(2n) / time(n), engine; n grown until one run takes 0.2 s\n");
  volatile std::size_t sink = 0;
  double worst = 0;
  for (const auto& p : md::testing::pathological_inputs()) {
    std::size_t n = 1000;
    std::string a = p.make(n);
    while (a.size() < (16u << 20) && seconds([&] { sink = sink + run_engine(a); }) < 0.2) {
      n *= 2;
      a = p.make(n);
    }
    std::string b = p.make(2 * n);
    double ta = best(5, [&] { sink = sink + run_engine(a); });
    double tb = best(5, [&] { sink = sink + run_engine(b); });
    worst = std::max(worst, tb / ta);
    std::printf("  %-42s %5.2f   n: %8.1f ms, %9zu bytes; 2n: %9zu bytes\n", p.name, tb / ta,
                ta * 1e3, a.size(), b.size());
  }
  std::printf("  worst ratio: %.2f\n", worst);
  return 0;
}
