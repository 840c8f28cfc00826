// md_differential: runs the note parser's walk over the Markdown engine's
// events and over the reference parser's events (pcevents) for the same
// texts, and reports every text whose note facts differ, shrunk to a small
// input that still differs.
//
//   md_differential --ref PCEVENTS [options] corpus DIR
//   md_differential --ref PCEVENTS [options] gen COUNT [SEED]
//   md_differential --ref PCEVENTS [options] inline COUNT [SEED]
//   md_differential --ref PCEVENTS [options] definitions COUNT [SEED]
//   md_differential --ref PCEVENTS [options] quote-tabs COUNT [SEED]
//   md_differential --ref PCEVENTS [options] link-breaks COUNT [SEED]
//   md_differential --ref PCEVENTS [options] open-html COUNT [SEED]
//   md_differential --ref PCEVENTS [options] mutate DIR COUNT [SEED]
//   md_differential --ref PCEVENTS text < FILE
//
// --show K prints at most K distinct differing texts (default 20), each
// shrunk unless --no-shrink is given.
// Exit status 0 when no text differs, 1 otherwise.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "facts_text.hpp"
#include "note_generator.hpp"
#include "parser/markdown_walk.hpp"
#include "parser/parser.hpp"
#include "reference_events.hpp"

namespace qd = quenbrix::differential;
namespace qp = quenbrix::parser;

namespace {

using quenbrix::facts_text::fields;
using quenbrix::facts_text::py_literal;

struct Checker {
  qd::ReferenceParser reference;
  qp::EventSourceMaker maker;

  explicit Checker(const std::string& bin) : reference(bin) {
    maker = [this](std::string_view text) { return reference.source(text); };
  }

  // The names of the fields that differ, with both values.
  std::string differences(const std::string& text) {
    const auto ours = fields(qp::parse_note(text));
    const auto theirs = fields(qp::parse_note_with(text, maker));
    std::string out;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      if (ours[i].second == theirs[i].second) continue;
      out += "  " + ours[i].first + "\n    ours:      " + ours[i].second +
             "\n    reference: " + theirs[i].second + "\n";
    }
    return out;
  }

  // Texts the reference fails on count as equal; `skipped` counts them.
  bool differs(const std::string& text) {
    const std::size_t failures = reference.failures();
    const bool d = !differences(text).empty();
    if (reference.failures() == failures) return d;
    ++skipped;
    return false;
  }

  std::size_t skipped = 0;

  // A smaller text that still differs: cuts of halving length, from half the
  // text down to one byte, repeated until no cut keeps the difference.
  std::string shrink(std::string text) {
    // Keep UTF-8: never cut inside a character.
    auto is_cont = [&](std::size_t i) {
      return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    bool changed = true;
    while (changed) {
      changed = false;
      for (std::size_t chunk = text.size() / 2; chunk >= 1; chunk /= 2) {
        for (std::size_t at = 0; at + chunk <= text.size();) {
          if (!is_cont(at) && !is_cont(at + chunk)) {
            std::string trial = text.substr(0, at) + text.substr(at + chunk);
            if (differs(trial)) {
              text = std::move(trial);
              changed = true;
              continue;
            }
          }
          ++at;
        }
      }
    }
    return text;
  }
};

struct Report {
  std::mutex mu;
  std::size_t differing = 0;
  std::size_t skipped = 0;  // texts the reference failed on
  std::set<std::string> shown;
  std::size_t show = 20;
  bool shrink = true;
};

void check_many(const std::string& bin, std::size_t threads, std::size_t count,
                const std::function<std::string(std::size_t)>& input, Report& report) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      Checker checker(bin);
      for (;;) {
        const std::size_t i = next.fetch_add(1);
        if (i >= count) {
          std::lock_guard<std::mutex> lock(report.mu);
          report.skipped += checker.skipped;
          return;
        }
        const std::string text = input(i);
        if (!checker.differs(text)) continue;
        bool want;
        {
          std::lock_guard<std::mutex> lock(report.mu);
          ++report.differing;
          want = report.shown.size() < report.show;
        }
        if (!want) continue;
        const std::string small = report.shrink ? checker.shrink(text) : text;
        const std::string diff = checker.differences(small);
        std::lock_guard<std::mutex> lock(report.mu);
        if (report.shown.size() < report.show && report.shown.insert(small).second) {
          std::cout << "input #" << i << " differs; shrunk: " << py_literal(small) << "\n"
                    << diff << std::flush;
        }
      }
    });
  }
  for (auto& th : pool) th.join();
}

