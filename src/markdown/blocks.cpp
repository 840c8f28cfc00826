// The block pass: one walk over the lines that builds the tree of container
// and leaf blocks. Leaf blocks own a contiguous run of line segments; inline
// content is parsed later, when the events are produced.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "markdown/byte_find.hpp"
#include "markdown/internal.hpp"
#include "platform/check.hpp"

namespace quenbrix::markdown::detail {

namespace {

bool can_contain(Kind parent, Kind child) {
  if (parent == Kind::List) return child == Kind::Item;
  // A footnote definition closes the one it would otherwise sit in.
  if (parent == Kind::FootnoteDefinition && child == Kind::FootnoteDefinition) return false;
  if (is_container(parent)) return child != Kind::Item;
  return false;
}

// The most empty cells a table adds, over all its rows, to rows with fewer
// cells than its header. A wide header over many short rows would otherwise
// yield cells quadratic in the size of the note (a header of k columns over
// k rows of one byte: k^2 cells), each of them events for every reader. A
// row that would take the count past this is no row of the table: the table
// ends before it.
constexpr std::size_t kMaxPaddedCells = std::size_t(1) << 18;

bool accepts_lines(Kind k) {
  return k == Kind::Paragraph || k == Kind::CodeBlock || k == Kind::HtmlBlock || k == Kind::Table;
}

// The first bytes of a line (after its indentation) that may start a
// block other than a paragraph; a line that starts with any other byte
// skips every block start. A NUL byte goes through the block starts too.
constexpr auto kMayStartBlock = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : std::string_view("#`~*+_=<>0123456789-|:[")) t[c] = true;
  t[0] = true;
  return t;
}();

class BlockParser {
 public:
  explicit BlockParser(Document& doc) : doc_(doc), src_(doc.src), n_(doc.src.size()) {}

  void run() {
    has_cr_ = std::memchr(src_.data(), '\r', n_) != nullptr;
    doc_.has_cr = has_cr_;
    doc_.blocks.push_back(Block{});
    doc_.blocks[0].start = 0;
    tip_ = 0;
    std::size_t pos = 0;
    while (pos < n_) {
      ls_ = pos;
      line_at(pos, le_, lnext_);
      incorporate_line();
      prev_line_end_ = lnext_;
      pos = lnext_;
      ++line_no_;
    }
    prev_line_end_ = n_;
    while (tip_ != kNone && tip_ != 0) finalize(tip_, n_);
    finalize(0, n_);
  }

 private:
  Block& blk(std::uint32_t i) { return doc_.blocks[i]; }
  char peek(std::size_t i) const { return i < le_ ? src_[i] : '\n'; }

  // The first `s.c` at or after `pos`, or n_ when there is none. The span
  // the last search covered is kept: from `from` on, the first `c` is at
  // `at`. Lines are read forward, now and then with a look at the next
  // line or back at the current one, so a search covers new bytes only;
  // without this a text whose lines end in a lone "\r" would be searched
  // to its end for a "\n" once per line.
  struct ByteSearch {
    char c;
    std::size_t from = SIZE_MAX, at = 0;
  };
  std::size_t next_byte(ByteSearch& s, std::size_t pos) const {
    const char* base = src_.data();
    if (s.from <= s.at && pos <= s.at) {
      if (pos >= s.from) return s.at;
      const std::size_t hit = find_byte(base, pos, s.from, s.c);
      if (hit < s.from) s.at = hit;
      s.from = pos;
      return s.at;
    }
    s.from = pos;
    s.at = find_byte(base, pos, n_, s.c);
    return s.at;
  }

  // The line starting at `pos`: `end` at its line ending ("\n", "\r" or
  // "\r\n"), `next` just after it.
  void line_at(std::size_t pos, std::size_t& end, std::size_t& next) const {
    // Scanned in locals: `end` and `next` may be members of this parser.
    // The line ends at the first "\n", or at a "\r" before it.
    std::size_t e = next_byte(lf_, pos);
    if (has_cr_) e = std::min(e, next_byte(cr_, pos));
    std::size_t after = e;
    if (after < n_)
      after += (src_[after] == '\r' && after + 1 < n_ && src_[after + 1] == '\n') ? 2 : 1;
    end = e;
    next = after;
  }

  // A YAML-style metadata block: "---" where a block starts (not inside a
  // paragraph), unindented, with nothing but white space after it on its
  // line; a first line after it that is neither blank nor a closing line;
  // and a later line of the text that starts with exactly "---" or "..."
  // followed by spaces only. The block takes the lines up to that closing
  // line, or up to the first line that does not continue its containers.
  // Lines here end at "\n" alone.
  int start_metadata_block(std::uint32_t container) {
    if (!doc_.options.yaml_metadata || indented_ || indent_ != 0 || peek(next_nonspace_) != '-')
      return 0;
    // Not inside a paragraph, unless definitions took all of it.
    const Block& p = blk(container);
    if (p.kind == Kind::Paragraph && p.seg_begin != p.seg_end) return 0;
    auto line_end = [&](std::size_t p) { return next_byte(lf_, p); };
    std::size_t at = next_nonspace_;
    if (at + 3 > n_ || src_.compare(at, 3, "---") != 0) return 0;
    std::size_t e = line_end(at);
    for (std::size_t q = at + 3; q < e; ++q) {
      char c = src_[q];
      if (c != ' ' && c != '\t' && c != '\f' && c != '\r') return 0;
    }
    if (e >= n_) return 0;
    std::size_t first = e + 1;
    if (closes_metadata(first)) return 0;
    std::size_t q = first;
    while (q < n_ && is_blank_byte(src_[q])) ++q;
    if (q == n_ || src_[q] == '\n' || src_[q] == '\r') return 0;
    if (next_metadata_close(first) == n_) return 0;
    close_unmatched_blocks();
    std::uint32_t b = add_child(Kind::MetadataBlock, at);
    std::size_t pos = first, end = first;
    while (pos < n_) {
      std::size_t content = continued_content(pos, b);
      if (content == std::string_view::npos) break;
      std::size_t le = line_end(pos);
      std::size_t next = le < n_ ? le + 1 : n_;
      ++line_no_;
      if (closes_metadata(pos)) {
        std::size_t ce, cn;
        line_at(pos, ce, cn);
        end = cn;
        break;
      }
      const std::size_t ce = le > content && src_[le - 1] == '\r' ? le - 1 : le;
      Block& mb = blk(b);
      if (!extend_literal_segment(mb, content, ce, next)) {
        doc_.segs.push_back(Segment{content, ce, next, 0});
        mb.seg_end = std::uint32_t(doc_.segs.size());
      }
      end = pos = next;
    }
    Block& mb = blk(b);
    mb.seg_end = std::uint32_t(doc_.segs.size());
    mb.open = false;
    mb.end = end;
    tip_ = mb.parent;
    lnext_ = end;
    line_used_ = true;
    return 2;
  }

  // Whether the line at `p` closes a metadata block: "---" or "..."
  // (exactly three), then spaces, then a line ending or the end of the text.
  bool closes_metadata(std::size_t p) const {
    char c = p < n_ ? src_[p] : 0;
    if (c != '-' && c != '.') return false;
    std::size_t q = p;
    while (q < n_ && src_[q] == c) ++q;
    if (q - p != 3) return false;
    while (q < n_ && src_[q] == ' ') ++q;
    return q == n_ || src_[q] == '\n' || src_[q] == '\r';
  }

  // The start of the first line at or after the line start `from` that
  // closes a metadata block, or n_ when none does. Every "---" that could
  // open a block asks, and inside a container, where no line starts at
  // column 0, the answer is the end of the text each time; but the answer
  // only moves forward with `from`, so the last one is kept and each line
  // of the text is looked at once in all.
  std::size_t next_metadata_close(std::size_t from) {
    if (from >= meta_close_from_ && from <= meta_close_at_) return meta_close_at_;
    std::size_t pos = from;
    while (pos < n_ && !closes_metadata(pos)) {
      const std::size_t e = next_byte(lf_, pos);
      pos = e < n_ ? e + 1 : n_;
    }
    meta_close_from_ = from;
    meta_close_at_ = pos;
    return pos;
  }

  // Where the current line ends when only "\n" ends it (the end of its
  // content, before a final "\r\n"): code and HTML blocks keep a lone "\r"
  // inside their lines.
  std::size_t newline_end() const {
    if (le_ >= n_ || src_[le_] != '\r' || lnext_ != le_ + 1) return le_;
    std::size_t e = next_byte(lf_, le_);
    if (e == n_) return n_;
    return src_[e - 1] == '\r' && e - 1 > le_ ? e - 1 : e;
  }

  void extend_line_to_newline() {
    std::size_t e = newline_end();
    if (e == le_) return;
    le_ = e;
    lnext_ = e;
    while (lnext_ < n_ && src_[lnext_] != '\n') ++lnext_;
    if (lnext_ < n_) ++lnext_;
  }

