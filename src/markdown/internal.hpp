// Internal data of the Markdown engine: the block tree built by the block
// pass, the line segments that leaf blocks own, link reference definitions and
// an arena for the few strings that must be decoded.
#ifndef QUENBRIX_MARKDOWN_INTERNAL_HPP_
#define QUENBRIX_MARKDOWN_INTERNAL_HPP_

#include <cstddef>
#include <cstdint>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "markdown/markdown.hpp"

namespace quenbrix::markdown::detail {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// One line's share of a leaf block: the bytes [start, end) of the input
// (without the line ending), `line_end` just after the line ending, and
// `pad` spaces that stand for the unused columns of a partly consumed tab.
struct Segment {
  std::size_t start;
  std::size_t end;
  std::size_t line_end;
  std::uint32_t pad;
};

enum class Kind : std::uint8_t {
  Document,
  BlockQuote,
  List,
  Item,
  FootnoteDefinition,
  Paragraph,
  Heading,
  ThematicBreak,
  CodeBlock,
  HtmlBlock,
  Table,
  MetadataBlock,
};

// Blocks that hold other blocks rather than lines.
inline bool is_container(Kind k) {
  return k == Kind::Document || k == Kind::BlockQuote || k == Kind::List || k == Kind::Item ||
         k == Kind::FootnoteDefinition;
}

struct Block {
  Kind kind = Kind::Document;
  bool open = true;
  bool last_line_blank = false;
  bool last_line_checked = false;
  bool fenced = false;
  bool setext = false;
  bool tight = true;
  bool ordered = false;
  bool removed = false;
  char marker = 0;      // list bullet or ordered delimiter; fence character
  std::uint8_t level = 0;
  std::uint8_t html_type = 0;
  // Task marker (1 open, 2 checked) of an item whose first line holds only
  // it, or of the paragraph that follows it on an item's first line.
  std::uint8_t task = 0;
  bool info_seen = false;
  bool empty_start = false;  // Item whose first line holds nothing after the marker
  std::uint32_t fence_len = 0;
  std::uint32_t fence_offset = 0;
  std::uint32_t marker_offset = 0;
  std::uint32_t padding = 0;
  std::uint64_t start_number = 1;
  std::size_t start_line = 0;
  std::uint32_t parent = kNone, first_child = kNone, last_child = kNone, next = kNone, prev = kNone;
  // With `task`: the bytes between the start and the task marker (the marker
  // follows an item's start and precedes a paragraph's).
  std::uint32_t task_gap = 0;
  std::size_t start = 0, end = 0;
  std::uint32_t seg_begin = 0, seg_end = 0;  // leaf lines in Document::segs
  std::uint32_t align_begin = 0, align_count = 0;  // Table
  std::string_view info;   // CodeBlock
  std::string_view label;  // FootnoteDefinition
};

// Storage for decoded strings; views into it stay valid for its lifetime.
class Arena {
 public:
  std::string_view store(std::string_view s);
  char* alloc(std::size_t n);

 private:
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* cur_ = nullptr;
  std::size_t left_ = 0;
};

struct LinkDef {
  std::string_view dest;
  std::string_view title;
};

struct Document {
  std::string_view src;
  Options options;
  std::vector<Block> blocks;
  std::vector<Segment> segs;
  std::vector<Alignment> aligns;
  std::unordered_map<std::string, LinkDef> refs;
  std::unordered_set<std::string> footnotes;
  Arena arena;
};

// Cells of the table row src[s, e): the trimmed [start, end) of each cell.
void split_table_row(std::string_view src, std::size_t s, std::size_t e,
                     std::vector<std::pair<std::size_t, std::size_t>>& cells);

// Builds the block tree of `doc.src` (blocks[0] is the document).
void parse_blocks(Document& doc);

// The inline events of one leaf block's text: its line segments joined by
// line feeds. One object serves every block of a document, so its buffers
// are allocated once.
class InlineParser;
class InlineRun {
 public:
  explicit InlineRun(Document& doc);
  ~InlineRun();
  // Parses the text of `segs` (copied where needed; the array may go away).
  // `block` is the paragraph, heading or table the lines belong to: its kind
  // and its containers shape the text.
  void parse(const Segment* segs, std::size_t nsegs, std::uint32_t block = kNone);
  // The next event of the last parse, or false when there is none.
  bool next(Event& ev);

