// The block pass: one walk over the lines that builds the tree of container
// and leaf blocks. Leaf blocks own a contiguous run of line segments; inline
// content is parsed later, when the events are produced.
#include <algorithm>
#include <cstring>

#include "markdown/internal.hpp"

namespace quenbrix::markdown::detail {

namespace {

bool can_contain(Kind parent, Kind child) {
  if (parent == Kind::List) return child == Kind::Item;
  if (is_container(parent)) return child != Kind::Item;
  return false;
}

bool accepts_lines(Kind k) {
  return k == Kind::Paragraph || k == Kind::CodeBlock || k == Kind::HtmlBlock || k == Kind::Table;
}

class BlockParser {
 public:
  explicit BlockParser(Document& doc) : doc_(doc), src_(doc.src), n_(doc.src.size()) {}

  void run() {
    // A line yields at most one segment: sized up front, the segments
    // never need room for themselves twice, as regrowth would.
    doc_.segs.reserve(1 + static_cast<std::size_t>(std::count(src_.begin(), src_.end(), '\n')));
    doc_.blocks.push_back(Block{});
    doc_.blocks[0].start = 0;
    tip_ = 0;
    std::size_t pos = 0;
    if (doc_.options.yaml_metadata) pos = metadata_block();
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

  // The line starting at `pos`: `end` at its line ending ("\n", "\r" or
  // "\r\n"), `next` just after it.
  void line_at(std::size_t pos, std::size_t& end, std::size_t& next) const {
    // Scanned in locals: `end` and `next` may be members of this parser.
    // The line ends at the first "\n", or at a "\r" before it.
    const char* base = src_.data();
    const void* nl = std::memchr(base + pos, '\n', n_ - pos);
    std::size_t e = nl ? std::size_t(static_cast<const char*>(nl) - base) : n_;
    if (const void* cr = std::memchr(base + pos, '\r', e - pos)) e = std::size_t(static_cast<const char*>(cr) - base);
    std::size_t after = e;
    if (after < n_) after += (src_[after] == '\r' && after + 1 < n_ && src_[after + 1] == '\n') ? 2 : 1;
    end = e;
    next = after;
  }

  // A YAML-style block: "---" alone on the first line, a non-blank line
  // after it, and a closing "---" or "..." line. Returns where the block
  // parse starts.
  std::size_t metadata_block() {
    auto trimmed = [&](std::size_t s, std::size_t e) {
      while (e > s && is_space_or_tab(src_[e - 1])) --e;
      return src_.substr(s, e - s);
    };
    std::size_t e, next;
    line_at(0, e, next);
    if (trimmed(0, e) != "---" || next >= n_) return 0;
    std::size_t first = next;
    line_at(first, e, next);
    if (trimmed(first, e).find_first_not_of(" \t") == std::string_view::npos) return 0;
    std::size_t pos = first;
    std::size_t lines = 1;
    while (pos < n_) {
      line_at(pos, e, next);
      std::string_view t = trimmed(pos, e);
      if (pos != first && (t == "---" || t == "...")) {
        Block b;
        b.kind = Kind::MetadataBlock;
        b.open = false;
        b.parent = 0;
        b.start = 0;
        b.end = next;
        b.seg_begin = std::uint32_t(doc_.segs.size());
        for (std::size_t q = first; q < pos;) {
          std::size_t qe, qn;
          line_at(q, qe, qn);
          doc_.segs.push_back(Segment{q, qe, qn, 0});
          q = qn;
        }
        b.seg_end = std::uint32_t(doc_.segs.size());
        doc_.blocks.push_back(b);
        blk(0).first_child = blk(0).last_child = 1;
        line_no_ = lines + 1;
        prev_line_end_ = next;
        return next;
      }
      ++lines;
      pos = next;
    }
    return 0;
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
    indent_ = cols - column_;
    indented_ = indent_ >= 4;
  }

  void advance_next_nonspace() {
    offset_ = next_nonspace_;
    column_ = next_nonspace_column_;
    partially_consumed_tab_ = false;
  }

  void advance_offset(std::size_t count, bool columns) {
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

  std::uint32_t add_child(Kind kind, std::size_t start) {
    while (!can_contain(blk(tip_).kind, kind)) finalize(tip_, prev_line_end_);
    ++tree_changes_;
    auto idx = std::uint32_t(doc_.blocks.size());
    Block b;
    b.kind = kind;
    b.parent = tip_;
    b.start = start;
    b.seg_begin = b.seg_end = std::uint32_t(doc_.segs.size());
    Block& parent = blk(tip_);
    if (parent.last_child != kNone) {
      b.prev = parent.last_child;
      doc_.blocks[parent.last_child].next = idx;
    } else {
      parent.first_child = idx;
    }
    parent.last_child = idx;
    doc_.blocks.push_back(b);
    tip_ = idx;
    return idx;
  }

  void unlink(std::uint32_t i) {
    Block& b = blk(i);
    Block& parent = blk(b.parent);
    if (b.prev != kNone) blk(b.prev).next = b.next;
    else parent.first_child = b.next;
    if (b.next != kNone) blk(b.next).prev = b.prev;
    else parent.last_child = b.prev;
    b.removed = true;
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

  // Removes the link reference definitions at the start of a paragraph;
  // returns false when nothing is left of it.
  bool consume_link_defs(std::uint32_t i) {
    Block& b = blk(i);
    if (b.seg_begin == b.seg_end) return false;
    if (src_[doc_.segs[b.seg_begin].start] != '[') return true;
    std::string& buf = scratch_;
    buf.clear();
    starts_.clear();
    for (std::uint32_t s = b.seg_begin; s < b.seg_end; ++s) {
      const Segment& seg = doc_.segs[s];
      starts_.push_back(buf.size());
      buf.append(src_.substr(seg.start, seg.end - seg.start));
      buf.push_back('\n');
    }
    std::size_t pos = 0;
    while (pos < buf.size() && buf[pos] == '[') {
      std::size_t used = parse_link_def(std::string_view(buf).substr(pos), doc_);
      if (!used) break;
      pos += used;
    }
    if (pos == 0) return true;
    std::uint32_t consumed = 0;
    while (consumed < starts_.size() && starts_[consumed] < pos) ++consumed;
    Block& bb = blk(i);
    bb.seg_begin += consumed;
    if (bb.seg_begin >= bb.seg_end) return false;
    bb.start = doc_.segs[bb.seg_begin].start;
    return true;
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
          while (b.seg_end > b.seg_begin) {
            const Segment& s = doc_.segs[b.seg_end - 1];
            std::string_view t = src_.substr(s.start, s.end - s.start);
            if (t.find_first_not_of(' ') != std::string_view::npos) break;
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

  // 0: the block does not continue; 1: it continues; 2: the line is used up.
  int continue_block(std::uint32_t i) {
    Block& b = blk(i);
    switch (b.kind) {
      case Kind::BlockQuote:
        if (!indented_ && peek(next_nonspace_) == '>') {
          advance_next_nonspace();
          advance_offset(1, false);
          if (is_space_or_tab(peek(offset_))) advance_offset(1, true);
          return 1;
        }
        return 0;
      case Kind::List:
        return 1;
      case Kind::Item:
        if (blank_) {
          if (b.first_child == kNone) return 0;
          advance_next_nonspace();
        } else if (indent_ >= b.marker_offset + b.padding) {
          advance_offset(b.marker_offset + b.padding, true);
        } else {
          return 0;
        }
        return 1;
      case Kind::FootnoteDefinition:
        if (blank_) {
          advance_next_nonspace();
        } else if (indent_ >= 4) {
          advance_offset(4, true);
        } else {
          return 0;
        }
        return 1;
      case Kind::CodeBlock:
        if (b.fenced) {
          if (indent_ <= 3 && peek(next_nonspace_) == b.marker) {
            std::size_t j = next_nonspace_;
            while (j < le_ && src_[j] == b.marker) ++j;
            std::size_t len = j - next_nonspace_;
            while (j < le_ && is_space_or_tab(src_[j])) ++j;
            if (len >= b.fence_len && j == le_) {
              finalize(i, lnext_);
              return 2;
            }
          }
          for (std::uint32_t k = b.fence_offset; k > 0 && is_space_or_tab(peek(offset_)); --k)
            advance_offset(1, true);
          return 1;
        }
        if (indent_ >= 4) advance_offset(4, true);
        else if (blank_) advance_next_nonspace();
        else return 0;
        return 1;
      case Kind::HtmlBlock:
        return (blank_ && (b.html_type == 6 || b.html_type == 7)) ? 0 : 1;
      case Kind::Paragraph:
      case Kind::Table:
        return blank_ ? 0 : 1;
      default:
        return 0;
    }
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
    if (level > 6 || (j < le_ && !is_space_or_tab(src_[j]))) return 0;
    advance_next_nonspace();
    advance_offset(level, false);
    close_unmatched_blocks();
    std::uint32_t h = add_child(Kind::Heading, at);
    std::size_t cs = offset_, ce = le_;
    while (cs < ce && is_space_or_tab(src_[cs])) ++cs;
    while (ce > cs && is_space_or_tab(src_[ce - 1])) --ce;
    std::size_t k = ce;
    while (k > cs && src_[k - 1] == '#') --k;
    if (k < ce) {
      if (k == cs) {
        ce = cs;
      } else if (is_space_or_tab(src_[k - 1])) {
        ce = k;
        while (ce > cs && is_space_or_tab(src_[ce - 1])) --ce;
      }
    }
    Block& b = blk(h);
    b.level = std::uint8_t(level);
    b.end = lnext_;
    doc_.segs.push_back(Segment{cs, ce, lnext_, 0});
    b.seg_end = std::uint32_t(doc_.segs.size());
    advance_offset(le_ - offset_, false);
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
    if (c == '`' && std::memchr(src_.data() + j, '`', le_ - j)) return 0;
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
    bool can7 = blk(container).kind != Kind::Paragraph &&
                !(!all_closed_ && !blank_ && blk(tip_).kind == Kind::Paragraph);
    int type = html_block_start(src_.substr(next_nonspace_, le_ - next_nonspace_), can7);
    if (!type) return 0;
    close_unmatched_blocks();
    std::uint32_t b = add_child(Kind::HtmlBlock, offset_);
    blk(b).html_type = std::uint8_t(type);
    return 2;
  }

  int start_setext_heading(std::uint32_t container) {
    if (indented_ || blk(container).kind != Kind::Paragraph) return 0;
    char c = peek(next_nonspace_);
    if (c != '=' && c != '-') return 0;
    std::size_t j = next_nonspace_;
    while (j < le_ && src_[j] == c) ++j;
    while (j < le_ && is_space_or_tab(src_[j])) ++j;
    if (j != le_) return 0;
    close_unmatched_blocks();
    if (!consume_link_defs(container)) return 0;
    Block& b = blk(container);
    b.kind = Kind::Heading;
    b.setext = true;
    b.level = c == '=' ? 1 : 2;
    b.end = lnext_;
    advance_offset(le_ - offset_, false);
    return 2;
  }

  int start_thematic_break() {
    if (indented_) return 0;
    char c = peek(next_nonspace_);
    if (c != '*' && c != '-' && c != '_') return 0;
    // A line of nested list markers ("- - - ... x") is tried at every level;
    // the first failed scan of the line tells all later ones where they fail.
    if (tb_fail_line_ == line_no_ + 1 && tb_fail_char_ == c && next_nonspace_ < tb_fail_pos_) return 0;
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
    advance_offset(le_ - offset_, false);
    return 2;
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
      while (j < le_ && is_digit(src_[j]) && j - at < 10) num = num * 10 + std::uint64_t(src_[j++] - '0');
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
    if (ck == Kind::Paragraph) {
      std::size_t j = at + mlen;
      while (j < le_ && is_space_or_tab(src_[j])) ++j;
      if (j >= le_) return 0;
    }
    std::size_t marker_offset = indent_;
    advance_next_nonspace();
    advance_offset(mlen, true);
    std::size_t spaces_start_col = column_;
    std::size_t spaces_start_offset = offset_;
    do {
      advance_offset(1, true);
    } while (column_ - spaces_start_col < 5 && is_space_or_tab(peek(offset_)));
    bool blank_item = offset_ >= le_;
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
    ib.start_number = start_number;
    ib.marker_offset = std::uint32_t(marker_offset);
    ib.padding = std::uint32_t(padding);
    return 1;
  }

  int start_indented_code() {
    Kind tk = blk(tip_).kind;
    if (!indented_ || tk == Kind::Paragraph || tk == Kind::Table || blank_) return 0;
    advance_offset(4, true);
    close_unmatched_blocks();
    add_child(Kind::CodeBlock, offset_);
    return 2;
  }

  int start_footnote_definition() {
    if (!doc_.options.footnotes || indented_ || peek(next_nonspace_) != '[' || peek(next_nonspace_ + 1) != '^')
      return 0;
    if (blk(tip_).kind == Kind::Paragraph) return 0;
    std::size_t at = next_nonspace_;
    std::size_t j = at + 2;
    while (j < le_ && src_[j] != ']' && src_[j] != '[' && !is_space_or_tab(src_[j])) {
      j += (src_[j] == '\\' && j + 1 < le_) ? 2 : 1;
    }
    if (j >= le_ || src_[j] != ']' || j == at + 2 || j + 1 >= le_ || src_[j + 1] != ':') return 0;
    std::string_view label = src_.substr(at + 2, j - at - 2);
    advance_next_nonspace();
    advance_offset(j + 2 - at, false);
    close_unmatched_blocks();
    std::uint32_t b = add_child(Kind::FootnoteDefinition, at);
    blk(b).label = label;
    std::string key;
    if (normalize_label(label, key)) doc_.footnotes.insert(std::move(key));
    return 1;
  }

  int start_table(std::uint32_t container) {
    if (!doc_.options.tables || indented_) return 0;
    Block& p = blk(container);
    if (p.kind != Kind::Paragraph || p.seg_end - p.seg_begin != 1) return 0;
    char c = peek(next_nonspace_);
    if (c != '|' && c != ':' && c != '-') return 0;
    // Delimiter row: cells of the form :?-+:? separated by pipes.
    std::size_t j = next_nonspace_;
    bool pipe = false;
    aligns_.clear();
    if (src_[j] == '|') {
      pipe = true;
      ++j;
    }
    for (;;) {
      while (j < le_ && is_space_or_tab(src_[j])) ++j;
      if (j >= le_) break;
      bool left = false, right = false;
      if (src_[j] == ':') {
        left = true;
        ++j;
      }
      std::size_t dashes = 0;
      while (j < le_ && src_[j] == '-') {
        ++j;
        ++dashes;
      }
      if (dashes == 0) return 0;
      if (j < le_ && src_[j] == ':') {
        right = true;
        ++j;
      }
      while (j < le_ && is_space_or_tab(src_[j])) ++j;
      aligns_.push_back(left && right ? Alignment::Center
                        : left        ? Alignment::Left
                        : right       ? Alignment::Right
                                      : Alignment::None);
      if (j >= le_) break;
      if (src_[j] != '|') return 0;
      pipe = true;
      ++j;
    }
    const Segment& head = doc_.segs[p.seg_begin];
    if (!pipe && std::memchr(src_.data() + head.start, '|', head.end - head.start) == nullptr) return 0;
    cells_.clear();
    split_table_row(src_, head.start, head.end, cells_);
    if (cells_.size() != aligns_.size()) return 0;
    close_unmatched_blocks();
    Block& t = blk(container);
    t.kind = Kind::Table;
    t.align_begin = std::uint32_t(doc_.aligns.size());
    t.align_count = std::uint32_t(aligns_.size());
    doc_.aligns.insert(doc_.aligns.end(), aligns_.begin(), aligns_.end());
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
    if ((r = start_thematic_break())) return r;
    if ((r = start_footnote_definition())) return r;
    if ((r = start_list_item(container))) return r;
    if ((r = start_indented_code())) return r;
    return 0;
  }

  void add_line() {
    Block& b = blk(tip_);
    std::uint32_t pad = 0;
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
      b.info = unescape(src_.substr(s, e - s), doc_.arena);
      return;
    }
    if (b.kind == Kind::Paragraph || b.kind == Kind::Table) {
      pad = 0;
      while (s < e && is_space_or_tab(src_[s])) ++s;
    }
    doc_.segs.push_back(Segment{s, e, lnext_, pad});
    b.seg_end = std::uint32_t(doc_.segs.size());
  }

  void incorporate_line() {
    std::uint32_t container = 0;
    oldtip_ = tip_;
    offset_ = ls_;
    column_ = 0;
    blank_ = false;
    partially_consumed_tab_ = false;
    const std::size_t changes_before = tree_changes_;
    const bool repeated = repeats_blank_line();
    if (repeated) {
      container = blank_container_;
    } else {
      for (;;) {
        std::uint32_t last = blk(container).last_child;
        if (last == kNone || !blk(last).open) break;
        container = last;
        find_next_nonspace();
        int r = continue_block(container);
        if (r == 2) return;
        if (r == 0) {
          container = blk(container).parent;
          break;
        }
      }
    }
    all_closed_ = container == oldtip_;
    last_matched_container_ = container;
    Kind ck = blk(container).kind;
    bool matched_leaf = ck != Kind::Paragraph && ck != Kind::Table && accepts_lines(ck);
    while (!matched_leaf) {
      find_next_nonspace();
      if (!indented_ && !std::strchr("#`~*+_=<>0123456789-|:[", peek(next_nonspace_))) {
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
      return;
    }
    if (!all_closed_ && !blank_ && blk(tip_).kind == Kind::Paragraph) {
      add_line();  // lazy continuation
      return;
    }
    close_unmatched_blocks();
    Block& c = blk(container);
    if (blank_ && c.last_child != kNone) blk(c.last_child).last_line_blank = true;
    Kind t = c.kind;
    bool last_line_blank = blank_ && !(t == Kind::BlockQuote || (t == Kind::CodeBlock && c.fenced) ||
                                       (t == Kind::Item && c.first_child == kNone && c.start >= ls_));
    // A repeated blank line would store the same flags again.
    if (!repeated) {
      for (std::uint32_t k = container; k != kNone; k = blk(k).parent) blk(k).last_line_blank = last_line_blank;
    }
    if (accepts_lines(t)) {
      add_line();
      Block& cb = blk(container);
      if (t == Kind::HtmlBlock && cb.html_type >= 1 && cb.html_type <= 5 &&
          html_block_end(src_.substr(offset_, le_ - offset_), cb.html_type)) {
        finalize(container, lnext_);
      }
    } else if (offset_ < le_ && !blank_) {
      add_child(Kind::Paragraph, offset_);
      advance_next_nonspace();
      add_line();
    }
    // Only a wholly blank line that opened and closed nothing is remembered
    // (blank_ says whether the rest of the line is blank: "-" alone opens an
    // item and leaves it blank; a closed paragraph may have held only link
    // reference definitions and leave its item empty).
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
  // whole line; the state is left as their walk would leave it.
  bool repeats_blank_line() {
    if (blank_next_line_ != line_no_ || blank_tree_changes_ != tree_changes_) return false;
    std::uint32_t c = blank_container_;
    if (c == 0 || c != tip_ || !blk(c).open || blk(c).parent == 0) return false;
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
  // The run of blanks that find_next_nonspace scanned last: from nn_from_
  // to nn_pos_ on the line that starts at nn_line_start_.
  std::size_t nn_line_start_ = SIZE_MAX, nn_from_ = 0, nn_pos_ = 0, nn_column_ = 0;
  // The last blank line: the number of the line after it, the container
  // it reached and the count of opened and closed blocks after it.
  std::size_t blank_next_line_ = SIZE_MAX, tree_changes_ = 0, blank_tree_changes_ = 0;
  std::uint32_t blank_container_ = 0;
  std::size_t tb_fail_line_ = 0, tb_fail_pos_ = 0;
  char tb_fail_char_ = 0;
  bool indented_ = false, blank_ = false, partially_consumed_tab_ = false, all_closed_ = true;
  std::string scratch_;
  std::vector<std::size_t> starts_;
  std::vector<Alignment> aligns_;
  std::vector<std::pair<std::size_t, std::size_t>> cells_;
};

}  // namespace

void split_table_row(std::string_view src, std::size_t s, std::size_t e,
                     std::vector<std::pair<std::size_t, std::size_t>>& cells) {
  while (s < e && is_space_or_tab(src[s])) ++s;
  while (e > s && is_space_or_tab(src[e - 1])) --e;
  if (s < e && src[s] == '|') ++s;
  if (e > s && src[e - 1] == '|' && !(e - 1 > s && src[e - 2] == '\\')) --e;
  std::size_t cell = s;
  auto push = [&](std::size_t a, std::size_t b) {
    while (a < b && is_space_or_tab(src[a])) ++a;
    while (b > a && is_space_or_tab(src[b - 1])) --b;
    cells.emplace_back(a, b);
  };
  for (std::size_t i = s; i < e; ++i) {
    if (src[i] == '\\' && i + 1 < e) {
      ++i;
      continue;
    }
    if (src[i] == '|') {
      push(cell, i);
      cell = i + 1;
    }
  }
  if (cell < e || cells.empty() || src[e - 1] == '|') push(cell, e);
}

void parse_blocks(Document& doc) { BlockParser(doc).run(); }

}  // namespace quenbrix::markdown::detail