  // Whether the line holds nothing but spaces, tabs, form feeds and
  // vertical tabs from `i` on.
  bool blank_rest(std::size_t i) const {
    while (i < le_ && is_blank_byte(src_[i])) ++i;
    return i >= le_;
  }

  void find_next_nonspace() {
    std::size_t i = offset_;
    std::size_t cols = column_;
    // Nested containers ask again from further along the same run of
    // blanks; the run is scanned once per line, since where it ends and the
    // column there do not depend on where the scan began.
    if (nn_line_start_ == ls_ && offset_ >= nn_from_ && offset_ <= nn_pos_) {
      i = nn_pos_;
      cols = nn_column_;
    } else {
      while (i < le_) {
        char c = src_[i];
        if (c == ' ') {
          ++i;
          ++cols;
        } else if (c == '\t') {
          ++i;
          cols += 4 - (cols % 4);
        } else {
          break;
        }
      }
      nn_line_start_ = ls_;
      nn_from_ = offset_;
      nn_pos_ = i;
      nn_column_ = cols;
    }
    blank_ = i >= le_;
    next_nonspace_ = i;
    next_nonspace_column_ = cols;
    indent_ = cols - column_ + carried_;
    indented_ = indent_ >= 4;
  }

  void advance_next_nonspace() {
    offset_ = next_nonspace_;
    column_ = next_nonspace_column_;
    partially_consumed_tab_ = false;
    carried_ = 0;
  }

  void advance_offset(std::size_t count, bool columns) {
    if (columns) {
      const std::size_t use = carried_ < count ? carried_ : count;
      carried_ -= use;
      count -= use;
    }
    while (count > 0 && offset_ < le_) {
      char c = src_[offset_];
      if (c == '\t') {
        std::size_t to_tab = 4 - (column_ % 4);
        if (columns) {
          partially_consumed_tab_ = to_tab > count;
          std::size_t adv = to_tab < count ? to_tab : count;
          column_ += adv;
          offset_ += partially_consumed_tab_ ? 0 : 1;
          count -= adv;
        } else {
          partially_consumed_tab_ = false;
          column_ += to_tab;
          offset_ += 1;
          count -= 1;
        }
      } else {
        partially_consumed_tab_ = false;
        offset_ += 1;
        column_ += 1;
        count -= 1;
      }
    }
  }

  // Consumes the rest of the line, as a block that takes the whole line
  // does. Columns need tab stops only where a tab is: a rest without one
  // moves the column by its length at once.
  void consume_rest_of_line() {
    if (offset_ >= le_) return;
    if (find_byte(src_.data(), offset_, le_, '\t') < le_) {
      advance_offset(le_ - offset_, false);
      return;
    }
    column_ += le_ - offset_;
    offset_ = le_;
    partially_consumed_tab_ = false;
  }

  std::uint32_t add_child(Kind kind, std::size_t start) {
    while (!can_contain(blk(tip_).kind, kind)) finalize(tip_, prev_line_end_);
    ++tree_changes_;
    auto idx = std::uint32_t(doc_.blocks.size());
    Block b;
    b.kind = kind;
    b.parent = tip_;
    b.start = start;
    if (!is_container(kind)) b.seg_begin = b.seg_end = std::uint32_t(doc_.segs.size());
    if (kind == Kind::Paragraph) {
      defs_try_lines_ = kDefsTryLines;
      defs_try_bytes_ = 0;
    }
    Block& parent = blk(tip_);
    if (kind == Kind::Paragraph) b.prev_sibling = parent.last_child;
    if (parent.last_child != kNone) {
      doc_.blocks[parent.last_child].next = idx;
    } else {
      parent.first_child = idx;
    }
    parent.last_child = idx;
    doc_.blocks.push_back(b);
    tip_ = idx;
    return idx;
  }

  // Takes the open paragraph `i`, its parent's last child, out of the tree.
  void unlink(std::uint32_t i) {
    Block& b = blk(i);
    Block& parent = blk(b.parent);
    QB_INVARIANT(parent.last_child == i, "Markdown: only a last child is taken out of the tree");
    if (b.prev_sibling != kNone)
      blk(b.prev_sibling).next = kNone;
    else
      parent.first_child = kNone;
    parent.last_child = b.prev_sibling;
    b.removed = true;
    unlinked_blocks_ = true;
  }

  void close_unmatched_blocks() {
    if (all_closed_) return;
    while (oldtip_ != last_matched_container_) {
      std::uint32_t parent = blk(oldtip_).parent;
      finalize(oldtip_, prev_line_end_);
      oldtip_ = parent;
    }
    all_closed_ = true;
  }

  // Cuts the blank lines at the end of the literal segment `s`, a line of
  // blanks or one whose rest begins with a carriage return; true when the
  // whole segment is blank, for the caller to drop.
  bool trim_blank_lines(Segment& s) const {
    // Where the last line of the segment starts.
    auto last_line = [&] {
      if (s.end == s.start) return s.start;
      const void* lf = memrchr(src_.data() + s.start, '\n', s.end - s.start);
      return lf ? std::size_t(static_cast<const char*>(lf) - src_.data()) + 1 : s.start;
    };
    for (std::size_t line = last_line();; line = last_line()) {
      std::size_t k = line;
      while (k < s.end && is_blank_byte(src_[k])) ++k;
      if (k < s.end && src_[k] != '\r') return false;
      if (line == s.start) return true;
      // The line before ends at the line feed before `line`, after a "\r".
      const std::size_t nl = line - 1;
      s.end = nl > s.start && src_[nl - 1] == '\r' ? nl - 1 : nl;
      s.line_end = line;
    }
  }

  bool ends_with_blank_line(std::uint32_t i) {
    while (i != kNone) {
      Block& b = blk(i);
      if (b.last_line_blank) return true;
      if (!b.last_line_checked && (b.kind == Kind::List || b.kind == Kind::Item)) {
        b.last_line_checked = true;
        i = b.last_child;
      } else {
        b.last_line_checked = true;
        break;
      }
    }
    return false;
  }

  // Whether the line `seg` of paragraph `para`, which starts at
  // `line_start`, is a run of "=" or "-" and blanks, indented less than four
  // columns beyond the markers of the containers it continues (a lazy line
  // continues only some of them).
  bool is_underline_line(const Segment& seg, std::size_t line_start, std::uint32_t para) {
    if (seg.start == seg.end || (src_[seg.start] != '=' && src_[seg.start] != '-')) return false;
    std::size_t k = seg.start;
    while (k < seg.end && src_[k] == src_[seg.start]) ++k;
    while (k < seg.end && is_blank_byte(src_[k])) ++k;
    if (k < seg.end) return false;
    const Prefix p = container_prefix(line_start, para);
    std::size_t cols = p.rem, col = p.col;
    for (k = p.end; k < seg.start; ++k) {
      if (!is_space_or_tab(src_[k])) return false;
      const std::size_t w = src_[k] == '\t' ? 4 - col % 4 : 1;
      cols += w;
      col += w;
    }
    return cols < 4;
  }

  // Removes the link reference definitions at the start of a paragraph;
  // returns false when nothing is left of it. With `more_may_follow` (the
  // paragraph is open and takes more lines) the last definition stays in
  // it, since its next lines may extend it. Lines removed from the end of
  // the document's segments give their room back.
  bool consume_link_defs(std::uint32_t i, bool more_may_follow = false) {
    Block& b = blk(i);
    if (b.seg_begin == b.seg_end) return false;
    // A paragraph after a task marker holds no definitions.
    if (b.task || src_[doc_.segs[b.seg_begin].start] != '[') return true;
    std::string& buf = scratch_;
    buf.clear();
    starts_.clear();
    for (std::uint32_t s = b.seg_begin; s < b.seg_end; ++s) {
      const Segment& seg = doc_.segs[s];
      // A setext underline indented less than four columns (here a lazy
      // line) holds no part of a definition: they end before it.
      if (s != b.seg_begin && is_underline_line(seg, doc_.segs[s - 1].line_end, i)) break;
      starts_.push_back(buf.size());
      buf.append(src_.substr(seg.start, seg.end - seg.start));
      buf.push_back('\n');
    }
    const std::size_t pos = parse_link_defs(buf, doc_, more_may_follow);
    if (pos == 0) return true;
    std::uint32_t consumed = 0;
    while (consumed < starts_.size() && starts_[consumed] < pos) ++consumed;
    drop_first_lines(blk(i), consumed);
    Block& bb = blk(i);
    if (bb.seg_begin >= bb.seg_end) return false;
    // A line of blanks only keeps its leading ones for a hard break; the
    // paragraph starts after its spaces and tabs.
    const Segment& first = doc_.segs[bb.seg_begin];
    bb.start = first.start;
    while (bb.start < first.end && is_space_or_tab(src_[bb.start])) ++bb.start;
    return true;
  }

