#include "note_generator.hpp"

#include <string_view>
#include <vector>

namespace quenbrix::differential {

namespace {

template <class T, std::size_t N>
const T& pick(const T (&items)[N], Rng& rng) {
  return items[rng() % N];
}

bool chance(Rng& rng, unsigned percent) { return rng() % 100 < percent; }

// White space the parsers may treat differently: ASCII blanks, VT, FF,
// NBSP, U+0085, U+2028, U+2029, U+3000, and a lone carriage return.
const char* const kSpaces[] = {
    " ",  " ",  "  ",       "   ",      "    ",         "\t",           " \t",          "\t ",
    "\v", "\f", "\xC2\xA0", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE3\x80\x80", "\r",
    ""};

// Inline pieces, joined into paragraph and heading lines.
const char* const kInline[] = {
    "word",
    "a",
    "b c",
    "x",
    "#tag",
    "#t/a-g_1",
    "a#b",
    "^id",
    "^b-1",
    "[[a]]",
    "[[a#H|al]]",
    "![[i.png]]",
    "[[",
    "]]",
    "[t](u.md)",
    "[t](u.md#f \"ti\")",
    "[t](<a b>)",
    "[`c`](d)",
    "[*e*](x)",
    "[![alt](i.png)](p.md)",
    "[a][r]",
    "[r]",
    "[r][]",
    "<http://x.y>",
    "<a@b.c>",
    "![i](j.png)",
    "[]()",
    "[^1]",
    "[^a b]",
    "[^ z]",
    "`",
    "``",
    "```",
    "`c`",
    "``c``",
    "` a `",
    "*",
    "**",
    "***",
    "_",
    "__",
    "~",
    "~~",
    "*em*",
    "**st**",
    "_u_",
    "~~del~~",
    "~s~",
    "*a\xE2\x80\xA8*",
    "*\xC2\x85x*",
    "* a*",
    "\\",
    "\\\\",
    "\\|",
    "\\*",
    "\\[",
    "\\#",
    "&amp;",
    "&#35;",
    "&copy;",
    "&nbsp;",
    "<span>",
    "</span>",
    "<!-- c -->",
    "<!--",
    "-->",
    "<?p?>",
    "<a href=\"x\">",
    "$",
    "$$",
    "$x$",
    "$$y$$",
    "|",
    "||",
    "| a |",
    "(",
    ")",
    "[",
    "]",
    "!",
    "<",
    ">",
    ":",
    "-",
    "+",
    "=",
    "\xC3\xA9",
    "\xE6\x97\xA5",
    "\xF0\x9F\x98\x80",
    "\t",
    "  ",
    "\xE2\x80\xA8",
    "\xC2\xA0",
    "\v",
    "\f",
};

// Inline pieces that stress the inline pass: link forms, nesting, entity and
// escape edge cases, delimiter runs and HTML forms.
const char* const kInlineExtra[] = {
    "[a](b)",
    "[a](<b>)",
    "[a](b \"t\")",
    "[a](b 't')",
    "[a](b (t))",
    "[a]( b )",
    "[a](\n b)",
    "[a](b\n\"t\")",
    "[a](<b c>)",
    "[a](<b\\>c>)",
    "[a](b(c))",
    "[a](b(c)",
    "[a](b\\))",
    "[a](&amp;)",
    "[a](%20)",
    "[a](\\*)",
    "[a](#f)",
    "[a](b#f)",
    "[a](<>)",
    "[a]()",
    "[a](\"t\")",
    "[a] (b)",
    "[a]\n(b)",
    "[[a](b)](c)",
    "[a [b](c) d](e)",
    "![a](b)",
    "![[a](b)](c)",
    "[![a](b)](c)",
    "[a\\]](b)",
    "[a\\[](b)",
    "[`]`](b)",
    "[a`](b)`",
    "[<b>](c)",
    "[a](<b)>",
    "[a]: b",
    "[^1]",
    "[^1](b)",
    "[^x]: y",
    "[x]",
    "[x][]",
    "[x][y]",
    "[y]",
    "[x]\n[x]: /u",
    "<http://a.b/c>",
    "<mailto:a@b>",
    "<a@b.c>",
    "<ab:c>",
    "<a:b c>",
    "<https://a\\b>",
    "<a b=\"c\">",
    "<a b='c'>",
    "<a b=c>",
    "<a\nb>",
    "<a/>",
    "</a >",
    "<a b>",
    "<!---->",
    "<!-->",
    "<!--->",
    "<?a?>",
    "<!A b>",
    "<![CDATA[x]]>",
    "<a b=\"`\">",
    "&#0;",
    "&#x;",
    "&#xFFFFFF;",
    "&#1234567;",
    "&ouml;",
    "&ouml",
    "&MadeUp;",
    "&#X41;",
    "&amp",
    "\\`",
    "\\``",
    "\\~",
    "\\~~",
    "\\_",
    "\\\\*",
    "\\&amp;",
    "\\<a>",
    "\\[a](b)",
    "***a***",
    "**a*",
    "*a**",
    "_a_b",
    "a_b_",
    "_a_.",
    "*a*b",
    "a*b*",
    "__a__",
    "**a**b",
    "~a~",
    "~~a~~",
    "a~b~",
    "a~~b~~c",
    "~~a~",
    "~a~~",
    "~~~a~~~",
    "(~a~)",
    "(~~a~~)",
    "_\xC2\xBF"
    "a_",
    "*\xC2\xBF*",
    "_\xE2\x80\x94_",
    "\xE2\x80\x94*a*",
    "*a*\xE3\x80\x82",
    "`a`",
    "``a``",
    "` `",
    "`  `",
    "` a`",
    "``a`b``",
    "`a\nb`",
    "a  \nb",
    "a\\\nb",
    "a\rb",
    "a \r b",
    "#x",
    "#",
    "[#a](b)",
    "[a](b#c)",
    "&#x0;",
    "&#xD800;",
    "&#99999999;",
    "&#x110000;",
    "&#65;",
    "&#0065;",
    "&AMP;",
    "&amp;amp;",
    "&#12345678;",
    "&#x1234567;",
    "&notin;",
    "&notit;",
    "&ngE;",
    "&Aacute",
    "&;",
    "&#;",
    "&#x;",
    "[a[b]c](d)",
    "[a]b](c)",
    "[a\\]b](c)",
    "![a ![b](c)](d)",
    "[![a](b) c](d)",
    "[a ![b](c)](d)",
    "[^1](x)",
    "[^1][x]",
    "[^1]: ",
    "![^1]",
    "[^ 1]",
    "[^1\n]",
    "[x][^1]",
    "[ẞ]",
    "[ss]",
    "[SS]",
    "[ǅ]",
    "[İ]",
    "[i̇]",
    "[ﬀ]",
    "[ff]",
    "<a:>",
    "<a:b>c>",
    "<A1:b>",
    "<a+b.c-d:e>",
    "<a@b.>",
    "<a@-b.c>",
    "<a.b@c>",
    "<@b.c>",
    "<a@b_c.d>",
    "a  ",
    "a\\",
    "a \\",
    "[a](<b c> \"t\")",
    "[a](b 'c\"d')",
    "[a](b \"c\" \"d\")",
    "[a](b (c (d)))",
    "[a](b \\(c)",
    "[a](b\\ c)",
    "[a](b\tc)",
    "[a](\tb\t)",
    "[a](<b\nc>)",
    "[a](b\n\n)",
    "**a**b",
    "*a**b*",
    "a**b**c",
    "*a**b**c*",
    "**a*b**",
    "***a**b*",
    "*a***b**",
    "_a_b_",
    "a_—_b",
    "—_a_—",
    "*—*a",
    "a*—*",
    "__a_b__",
    "~~a~b~~",
    "~a~~b~",
    "a~~~b",
    "~~ a~~",
    "~~a ~~",
    "\\~~a~~",
    "~~\\~a~~",
    "<a b=\"c\nd\">",
    "<a\tb=c>",
    "<a b = c>",
    "<a b=c\td>",
    "<a b=\"c\"d>",
    "<a b='c'/>",
    "<a/ >",
    "</a\t>",
    "</a\n>",
    "<a b=`c`>",
    "<a -b>",
    "<a _b>",
    "<a b.c:d-e>",
    "<a1-2>",
    "<!-- a -- b -->",
    "<!---a-->",
    "<!--a--->",
    "<? a ?>",
    "<?a?b>",
    "<!a b>",
    "<!ab\n>",
    "<![CDATA[a]b]]>",
    "<![CDATA[a]>",
    "<![CDATA[]]>",
    "<![CDATA[a]]]>",
    "]\\[",
    "[x]\\[y]",
    "[x]\\[]",
    "[a]\\[x]",
    "[x][ ]",
    "[x][\n]",
    "[^1][^\n]",
    "[^1][^ ]",
    "\\\\|",
    "a\\\\|b",
    "`\n\f\r`",
    "`\v\n`",
};

// Line starts: block markers of every kind, with their indentation.
const char* const kLineStart[] = {
    "",           "",         "",          "",          "# ",         "## ",
    "###### ",    "####### ", "#",         "#\t",       "> ",         ">",
    ">\t",        "> > ",     "- ",        "* ",        "+ ",         "-\t",
    "1. ",        "2) ",      "10. ",      "- [ ] ",    "- [x] ",     "  ",
    "   ",        "    ",     "\t",        " \t",       "  - ",       "    - ",
    "> - ",       "- > ",     "[^1]: ",    "[^1]:",     "[^1]:\t",    "[^1]:    ",
    "[^note]: ",  "[^ z]: ",  "[^a b]: ",  "   [^1]: ", "    [^1]: ", "[^]: ",
    "[^1]:\v",    "[^1]:\f",  "> [^1]: ",  "- [^1]: ",  "[r]: ",      "[r]: /u \"t\"\n",
    "|",          "| ",       "a | ",      "\\|",       "<div>",      "<pre>",
    "<pre",       "<script>", "</script>", "</pre>",    "</style>",   "</textarea>",
    "<textarea>", "<style>",  "<!--",      "<?",        "<!X",        "<![CDATA[",
    "<a>",        "</a>",     "<div ",     "<DIV>",     "<Pre>",      "</PRE>",
};

// Whole lines that make or end blocks.
const char* const kLine[] = {
    "",
    "",
    "",
    "---",
    "---",
    "...",
    "--- ",
    "---\t",
    "---  ",
    "***",
    "___",
    "- - -",
    "===",
    "=",
    "--",
    "```",
    "```js",
    "~~~",
    "````",
    "``` a ` b",
    "~~~ x",
    "    ```",
    "$$",
    "$$ ",
    "|-|-|",
    "|---|---|",
    "-|-",
    "--|:-:|--:",
    "| --- |",
    "|:-|",
    "|a|b|",
    "a|b",
    "|||",
    "| a | b | c |",
    "\\\\|||[]()",
    "x\\|y|z",
    "</div>",
    "</pre>",
    "</script>",
    "</style>",
    "</textarea>",
    "-->",
    "?>",
    "]]>",
    ">",
    "    code",
    "\tcode",
    "[^1]:",
    "# H #",
    "#  ##",
    "#",
    "  #",
    "    #",
    "Title",
    "- ",
    "-",
    "1.",
    "*",
    "+",
};

std::string random_inline(Rng& rng, std::size_t max_pieces) {
  std::string out;
  const std::size_t n = 1 + rng() % max_pieces;
  for (std::size_t i = 0; i < n; ++i) {
    if (i && chance(rng, 70)) out += chance(rng, 85) ? " " : pick(kSpaces, rng);
    out += pick(kInline, rng);
  }
  return out;
}

// Destinations and titles of generated inline links.
const char* const kLinkTail[] = {
    "](d)",  "](d \"t\")", "](<d e>)", "]()", "](d\n'x')", "]( d )", "](\\*)", "](a&amp;b)",  "](d",
    "] (d)", "][x]",       "][]",      "]",   "](<d>'t')", "](d))",  "]((d)",  "](\xC2\xA0)",
};

std::string random_inline_dense(Rng& rng, std::size_t max_pieces) {
  std::string out;
  const std::size_t n = 1 + rng() % max_pieces;
  for (std::size_t i = 0; i < n; ++i) {
    if (i && chance(rng, 50)) out += chance(rng, 85) ? " " : pick(kSpaces, rng);
    if (max_pieces > 2 && chance(rng, 15)) {
      // A link whose text holds other inline pieces.
      out += chance(rng, 20) ? "![" : "[";
      out += random_inline_dense(rng, 3);
      out += pick(kLinkTail, rng);
      continue;
    }
    out += chance(rng, 50) ? pick(kInlineExtra, rng) : pick(kInline, rng);
    if (chance(rng, 2)) out.push_back('\0');
  }
  return out;
}

std::string random_line(Rng& rng) {
  switch (rng() % 10) {
    case 0:
    case 1:
      return pick(kLine, rng);
    case 2:
      return std::string(pick(kSpaces, rng)) + pick(kLine, rng);
    case 3: {
      std::string prefix;
      const std::size_t depth = rng() % 3;
      for (std::size_t d = 0; d < depth; ++d) prefix += pick(kLineStart, rng);
      return prefix + pick(kLine, rng);
    }
    default: {
      std::string line = pick(kLineStart, rng);
      if (chance(rng, 30)) line += pick(kLineStart, rng);
      line += random_inline(rng, 5);
      if (chance(rng, 10)) line += pick(kSpaces, rng);
      return line;
    }
  }
}

std::string random_break(Rng& rng) {
  const unsigned r = unsigned(rng() % 100);
  if (r < 88) return "\n";
  if (r < 94) return "\n\n";
  if (r < 97) return "\r\n";
  return "\r";
}

// Offsets of character starts in `text`, so edits keep UTF-8 intact.
std::vector<std::size_t> char_starts(const std::string& text) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) out.push_back(i);
  return out;
}

}  // namespace

