// Why a composed text is what Qt draws. Qt places glyphs at positions in
// 1/64 pixel and draws each from its picture at that position's fraction;
// the blend of a pixel depends on that pixel alone. So when
//  - the pieces' glyphs and positions in every neighbouring pair are those
//    of the pieces alone, moved by the first one's advance (no kerning, no
//    ligature, one glyph per digit), which a shaping of the pair shows,
//  - no two pieces touch the same pixel, and every touched pixel lies in
//    the opaque box (so Qt blends only over the box's paper),
// each pixel of the box is the paper or what Qt draws of the one piece
// touching it, alone, at the same fraction: the picture of that piece.
#include "platform/qt/textcells.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The characters of the number at a text's end.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '-' || c == '+'; }

// v in 1/64 pixel, when it is a whole number of them.
bool ToSixtyFourths(qreal v, int64_t* out) {
  const qreal scaled = v * 64.0;
  const qreal whole = std::round(scaled);
  if (scaled != whole || std::fabs(whole) > 1e9) return false;
  *out = static_cast<int64_t>(whole);
  return true;
}

// The glyphs of text in font on one line, and their positions in 1/64 px.
struct Shaped {
  std::vector<quint32> glyphs;
  std::vector<int64_t> xs, ys;
};

bool Shape(const QFont& font, const QString& text, Shaped* out) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid() || line.textLength() != text.size()) return false;
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (runs.size() != 1) return false;  // one font: no fallback within the text
  const QList<quint32> glyphs = runs[0].glyphIndexes();
  const QList<QPointF> positions = runs[0].positions();
  if (glyphs.size() != positions.size()) return false;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    int64_t x = 0, y = 0;
    if (!ToSixtyFourths(positions[i].x(), &x) || !ToSixtyFourths(positions[i].y(), &y)) return false;
    out->glyphs.push_back(glyphs[i]);
    out->xs.push_back(x);
    out->ys.push_back(y);
  }
  return true;
}

}  // namespace

// The picture of a piece drawn alone with its pen at a fraction of a pixel:
// the touched pixels' box (columns from the pen's whole pixel, rows from
// the text box's top), their colours on the paper and which are touched.
struct TextCells::Cell {
  bool made = false;
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> touched;
};

// A stem or a digit: its text, its advance in 1/64 px, its shaping, its
// pictures at each of the 64 fractions, and whether it pairs exactly with
// each character after it (-1 not yet known).
struct TextCells::Piece {
  QString text;
  bool usable = false;
  int64_t advance = 0;
  Shaped shaped;
  Cell cells[64];
  int8_t next[128];
};

TextCells::TextCells(const QFont& font, int ascent, int descent, QRgb ink, QRgb paper)
    : font_(font), ascent_(ascent), height_(ascent + descent), ink_(ink | 0xff000000u), paper_(paper | 0xff000000u) {}

TextCells::~TextCells() = default;

std::unique_ptr<TextCells::Piece> TextCells::MakePiece(const std::string& text) const {
  auto piece = std::make_unique<Piece>();
  std::memset(piece->next, -1, sizeof piece->next);
  piece->text = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  if (text.empty() || text.find('\x9c') != std::string::npos) return piece;  // Qt cuts a text there
  piece->usable = ToSixtyFourths(QFontMetricsF(font_).horizontalAdvance(piece->text), &piece->advance) &&
                  piece->advance >= 0 && Shape(font_, piece->text, &piece->shaped) &&
                  !piece->shaped.glyphs.empty();
  return piece;
}

TextCells::Piece* TextCells::StemPiece(const std::string& stem, bool prepare) {
  auto found = stems_.find(stem);
  if (found != stems_.end()) return found->second->usable ? found->second.get() : nullptr;
  // A stem drawn once may be a one-off label: Qt draws it the first time.
  if (stemsSeen_.size() >= 256) stemsSeen_.clear();
  if (++stemsSeen_[stem] < 2 && !prepare) return nullptr;
  if (stems_.size() >= 16) stems_.clear();
  Piece* piece = (stems_[stem] = MakePiece(stem)).get();
  return piece->usable ? piece : nullptr;
}

TextCells::Piece* TextCells::CharPiece(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 128) return nullptr;
  if (!chars_[u]) chars_[u] = MakePiece(std::string(1, c));
  return chars_[u]->usable ? chars_[u].get() : nullptr;
}