std::vector<std::string> markdown_files(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".md") out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int usage() {
  std::cerr << "usage: md_differential --ref PCEVENTS [--threads N] [--show K] [--no-shrink] "
               "(corpus DIR | (gen | inline | definitions | quote-tabs | link-breaks | open-html) "
               "COUNT [SEED] | "
               "mutate DIR COUNT [SEED] | text)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // A reference that dies while reading a text must not kill the harness.
  std::signal(SIGPIPE, SIG_IGN);
  std::string bin;
  std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  Report report;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--ref" && i + 1 < args.size())
      bin = args[++i];
    else if (args[i] == "--threads" && i + 1 < args.size())
      threads = std::stoul(args[++i]);
    else if (args[i] == "--show" && i + 1 < args.size())
      report.show = std::stoul(args[++i]);
    else if (args[i] == "--no-shrink")
      report.shrink = false;
    else
      rest.push_back(args[i]);
  }
  if (bin.empty() || rest.empty()) return usage();
  const std::string mode = rest[0];
  const std::map<std::string, std::string (*)(qd::Rng&)> generators = {
      {"gen", qd::random_note},
      {"inline", qd::random_inline_note},
      {"definitions", qd::random_definition_blanks_note},
      {"quote-tabs", qd::random_quote_tabs_note},
      {"link-breaks", qd::random_link_break_note},
      {"open-html", qd::random_open_html_note},
  };
  std::size_t count = 0;
  if (mode == "corpus" && rest.size() == 2) {
    const std::vector<std::string> files = markdown_files(rest[1]);
    count = files.size();
    check_many(
        bin, threads, count, [&](std::size_t i) { return read_file(files[i]); }, report);
  } else if (generators.count(mode) && rest.size() >= 2) {
    const auto make = generators.at(mode);
    count = std::stoull(rest[1]);
    const std::uint64_t seed = rest.size() > 2 ? std::stoull(rest[2]) : 1;
    check_many(
        bin, threads, count,
        [&](std::size_t i) {
          qd::Rng rng(seed * 0x9E3779B97F4A7C15ull + i);
          return make(rng);
        },
        report);
  } else if (mode == "mutate" && rest.size() >= 3) {
    const std::vector<std::string> files = markdown_files(rest[1]);
    count = std::stoull(rest[2]);
    const std::uint64_t seed = rest.size() > 3 ? std::stoull(rest[3]) : 1;
    std::vector<std::string> texts;
    for (const auto& f : files) {
      std::string t = read_file(f);
      if (t.size() <= 4096) texts.push_back(std::move(t));
    }
    check_many(
        bin, threads, count,
        [&](std::size_t i) {
          qd::Rng rng(seed * 0x9E3779B97F4A7C15ull + i);
          return qd::mutate(texts[rng() % texts.size()], rng);
        },
        report);
  } else if (mode == "text") {
    std::ostringstream ss;
    ss << std::cin.rdbuf();
    const std::string text = ss.str();
    count = 1;
    check_many(
        bin, 1, 1, [&](std::size_t) { return text; }, report);
  } else {
    return usage();
  }
  std::cout << mode << ": " << count << " inputs, " << report.differing << " with different facts";
  if (report.skipped) std::cout << ", " << report.skipped << " the reference failed on";
  std::cout << "\n";
  return report.differing == 0 ? 0 : 1;
}