std::string random_note(Rng& rng) {
  std::string out;
  if (chance(rng, 12))
    out += "---\n" + random_line(rng) + "\n" + (chance(rng, 70) ? "---\n" : "...\n");
  const std::size_t lines = 1 + rng() % 12;
  for (std::size_t i = 0; i < lines; ++i) {
    out += random_line(rng);
    if (i + 1 < lines || chance(rng, 60)) out += random_break(rng);
  }
  return out;
}

std::string random_inline_note(Rng& rng) {
  std::string out;
  if (chance(rng, 15)) out += "[^1]: f\n\n[x]: /d\n[y]: /e \"t\"\n\n";
  if (chance(rng, 10)) {
    // A table whose cells hold inline pieces, escaped pipes among them.
    out += "| " + random_inline_dense(rng, 4) + " | \\| |\n|---|---|\n| " +
           random_inline_dense(rng, 4) + " | a\\|b |";
    return out;
  }
  // Containers, and the prefixes their continuation lines may carry.
  static const char* const kOpen[] = {"# ", "> ", "- ", "1. ", "> - ", "- > ", "[^1]: "};
  static const char* const kCont[] = {"",  " ",    "  ", "   ", "> ",
                                      ">", "  > ", "\t", ">  ", "     "};
  const bool nested = chance(rng, 40);
  if (nested) out += pick(kOpen, rng);
  const std::size_t lines = 1 + rng() % 4;
  for (std::size_t i = 0; i < lines; ++i) {
    if (i) {
      const unsigned r = unsigned(rng() % 100);
      out += r < 80 ? "\n" : r < 90 ? "\r\n" : r < 95 ? "\r" : "\n\n";
      if (nested) out += pick(kCont, rng);
    }
    out += random_inline_dense(rng, 8);
  }
  return out;
}