// 1 when b after a is shaped as the two alone, b moved by a's advance, and
// Qt's rounded width of the pair is the rounded sum of the advances.
int TextCells::PairExact(Piece& a, Piece& b) {
  const unsigned char c = static_cast<unsigned char>(b.text.at(0).toLatin1());
  if (a.next[c] >= 0) return a.next[c];
  const QString pair = a.text + b.text;
  Shaped both;
  int64_t advance = 0;
  bool exact = Shape(font_, pair, &both) && ToSixtyFourths(QFontMetricsF(font_).horizontalAdvance(pair), &advance) &&
               advance == a.advance + b.advance &&
               QFontMetrics(font_).horizontalAdvance(pair) == static_cast<int>((advance + 32) >> 6) &&
               both.glyphs.size() == a.shaped.glyphs.size() + b.shaped.glyphs.size();
  for (size_t i = 0; exact && i < both.glyphs.size(); ++i) {
    const bool first = i < a.shaped.glyphs.size();
    const size_t j = first ? i : i - a.shaped.glyphs.size();
    const Shaped& alone = first ? a.shaped : b.shaped;
    exact = both.glyphs[i] == alone.glyphs[j] && both.xs[i] == alone.xs[j] + (first ? 0 : a.advance) &&
            both.ys[i] == alone.ys[j];
  }
  a.next[c] = exact ? 1 : 0;
  return a.next[c];
}

