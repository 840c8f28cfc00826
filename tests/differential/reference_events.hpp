// The reference parser's events for a text, read from a `pcevents --batch`
// child process: one process per ReferenceParser, one text at a time.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/markdown.hpp"
#include "parser/markdown_walk.hpp"

namespace quenbrix::differential {

// The events of one text, with the strings they refer to.
struct ReferenceEvents {
  std::vector<markdown::Event> events;
  std::deque<std::string> strings;  // stable addresses for the events' views
};

// Parses one line of pcevents output ("START..END EVENT") into `out`;
// false when the line is not an event.
bool parse_event_line(std::string_view line, ReferenceEvents& owner, markdown::Event& out);

class ReferenceParser {
 public:
  // Starts `binary --batch`. Aborts the program when it cannot.
  explicit ReferenceParser(const std::string& binary);
  ~ReferenceParser();
  ReferenceParser(const ReferenceParser&) = delete;
  ReferenceParser& operator=(const ReferenceParser&) = delete;

  // The reference's events for `text`.
  ReferenceEvents parse(std::string_view text);

  // An event source for the walk over the events of `text`.
  std::unique_ptr<parser::EventSource> source(std::string_view text);

  // How many texts the reference failed on (it died and was started again;
  // their events are empty).
  std::size_t failures() const { return failures_; }

 private:
  void start();
  void stop();

  std::string binary_;
  std::size_t failures_ = 0;
  int pid_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
};

}  // namespace quenbrix::differential