namespace {

// A container that opens on a note's first line: its marker, and the
// prefixes its continuation lines may carry (the first continues it
// exactly at its content column).
struct Opener {
  const char* marker;
  const char* cont[3];
};

const Opener kOpeners[] = {
    {"- ", {"  ", "   ", "\t"}},        {"* ", {"  ", " ", "\t"}},
    {"1. ", {"   ", "    ", "\t"}},     {"10) ", {"    ", "   ", "\t"}},
    {"-\t", {"  ", "    ", "\t"}},      {"  - ", {"    ", "  ", "\t"}},
    {"> ", {"> ", ">", ">\t"}},         {">", {">", "> ", " >"}},
    {"[^1]: ", {"    ", "\t", "  "}},   {"[^1]:", {"    ", "\t", "     "}},
    {"[^n]:\t", {"    ", "\t", " \t"}},
};

// Link reference definitions, whole, unfinished or spread over two lines.
const char* const kDefinitions[] = {
    "[a]:b",      "[a]: /u",  "[a]: /u \"t\"", "[a]:<b>",        "[^]:[",      "[r]:\"",
    "[r]:>",      "[^]:;",    "[a]:\n  b",     "[a]: b\n[c]: d", "[a]:",       "[a]: b 't",
    "[a]:b\n[x]", "[a]:b\n=", "[a]: /u (t)",   "[A]:\t/u",       "[^1]:[a]:b", "[a]:b c",
};

// What follows the definitions: pieces whose note facts show whether they
// were read as text, code or nothing.
const char* const kAfterDefinitions[] = {
    "[x](y)", "#t",  "[[w]]", "x ^id", "i",    "=",    "-",     "# h", "```", "    x",
    "[a]",    "[x]", "> q",   "- i",   "1. i", "[^1]", "<div>", "|a|", "$$",  "\t[x](y)",
};

// Runs of blanks: spaces and tabs mostly, sometimes a form feed or
// vertical tab.
std::string blanks(Rng& rng, std::size_t max_cols) {
  std::string out;
  const std::size_t n = rng() % (max_cols + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned r = unsigned(rng() % 100);
    out += r < 70 ? " " : r < 95 ? "\t" : r < 98 ? "\f" : "\v";
  }
  return out;
}

std::string line_end(Rng& rng) { return chance(rng, 93) ? "\n" : chance(rng, 70) ? "\r\n" : "\r"; }

}  // namespace