  // Takes the first `n` lines out of the paragraph `b`. When its lines are
  // the last of the document's and no more of them stay than go, the ones
  // that stay move down over the ones that go, whose room is reused: a
  // paragraph of definitions taken as they come holds a few lines at a
  // time.
  void drop_first_lines(Block& b, std::uint32_t n) {
    const std::uint32_t left = b.seg_end - b.seg_begin - n;
    if (b.seg_end != doc_.segs.size() || left > n) {
      b.seg_begin += n;
      return;
    }
    for (std::uint32_t k = 0; k < left; ++k)
      doc_.segs[b.seg_begin + k] = doc_.segs[b.seg_begin + n + k];
    b.seg_end = b.seg_begin + left;
    doc_.segs.shrink_to(b.seg_end);
  }

  // Reads the definitions at the start of the open paragraph `i` that the
  // lines still to come cannot change, once it holds enough lines, so that
  // a run of definitions does not keep a segment for each of its lines
  // until it ends. Each try reads what the paragraph holds; the next waits
  // until it holds four times the lines and bytes that try left, so that
  // the tries of a paragraph that gives up nothing (text after its first
  // line, a title left open) read it a third more than once in all.
  void take_settled_link_defs(std::uint32_t i) {
    Block& b = blk(i);
    const Segment& first = doc_.segs[b.seg_begin];
    if (b.task || src_[first.start] != '[') {
      // Nothing will be taken from this paragraph: its start stays.
      defs_try_lines_ = UINT32_MAX;
      return;
    }
    if (doc_.segs[b.seg_end - 1].line_end - first.start < defs_try_bytes_) return;
    consume_link_defs(i, true);
    const Block& p = blk(i);
    defs_try_lines_ = std::uint32_t(std::clamp<std::uint64_t>(
        4 * std::uint64_t(p.seg_end - p.seg_begin), kDefsTryLines, UINT32_MAX));
    defs_try_bytes_ = 4 * (doc_.segs[p.seg_end - 1].line_end - doc_.segs[p.seg_begin].start);
  }

  // Drops the blocks at the end of the document that were taken out of the
  // tree (paragraphs of definitions only), so that a note of many such
  // paragraphs does not keep a block for each. Called between lines, when
  // nothing but the fields reset here can name them (the container of the
  // last blank line is trusted only while no block was added or closed).
  void drop_removed_blocks() {
    unlinked_blocks_ = false;
    while (doc_.blocks.back().removed) {
      const auto i = std::uint32_t(doc_.blocks.size() - 1);
      if (no_defs_para_ == i) no_defs_para_ = kNone;
      if (chain_of_ == i) chain_of_ = kNone;
      doc_.blocks.pop_back();
    }
  }

  void finalize(std::uint32_t i, std::size_t end) {
    Block& b = blk(i);
    if (!b.open) return;
    b.open = false;
    ++tree_changes_;
    tip_ = b.parent;
    switch (b.kind) {
      case Kind::Paragraph:
        if (!consume_link_defs(i)) {
          unlink(i);
          return;
        }
        blk(i).end = doc_.segs[blk(i).seg_end - 1].line_end;
        return;
      case Kind::Heading:
      case Kind::ThematicBreak:
        return;  // end set when the line was read
      case Kind::Table:
        b.end = doc_.segs[b.seg_end - 1].line_end;
        return;
      case Kind::CodeBlock:
        if (!b.fenced) {
          // Trailing blank lines are no part of the block; a line whose
          // rest begins with a carriage return was read as blank. Empty
          // lines may have joined the last segment (see
          // extend_literal_segment): they are cut from its end.
          while (b.seg_end > b.seg_begin) {
            Segment& s = doc_.segs[b.seg_end - 1];
            if (!trim_blank_lines(s)) break;
            --b.seg_end;
          }
          b.end = b.seg_end > b.seg_begin ? doc_.segs[b.seg_end - 1].line_end : end;
          return;
        }
        b.end = end;
        return;
      case Kind::HtmlBlock:
        b.end = b.seg_end > b.seg_begin ? doc_.segs[b.seg_end - 1].line_end : end;
        return;
      case Kind::List: {
        b.end = end;
        bool tight = true;
        for (std::uint32_t item = b.first_child; item != kNone && tight; item = blk(item).next) {
          if (blk(item).next != kNone && ends_with_blank_line(item)) {
            tight = false;
            break;
          }
          for (std::uint32_t sub = blk(item).first_child; sub != kNone; sub = blk(sub).next) {
            if (ends_with_blank_line(sub) && (blk(item).next != kNone || blk(sub).next != kNone)) {
              tight = false;
              break;
            }
          }
        }
        blk(i).tight = tight;
        return;
      }
      default:
        b.end = end < b.start ? b.start : end;
        return;
    }
  }

  // A tab that starts within the first three columns may carry a quote
  // marker past them: "\t>" continues a quote. One of the columns the tab
  // has left over stands for the space after the marker; the others are
  // carried past the marker, where they count as indentation of what
  // follows. Consumes the marker.
  bool quote_marker_after_tab() {
    std::size_t j = offset_, col = column_, used = carried_;
    while (j < le_ && used < 3 && is_space_or_tab(src_[j])) {
      const std::size_t w = src_[j++] == '\t' ? 4 - (col % 4) : 1;
      col += w;
      used += w;
    }
    if (j >= le_ || src_[j] != '>' || used <= 3) return false;
    offset_ = j + 1;
    column_ = col + 1;
    partially_consumed_tab_ = false;
    carried_ = used - 4;
    return true;
  }

  // What an open block does with the current line.
  enum class Continuation {
    Ends,       // the block does not continue on this line
    Continues,  // the block continues; its markers are consumed
    LineUsed,   // the line is used up (a closing code fence)
  };

  Continuation continue_block(std::uint32_t i) {
    Block& b = blk(i);
    switch (b.kind) {
      case Kind::BlockQuote:
        if (!indented_ && peek(next_nonspace_) == '>') {
          advance_next_nonspace();
          advance_offset(1, false);
          if (is_space_or_tab(peek(offset_))) advance_offset(1, true);
          return Continuation::Continues;
        }
        return indented_ && quote_marker_after_tab() ? Continuation::Continues : Continuation::Ends;
      case Kind::List:
        return Continuation::Continues;
      case Kind::Item:
        if (blank_ || (b.empty_start && b.first_child == kNone && blank_rest(next_nonspace_))) {
          // An item that began with a blank line ends at the next one when
          // nothing came in between; form feeds and vertical tabs count as
          // blanks there.
          if (b.first_child == kNone && b.empty_start) return Continuation::Ends;
          // Four or more columns beyond the item's own stay with the blocks
          // inside (they continue a paragraph of definitions).
          if (blank_ && indent_ >= std::size_t(b.marker_offset) + b.padding + 4)
            advance_offset(b.marker_offset + b.padding, true);
          else
            advance_next_nonspace();
        } else if (indent_ >= std::size_t(b.marker_offset) + b.padding) {
          advance_offset(b.marker_offset + b.padding, true);
        } else {
          return Continuation::Ends;
        }
        return Continuation::Continues;
      case Kind::FootnoteDefinition:
        // A blank line gives up to four columns to the definition and
        // keeps the rest for the blocks inside.
        if (blank_ && indent_ < 4) {
          advance_next_nonspace();
        } else if (indent_ >= 4) {
          advance_offset(4, true);
        } else {
          return Continuation::Ends;
        }
        return Continuation::Continues;
      case Kind::CodeBlock:
        if (b.fenced) {
          if (indent_ <= 3 && peek(next_nonspace_) == b.marker) {
            std::size_t j = next_nonspace_;
            while (j < le_ && src_[j] == b.marker) ++j;
            std::size_t len = j - next_nonspace_;
            while (j < le_ && src_[j] == ' ') ++j;
            if (len >= b.fence_len && j == le_) {
              finalize(i, lnext_);
              return Continuation::LineUsed;
            }
          }
          for (std::uint32_t k = b.fence_offset;
               k > 0 && (carried_ > 0 || is_space_or_tab(peek(offset_))); --k)
            advance_offset(1, true);
          return Continuation::Continues;
        }
        if (indent_ >= 4)
          advance_offset(4, true);
        else if (blank_)
          advance_next_nonspace();
        else
          return Continuation::Ends;
        return Continuation::Continues;
      case Kind::HtmlBlock:
        // Kinds 6 and 7 end at a blank line, form feeds and vertical tabs
        // counting as blanks.
        if (b.html_type != 6 && b.html_type != 7) return Continuation::Continues;
        return blank_ || blank_rest(next_nonspace_) ? Continuation::Ends : Continuation::Continues;
      case Kind::Paragraph:
        // A line of four or more columns of blanks after a paragraph made
        // only of link reference definitions continues it as an empty line.
        if (!blank_) return Continuation::Continues;
        return indent_ >= 4 && !consume_link_defs(i) ? Continuation::Continues : Continuation::Ends;
      case Kind::Table:
        // A row of no cells (a lone pipe, or blanks that include form feeds
        // or vertical tabs) ends the table, and so does a line that would
        // start another block however far it is indented.
        if (blank_ || blank_rest(next_nonspace_) ||
            (peek(next_nonspace_) == '|' && blank_rest(next_nonspace_ + 1)))
          return Continuation::Ends;
        if (indented_ && starts_block_anywhere(next_nonspace_)) return Continuation::Ends;
        return row_fits(b) ? Continuation::Continues : Continuation::Ends;
      default:
        return Continuation::Ends;
    }
  }