 private:
  std::unique_ptr<InlineParser> impl_;
};

// Link label normalisation (case folding, whitespace collapsed); false when
// the label is blank, too long, or has a run of white space over two line
// endings (as over a line of vertical tabs or form feeds).
bool normalize_label(std::string_view label, std::string& out);

// Decodes backslash escapes and entity references of `s`; returns `s`
// itself when there is nothing to decode.
std::string_view unescape(std::string_view s, Arena& arena);

// Entity or numeric reference at s[0] == '&': its length (0 if none) and
// its decoded value in `value` (static storage or `buf`).
std::size_t scan_entity(std::string_view s, char buf[8], std::string_view& value);

// HTML scanners over s starting at s[0] == '<': the length of the construct
// or 0.
std::size_t scan_html_tag(std::string_view s);   // open or closing tag
// Remembers which closing sequences a text no longer holds, so that runs of
// unclosed comments or instructions are not searched again and again.
struct HtmlMemo {
  std::size_t no_comment_end = SIZE_MAX;  // no "-->" at or after this offset
  std::size_t no_pi_end = SIZE_MAX;       // no "?>"
  std::size_t no_cdata_end = SIZE_MAX;    // no "]"
  std::size_t cdata_bracket = SIZE_MAX;   // the first "]" after the last CDATA opener
  std::size_t no_decl_end = SIZE_MAX;     // no ">"
};
// Any inline HTML form at whole[p] == '<': its length or 0.
std::size_t scan_inline_html(std::string_view whole, std::size_t p, HtmlMemo& memo);
// The HTML block kind (1..7) that a line starting with '<' opens, or 0.
int html_block_start(std::string_view line, bool can_be_type7);
// Whether `line` ends a block of kind 1..5; `opener` is the block's first
// line from its "<" (a kind 1 block ends only at its own closing tag).
bool html_block_end(std::string_view line, int type, std::string_view opener);

// Link reference definition at the start of s: returns the bytes consumed
// (ending at a line end) or 0.
std::size_t parse_link_def(std::string_view s, Document& doc);

// Link destination and title scanners shared by definitions and inline
// links. They return false when nothing valid is there. In a table cell
// (`in_table`) "\\|" in a title escapes the punctuation after it as well.
bool scan_link_dest(std::string_view s, std::size_t& pos, std::string_view& raw);
bool scan_link_title(std::string_view s, std::size_t& pos, std::string_view& raw, bool in_table = false);

void encode_utf8(std::uint32_t cp, std::string& out);
std::size_t encode_utf8(std::uint32_t cp, char* out);
std::uint32_t decode_utf8(std::string_view s, std::size_t pos, std::size_t* len);

inline bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }
// Blanks within a line: space, tab, vertical tab and form feed. They separate
// the parts of links and, trailing a line, are dropped or make a hard break.
inline bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
inline bool is_ascii_punct(char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}
inline bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// The position after the spaces, tabs, vertical tabs and form feeds at
// s[i], at most one line feed among them; s[n] and beyond are not read.
// Used between the parts of link reference definitions and inline links.
inline std::size_t skip_spnl(std::string_view s, std::size_t i, std::size_t n) {
  while (i < n && is_blank_byte(s[i])) ++i;
  if (i < n && s[i] == '\n') {
    ++i;
    while (i < n && is_blank_byte(s[i])) ++i;
  }
  return i;
}

}  // namespace quenbrix::markdown::detail

#endif  // QUENBRIX_MARKDOWN_INTERNAL_HPP_