std::string random_definition_blanks_note(Rng& rng) {
  // One or two containers, the inner opened on the outer's first line.
  const Opener* open[2] = {&pick(kOpeners, rng), nullptr};
  if (chance(rng, 35)) open[1] = &pick(kOpeners, rng);
  std::string out = open[0]->marker;
  if (open[1]) out += open[1]->marker;
  out += pick(kDefinitions, rng);
  // The prefix that continues every container at its content column, or
  // one a little off.
  auto prefix = [&] {
    std::string p;
    for (const Opener* o : open) {
      if (!o) continue;
      p += chance(rng, 75) ? o->cont[0] : o->cont[rng() % 3];
    }
    return p;
  };
  const std::size_t tail = 1 + rng() % 4;
  for (std::size_t t = 0; t < tail; ++t) {
    switch (rng() % 4) {
      case 0:
      case 1:
        // A line of blanks: the containers' prefix and four or more columns.
        out += line_end(rng) + prefix() + (chance(rng, 80) ? "    " : "  ") + blanks(rng, 4);
        break;
      case 2:
        // Blank lines, some with a few blanks.
        out += line_end(rng) + (chance(rng, 60) ? "" : blanks(rng, 3));
        if (chance(rng, 30)) out += line_end(rng);
        break;
      default:
        out += line_end(rng) + (chance(rng, 80) ? prefix() : "") + blanks(rng, 5) +
               pick(kAfterDefinitions, rng);
        break;
    }
  }
  // End with content the blank lines may or may not have cut off.
  out += line_end(rng) + (chance(rng, 70) ? prefix() : "") + blanks(rng, 6) +
         pick(kAfterDefinitions, rng);
  if (chance(rng, 40)) out += line_end(rng) + pick(kAfterDefinitions, rng);
  return out;
}