  // Whether the current line, as a row of table `t`, needs no more empty
  // cells than the table may still add (see kMaxPaddedCells). The cells it
  // needs are kept for add_line, which counts them once the row is added.
  // Counting stops at the table's columns, so a row costs its own bytes.
  bool row_fits(const Block& t) {
    const std::size_t columns = doc_.extras[t.extra].align_count;
    TableRowCells cells(src_, next_nonspace_, le_);
    std::size_t n = 0, cs, ce;
    while (n < columns && cells.next(cs, ce)) ++n;
    row_padding_ = columns - n;
    return table_padded_ + row_padding_ <= kMaxPaddedCells;
  }

  // Whether the line from `p` starts a thematic break, an ATX heading, a
  // code fence, a block quote, a list item, an HTML block of kinds 1 to 6
  // or a footnote definition, regardless of its indentation.
  bool starts_block_anywhere(std::size_t p) const {
    char c = src_[p];
    std::string_view line = src_.substr(p, le_ - p);
    if (c == '*' || c == '-' || c == '_') {
      std::size_t count = 0, j = p;
      for (; j < le_ && (src_[j] == c || is_space_or_tab(src_[j])); ++j) count += src_[j] == c;
      if (j == le_ && count >= 3) return true;
    }
    if (c == '#') {
      std::size_t j = p;
      while (j < le_ && src_[j] == '#') ++j;
      if (j - p <= 6 && (j == le_ || is_blank_byte(src_[j]))) return true;
    }
    if (c == '`' || c == '~') {
      std::size_t j = p;
      while (j < le_ && src_[j] == c) ++j;
      if (j - p >= 3 && !(c == '`' && std::memchr(src_.data() + j, '`', newline_end() - j)))
        return true;
    }
    if (c == '>') return true;
    if (c == '*' || c == '-' || c == '+') return p + 1 == le_ || is_space_or_tab(src_[p + 1]);
    if (is_digit(c)) {
      std::size_t j = p;
      while (j < le_ && is_digit(src_[j]) && j - p < 10) ++j;
      if (j - p <= 9 && j < le_ && (src_[j] == '.' || src_[j] == ')'))
        return j + 1 == le_ || is_space_or_tab(src_[j + 1]);
    }
    if (c == '<') {
      int kind = html_block_start(line, false);
      return kind >= 1 && kind <= 6;
    }
    if (c == '[' && doc_.options.footnotes && p + 1 < le_ && src_[p + 1] == '^') {
      std::size_t j = p + 2;
      while (j < le_ && src_[j] != ']' && src_[j] != '[')
        j += (src_[j] == '\\' && j + 1 < le_) ? 2 : 1;
      bool blank = true;
      for (std::size_t k = p + 2; k < j && k < le_; ++k) blank = blank && is_blank_byte(src_[k]);
      return j + 1 < le_ && src_[j] == ']' && src_[j + 1] == ':' && !blank;
    }
    return false;
  }

  // Block starts. Each returns 0 (no match), 1 (container opened) or
  // 2 (leaf opened).
  int start_block_quote() {
    if (indented_ || peek(next_nonspace_) != '>') return 0;
    std::size_t at = next_nonspace_;
    advance_next_nonspace();
    advance_offset(1, false);
    if (is_space_or_tab(peek(offset_))) advance_offset(1, true);
    close_unmatched_blocks();
    add_child(Kind::BlockQuote, at);
    return 1;
  }

  int start_atx_heading() {
    if (indented_ || peek(next_nonspace_) != '#') return 0;
    std::size_t at = next_nonspace_;
    std::size_t j = at;
    while (j < le_ && src_[j] == '#' && j - at < 7) ++j;
    std::size_t level = j - at;
    if (level > 6 || (j < le_ && !is_blank_byte(src_[j]))) return 0;
    advance_next_nonspace();
    advance_offset(level, false);
    close_unmatched_blocks();
    std::uint32_t h = add_child(Kind::Heading, at);
    // The text starts after any blanks; at its end only spaces are trimmed,
    // and a closing run of "#" goes only when spaces stand before it.
    std::size_t cs = offset_, ce = le_;
    while (cs < ce && is_blank_byte(src_[cs])) ++cs;
    while (ce > cs && src_[ce - 1] == ' ') --ce;
    std::size_t k = ce;
    while (k > cs && src_[k - 1] == '#') --k;
    if (k < ce) {
      if (k == cs) {
        ce = cs;
      } else if (src_[k - 1] == ' ') {
        ce = k;
        while (ce > cs && src_[ce - 1] == ' ') --ce;
      }
    }
    Block& b = blk(h);
    b.level = std::uint8_t(level);
    b.end = lnext_;
    if (cs - at <= UINT32_MAX && ce - cs <= UINT32_MAX) {
      b.line_in_block = true;
      b.text_offset = std::uint32_t(cs - at);
      b.text_size = std::uint32_t(ce - cs);
    } else {
      doc_.segs.push_back(Segment{cs, ce, lnext_, 0});
      b.seg_end = std::uint32_t(doc_.segs.size());
    }
    consume_rest_of_line();
    return 2;
  }

  int start_fenced_code() {
    if (indented_) return 0;
    char c = peek(next_nonspace_);
    if (c != '`' && c != '~') return 0;
    std::size_t at = next_nonspace_;
    std::size_t j = at;
    while (j < le_ && src_[j] == c) ++j;
    std::size_t len = j - at;
    if (len < 3) return 0;
    if (c == '`' && std::memchr(src_.data() + j, '`', newline_end() - j)) return 0;
    close_unmatched_blocks();
    std::uint32_t b = add_child(Kind::CodeBlock, at);
    Block& cb = blk(b);
    cb.fenced = true;
    cb.fence_len = std::uint32_t(len);
    cb.marker = c;
    cb.fence_offset = std::uint32_t(indent_);
    advance_next_nonspace();
    advance_offset(len, false);
    return 2;
  }

  int start_html_block(std::uint32_t container) {
    if (indented_ || peek(next_nonspace_) != '<') return 0;
    bool can7 = blk(container).kind != Kind::Paragraph && blk(container).kind != Kind::Table &&
                !(!all_closed_ && !blank_ && blk(tip_).kind == Kind::Paragraph);
    const std::string_view opener = src_.substr(next_nonspace_, le_ - next_nonspace_);
    int type = html_block_start(opener, can7);
    if (!type) return 0;
    close_unmatched_blocks();
    std::uint32_t b = add_child(Kind::HtmlBlock, offset_);
    blk(b).html_type = std::uint8_t(type);
    html_end_ = html_block_end_marker(type, opener);
    return 2;
  }

  int start_setext_heading(std::uint32_t container) {
    if (indented_ || blk(container).kind != Kind::Paragraph) return 0;
    char c = peek(next_nonspace_);
    if (c != '=' && c != '-') return 0;
    std::size_t j = next_nonspace_;
    while (j < le_ && src_[j] == c) ++j;
    if (!blank_rest(j)) return 0;
    close_unmatched_blocks();
    if (!consume_link_defs(container)) return 0;
    Block& b = blk(container);
    b.kind = Kind::Heading;
    b.setext = true;
    b.level = c == '=' ? 1 : 2;
    b.end = lnext_;
    consume_rest_of_line();
    return 2;
  }

  int start_thematic_break() {
    if (indented_) return 0;
    char c = peek(next_nonspace_);
    if (c != '*' && c != '-' && c != '_') return 0;
    // A line of nested list markers ("- - - ... x") is tried at every level;
    // the first failed scan of the line tells all later ones where they fail.
    if (tb_fail_line_ == line_no_ + 1 && tb_fail_char_ == c && next_nonspace_ < tb_fail_pos_)
      return 0;
    std::size_t count = 0;
    for (std::size_t j = next_nonspace_; j < le_; ++j) {
      if (src_[j] == c) {
        ++count;
      } else if (!is_space_or_tab(src_[j])) {
        tb_fail_line_ = line_no_ + 1;
        tb_fail_char_ = c;
        tb_fail_pos_ = j;
        return 0;
      }
    }
    if (count < 3) return 0;
    std::size_t at = next_nonspace_;
    close_unmatched_blocks();
    std::uint32_t b = add_child(Kind::ThematicBreak, at);
    blk(b).end = lnext_;
    consume_rest_of_line();
    return 2;
  }

