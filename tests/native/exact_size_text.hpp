// Texts held in heap buffers of exactly their size, with no terminator after
// the last byte: a scanner that looks one byte past the end of its view reads
// outside the allocation, which AddressSanitizer reports. Python's str
// buffers end in a NUL that hides such reads; these do not.
//
// open_endings() lists texts that end inside a construct's opener, where a
// scanner is most likely to look ahead; in_contexts() puts each one at the
// end of a paragraph, a later paragraph line, a block quote, a list item, a
// table cell and a footnote definition.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrix::testing {

class ExactSizeText {
 public:
  explicit ExactSizeText(std::string_view text)
      : bytes_(new char[text.size()]), size_(text.size()) {
    if (size_ != 0) std::memcpy(bytes_.get(), text.data(), size_);
  }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

inline std::vector<std::string> open_endings() {
  return {
      "<",         "<\n<",      "a\n<",   "<a",    "</",        "<a href=\"",
      "<a b='",    "<a/",       "<!",     "<!-",   "<!--",      "<!-- a -",
      "<!-- a --", "<?",        "<? a ?", "<![",   "<![CDATA[", "<![CDATA[ a ]]",
      "<!X",       "<!X a",     "<http:", "<a:b",  "<a@b.",     "<a@b",
      "&",         "&#",        "&#x",    "&#x4",  "&amp",      "&a",
      "[",         "[a",        "[a]",    "[a](",  "[a](b",     "[a](<b",
      "[a](b \"",  "[a][",      "[a]:",   "[a]: ", "[a]: <",    "[a]: b '",
      "[^",        "[^a",       "[^a]",   "[^a]:", "[[",        "[[a",
      "[[a|",      "[[a#",      "[[a]",   "!",     "![",        "![[",
      "`",         "``",        "```",    "` a",   "~",         "~~",
      "~~~",       "*",         "**",     "_",     "\\",        "a\\",
      "$",         "$$",        "$a",     "$$\na", "#",         "#a",
      "# a #",     "#a/",       "^",      "a ^",   "a ^b",      "---",
      "---\n",     "---\na: b", "- ",     "- [",   "- [ ",      "- [ ]",
      "1.",        "1)",        "|",      "|a",    "a  ",       "a\r",
      "\r",        "%%",        "=",      "a\n=",  ">",         "\t",
      "\xC3\xA9",  "#\xC3\xA9",
  };
}

inline std::vector<std::string> in_contexts(const std::string& ending) {
  return {ending,
          "a " + ending,
          "a\n" + ending,
          "> a\n> " + ending,
          "- a\n  " + ending,
          "| a |\n| - |\n| " + ending,
          "[^n]: " + ending};
}

}  // namespace quenbrix::testing