namespace {

// Container markers on a first line.
const char* const kTabOpeners[] = {"- ",   "-\t",   "1. ",    "1.\t",    "> ", ">",
                                   ">\t",  "[^1]:", "[^1]: ", "[^1]:\t", "* ", " - ",
                                   "  > ", "10. ",  "-   ",   "- [ ] "};

// Pieces of continuation prefixes: blanks and quote markers, with tabs
// that may end inside an item's or a footnote's indentation.
const char* const kTabPrefix[] = {"\t",  "\t",   " ",     "  ",   "   ", ">",    "> ",   ">\t",
                                  "\t>", " \t>", "  \t>", "\t\t", ">  ", "\t> ", "    ", "\t\t>"};

// What the lines hold after their markers: text that shows whether it
// is read as a paragraph, a heading, code or a new block.
const char* const kTabContent[] = {
    "[]()", "#",  "# h",   "-",   "=",   "1.",  "^i",      "x ^i", "`]()",  "[\\``",   "`",
    "```",  "#t", "[[w]]", "- a", "> a", "a",   "***",     "|a|",  "<div>", "[^1]: b", "[a]:b",
    "$$",   "",   "|-|",   "---", "a|b", "-|-", "[a]: <b", "\"\n", "    x", "~~~",
};

}  // namespace