  // A task marker at the start of an item's first line, at `at` after up to
  // three spaces, belongs to the item. Alone on the line it leaves the item
  // to start like an empty one (returns its kind: 1 open, 2 checked);
  // otherwise the rest of the line is a paragraph whatever it holds, and the
  // marker goes to that paragraph (returns 0, the marker pending).
  std::uint8_t task_marker(std::size_t& at) {
    for (int k = 0; k < 3 && at < le_ && src_[at] == ' '; ++k) ++at;
    std::size_t t = at;
    if (!(t + 2 < le_ && src_[t] == '[' && src_[t + 2] == ']' &&
          (is_blank_byte(src_[t + 1]) || src_[t + 1] == 'x' || src_[t + 1] == 'X') &&
          (t + 3 < le_ ? is_blank_byte(src_[t + 3]) : le_ < n_)))
      return 0;
    std::uint8_t kind = src_[t + 1] == 'x' || src_[t + 1] == 'X' ? 2 : 1;
    if (blank_rest(t + 3)) {
      consume_rest_of_line();
      return kind;
    }
    pending_task_ = kind;
    pending_task_at_ = t;
    advance_offset(t + 3 - offset_, false);
    while (is_space_or_tab(peek(offset_))) advance_offset(1, false);
    return 0;
  }

  int start_list_item(std::uint32_t container) {
    if (indented_ && blk(container).kind != Kind::List) return 0;
    if (indent_ >= 4) return 0;
    Kind ck = blk(container).kind;
    std::size_t at = next_nonspace_;
    char c = peek(at);
    bool ordered = false;
    char marker;
    std::size_t mlen;
    std::uint64_t start_number = 1;
    if (c == '*' || c == '+' || c == '-') {
      marker = c;
      mlen = 1;
    } else if (is_digit(c)) {
      std::size_t j = at;
      std::uint64_t num = 0;
      while (j < le_ && is_digit(src_[j]) && j - at < 10)
        num = num * 10 + std::uint64_t(src_[j++] - '0');
      std::size_t digits = j - at;
      if (digits > 9 || j >= le_ || (src_[j] != '.' && src_[j] != ')')) return 0;
      if (ck == Kind::Paragraph && num != 1) return 0;
      ordered = true;
      marker = src_[j];
      mlen = digits + 1;
      start_number = num;
    } else {
      return 0;
    }
    char after = peek(at + mlen);
    if (after != ' ' && after != '\t' && after != '\n') return 0;
    if (ck == Kind::Paragraph && blank_rest(at + mlen)) return 0;
    std::size_t marker_offset = indent_;
    advance_next_nonspace();
    advance_offset(mlen, true);
    std::size_t spaces_start_col = column_;
    std::size_t spaces_start_offset = offset_;
    do {
      advance_offset(1, true);
    } while (column_ - spaces_start_col < 5 && is_space_or_tab(peek(offset_)));
    bool blank_item = blank_rest(offset_);
    std::size_t spaces_after = column_ - spaces_start_col;
    std::size_t padding;
    if (spaces_after >= 5 || spaces_after < 1 || blank_item) {
      padding = mlen + 1;
      column_ = spaces_start_col;
      offset_ = spaces_start_offset;
      partially_consumed_tab_ = false;
      if (is_space_or_tab(peek(offset_))) advance_offset(1, true);
    } else {
      padding = mlen + spaces_after;
    }
    std::uint8_t task = 0;
    std::size_t task_at = offset_;
    if (!blank_item && doc_.options.tasklists && !partially_consumed_tab_ && peek(offset_) == '[') {
      task = task_marker(task_at);
    } else if (!blank_item && doc_.options.tasklists && !partially_consumed_tab_ &&
               is_space_or_tab(peek(offset_))) {
      // Before content indented as code, a task marker may still follow
      // three columns of blanks, where a tab counts whole once any of its
      // columns is read.
      std::size_t col = column_, cols = 0;
      while (cols < 3 && is_space_or_tab(peek(task_at))) {
        cols += src_[task_at] == '\t' ? 4 - (col + cols) % 4 : 1;
        ++task_at;
      }
      if (peek(task_at) == '[')
        task = task_marker(task_at);
      else
        task_at = offset_;
    }
    close_unmatched_blocks();
    Block& t = blk(tip_);
    if (t.kind != Kind::List || t.ordered != ordered || t.marker != marker) {
      std::uint32_t l = add_child(Kind::List, at);
      Block& lb = blk(l);
      lb.ordered = ordered;
      lb.marker = marker;
      lb.start_number = start_number;
    }
    std::uint32_t item = add_child(Kind::Item, at);
    Block& ib = blk(item);
    ib.ordered = ordered;
    ib.marker = marker;
    ib.marker_offset = std::uint32_t(marker_offset);
    ib.padding = std::uint32_t(padding);
    ib.task = task;
    ib.empty_start = blank_item || task;
    ib.task_gap = std::uint32_t(task_at - at);
    return 1;
  }

  int start_indented_code(std::uint32_t container) {
    Kind tk = blk(tip_).kind;
    if (!indented_ || tk == Kind::Paragraph || blk(container).kind == Kind::Table || blank_ ||
        blank_rest(next_nonspace_))
      return 0;
    advance_offset(4, true);
    close_unmatched_blocks();
    add_child(Kind::CodeBlock, offset_);
    return 2;
  }

  // "[^label]:" opens a footnote definition, also in the middle of a
  // paragraph. The label may hold spaces and tabs but no line break and no
  // unescaped bracket, and must not be blank. The white space after the
  // colon belongs to the marker, so the definition's first line never reads
  // as indented code.
  int start_footnote_definition() {
    if (!doc_.options.footnotes || indented_ || peek(next_nonspace_) != '[' ||
        peek(next_nonspace_ + 1) != '^')
      return 0;
    std::size_t at = next_nonspace_;
    std::size_t j = at + 2;
    std::size_t weight = 0;  // bounds the label's length the way link labels are bounded
    bool blank = true;
    for (;;) {
      if (j >= le_ || weight >= 1000) return 0;
      char c = src_[j];
      if (c == ']') break;
      if (c == '[') return 0;
      if (c == '\\' && j + 1 < le_ && is_ascii_punct(src_[j + 1])) {
        j += 2;
        weight += 2;
        blank = false;
      } else if (is_blank_byte(c)) {
        std::size_t ws = j;
        std::size_t cost = 0;
        while (j < le_ && is_blank_byte(src_[j])) {
          cost += src_[j] == ' ' ? 1 : 2;
          ++j;
        }
        weight += cost > 1 ? j - ws : 1;
      } else {
        if (static_cast<unsigned char>(c) >= 0x80) ++weight;
        blank = false;
        ++j;
      }
    }
    if (blank || j + 1 >= le_ || src_[j + 1] != ':') return 0;
    std::string_view label = src_.substr(at + 2, j - at - 2);
    advance_next_nonspace();
    advance_offset(j + 2 - at, false);
    while (offset_ < le_ && is_blank_byte(src_[offset_])) advance_offset(1, false);
    // What follows on the line is read as if the line began here: tab stops
    // count from this column.
    column_ = 0;
    close_unmatched_blocks();
    std::uint32_t b = add_child(Kind::FootnoteDefinition, at);
    blk(b).extra = std::uint32_t(doc_.extras.size());
    doc_.extras.push_back(BlockExtra{label});
    std::string key;
    if (normalize_label(label, key)) doc_.footnotes.insert(key);
    return 1;
  }

  // Columns of the table delimiter row at src_[j, le_): an optional pipe,
  // then cells of colons and hyphens between pipes, spaces allowed; at least
  // one pipe and one hyphen, and a hyphen in every cell a pipe closes.
  bool scan_delimiter_row(std::size_t j, std::size_t e, std::vector<Alignment>& aligns) const {
    aligns.clear();
    if (j >= e) return false;
    bool pipe = false, hyphen = false, hyphen_in_col = false, start_col = true;
    Alignment col = Alignment::None;
    if (src_[j] == '|') {
      pipe = true;
      ++j;
    }
    for (; j < e; ++j) {
      char c = src_[j];
      if (c == ' ') continue;
      if (c == ':') {
        if (start_col && col == Alignment::None)
          col = Alignment::Left;
        else if (!start_col && col == Alignment::Left)
          col = Alignment::Center;
        else if (!start_col && col == Alignment::None)
          col = Alignment::Right;
        start_col = false;
      } else if (c == '-') {
        start_col = false;
        hyphen = hyphen_in_col = true;
      } else if (c == '|') {
        if (!hyphen_in_col) return false;
        aligns.push_back(col);
        col = Alignment::None;
        start_col = true;
        pipe = true;
        hyphen_in_col = false;
      } else {
        return false;
      }
    }
    if (!start_col) aligns.push_back(col);
    return pipe && hyphen;
  }

