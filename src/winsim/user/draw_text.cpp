// DrawTextW: text laid out in a rectangle with the DC's font and colours. The text is split into
// lines at line breaks (and, with DT_WORDBREAK, between words where a line would run past the
// right edge), '&' marks the next character to underline, tabs step to stops of eight average
// characters, a line too long for the rectangle can end in an ellipsis, and each line is aligned
// left, centred or right; a single line can also be centred vertically or set on the bottom.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "winsim/errors.h"
#include "winsim/paint.h"

namespace {

struct Unit {
  char16_t c;
  bool underline;
};
using Line = std::vector<Unit>;

constexpr char16_t kEllipsis[] = u"...";

class Measure {
 public:
  Measure(HDC hdc, UINT format) : hdc_(hdc) {
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    height_ = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    const int tab_chars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
    tab_ = std::max(1, static_cast<int>(tm.tmAveCharWidth) * (tab_chars ? tab_chars : 8));
    expand_tabs_ = (format & DT_EXPANDTABS) != 0;
  }
  int height() const { return height_; }
  int Char(char16_t c) {
    SIZE size{};
    GetTextExtentPoint32W(hdc_, &c, 1, &size);
    return size.cx;
  }
  // The pixel width of a run of units starting at x (tabs step to the next stop).
  int Width(const Line& line, size_t from, size_t to, int x = 0) {
    int at = x;
    for (size_t i = from; i < to; ++i) at = Advance(line[i].c, at);
    return at - x;
  }
  int Advance(char16_t c, int at) {
    if (c == u'\t' && expand_tabs_) return (at / tab_ + 1) * tab_;
    return at + Char(c);
  }
  bool expand_tabs() const { return expand_tabs_; }

 private:
  HDC hdc_;
  int height_ = 0;
  int tab_ = 64;
  bool expand_tabs_ = false;
};

// The text as units: '&' underlines the next character and "&&" is one '&' (unless the
// format says the text has no prefixes).
Line ReadPrefixes(const char16_t* text, size_t length, UINT format) {
  Line out;
  const bool prefixes = !(format & DT_NOPREFIX);
  for (size_t i = 0; i < length; ++i) {
    if (prefixes && text[i] == u'&' && i + 1 < length) {
      ++i;
      out.push_back(Unit{text[i], text[i] != u'&' && !(format & DT_HIDEPREFIX)});
    } else {
      out.push_back(Unit{text[i], false});
    }
  }
  return out;
}

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

std::vector<Line> SplitLines(const Line& all, UINT format) {
  std::vector<Line> lines(1);
  for (size_t i = 0; i < all.size(); ++i) {
    if (!(format & DT_SINGLELINE) && IsBreak(all[i].c)) {
      if (all[i].c == u'\r' && i + 1 < all.size() && all[i + 1].c == u'\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().push_back(all[i]);
    }
  }
  return lines;
}

// Breaks a line between words where it would run past `width`; a word longer than a line
// stays whole on a line of its own. The spaces at a break go with it.
std::vector<Line> WrapWords(const Line& line, int width, Measure& m) {
  std::vector<Line> out;
  size_t start = 0;
  while (start < line.size()) {
    size_t end = start, last_fit = start;
    int x = 0;
    while (end < line.size()) {
      const int next = m.Advance(line[end].c, x);
      if (next > width && end > start) break;
      x = next;
      ++end;
      if (end == line.size() || line[end].c == u' ') last_fit = end;
    }
    if (end < line.size() && last_fit > start) end = last_fit;  // back to the end of the last whole word
    if (end < line.size() && last_fit == start) {
      // One word wider than the line: it runs on to its end.
      while (end < line.size() && line[end].c != u' ') ++end;
    }
    out.emplace_back(line.begin() + static_cast<long>(start), line.begin() + static_cast<long>(end));
    start = end;
    while (start < line.size() && line[start].c == u' ') ++start;
  }
  if (out.empty()) out.emplace_back();
  return out;
}

Line Plain(const char16_t* text) {
  Line out;
  for (; *text; ++text) out.push_back(Unit{*text, false});
  return out;
}

// Cuts a line that is wider than `width` and ends it with "..." (the end, the last whole word,
// or the middle of a path, which keeps the file name after the last backslash).
bool AddEllipsis(Line& line, int width, UINT format, Measure& m) {
  if (m.Width(line, 0, line.size()) <= width) return false;
  const Line dots = Plain(kEllipsis);
  const int dots_width = m.Width(dots, 0, dots.size());
  if (format & DT_PATH_ELLIPSIS) {
    size_t slash = line.size();
    for (size_t i = 0; i < line.size(); ++i)
      if (line[i].c == u'\\') slash = i;
    if (slash < line.size()) {
      const Line tail(line.begin() + static_cast<long>(slash), line.end());
      const int tail_width = m.Width(tail, 0, tail.size());
      size_t keep = slash;
      while (keep > 0 && m.Width(line, 0, keep) + dots_width + tail_width > width) --keep;
      if (m.Width(line, 0, keep) + dots_width + tail_width <= width) {
        Line out(line.begin(), line.begin() + static_cast<long>(keep));
        out.insert(out.end(), dots.begin(), dots.end());
        out.insert(out.end(), tail.begin(), tail.end());
        line = out;
        return true;
      }
    }
  }
  size_t keep = line.size();
  while (keep > 0 && m.Width(line, 0, keep) + dots_width > width) --keep;
  if ((format & DT_WORD_ELLIPSIS) && keep < line.size() && line[keep].c != u' ') {
    size_t word = keep;
    while (word > 0 && line[word - 1].c != u' ') --word;
    if (word > 0) keep = word;
  }
  while (keep > 0 && line[keep - 1].c == u' ') --keep;
  line.resize(keep);
  line.insert(line.end(), dots.begin(), dots.end());
  return true;
}

// Draws one line at (x, y): runs between tabs with ExtTextOutW, then the underlines.
void DrawLine(HDC hdc, const Line& line, int x, int y, Measure& m, const RECT* clip, UINT format) {
  const UINT options = clip ? ETO_CLIPPED : 0;
  int at = x;
  size_t run = 0;
  auto flush = [&](size_t end) {
    std::u16string text;
    for (size_t i = run; i < end; ++i) text.push_back(line[i].c);
    if (!text.empty() && !(format & DT_PREFIXONLY))
      ExtTextOutW(hdc, at, y, options, clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    at += m.Width(line, run, end, at);
  };
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i].c == u'\t' && m.expand_tabs()) {
      flush(i);
      at = m.Advance(u'\t', at);
      run = i + 1;
    }
  }
  flush(line.size());
  // Underlines of the prefixed characters, one pixel under the baseline, in the text colour.
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  const HBRUSH brush = CreateSolidBrush(GetTextColor(hdc));
  for (size_t i = 0; i < line.size(); ++i) {
    if (!line[i].underline) continue;
    const int left = x + m.Width(line, 0, i, x) , width = m.Char(line[i].c);
    RECT bar{left, y + tm.tmAscent + 1, left + width, y + tm.tmAscent + 2};
    if (clip) IntersectRect(&bar, &bar, clip);
    FillRect(hdc, &bar, brush);
  }
  DeleteObject(brush);
}

}  // namespace