std::string random_quote_tabs_note(Rng& rng) {
  std::string out;
  const std::size_t depth = 1 + rng() % 4;
  for (std::size_t d = 0; d < depth; ++d) out += pick(kTabOpeners, rng);
  out += pick(kTabContent, rng);
  const std::size_t lines = 1 + rng() % 3;
  for (std::size_t l = 0; l < lines; ++l) {
    out += chance(rng, 90) ? "\n" : chance(rng, 50) ? "\n\n" : "\r\n";
    const std::size_t pieces = rng() % 6;
    for (std::size_t k = 0; k < pieces; ++k) out += pick(kTabPrefix, rng);
    if (chance(rng, 40)) out += pick(kSpaces, rng);
    out += pick(kTabContent, rng);
  }
  return out;
}

namespace {

// Pieces of link text, delimiter runs among them.
const char* const kLinkTextPiece[] = {
    "*",     "**",           "***",     "_",        "__",
    "~",     "~~",           "~~~",     "a",        "b c",
    " ",     "*a*",          "_a_",     "~a~",      "~~a~~",
    "**a**", "a_b",          "a*b",     "![*](x)",  "![a](x)",
    "`c`",   "<a>",          "[",       "\\",       "\\*",
    "&amp;", "[^1]",         "[a]",     "(",        "*a",
    "a*",    "_a",           "a_",      "\xC2\xA0", "\t",
    "!",     "\xE2\x80\x94", "*\\\nb*", "a  \nb",   "\\\\",
};

// How link text ends: backslash breaks, blank breaks and plain ends.
const char* const kLinkTextEnd[] = {"\\\n",   "\\\n",  "\\\n",   "\\\n  ", "\\\n\t", "\\\r\n",
                                    "\\\n\v", "  \n",  "\t\t\n", "\\",     "",       "\\\n\\\n",
                                    " \\\n",  "*\\\n", "\\\n\n", "\\\r"};

// What closes the text.
const char* const kLinkClose[] = {"]()",        "](x)", "](<a b>)", "][r]",   "][]", "]",
                                  "](x \"t\")", "]",    "](x",      "]\n(x)", "]]()"};

std::string random_link_with_break(Rng& rng) {
  std::string out = chance(rng, 20) ? "![" : "[";
  const std::size_t n = rng() % 4;
  for (std::size_t i = 0; i < n; ++i) out += pick(kLinkTextPiece, rng);
  out += pick(kLinkTextEnd, rng);
  out += pick(kLinkClose, rng);
  return out;
}

}  // namespace

std::string random_link_break_note(Rng& rng) {
  static const char* const kStart[] = {"", "", "", "# ", "> ", "- ", "[^1]: ", "| ", "1. "};
  static const char* const kWrap[][2] = {{"", ""},     {"", ""},     {"*", "*"},    {"_", "_"},
                                         {"~~", "~~"}, {"**", "**"}, {"[", "](u)"}, {"a ", " b"}};
  std::string out = pick(kStart, rng);
  const std::size_t links = 1 + rng() % 3;
  for (std::size_t i = 0; i < links; ++i) {
    if (i) out += chance(rng, 70) ? " " : chance(rng, 50) ? "\n" : pick(kLinkTextPiece, rng);
    const auto& wrap = pick(kWrap, rng);
    out += wrap[0] + random_link_with_break(rng) + wrap[1];
  }
  if (chance(rng, 20)) out += "\n-";
  if (chance(rng, 30)) out += "\n\n[r]: /u\n[^1]: f";
  return out;
}

