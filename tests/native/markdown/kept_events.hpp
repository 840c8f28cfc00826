// The events of a text with the notes' options, for tests that compare the
// events of many texts: the texts and their parsers are kept for the whole
// test binary, since events view both.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "markdown/markdown.hpp"

namespace quenbrix::markdown {

inline std::vector<Event> kept_events(const std::string& text) {
  static std::vector<std::unique_ptr<std::string>> texts;
  static std::vector<std::unique_ptr<Parser>> parsers;
  texts.push_back(std::make_unique<std::string>(text));
  parsers.push_back(std::make_unique<Parser>(*texts.back(), Options::notes()));
  std::vector<Event> out;
  Event ev;
  while (parsers.back()->next(ev)) out.push_back(ev);
  return out;
}

}  // namespace quenbrix::markdown