  // Columns of a table header line src_[s, e): one more than the pipes not
  // preceded by a backslash, less a leading pipe and a pipe that only white
  // space follows. 0 when the line holds no such pipe.
  std::size_t header_columns(std::size_t s, std::size_t e) const {
    std::size_t pipes = 0, last = 0;
    for (std::size_t i = s; i < e; ++i) {
      if (src_[i] == '|' && !(i > 0 && src_[i - 1] == '\\')) {
        ++pipes;
        last = i;
      }
    }
    if (pipes == 0) return 0;
    std::size_t k = s;
    while (k < e && is_blank_byte(src_[k])) ++k;
    if (k < e && src_[k] == '|') --pipes;
    k = last + 1;
    while (k < e && is_blank_byte(src_[k])) ++k;
    return k < e ? pipes + 1 : pipes;
  }

  // The block quotes, list items and footnote definitions from the
  // outermost down to `inner` (itself included): the containers whose
  // markers or indentation a line must repeat. Parent links never change,
  // so the list is kept for the last block asked for and built again only
  // for another one. Every line asks for the containers of its paragraph,
  // which stay the same from one line to the next; a new one costs its
  // depth once, and a line must have continued or opened those containers
  // to reach it.
  const std::vector<std::uint32_t>& markers_above(std::uint32_t inner) {
    if (inner == chain_of_) return chain_;
    chain_of_ = inner;
    chain_.clear();
    for (std::uint32_t k = inner; k != kNone && k != 0; k = blk(k).parent) {
      const Kind kind = blk(k).kind;
      if (kind == Kind::BlockQuote || kind == Kind::Item || kind == Kind::FootnoteDefinition)
        chain_.push_back(k);
    }
    std::reverse(chain_.begin(), chain_.end());
    return chain_;
  }

  // Where the content of the line at `pos` starts when it continues every
  // open container above block `leaf`, or npos when it does not.
  std::size_t continued_content(std::size_t pos, std::uint32_t leaf) {
    const Prefix p = container_prefix(pos, leaf);
    return p.all ? p.end : std::string_view::npos;
  }

  // The end of the container markers and indentation at the start of the
  // line at `pos`, taken for the open containers above block `leaf` from the
  // outermost up to the first one the line does not continue: its position
  // and column, the columns left of a partly used tab, and whether every
  // container continues. The walk costs the containers the line continues,
  // not the depth of `leaf`: a lazy line under thousands of quotes stops at
  // the first.
  struct Prefix {
    std::size_t end, col, rem;
    bool all;
  };
  Prefix container_prefix(std::size_t pos, std::uint32_t leaf) {
    std::size_t e, next;
    line_at(pos, e, next);
    const std::vector<std::uint32_t>& chain = markers_above(blk(leaf).parent);
    std::size_t i = pos, col = 0, rem = 0;
    // Consumes up to n columns of blanks; true when all n were there.
    auto spaces = [&](std::size_t n) {
      std::size_t used = rem < n ? rem : n;
      rem -= used;
      n -= used;
      while (n > 0 && i < e) {
        if (src_[i] == ' ') {
          ++i;
          ++col;
          --n;
        } else if (src_[i] == '\t') {
          std::size_t w = 4 - (col % 4);
          ++i;
          col += w;
          if (w > n) {
            rem = w - n;
            n = 0;
          } else {
            n -= w;
          }
        } else {
          break;
        }
      }
      return n == 0;
    };
    for (const std::uint32_t c : chain) {
      const Block& b = blk(c);
      std::size_t si = i, scol = col, srem = rem;
      bool ok = true;
      if (b.kind == Kind::BlockQuote) {
        spaces(3);
        if (i < e && src_[i] == '>') {
          // Columns left of a tab before the marker stay for after it.
          ++i;
          ++col;
          spaces(1);
        } else {
          ok = false;
        }
      } else if (b.kind == Kind::Item || b.kind == Kind::FootnoteDefinition) {
        std::size_t need = b.kind == Kind::Item ? b.marker_offset + b.padding : 4;
        ok = spaces(need) || i >= e;
      }
      if (!ok) return Prefix{si, scol, srem, false};
    }
    return Prefix{i, col, rem, true};
  }

  // A header line that starts with a pipe interrupts a paragraph, also one
  // it would lazily continue, when the next line continues the paragraph's
  // containers and is a delimiter row of as many columns: the paragraph ends
  // and the line starts a new one where it stands, which a delimiter row
  // there turns into a table.
  int start_table_interrupt(std::uint32_t container) {
    if (!doc_.options.tables || indented_ || peek(next_nonspace_) != '|' || lnext_ >= n_) return 0;
    std::uint32_t para = container;
    if (blk(container).kind != Kind::Paragraph) {
      if (all_closed_ || blk(tip_).kind != Kind::Paragraph) return 0;
      para = tip_;
    }
    std::size_t d = continued_content(lnext_, para);
    if (d == std::string_view::npos) return 0;
    std::size_t de, dn;
    line_at(lnext_, de, dn);
    std::size_t cols = 0;
    while (d < de && is_space_or_tab(src_[d]) && cols < 4) cols += src_[d++] == '\t' ? 4 : 1;
    if (cols > 3 || !scan_delimiter_row(d, de, aligns_)) return 0;
    if (header_columns(next_nonspace_, le_) != aligns_.size()) return 0;
    close_unmatched_blocks();
    if (para == container) finalize(container, prev_line_end_);
    advance_next_nonspace();
    add_child(Kind::Paragraph, offset_);
    add_line();
    line_used_ = true;
    return 2;
  }

  // Columns of blanks before a delimiter row, counted from the end of the
  // container markers: a tab that a container took part of counts for
  // nothing, and tab stops count from there.
  std::size_t delimiter_row_indent() const {
    std::size_t cols = 0;
    for (std::size_t i = offset_ + (partially_consumed_tab_ ? 1 : 0); i < le_ && cols < 4; ++i) {
      if (src_[i] == ' ')
        ++cols;
      else if (src_[i] == '\t')
        cols += 4 - cols % 4;
      else
        break;
    }
    return cols;
  }

  int start_table(std::uint32_t container) {
    if (!doc_.options.tables || delimiter_row_indent() > 3) return 0;
    const Block& p = blk(container);
    if (p.kind != Kind::Paragraph) return 0;
    std::uint32_t lines = p.seg_end - p.seg_begin;
    bool defs = lines >= 1 && src_[doc_.segs[p.seg_begin].start] == '[';
    if (lines != 1 && !defs) return 0;
    char c = peek(next_nonspace_);
    if (c != '|' && c != ':' && c != '-') return 0;
    if (!scan_delimiter_row(next_nonspace_, le_, aligns_)) return 0;
    // The header is the first line after the paragraph's link reference
    // definitions. A paragraph whose definitions were sought in vain is not
    // searched again, so that many delimiter rows cost linear time.
    if (defs && container != no_defs_para_) {
      const std::uint32_t before = lines;
      if (!consume_link_defs(container)) return 0;
      if (blk(container).seg_end - blk(container).seg_begin == before) no_defs_para_ = container;
    }
    if (blk(container).seg_end - blk(container).seg_begin != 1) return 0;
    const Segment& head = doc_.segs[blk(container).seg_begin];
    if (header_columns(head.start, head.end) != aligns_.size()) return 0;
    // A header line ending in an odd run of backslashes ends in a hard
    // break, which makes it no header.
    std::size_t k = head.end;
    while (k > head.start && src_[k - 1] == '\\') --k;
    if ((head.end - k) % 2 == 1) return 0;
    close_unmatched_blocks();
    Block& t = blk(container);
    t.kind = Kind::Table;
    t.extra = std::uint32_t(doc_.extras.size());
    doc_.extras.push_back(
        BlockExtra{{}, std::uint32_t(doc_.aligns.size()), std::uint32_t(aligns_.size())});
    doc_.aligns.insert(doc_.aligns.end(), aligns_.begin(), aligns_.end());
    table_padded_ = 0;  // the header has as many cells as the delimiter row
    advance_offset(le_ - offset_, false);
    line_used_ = true;  // the delimiter row is no table row
    return 2;
  }

  int try_starts(std::uint32_t container) {
    int r;
    if ((r = start_block_quote())) return r;
    if ((r = start_atx_heading())) return r;
    if ((r = start_fenced_code())) return r;
    if ((r = start_html_block(container))) return r;
    if ((r = start_setext_heading(container))) return r;
    if ((r = start_table(container))) return r;
    if ((r = start_table_interrupt(container))) return r;
    if ((r = start_metadata_block(container))) return r;
    if ((r = start_thematic_break())) return r;
    if ((r = start_footnote_definition())) return r;
    if ((r = start_list_item(container))) return r;
    if ((r = start_indented_code(container))) return r;
    return 0;
  }

