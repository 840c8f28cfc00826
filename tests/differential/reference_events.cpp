/*
 * Runs the reference binary as a child process in batch mode and feeds it one text at a time. Each
 * text goes out as a 4-byte little-endian length followed by its bytes. Event lines are then read
 * back until "END", and parse_event_line turns each one into a markdown Event. The string views in
 * those events point into the deque of the ReferenceEvents being filled, so the events are usable
 * only while that object lives. If the child's output ends early, parse restarts the process and
 * counts a failure; source wraps the parsed events in a replaying EventSource.
 */
#include "reference_events.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "unicode/unicode.hpp"

namespace quenbrix::differential {

namespace md = quenbrix::markdown;

namespace {

// Reads a quoted string at s[pos] == '"' into `out`; pos ends after the
// closing quote.
bool unquote(std::string_view s, std::size_t& pos, std::string& out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  ++pos;
  while (pos < s.size()) {
    char c = s[pos++];
    if (c == '"') return true;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (pos >= s.size()) return false;
    char e = s[pos++];
    switch (e) {
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case '"':
        out.push_back('"');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case 'u': {
        if (pos + 4 > s.size()) return false;
        unicode::encode_utf8(
            out, char32_t(std::strtoul(std::string(s.substr(pos, 4)).c_str(), nullptr, 16)));
        pos += 4;
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

// Linear search by exact name; a name not in the table gives Tag::None.
md::Tag tag_named(std::string_view name) {
  static const std::pair<std::string_view, md::Tag> kTags[] = {
      {"Paragraph", md::Tag::Paragraph},
      {"Heading", md::Tag::Heading},
      {"BlockQuote", md::Tag::BlockQuote},
      {"CodeBlock", md::Tag::CodeBlock},
      {"HtmlBlock", md::Tag::HtmlBlock},
      {"List", md::Tag::List},
      {"Item", md::Tag::Item},
      {"FootnoteDefinition", md::Tag::FootnoteDefinition},
      {"Table", md::Tag::Table},
      {"TableHead", md::Tag::TableHead},
      {"TableRow", md::Tag::TableRow},
      {"TableCell", md::Tag::TableCell},
      {"Emphasis", md::Tag::Emphasis},
      {"Strong", md::Tag::Strong},
      {"Strikethrough", md::Tag::Strikethrough},
      {"Link", md::Tag::Link},
      {"Image", md::Tag::Image},
      {"MetadataBlock", md::Tag::MetadataBlock},
  };
  for (const auto& [n, t] : kTags)
    if (n == name) return t;
  return md::Tag::None;
}

}  // namespace

bool parse_event_line(std::string_view line, ReferenceEvents& owner, md::Event& ev) {
  // Resets ev so that no field set by an earlier line carries over into this event.
  ev = md::Event{};
  std::size_t dots = line.find("..");
  std::size_t space = line.find(' ');
  // For a line like "3..7 +Heading(2)", the start and end numbers sit before the first space, and
  // ".." must come before that space.
  if (dots == std::string_view::npos || space == std::string_view::npos || dots > space)
    return false;
  ev.start = std::strtoull(std::string(line.substr(0, dots)).c_str(), nullptr, 10);
  ev.end = std::strtoull(std::string(line.substr(dots + 2, space - dots - 2)).c_str(), nullptr, 10);
  std::string_view body = line.substr(space + 1);
  // Appending to a deque leaves the addresses of earlier elements unchanged, so views stored by
  // earlier events stay valid.
  auto quoted_arg = [&](std::string_view prefix, std::string_view& into) {
    std::size_t pos = prefix.size();
    std::string s;
    if (!unquote(body, pos, s)) return false;
    owner.strings.push_back(std::move(s));
    into = owner.strings.back();
    return true;
  };
  // A leading '+' opens a tag and '-' closes it; the tag name runs up to '(' or to the end of the
  // body.
  if (body[0] == '+' || body[0] == '-') {
    ev.kind = body[0] == '+' ? md::EventKind::Start : md::EventKind::End;
    std::string_view rest = body.substr(1);
    std::size_t paren = rest.find('(');
    ev.tag = tag_named(rest.substr(0, paren));
    // A tag written without a parenthesis has no arguments to read.
    if (paren == std::string_view::npos) return true;
    std::string_view arg = rest.substr(paren + 1);
    switch (ev.tag) {
      case md::Tag::Heading:
        // The level is the single digit right after '('; "Heading(2" gives 2.
        ev.level = std::uint8_t(arg[0] - '0');
        break;
      case md::Tag::CodeBlock:
        ev.fenced = arg.starts_with("fenced");
        break;
      case md::Tag::Link:
      case md::Tag::Image: {
        std::size_t sp = arg.find(' ');
        std::string_view type = arg.substr(0, sp);
        // The link type is the word before the first space: "collapsed" and "shortcut" match by
        // prefix, and any unlisted word counts as Reference. The quoted destination follows that
        // space.
        ev.link_type = type == "inline"                ? md::LinkType::Inline
                       : type == "autolink"            ? md::LinkType::Autolink
                       : type == "email"               ? md::LinkType::Email
                       : type.starts_with("collapsed") ? md::LinkType::Collapsed
                       : type.starts_with("shortcut")  ? md::LinkType::Shortcut
                                                       : md::LinkType::Reference;
        std::size_t pos = sp + 1;
        std::string dest;
        if (!unquote(arg, pos, dest)) return false;
        owner.strings.push_back(std::move(dest));
        ev.dest = owner.strings.back();
        break;
      }
      default:
        break;
    }
    return true;
  }
  struct Simple {
    std::string_view prefix;
    md::EventKind kind;
  };
  static const Simple kSimple[] = {
      {"Text(", md::EventKind::Text},
      {"Code(", md::EventKind::Code},
      {"Html(", md::EventKind::Html},
      {"InlineHtml(", md::EventKind::InlineHtml},
      {"FootnoteReference(", md::EventKind::FootnoteReference},
      {"SoftBreak", md::EventKind::SoftBreak},
      {"HardBreak", md::EventKind::HardBreak},
      {"Rule", md::EventKind::Rule},
      {"TaskListMarker", md::EventKind::TaskListMarker},
  };
  // Prefixes ending in '(' carry one quoted text argument; the others carry nothing.
  for (const Simple& s : kSimple) {
    if (!body.starts_with(s.prefix)) continue;
    ev.kind = s.kind;
    if (s.prefix.back() == '(') return quoted_arg(s.prefix, ev.text);
    return true;
  }
  // Anything else (math, definition lists...) cannot occur with our options;
  // keep it as an event the walk ignores.
  ev.kind = md::EventKind::Rule;
  return true;
}

ReferenceParser::ReferenceParser(const std::string& binary) : binary_(binary) { start(); }

void ReferenceParser::start() {
  const std::string& binary = binary_;
  // in feeds the child's stdin and out carries its stdout.
  int in[2], out[2];
  // Close-on-exec, so that children started by other threads do not keep
  // this pipe open after we close it.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) std::abort();
  pid_ = fork();
  if (pid_ < 0) std::abort();
  if (pid_ == 0) {
    // The child moves the pipe ends onto fds 0 and 1, then closes all four originals. If exec
    // fails, it exits with 127, which the parent then sees as end of output.
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    execl(binary.c_str(), binary.c_str(), "--batch", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent closes the ends it does not use; otherwise its own copy of out[1] would keep
  // getline from ever seeing end of file when the child dies.
  close(in[0]);
  close(out[1]);
  to_ = fdopen(in[1], "wb");
  from_ = fdopen(out[0], "rb");
}

ReferenceParser::~ReferenceParser() { stop(); }

void ReferenceParser::stop() {
  // Closing to_ first gives the child end of file on stdin, so it can exit before waitpid waits
  // for it.
  if (to_) std::fclose(to_);
  if (from_) std::fclose(from_);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
  to_ = from_ = nullptr;
  pid_ = -1;
}

ReferenceEvents ReferenceParser::parse(std::string_view text) {
  // The length is written low byte first; a 300-byte text is sent as 2C 01 00 00.
  const std::uint32_t n = std::uint32_t(text.size());
  unsigned char len[4] = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16),
                          std::uint8_t(n >> 24)};
  std::fwrite(len, 1, 4, to_);
  std::fwrite(text.data(), 1, text.size(), to_);
  std::fflush(to_);
  ReferenceEvents result;
  char* line = nullptr;
  std::size_t cap = 0;
  for (;;) {
    ssize_t got = getline(&line, &cap, from_);
    // A return of zero or less means end of file or an error came before "END".
    if (got <= 0) {
      // The reference panicked on this text: start it again and give no
      // events; the caller sees the failure count grow.
      std::free(line);
      stop();
      start();
      ++failures_;
      return ReferenceEvents{};
    }
    std::string_view l(line, std::size_t(got));
    if (!l.empty() && l.back() == '\n') l.remove_suffix(1);
    if (l == "END") break;
    md::Event ev;
    // An unreadable line aborts the run instead of going on with events that might be misaligned.
    if (!parse_event_line(l, result, ev)) {
      std::fprintf(stderr, "unreadable reference event: %.*s\n", int(l.size()), l.data());
      std::abort();
    }
    result.events.push_back(ev);
  }
  std::free(line);
  return result;
}

namespace {

// Owns the events together with their strings, so the views stay valid as long as the source
// lives. next hands out the events in order and returns false once they are used up.
class ReplayEvents final : public parser::EventSource {
 public:
  explicit ReplayEvents(ReferenceEvents events) : events_(std::move(events)) {}
  bool next(md::Event& event) override {
    if (pos_ >= events_.events.size()) return false;
    event = events_.events[pos_++];
    return true;
  }

 private:
  ReferenceEvents events_;
  std::size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<parser::EventSource> ReferenceParser::source(std::string_view text) {
  // A failed text yields an empty source, whose first next returns false.
  return std::make_unique<ReplayEvents>(parse(text));
}

}  // namespace quenbrix::differential