// Drawn by Qt on the paper and on two other backgrounds: a pixel is touched
// when any of the three changes, so that faint edges count too. The three
// images are kept from one piece to the next: a new image and its painter
// cost fresh memory, whose first touch can stall this thread for
// milliseconds while other threads map memory. nullptr without memory.
const TextCells::Cell* TextCells::CellOf(Piece& piece, int fraction) {
  Cell& cell = piece.cells[fraction];
  if (cell.made) return &cell;
  cell.made = true;
  const int pad = height_ + 4;
  const int width = static_cast<int>(piece.advance >> 6) + 2 * pad + 2, height = height_ + 2 * pad;
  const QRgb backgrounds[3] = {paper_, qRgb(128, 128, 128), paper_ ^ 0x00ffffffu};
  QImage* images = scratch_;
  if (images[0].width() < width || images[0].height() < height)
    for (int k = 0; k < 3; ++k)
      images[k] = QImage(std::max(width, images[0].width()), std::max(height, images[0].height()),
                         QImage::Format_RGB32);
  for (int k = 0; k < 3; ++k) {
    if (images[k].isNull()) {  // no memory: Qt draws the text
      cell.made = false;
      return nullptr;
    }
    images[k].fill(backgrounds[k]);
    QPainter p(&images[k]);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(font_);
    p.setPen(QColor::fromRgb(ink_));
    p.drawText(QPointF(pad + fraction / 64.0, pad + ascent_), piece.text);
  }
  std::vector<uint8_t>& touched = touched_;
  touched.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const QRgb* rows[3];
    for (int k = 0; k < 3; ++k) rows[k] = reinterpret_cast<const QRgb*>(images[k].constScanLine(y));
    for (int x = 0; x < width; ++x) {
      if (rows[0][x] == backgrounds[0] && rows[1][x] == backgrounds[1] && rows[2][x] == backgrounds[2]) continue;
      touched[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 1;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return &cell;  // a space: nothing touched
  cell.left = left - pad;
  cell.top = top - pad;
  cell.width = right + 1 - left;
  cell.height = bottom + 1 - top;
  for (int y = top; y <= bottom; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(images[0].constScanLine(y));
    for (int x = left; x <= right; ++x) {
      cell.pixels.push_back(row[x]);
      cell.touched.push_back(touched[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
    }
  }
  return &cell;
}

int TextCells::Compose(const char* text, int* width) { return Compose(text, width, false); }

void TextCells::Prepare(const char* text) {
  int width = 0;
  Compose(text, &width, true);
}

int TextCells::Compose(const char* text, int* width, bool prepare) {
  const size_t length = std::strlen(text);
  size_t stemLength = length;
  while (stemLength > 0 && IsNumberChar(text[stemLength - 1])) --stemLength;
  if (stemLength == 0 || stemLength == length || length - stemLength >= kMostPieces) return 0;
  Piece* piece = StemPiece(std::string(text, stemLength), prepare);
  if (!piece) return 0;
  int64_t pen = 0;
  int64_t pens[kMostPieces];
  pieces_ = 0;
  for (size_t i = stemLength;; ++i) {
    pens[pieces_] = pen;
    if (!(placed_[pieces_++].cell = CellOf(*piece, static_cast<int>(pen & 63)))) return 0;
    pen += piece->advance;
    if (i == length) break;
    Piece* next = CharPiece(text[i]);
    if (!next || !PairExact(*piece, *next)) return 0;
    piece = next;
  }
  const int boxWidth = static_cast<int>((pen + 32) >> 6);
  // Every touched pixel in the box; the pieces' boxes apart from left to
  // right, or else no pixel touched twice.
  apart_ = true;
  int rightmost = -1;
  for (int k = 0; k < pieces_; ++k) {
    const Cell& cell = *placed_[k].cell;
    placed_[k].left = static_cast<int>(pens[k] >> 6) + cell.left;
    if (cell.width == 0) continue;
    const int left = placed_[k].left;
    if (left < 0 || left + cell.width > boxWidth || cell.top < 0 || cell.top + cell.height > height_) return 0;
    if (left <= rightmost) apart_ = false;
    rightmost = std::max(rightmost, left + cell.width - 1);
  }
  boxWidth_ = boxWidth;
  if (!apart_ && !ComposeTouching()) return 0;
  *width = boxWidth;
  return 1;
}

// The box composed pixel by pixel when the pieces' boxes meet; 0 when two
// pieces touch one pixel (Qt blends one over the other there).
int TextCells::ComposeTouching() {
  const size_t boxPixels = static_cast<size_t>(boxWidth_) * static_cast<size_t>(height_);
  box_.assign(boxPixels, paper_);
  owner_.assign(boxPixels, 0);
  for (int k = 0; k < pieces_; ++k) {
    const Cell& cell = *placed_[k].cell;
    for (int y = 0; y < cell.height; ++y) {
      const size_t from = static_cast<size_t>(y) * static_cast<size_t>(cell.width);
      const size_t to = static_cast<size_t>(cell.top + y) * static_cast<size_t>(boxWidth_) +
                        static_cast<size_t>(placed_[k].left);
      for (size_t x = 0; x < static_cast<size_t>(cell.width); ++x) {
        if (!cell.touched[from + x]) continue;
        if (owner_[to + x]) return 0;
        owner_[to + x] = 1;
        box_[to + x] = cell.pixels[from + x];
      }
    }
  }
  return 1;
}

// Pieces apart: the box's paper, then each piece's box (its untouched
// pixels are the paper), row by row; else the box composed.
void TextCells::Draw(uint8_t* bits, std::ptrdiff_t bytesPerLine, int imageWidth, int imageHeight, int left,
                     int top) const {
  const int x0 = std::max(left, 0), x1 = std::min(left + boxWidth_, imageWidth);
  const int y0 = std::max(top, 0), y1 = std::min(top + height_, imageHeight);
  if (x0 >= x1 || y0 >= y1) return;
  auto row = [&](int y) {
    return reinterpret_cast<uint32_t*>(bits + static_cast<std::ptrdiff_t>(y) * bytesPerLine);
  };
  if (!apart_) {
    for (int y = y0; y < y1; ++y)
      std::memcpy(row(y) + x0, box_.data() + static_cast<size_t>(y - top) * static_cast<size_t>(boxWidth_) + (x0 - left),
                  static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
    return;
  }
  for (int y = y0; y < y1; ++y) std::fill(row(y) + x0, row(y) + x1, paper_);
  for (int k = 0; k < pieces_; ++k) {
    const Cell& cell = *placed_[k].cell;
    const int cx0 = std::max(left + placed_[k].left, x0), cx1 = std::min(left + placed_[k].left + cell.width, x1);
    if (cx0 >= cx1) continue;
    const int cy0 = std::max(top + cell.top, y0), cy1 = std::min(top + cell.top + cell.height, y1);
    for (int y = cy0; y < cy1; ++y)
      std::memcpy(row(y) + cx0,
                  cell.pixels.data() + static_cast<size_t>(y - top - cell.top) * static_cast<size_t>(cell.width) +
                      (cx0 - left - placed_[k].left),
                  static_cast<size_t>(cx1 - cx0) * sizeof(uint32_t));
  }
}