  void add_line() {
    Block& b = blk(tip_);
    std::uint32_t pad = std::uint32_t(carried_);
    if (partially_consumed_tab_) {
      offset_ += 1;
      pad = std::uint32_t(4 - (column_ % 4));
    }
    std::size_t s = offset_;
    std::size_t e = le_;
    if (b.kind == Kind::CodeBlock && b.fenced && !b.info_seen) {
      b.info_seen = true;
      while (s < e && is_space_or_tab(src_[s])) ++s;
      while (e > s && is_space_or_tab(src_[e - 1])) --e;
      b.extra = std::uint32_t(doc_.extras.size());
      doc_.extras.push_back(BlockExtra{unescape(src_.substr(s, e - s), doc_.arena)});
      return;
    }
    if (b.kind == Kind::Table) {
      table_padded_ += row_padding_;
      row_padding_ = 0;
    }
    if (b.kind == Kind::Paragraph || b.kind == Kind::Table) {
      pad = 0;
      while (s < e && is_space_or_tab(src_[s])) ++s;
      // Link reference definitions took every line so far: the paragraph
      // starts with this one.
      const bool blanks_only = s == e || ((src_[s] == '\v' || src_[s] == '\f') && blank_rest(s));
      if (b.seg_begin == b.seg_end) b.start = blanks_only ? e : s;
      if (blanks_only) {
        // A line of blanks only gives no text, but two or more of its blanks,
        // counted back from the line end over the stripped indentation too,
        // make a hard break: the segment keeps that whole run.
        s = e;
        while (s > ls_ && is_blank_byte(src_[s - 1])) --s;
      }
    }
    if (pad == 0 && (b.kind == Kind::HtmlBlock || b.kind == Kind::CodeBlock)) {
      if (extend_literal_segment(b, s, e, lnext_)) return;
    }
    doc_.segs.push_back(Segment{s, e, lnext_, pad});
    b.seg_end = std::uint32_t(doc_.segs.size());
    if (b.kind == Kind::Paragraph && b.seg_end - b.seg_begin >= defs_try_lines_)
      take_settled_link_defs(tip_);
  }

  // Whether the line [s, e) ending at `next` could join the last segment of
  // the literal block `b` (code, HTML, metadata), which it then
  // does: a line that starts right after the line ending of the one before,
  // with no tab padding, makes one run of the input with it. The events
  // read such a segment from the input (see literal_line and literal_fast
  // in the parser), so every line ending within it must read the same from
  // the input as it was stored: "\n", or "\r\n" with the "\r" left out of
  // the line. A long fence then holds one segment, not one per line, and so do
  // the empty lines after a line of indented code.
  bool extend_literal_segment(Block& b, std::size_t s, std::size_t e, std::size_t next) {
    if (b.seg_end == b.seg_begin || b.seg_end != doc_.segs.size()) return false;
    Segment& last = doc_.segs.back();
    if (last.line_end != s || s == 0 || src_[s - 1] != '\n') return false;
    const bool lf = last.end + 1 == s && (last.end == last.start || src_[last.end - 1] != '\r');
    const bool crlf = last.end + 2 == s && src_[last.end] == '\r';
    if (!lf && !crlf) return false;
    last.end = e;
    last.line_end = next;
    return true;
  }

  // Each line goes through three phases: the open blocks it continues,
  // the blocks it opens, then its text added to the innermost block.
  void incorporate_line() {
    if (unlinked_blocks_) drop_removed_blocks();
    pending_task_ = 0;
    oldtip_ = tip_;
    offset_ = ls_;
    column_ = 0;
    blank_ = false;
    partially_consumed_tab_ = false;
    carried_ = 0;
    if (top_level_fence_line()) return;
    const std::size_t changes_before = tree_changes_;
    const bool repeated = repeats_blank_line();
    std::uint32_t container = 0;
    if (repeated) {
      container = blank_container_;
    } else if (!continue_open_blocks(container)) {
      return;
    }
    all_closed_ = container == oldtip_;
    last_matched_container_ = container;
    if (!open_new_blocks(container)) return;
    // Lazy continuation; a line of four or more columns of blanks continues
    // a paragraph made only of link reference definitions as an empty line.
    if (!all_closed_ && blk(tip_).kind == Kind::Paragraph &&
        (!blank_ || (indent_ >= 4 && !consume_link_defs(tip_)))) {
      add_line();
      return;
    }
    add_text_to_container(container, repeated);
    remember_blank_line(container, changes_before);
  }

  // Lines inside a fenced code block that is a child of the document, the
  // bulk of the lines of many notes, skip the general walk: no container
  // needs continuing, no block can start, and a blank line there is never
  // looked at again (the next line is the block's or its closing fence).
  // Each line either closes the block or is added to it with the walk's
  // effects: the fence's indentation stripped and both blocks' last line
  // not blank. The block's lines are read here one after another, up to
  // its closing fence or the end of the text, and the last one read is left
  // for run() to step past. False when the tip is no such block.
  bool top_level_fence_line() {
    Block& b = blk(tip_);
    if (b.kind != Kind::CodeBlock || !b.fenced || b.parent != 0) return false;
    b.last_line_blank = false;
    blk(0).last_line_blank = false;
    all_closed_ = true;
    last_matched_container_ = tip_;
    if (!has_cr_ && b.fence_offset == 0) return top_level_fence_run(b);
    for (;;) {
      if (closes_fence(b)) {
        finalize(tip_, lnext_);
        return true;
      }
      for (std::uint32_t k = b.fence_offset;
           k > 0 && (carried_ > 0 || is_space_or_tab(peek(offset_))); --k)
        advance_offset(1, true);
      extend_line_to_newline();
      add_line();
      if (lnext_ >= n_) return true;
      // Steps to the next line as run() would.
      prev_line_end_ = lnext_;
      ++line_no_;
      ls_ = lnext_;
      line_at(ls_, le_, lnext_);
      offset_ = ls_;
      column_ = 0;
      partially_consumed_tab_ = false;
      carried_ = 0;
    }
  }

  // top_level_fence_line for a fence without indentation in a text without
  // a carriage return, most fences of most notes: every line up to the
  // closing fence is content taken whole and ends in "\n" alone, so the
  // lines make one run of the input, added as one segment once the run
  // ends. Only a line that holds the fence's character can close the
  // block, so the search goes from one such line to the next, and the
  // lines between cost nothing of their own. line_no_ then counts the
  // lines looked at rather than every line: it only ever tells one line
  // from the next.
  bool top_level_fence_run(Block& b) {
    const char* src = src_.data();
    const std::size_t first = ls_;
    std::size_t last_end = ls_, last_next = ls_;  // the run so far
    bool closed = false;
    for (;;) {
      if (closes_fence(b)) {
        closed = true;
        break;
      }
      last_end = le_;
      last_next = lnext_;
      if (lnext_ >= n_) break;
      // The next line that may close the block: the one that holds the
      // next fence character, or else the last line of the text.
      const std::size_t hit = find_byte(src, lnext_, n_, char(b.marker));
      const std::size_t from = hit < n_ ? hit : src[n_ - 1] == '\n' ? n_ - 1 : n_;
      const void* lf = from > lnext_ ? memrchr(src + lnext_, '\n', from - lnext_) : nullptr;
      const std::size_t line = lf ? std::size_t(static_cast<const char*>(lf) - src) + 1 : lnext_;
      if (line > lnext_) {  // content lines skipped
        last_end = line - 1;
        last_next = line;
      }
      prev_line_end_ = line;
      ++line_no_;
      ls_ = line;
      le_ = hit < n_ ? find_byte(src, hit, n_, '\n') : from;
      lnext_ = le_ < n_ ? le_ + 1 : n_;
    }
    if (last_next > first) {
      offset_ = ls_;
      if (!extend_literal_segment(b, first, last_end, last_next)) {
        doc_.segs.push_back(Segment{first, last_end, last_next, 0});
        b.seg_end = std::uint32_t(doc_.segs.size());
      }
    }
    if (closed) finalize(tip_, lnext_);
    return true;
  }

  // Whether the current line closes the fenced code block `b`: at most
  // three columns of indentation, a run of the fence's character at least
  // as long as the opening one, then spaces only.
  bool closes_fence(const Block& b) const {
    const char marker = char(b.marker);
    std::size_t i = ls_, cols = 0;
    while (i < le_ && cols < 4) {
      if (src_[i] == ' ') {
        ++cols;
      } else if (src_[i] == '\t') {
        cols += 4 - cols % 4;
      } else {
        break;
      }
      ++i;
    }
    if (cols > 3 || i >= le_ || src_[i] != marker) return false;
    std::size_t j = i;
    while (j < le_ && src_[j] == marker) ++j;
    const std::size_t len = j - i;
    while (j < le_ && src_[j] == ' ') ++j;
    return len >= b.fence_len && j == le_;
  }

  // Walks down the last open children while each continues on the line;
  // `container` ends at the innermost one that does. False when a block
  // used up the line.
  bool continue_open_blocks(std::uint32_t& container) {
    for (;;) {
      std::uint32_t last = blk(container).last_child_or_none();
      if (last == kNone || !blk(last).open) return true;
      container = last;
      find_next_nonspace();
      switch (continue_block(container)) {
        case Continuation::LineUsed:
          return false;
        case Continuation::Ends:
          container = blk(container).parent;
          return true;
        case Continuation::Continues:
          break;
      }
    }
  }