namespace {

// Raw HTML openers, most left open on their line: declarations, comments,
// processing instructions, CDATA sections and tags, whole or cut short.
const char* const kHtmlOpen[] = {
    "<!x",         "<!X y",        "<!l",  "<!a b",  "<!x >",  "<!-- a",  "<!-- a -",
    "<!--",        "<!-",          "<!",   "<? a",   "<? a ?", "<?",      "<![CDATA[",
    "<![CDATA[ ]", "<![CDATA[a]]", "<a",   "<a b",   "<a b=",  "<a b='c", "</a",
    "<a\tb=\"c\"", "`<!x",         "[<!x", "[a <!x", "\\<!x",  "<!x`",
};

// Text before the HTML on its line.
const char* const kHtmlBefore[] = {"", "", "a ", "_", "*", "a", "[", "`", "# ", "  ", "~~"};

// What later lines hold after their prefix: text, the ends of the openers
// above, and lines that are setext underlines, tables or new blocks.
const char* const kHtmlLater[] = {
    "b",  "  <", "<",    ">",   "b >", "-->", "- ->", "?>",   "]]>", "] ]>", "c=\"d\">",
    "c>", "/>",  "](d)", "]",   "*",   "x y", "",     "-",    "=",   "---",  "===",
    "- ", "-\t", "|-|",  "-|-", "a|b", "`",   "#t",   "[^1]", "<!y", "<!--", "b <!x",
};

// Setext underlines, the last line most notes end with.
const char* const kUnderline[] = {"-", "=", "--", "===", "- ", "-\t", " -", "-  ", "=\v"};

// Block quote openers, drawn more often than the others: their markers on
// later lines are what may end the HTML.
const Opener kQuoteOpeners[] = {
    {"> ", {"> ", ">", " > "}},
    {">", {">", "> ", ">\t"}},
    {" > ", {" > ", ">", "   > "}},
};

const Opener* random_opener(Rng& rng) {
  return chance(rng, 45) ? &pick(kQuoteOpeners, rng) : &pick(kOpeners, rng);
}

}  // namespace

std::string random_open_html_note(Rng& rng) {
  // One to three containers, opened on the first line.
  const Opener* open[3] = {random_opener(rng), nullptr, nullptr};
  if (chance(rng, 50)) open[1] = random_opener(rng);
  if (open[1] && chance(rng, 25)) open[2] = random_opener(rng);
  std::string out;
  for (const Opener* o : open)
    if (o) out += o->marker;
  out += pick(kHtmlBefore, rng);
  out += pick(kHtmlOpen, rng);
  if (chance(rng, 30)) out += pick(kSpaces, rng);
  // The prefix that continues the containers, one a little off, or none
  // (a lazy line); some drop the inner containers.
  auto prefix = [&] {
    std::string p;
    const unsigned way = rng() % 10;
    if (way == 0) return p;
    for (const Opener* o : open) {
      if (!o || (way == 1 && o != open[0])) continue;
      p += chance(rng, 80) ? o->cont[0] : o->cont[rng() % 3];
    }
    if (chance(rng, 15)) p += pick(kSpaces, rng);
    return p;
  };
  const std::size_t lines = rng() % 3;
  for (std::size_t l = 0; l < lines; ++l) out += line_end(rng) + prefix() + pick(kHtmlLater, rng);
  if (chance(rng, 75)) out += line_end(rng) + prefix() + pick(kUnderline, rng);
  // A later block, whose own HTML must not be cut by the earlier scan.
  if (chance(rng, 20))
    out += "\n\n" + prefix() + pick(kHtmlBefore, rng) + pick(kHtmlOpen, rng) + " >";
  return out;
}

std::string mutate(const std::string& text, Rng& rng) {
  std::string out = text;
  const std::size_t edits = 1 + rng() % 4;
  for (std::size_t e = 0; e < edits; ++e) {
    std::vector<std::size_t> starts = char_starts(out);
    const std::size_t a = starts[rng() % starts.size()];
    std::size_t b = starts[rng() % starts.size()];
    std::size_t lo = std::min(a, b), hi = std::max(a, b);
    if (hi - lo > 200) hi = lo;
    switch (rng() % 7) {
      case 0:
        out.erase(lo, hi - lo);
        break;
      case 1:
        out.insert(lo, out.substr(lo, hi - lo));
        break;
      case 2:
        out.insert(lo, pick(kInline, rng));
        break;
      case 3:
        out.insert(lo, std::string("\n") + random_line(rng) + "\n");
        break;
      case 4:
        out.insert(lo, pick(kSpaces, rng));
        break;
      case 5: {
        // Re-indent the line holding `lo`.
        std::size_t ls = out.rfind('\n', lo == 0 ? 0 : lo - 1);
        ls = (ls == std::string::npos || lo == 0) ? 0 : ls + 1;
        out.insert(ls, pick(kLineStart, rng));
        break;
      }
      default:
        out.insert(lo, pick(kLineStart, rng));
        break;
    }
  }
  return out;
}

}  // namespace quenbrix::differential