WINSIM_API int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, RECT* lprc, UINT format) {
  if (!lprc || (!lpchText && cchText != 0) || GetObjectType(hdc) != OBJ_DC) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t length = cchText < 0 ? std::char_traits<char16_t>::length(lpchText) : static_cast<size_t>(cchText);
  Measure m(hdc, format);
  const RECT box = *lprc;
  const int width = box.right - box.left;
  std::vector<Line> lines;
  for (const Line& line : SplitLines(ReadPrefixes(lpchText ? lpchText : u"", length, format), format)) {
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      for (Line& part : WrapWords(line, width, m)) lines.push_back(std::move(part));
    } else {
      lines.push_back(line);
    }
  }
  bool shortened = false;
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
    for (Line& line : lines) shortened |= AddEllipsis(line, width, format, m);
  if ((format & DT_MODIFYSTRING) && shortened && cchText != 0 && !lines.empty()) {
    // The caller's buffer has room for the text and four more characters.
    const size_t room = length + 4;
    size_t n = std::min(lines[0].size(), room - 1);
    for (size_t i = 0; i < n; ++i) const_cast<WCHAR*>(lpchText)[i] = lines[0][i].c;
    const_cast<WCHAR*>(lpchText)[n] = 0;
  }

  const bool single = (format & DT_SINGLELINE) != 0;
  const int total = length == 0 ? 0 : m.height() * static_cast<int>(lines.size());
  int widest = 0;
  for (const Line& line : lines) widest = std::max(widest, m.Width(line, 0, line.size()));
  if (format & DT_CALCRECT) {
    if (length == 0) {
      lprc->right = lprc->left;
      lprc->bottom = lprc->top;
      return 0;
    }
    // Multi-line text keeps the given width unless a line needs more; a single line takes its own.
    if (single || !(format & DT_WORDBREAK) || widest > width) lprc->right = lprc->left + widest;
    lprc->bottom = lprc->top + total;
    return total;
  }

  int y = box.top;
  if (single && (format & DT_VCENTER)) y = box.top + (box.bottom - box.top - m.height()) / 2;
  else if (single && (format & DT_BOTTOM)) y = box.bottom - m.height();
  const UINT align = SetTextAlign(hdc, TA_LEFT | TA_TOP);
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : &box;
  for (const Line& line : lines) {
    const int line_width = m.Width(line, 0, line.size());
    int x = box.left;
    if (format & DT_CENTER) x = box.left + (width - line_width) / 2;
    else if (format & DT_RIGHT) x = box.right - line_width;
    DrawLine(hdc, line, x, y, m, clip, format);
    y += m.height();
  }
  SetTextAlign(hdc, align);
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return y - box.top;
  return total;
}