  // Opens the blocks that start on the rest of the line, moving `container`
  // to the newest. False when an opened block used up the line.
  bool open_new_blocks(std::uint32_t& container) {
    Kind ck = blk(container).kind;
    bool matched_leaf = ck != Kind::Paragraph && ck != Kind::Table && accepts_lines(ck);
    while (!matched_leaf) {
      find_next_nonspace();
      if (pending_task_) {
        advance_next_nonspace();
        break;
      }
      if (!indented_ && !kMayStartBlock[static_cast<unsigned char>(peek(next_nonspace_))]) {
        advance_next_nonspace();
        break;
      }
      int r = try_starts(container);
      if (r == 0) {
        advance_next_nonspace();
        break;
      }
      container = tip_;
      if (r == 2) matched_leaf = true;
    }
    if (line_used_) {
      line_used_ = false;
      return false;
    }
    return true;
  }

  // Closes the blocks the line did not continue and adds the rest of the
  // line to `container`, or to a new paragraph when it takes no lines.
  void add_text_to_container(std::uint32_t container, bool repeated) {
    close_unmatched_blocks();
    Block& c = blk(container);
    if (blank_ && c.last_child_or_none() != kNone) blk(c.last_child).last_line_blank = true;
    Kind t = c.kind;
    bool last_line_blank =
        blank_ && !(t == Kind::BlockQuote || (t == Kind::CodeBlock && c.fenced) ||
                    (t == Kind::Item && c.first_child == kNone && c.start >= ls_));
    // A repeated blank line would store the same flags again.
    if (!repeated) {
      for (std::uint32_t k = container; k != kNone; k = blk(k).parent)
        blk(k).last_line_blank = last_line_blank;
    }
    if (accepts_lines(t)) {
      if (t == Kind::CodeBlock || t == Kind::HtmlBlock) extend_line_to_newline();
      add_line();
      if (t == Kind::HtmlBlock && !html_end_.empty() &&
          src_.substr(offset_, le_ - offset_).find(html_end_) != std::string_view::npos)
        finalize(container, lnext_);
    } else if (offset_ < le_ && !blank_ && !(is_blank_byte(src_[offset_]) && blank_rest(offset_))) {
      std::uint32_t p = add_child(Kind::Paragraph, offset_);
      if (offset_ - pending_task_at_ <= UINT32_MAX) {
        blk(p).task = pending_task_;
        blk(p).task_gap = std::uint32_t(offset_ - pending_task_at_);
      }
      pending_task_ = 0;
      advance_next_nonspace();
      add_line();
    }
  }

  // Only a wholly blank line that opened and closed nothing is remembered
  // (blank_ says whether the rest of the line is blank: "-" alone opens an
  // item and leaves it blank; a closed paragraph may have held only link
  // reference definitions and leave its item empty).
  void remember_blank_line(std::uint32_t container, std::size_t changes_before) {
    if (blank_ && tree_changes_ == changes_before && line_is_blank()) {
      blank_next_line_ = line_no_ + 1;
      blank_container_ = container;
      blank_tree_changes_ = tree_changes_;
    }
  }

  bool line_is_blank() const {
    for (std::size_t i = ls_; i < le_; ++i) {
      if (!is_space_or_tab(src_[i])) return false;
    }
    return true;
  }

  // Whether this line is blank and follows a blank line that opened and
  // closed no block, with none opened or closed since. Such a line
  // continues the same containers, so their walk is skipped: a run of blank
  // lines inside deeply nested items costs the depth once, not once per
  // line. Below the document's own child the containers that continue on a
  // blank line are list items and footnote definitions, which consume the
  // whole line; the state is left as their walk would leave it. A paragraph
  // of link reference definitions continues on a line of blanks only once,
  // so a blank line that reached one is never repeated.
  bool repeats_blank_line() {
    if (blank_next_line_ != line_no_ || blank_tree_changes_ != tree_changes_) return false;
    std::uint32_t c = blank_container_;
    if (c == 0 || c != tip_ || !blk(c).open || blk(c).parent == 0 || blk(c).kind == Kind::Paragraph)
      return false;
    find_next_nonspace();
    if (!blank_) return false;
    advance_next_nonspace();
    return true;
  }

  Document& doc_;
  std::string_view src_;
  std::size_t n_;
  std::uint32_t tip_ = 0, oldtip_ = 0, last_matched_container_ = 0;
  std::size_t ls_ = 0, le_ = 0, lnext_ = 0, line_no_ = 0, prev_line_end_ = 0;
  std::size_t offset_ = 0, column_ = 0, next_nonspace_ = 0, next_nonspace_column_ = 0, indent_ = 0;
  bool line_used_ = false;
  bool has_cr_ = true;  // the text holds a carriage return somewhere
  mutable ByteSearch lf_{'\n'}, cr_{'\r'};
  // The run of blanks that find_next_nonspace scanned last: from nn_from_
  // to nn_pos_ on the line that starts at nn_line_start_.
  std::size_t nn_line_start_ = SIZE_MAX, nn_from_ = 0, nn_pos_ = 0, nn_column_ = 0;
  // The last blank line: the number of the line after it, the container
  // it reached and the count of opened and closed blocks after it.
  std::size_t blank_next_line_ = SIZE_MAX, tree_changes_ = 0, blank_tree_changes_ = 0;
  std::uint32_t blank_container_ = 0;
  // What ends the open HTML block of kind 1 to 5 on a line that holds it,
  // found once from its first line: every later line costs its own bytes.
  // Only one leaf block is open at a time, so it is the tip's.
  std::string_view html_end_;
  // The first line at or after meta_close_from_ that closes a metadata
  // block starts at meta_close_at_ (see next_metadata_close).
  std::size_t meta_close_from_ = SIZE_MAX, meta_close_at_ = 0;
  std::size_t tb_fail_line_ = 0, tb_fail_pos_ = 0;
  char tb_fail_char_ = 0;
  bool indented_ = false, blank_ = false, partially_consumed_tab_ = false, all_closed_ = true;
  // Columns of a tab before a quote marker that count after it (see
  // quote_marker_after_tab): indentation before the byte at offset_.
  std::size_t carried_ = 0;
  std::string scratch_;
  std::vector<std::size_t> starts_;
  std::vector<Alignment> aligns_;
  std::vector<std::uint32_t> chain_;  // see markers_above
  std::uint32_t chain_of_ = kNone;
  // Empty cells the open table has added to its rows, and those the row
  // being read needs (see row_fits).
  std::size_t table_padded_ = 0, row_padding_ = 0;
  std::uint32_t no_defs_para_ = kNone;  // paragraph known to start with no definition
  // The open paragraph is next searched for the definitions it can give up
  // before it ends once it holds this many lines spanning this many bytes
  // (see take_settled_link_defs).
  static constexpr std::uint32_t kDefsTryLines = 64;
  std::uint32_t defs_try_lines_ = kDefsTryLines;
  std::size_t defs_try_bytes_ = 0;
  bool unlinked_blocks_ = false;   // a block was taken out of the tree since the last line
  std::uint8_t pending_task_ = 0;  // the item just opened has a marker for its paragraph
  std::size_t pending_task_at_ = 0;
};

}  // namespace

TableRowCells::TableRowCells(std::string_view src, std::size_t s, std::size_t e)
    : src_(src), done_(false) {
  while (s < e && is_space_or_tab(src[s])) ++s;
  while (e > s && is_space_or_tab(src[e - 1])) --e;
  if (s < e && src[s] == '|') ++s;
  // A pipe right after a backslash never separates cells, however many
  // backslashes stand before it.
  if (e > s && src[e - 1] == '|' && !(e - 1 > s && src[e - 2] == '\\')) --e;
  s_ = cell_ = s;
  e_ = e;
}

bool TableRowCells::next(std::size_t& start, std::size_t& end) {
  if (done_) return false;
  start = cell_;
  end = e_;
  for (std::size_t i = cell_; i < e_;) {
    const void* hit = std::memchr(src_.data() + i, '|', e_ - i);
    if (hit == nullptr) break;
    i = std::size_t(static_cast<const char*>(hit) - src_.data());
    if (i > s_ && src_[i - 1] == '\\') {
      ++i;
      continue;
    }
    end = i;
    break;
  }
  if (end < e_) {
    cell_ = end + 1;
  } else {
    // No separator left: the rest of the row is the last cell, if anything
    // makes it one.
    done_ = true;
    if (!(cell_ < e_ || first_ || src_[e_ - 1] == '|')) return false;
  }
  first_ = false;
  while (start < end && is_space_or_tab(src_[start])) ++start;
  while (end > start && is_space_or_tab(src_[end - 1])) --end;
  return true;
}

void parse_blocks(Document& doc) { BlockParser(doc).run(); }

}  // namespace quenbrix::markdown::detail
