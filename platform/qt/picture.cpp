// The off-screen picture on a Qt raster image. Fills and one-pixel lines are
// rasterised straight into the image's pixels with GDI's rules (a pixel is
// filled when its centre lies inside the polygon, alternate winding; a line
// leaves out its last pixel), because a full section is tens of thousands
// of small polygons and a QPainter call per cell costs too much. Text and
// pens wider than one pixel go through a QPainter on the same image; the
// raster engine writes at once, so both kinds of drawing keep their order.
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPolygon>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/picture.h"
#include "platform/qt/picture_qt.h"
#include "platform/qt/textcells.h"

namespace {

// Qt needs a QGuiApplication for fonts; programs without one (the batch
// tool, plain test binaries) get one on the offscreen platform.
void EnsureGuiApplication() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QCoreApplication::instance()) return;
    // The directory Qt would pick itself, made here so that it does not
    // warn about the variable on every batch run.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
      static std::string dir = "/tmp/runtime-" + std::to_string(getuid());
      mkdir(dir.c_str(), 0700);
      setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
    }
    static int argc = 3;
    static char arg0[] = "tarnek";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    new QGuiApplication(argc, argv);  // lives until the process ends
  });
}

std::atomic<uint64_t> gComposedTexts{0};  // ComposedTextCount

uint32_t ToArgb(Colour c) {
  return 0xff000000u | (static_cast<uint32_t>(RedOf(c)) << 16) |
         (static_cast<uint32_t>(GreenOf(c)) << 8) | static_cast<uint32_t>(BlueOf(c));
}

QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// The 8 x 8 tile of Qt's BDiagPattern ("/"), read once from Qt itself so
// that the rasterised hatch matches what Qt would draw.
struct HatchTile {
  bool set[8][8];  // [y][x]
};

const HatchTile& BDiagTile() {
  static const HatchTile tile = [] {
    HatchTile t{};
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      QPainter p(&img);
      p.fillRect(QRect(0, 0, 8, 8), QBrush(Qt::black, Qt::BDiagPattern));
    }
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) t.set[y][x] = qGray(img.pixel(x, y)) < 128;
    return t;
  }();
  return tile;
}

class QtPictureSurface final : public KeptSelection<PictureSurface> {
 public:
  QtPictureSurface(int width, int height, bool referenceFill = false)
      : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32), referenceFill_(referenceFill) {
    image_.fill(Qt::white);
    bits_ = image_.bits();  // detached once; painting keeps the same buffer
    bytesPerLine_ = image_.bytesPerLine();
    width_ = image_.width();
    height_ = image_.height();
    hatch_ = &BDiagTile();
    // Counts of different pictures never meet, even at the same address.
    static std::atomic<uint64_t> pictures{0};
    drawings_ = (pictures.fetch_add(1, std::memory_order_relaxed) + 1) << 40;
  }
  ~QtPictureSurface() override { EndPainter(); }

  // State: the pen and the font also tell the painter's cache --------------
  void SelectPen(const Pen& pen) override {
    pen_ = pen;
    painterPenValid_ = false;
  }
  void SelectFont(const Font& font) override {
    const bool same = font.height == font_.height && font.face && font_.face && std::strcmp(font.face, font_.face) == 0;
    font_ = font;
    if (same) return;
    painterFontValid_ = false;
    text_ = nullptr;
  }
  // Drawing -------------------------------------------------------------
  void Polygon(const PointI* points, int count) override {
    ++drawings_;
    if (!points || count < 2) return;
    if (brush_.kind != BrushNull && count >= 3) FillPolygon(points, count, brush_);
    if (pen_.kind == PenNull) return;
    if (pen_.width <= 1) {
      for (int i = 0; i < count; ++i) {
        const PointI& a = points[i];
        const PointI& b = points[(i + 1) % count];
        DrawThinLine(a.x, a.y, b.x, b.y);
      }
      return;
    }
    QPolygon polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
    QPainter& p = Painter();
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(polygon);
  }

  void Polyline(const PointI* points, int count) override {
    ++drawings_;
    if (!points || count < 2 || pen_.kind == PenNull) return;
    if (pen_.width <= 1) {
      DrawThinPolyline(points, count);
      return;
    }
    for (int i = 0; i + 1 < count; ++i)
      DrawWideLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
  }

  void Rectangle(int left, int top, int right, int bottom) override {
    ++drawings_;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (pen_.kind == PenNull) {
      FillSpan(left, top, right - 1, bottom - 1, brush_);
      return;
    }
    FillSpan(left, top, right, bottom, brush_);
    const PointI box[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
    const Brush saved = brush_;
    brush_ = kNullBrush;
    Polygon(box, 4);
    brush_ = saved;
  }

  void FillRect(int left, int top, int right, int bottom, const Brush& brush) override {
    ++drawings_;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    FillSpan(left, top, right, bottom, brush);
  }

  void MoveTo(int x, int y) override {
    curX_ = x;
    curY_ = y;
  }

  void LineTo(int x, int y) override {
    ++drawings_;
    if (pen_.kind != PenNull) {
      if (pen_.width <= 1)
        DrawThinLine(curX_, curY_, x, y);
      else
        DrawWideLine(curX_, curY_, x, y);
    }
    curX_ = x;
    curY_ = y;
  }

  void TextOut(int x, int y, const char* text) override {
    ++drawings_;
    if (!text) return;
    if (ComposedTextOut(x, y, text)) return;
    QPainter& p = Painter();
    const QString s = QString::fromLatin1(text);
    TextMetrics& metrics = CurrentTextMetrics(p);
    const int width = metrics.Advance(p, text, s);
    const int height = metrics.ascent + metrics.descent;
    const PointI box = TextBoxAt(x, y, width, metrics.ascent, height);
    const int left = box.x, top = box.y;
    if (opaque_) p.fillRect(QRect(left, top, width, height), ToQColor(background_));
    p.setPen(ToQColor(textColour_));
    p.drawText(QPoint(left, top + metrics.ascent), s);
    painterPenValid_ = false;
  }

  // The top left of the box of a text at (x, y) by the text alignment.
  PointI TextBoxAt(int x, int y, int width, int ascent, int height) const {
    PointI box{x, y};
    if ((align_ & AlignCentre) == AlignCentre)
      box.x = x - width / 2;
    else if (align_ & AlignRight)
      box.x = x - width;
    if ((align_ & AlignBaseline) == AlignBaseline)
      box.y = y - ascent;
    else if (align_ & AlignBottom)
      box.y = y - height;
    return box;
  }

  // An opaque text ending in a number, composed without QPainter when
  // that draws exactly what Qt would (platform/qt/textcells.h); once the
  // font has been drawn in through Qt, which gives its metrics.
  int ComposedTextOut(int x, int y, const char* text) {
    if (!opaque_ || !text_ || referenceFill_) return 0;
    const QRgb ink = ToArgb(textColour_), paper = ToArgb(background_);
    std::unique_ptr<TextCells>& cells = text_->cells;
    if (!cells || !cells->Colours(ink, paper))
      cells = std::make_unique<TextCells>(text_->font, text_->ascent, text_->descent, ink, paper);
    int width = 0;
    if (!cells->Compose(text, &width)) return 0;
    const PointI box = TextBoxAt(x, y, width, text_->ascent, text_->ascent + text_->descent);
    cells->Draw(bits_, bytesPerLine_, width_, height_, box.x, box.y);
    gComposedTexts.fetch_add(1, std::memory_order_relaxed);
    return 1;
  }

  void PrepareText(const Font& font, Colour ink, Colour paper, const char* text) override {
    if (!text || referenceFill_) return;
    std::unique_ptr<TextMetrics>& slot = fonts_[{font.face ? font.face : "Arial", font.height}];
    if (!slot) {  // the metrics a painter on an image gives, as for a text drawn
      auto metrics = std::make_unique<TextMetrics>();
      metrics->font = ResolveFont(font);
      QImage probe(1, 1, QImage::Format_RGB32);
      QPainter p(&probe);
      if (!p.isActive()) return;
      p.setFont(metrics->font);
      metrics->ascent = p.fontMetrics().ascent();
      metrics->descent = p.fontMetrics().descent();
      slot = std::move(metrics);
    }
    const QRgb qink = ToArgb(ink), qpaper = ToArgb(paper);
    std::unique_ptr<TextCells>& cells = slot->cells;
    if (!cells || !cells->Colours(qink, qpaper))
      cells = std::make_unique<TextCells>(slot->font, slot->ascent, slot->descent, qink, qpaper);
    cells->Prepare(text);
  }

  int TextHeight() override {
    const QFontMetrics metrics(ResolveFont(font_));
    return metrics.ascent() + metrics.descent();
  }

  // Picture -------------------------------------------------------------
  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  Colour PixelAt(int x, int y) const override {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return MakeRgb(255, 255, 255);
    const QRgb v = reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
    return MakeRgb(qRed(v), qGreen(v), qBlue(v));
  }
  int SaveImage(const char* path) const override {
    if (!path) return 0;
    // QImage::save reports success even when the disk is full; the file's
    // own flush tells.
    QFile file(QString::fromLocal8Bit(path));
    const QByteArray format = QFileInfo(file.fileName()).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format)) return 0;
    QImageWriter writer(&file, format);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    bool written = writer.write(image_) && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError ? 1 : 0;
  }
  void Flush() override { EndPainter(); }
  uint64_t DrawingCount() const override { return drawings_; }
  const uint32_t* ScanLine(int y) const override {
    if (y < 0 || y >= image_.height()) return nullptr;
    return reinterpret_cast<const uint32_t*>(image_.constScanLine(y));
  }

 private:
  uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(bits_ + static_cast<qsizetype>(y) * bytesPerLine_); }

  // Fills columns left .. right - 1 of rows top .. bottom - 1.
  void FillSpan(int left, int top, int right, int bottom, const Brush& brush) {
    if (brush.kind == BrushNull) return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image_.width());
    bottom = std::min(bottom, image_.height());
    for (int y = top; y < bottom; ++y) FillRow(y, left, right, brush);
  }

  // Columns x0 .. x1 - 1 of row y, already clipped.
  void FillRow(int y, int x0, int x1, const Brush& brush) const {
    if (x1 <= x0) return;
    uint32_t* row = Row(y);
    const uint32_t colour = ToArgb(brush.colour);
    if (brush.kind == BrushSolid) {
      std::fill(row + x0, row + x1, colour);
      return;
    }
    const bool* pattern = hatch_->set[y & 7];
    if (opaque_) {
      const uint32_t back = ToArgb(background_);
      uint32_t tile[8];
      for (int i = 0; i < 8; ++i) tile[i] = pattern[i] ? colour : back;
      for (int x = x0; x < x1; ++x) row[x] = tile[x & 7];
      return;
    }
    // Transparent: only the pattern's columns, every eighth pixel.
    for (int offset = 0; offset < 8; ++offset) {
      if (!pattern[offset]) continue;
      for (int x = x0 + ((offset - x0) & 7); x < x1; x += 8) row[x] = colour;
    }
  }

  int FillPolygonRows(const PointI* points, int count, const Brush& brush, int top,
                      int bottom) override {
    if (points && count >= 3 && brush.kind != BrushNull) FillPolygon(points, count, brush, top, bottom);
    return 1;
  }

  // Alternate-winding fill sampled at pixel centres, in rows top .. bottom - 1
  // of the picture: the exact integer edge walk where the coordinates are
  // small enough for it to equal the crossings in doubles, else those.
  void FillPolygon(const PointI* points, int count, const Brush& brush, int top = 0,
                   int bottom = INT32_MAX) const {
    if (!referenceFill_) {
      if (count == 4 && FillUprightRectangle(points, brush, top, bottom)) return;
      if (count <= kMaxWalkEdges && FillPolygonByEdgeWalk(points, count, brush, top, bottom)) return;
    }
    FillPolygonByCrossings(points, count, brush, top, bottom);
  }

  // A quad with horizontal and vertical sides (the Wheeler diagram's cells)
  // covers the pixel centres of columns min x .. max x - 1 in rows min y ..
  // max y - 1. 0 when the quad is not one.
  int FillUprightRectangle(const PointI* p, const Brush& brush, int top, int bottom) const {
    const bool across = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    const bool down = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    if (!across && !down) return 0;
    const int y0 = std::max({std::min(p[0].y, p[2].y), 0, top});
    const int y1 = std::min({std::max(p[0].y, p[2].y), height_, bottom});
    const int x0 = std::max(std::min(p[0].x, p[2].x), 0);
    const int x1 = std::min(std::max(p[0].x, p[2].x), width_);
    for (int y = y0; y < y1; ++y) FillRow(y, x0, x1, brush);
    return 1;
  }

  static constexpr int kMaxWalkEdges = 16;
  static constexpr int kMaxWalkCoordinate = 1 << 20;

  // One edge of the walk: active in rows y0 .. y1 - 1, where its first
  // filled column is x = ceil(num / den) with num = x den - rem, 0 <= rem <
  // den; num grows by quot den + frac a row, 0 <= frac < den.
  struct WalkEdge {
    int y0, y1;
    int64_t x, rem, den, quot, frac;
  };

  // The crossing of an edge with row centre y + 0.5 is, exactly,
  // a.x + (y + 0.5 - a.y) dx / dy, and the first pixel centre right of it
  // ceil(x - 0.5) = ceil((2 a.x dy - dy + (2 (y - a.y) + 1) dx) / (2 dy)).
  // With coordinates below 2^20 in size the crossings in doubles round to
  // the same columns (their error is far below 1 / (2 dy)), so this walk
  // fills the same pixels without a division per row. 0 when not applicable.
  int FillPolygonByEdgeWalk(const PointI* points, int count, const Brush& brush, int top,
                            int bottom) const {
    WalkEdge edges[kMaxWalkEdges];
    int n = 0;
    int minY = INT32_MAX, maxY = INT32_MIN;
    for (int i = 0; i < count; ++i) {
      const PointI& p = points[i];
      if (p.x > kMaxWalkCoordinate || p.x < -kMaxWalkCoordinate || p.y > kMaxWalkCoordinate ||
          p.y < -kMaxWalkCoordinate)
        return 0;
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    const int first = std::max({minY, 0, top});
    const int last = std::min({maxY, height_, bottom});
    if (first >= last) return 1;
    for (int i = 0; i < count; ++i) {
      PointI a = points[i], b = points[i + 1 < count ? i + 1 : 0];
      if (a.y == b.y) continue;  // a horizontal edge crosses no row centre
      if (a.y > b.y) std::swap(a, b);
      if (b.y <= first || a.y >= last) continue;
      const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
      const int64_t den = 2 * dy, step = 2 * dx;
      const int y0 = std::max(a.y, first);
      // num at row y0, then its ceiling and the step split into whole
      // columns and a remainder.
      if (dx == 0) {  // a vertical side: column a.x on every row
        edges[n++] = WalkEdge{y0, std::min(b.y, last), a.x, dy, den, 0, 0};
        continue;
      }
      const int64_t num = 2 * a.x * dy - dy + dx + step * (y0 - a.y);
      const int64_t x = CeilDiv(num, den);
      int64_t quot = 0, frac = step;
      if (step >= den || step < 0) {
        quot = Fits32(step) && Fits32(den) ? static_cast<int32_t>(step) / static_cast<int32_t>(den) : step / den;
        frac = step - quot * den;
      }
      if (frac < 0) {
        frac += den;
        --quot;
      }
      edges[n++] = WalkEdge{y0, std::min(b.y, last), x, x * den - num, den, quot, frac};
    }
    if (n < 2) return 1;
    const int width = width_;
    // Rows up to the next end of an edge see the same edges; where those are
    // two (every row of a convex cell) the pair is stepped on its own.
    int y = first;
    while (y < last) {
      int active[kMaxWalkEdges];
      int m = 0, end = last;
      for (int k = 0; k < n; ++k) {
        const WalkEdge& e = edges[k];
        if (e.y0 <= y && y < e.y1) {
          active[m++] = k;
          end = std::min(end, e.y1);
        } else if (e.y0 > y) {
          end = std::min(end, e.y0);
        }
      }
      if (m == 2) {
        WalkEdge a = edges[active[0]], b = edges[active[1]];
        for (; y < end; ++y) {
          const int xa = static_cast<int>(a.x), xb = static_cast<int>(b.x);
          FillRow(y, std::max(std::min(xa, xb), 0), std::min(std::max(xa, xb), width), brush);
          Step(a);
          Step(b);
        }
        edges[active[0]] = a;
        edges[active[1]] = b;
        continue;
      }
      int xs[kMaxWalkEdges];
      for (; y < end; ++y) {
        for (int i = 0; i < m; ++i) {
          WalkEdge& e = edges[active[i]];
          xs[i] = static_cast<int>(e.x);
          Step(e);
        }
        if (m < 2) continue;
        std::sort(xs, xs + m);
        for (int k = 0; k + 1 < m; k += 2) FillRow(y, std::max(xs[k], 0), std::min(xs[k + 1], width), brush);
      }
    }
    return 1;
  }

  static void Step(WalkEdge& e) {
    e.x += e.quot;
    e.rem -= e.frac;
    if (e.rem < 0) {
      e.rem += e.den;
      ++e.x;
    }
  }

  static bool Fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

  // In 32 bits where both fit: a quarter of the time of a 64-bit division.
  static int64_t CeilDiv(int64_t num, int64_t den) {  // den > 0
    const int64_t q = Fits32(num) && Fits32(den) ? static_cast<int32_t>(num) / static_cast<int32_t>(den) : num / den;
    return q + (num - q * den > 0 ? 1 : 0);
  }

  // The same fill with each row's crossings computed in doubles.
  void FillPolygonByCrossings(const PointI* points, int count, const Brush& brush, int top,
                              int bottom) const {
    int minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
      minY = std::min(minY, points[i].y);
      maxY = std::max(maxY, points[i].y);
    }
    // Rows whose centre y + 0.5 lies in [minY, maxY).
    const int first = std::max({minY, 0, top});
    const int last = std::min({maxY, image_.height(), bottom});
    if (first >= last) return;
    const int width = image_.width();
    double stackCrossings[16];
    std::unique_ptr<double[]> heapCrossings;
    double* crossings = stackCrossings;
    if (count > 16) {
      heapCrossings.reset(new double[static_cast<size_t>(count)]);
      crossings = heapCrossings.get();
    }
    for (int y = first; y < last; ++y) {
      const double yc = y + 0.5;
      int n = 0;
      for (int i = 0; i < count; ++i) {
        const PointI& a = points[i];
        const PointI& b = points[i + 1 < count ? i + 1 : 0];
        if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))
          // A vertical edge crosses at its own x: the formula gives a.x
          // plus a signed zero there, which is the same double.
          crossings[n++] = a.x == b.x ? static_cast<double>(a.x)
                                      : a.x + (yc - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
      }
      if (n < 2) continue;
      if (n == 2) {
        if (crossings[0] > crossings[1]) std::swap(crossings[0], crossings[1]);
      } else {
        std::sort(crossings, crossings + n);
      }
      for (int k = 0; k + 1 < n; k += 2) {
        // Pixels whose centre x + 0.5 lies in [xa, xb).
        const double xa = std::ceil(crossings[k] - 0.5);
        const double xb = std::ceil(crossings[k + 1] - 0.5);
        const int x0 = static_cast<int>(std::max(xa, 0.0));
        const int x1 = static_cast<int>(std::min(xb, static_cast<double>(width)));
        FillRow(y, x0, x1, brush);
      }
    }
  }

  // One-pixel segments between successive points. A segment with both ends
  // inside the picture has every pixel inside (they lie in its bounding
  // box), so it is drawn without clipping; the others as DrawThinLine does.
  void DrawThinPolyline(const PointI* points, int count) {
    const uint32_t colour = ToArgb(pen_.colour);
    const auto width = static_cast<unsigned>(width_), height = static_cast<unsigned>(height_);
    for (int i = 0; i + 1 < count; ++i) {
      const PointI a = points[i], b = points[i + 1];
      if (static_cast<unsigned>(a.x) < width && static_cast<unsigned>(b.x) < width &&
          static_cast<unsigned>(a.y) < height && static_cast<unsigned>(b.y) < height)
        DrawInsideThinLine(a.x, a.y, b.x, b.y, colour);
      else
        DrawThinLine(a.x, a.y, b.x, b.y);
    }
  }

  // DrawThinLine's pixels for a segment whose ends both lie inside the
  // picture: t = 0 .. |major| - 1, signed minor offset floor((2 t minor +
  // |major|) / (2 |major|)) kept as a remainder, as there.
  void DrawInsideThinLine(int x0, int y0, int x1, int y1, uint32_t colour) {
    const int dx = x1 - x0, dy = y1 - y0;
    const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const qsizetype stride = bytesPerLine_ / static_cast<qsizetype>(sizeof(uint32_t));
    uint32_t* p = reinterpret_cast<uint32_t*>(bits_) + y0 * stride + x0;
    const int major = adx >= ady ? adx : ady;
    if (major <= 1) {  // the start pixel alone (or nothing)
      if (major == 1) *p = colour;
      return;
    }
    // Along the major axis by majorStep; across it by minorStep when the
    // remainder passes the divisor (the minor offset's sign is the delta's).
    const qsizetype xStep = dx > 0 ? 1 : -1, yStep = dy > 0 ? stride : -stride;
    const qsizetype majorStep = adx >= ady ? xStep : yStep, minorStep = adx >= ady ? yStep : xStep;
    const int minor = adx >= ady ? ady : adx;
    const bool minorUp = adx >= ady ? dy > 0 : dx > 0;
    const int den = 2 * major, rise = 2 * minor;
    // A negative minor offset rounds its halves the other way: with the
    // remainder mirrored (den - 1 - r) the same test serves both.
    int r = minorUp ? major : major - 1;
    for (int t = 0; t < major; ++t) {
      *p = colour;
      p += majorStep;
      r += rise;
      if (r >= den) {
        r -= den;
        p += minorStep;
      }
    }
  }

  // A one-pixel line from (x0, y0) up to, not including, (x1, y1); pixels
  // are those nearest the ideal line along the major axis.
  void DrawThinLine(int x0, int y0, int x1, int y1) {
    const int64_t dx = static_cast<int64_t>(x1) - x0;
    const int64_t dy = static_cast<int64_t>(y1) - y0;
    if (dx == 0 && dy == 0) return;
    const uint32_t colour = ToArgb(pen_.colour);
    const int width = width_, height = height_;
    if (dy == 0) {  // a horizontal line: columns x0 towards x1, x1 left out
      if (y0 < 0 || y0 >= height) return;
      const int64_t left = std::max<int64_t>(dx > 0 ? x0 : static_cast<int64_t>(x1) + 1, 0);
      const int64_t right = std::min<int64_t>(dx > 0 ? x1 : static_cast<int64_t>(x0) + 1, width);
      if (left < right) std::fill(Row(y0) + left, Row(y0) + right, colour);
      return;
    }
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t major = xMajor ? dx : dy;
    const int64_t minor = xMajor ? dy : dx;
    const int64_t step = major > 0 ? 1 : -1;
    const int64_t majorStart = xMajor ? x0 : y0;
    const int64_t minorStart = xMajor ? y0 : x0;
    const int64_t majorLimit = xMajor ? width : height;
    const int64_t minorLimit = xMajor ? height : width;
    // Steps t = 0 .. |major| - 1; clip t to the picture along the major axis.
    int64_t tFirst = 0, tLast = std::llabs(major) - 1;
    if (step > 0) {
      tFirst = std::max<int64_t>(tFirst, -majorStart);
      tLast = std::min<int64_t>(tLast, majorLimit - 1 - majorStart);
    } else {
      tFirst = std::max<int64_t>(tFirst, majorStart - (majorLimit - 1));
      tLast = std::min<int64_t>(tLast, majorStart);
    }
    if (tFirst > tLast) return;
    // The rounded minor offset floor((2 t minor + |major|) / (2 |major|)),
    // kept as quotient and remainder and stepped once per pixel (|2 minor|
    // is at most the divisor, so one correction a step suffices).
    const int64_t absMajor = std::llabs(major);
    const int64_t den = 2 * absMajor;
    int64_t q = 0, r = absMajor;  // at t = 0
    if (tFirst > 0) {
      const int64_t num = 2 * tFirst * minor + absMajor;
      q = num / den;
      r = num % den;
      if (r < 0) {
        r += den;
        --q;
      }
    }
    const int64_t rise = 2 * minor;
    uint32_t* pixels = reinterpret_cast<uint32_t*>(bits_);
    const int64_t stride = bytesPerLine_ / static_cast<int64_t>(sizeof(uint32_t));
    for (int64_t t = tFirst; t <= tLast; ++t) {
      const int64_t m = minorStart + q;
      if (m >= 0 && m < minorLimit) {
        const int64_t a = majorStart + step * t;
        pixels[xMajor ? m * stride + a : a * stride + m] = colour;
      }
      r += rise;
      if (r >= den) {
        r -= den;
        ++q;
      } else if (r < 0) {
        r += den;
        --q;
      }
    }
  }

  // A line of a pen wider than one pixel, with round ends. Horizontal and
  // vertical lines (the well logs, thousands per picture) are filled
  // straight: across the line they cover offsets -w/2 .. w - 1 - w/2 (a 2-px
  // pen at y covers rows y - 1 and y, as Qt draws it), and as far beyond
  // each end. Other lines go through QPainter.
  void DrawWideLine(int x0, int y0, int x1, int y1) {
    const int w = pen_.width;
    const int before = w / 2, after = w - 1 - w / 2;
    const Brush ink{BrushSolid, pen_.colour};
    if (y0 == y1) {
      FillSpan(std::min(x0, x1) - before, y0 - before, std::max(x0, x1) + after + 1, y0 + after + 1, ink);
      return;
    }
    if (x0 == x1) {
      FillSpan(x0 - before, std::min(y0, y1) - before, x0 + after + 1, std::max(y0, y1) + after + 1, ink);
      return;
    }
    Painter().drawLine(x0, y0, x1, y1);
  }

  static QFont ResolveFont(const Font& font) {
    // The character height is the cell height (ascent + descent), as a
    // font asked for by a positive height; the pixel size giving the
    // largest cell not above it is kept per face and height.
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, int> sizes;
    const std::string face = font.face ? font.face : "Arial";
    const int wanted = std::max(font.height, 1);
    int pixelSize = wanted;
    {
      std::lock_guard<std::mutex> guard(lock);
      auto found = sizes.find({face, wanted});
      if (found != sizes.end()) {
        pixelSize = found->second;
      } else {
        for (int size = wanted; size >= 1; --size) {
          QFont probe(QString::fromStdString(face));
          probe.setPixelSize(size);
          const QFontMetrics metrics(probe);
          pixelSize = size;
          if (metrics.ascent() + metrics.descent() <= wanted) break;
        }
        sizes[{face, wanted}] = pixelSize;
      }
    }
    QFont qfont(QString::fromStdString(face));
    qfont.setPixelSize(pixelSize);
    return qfont;
  }

  // The resolved font of a face and height with the painter's metrics of
  // it, and the advance of each text drawn in it (kept for the next draw:
  // labels and captions repeat; the table is emptied when it grows large).
  struct TextMetrics {
    QFont font;
    int ascent = 0, descent = 0;
    std::unordered_map<std::string, int> advances;
    std::unique_ptr<TextCells> cells;  // of opaque texts ending in a number
    int Advance(QPainter& p, const char* text, const QString& s) {
      auto found = advances.find(text);
      if (found != advances.end()) return found->second;
      if (advances.size() >= 4096) advances.clear();
      const int width = p.fontMetrics().horizontalAdvance(s);
      advances.emplace(text, width);
      return width;
    }
  };

  TextMetrics& CurrentTextMetrics(QPainter& p) {
    if (text_) return *text_;
    std::unique_ptr<TextMetrics>& slot = fonts_[{font_.face ? font_.face : "Arial", font_.height}];
    if (!slot) {
      slot = std::make_unique<TextMetrics>();
      slot->font = ResolveFont(font_);
      const QFontMetrics metrics = p.fontMetrics();
      slot->ascent = metrics.ascent();
      slot->descent = metrics.descent();
    }
    text_ = slot.get();
    return *text_;
  }

  QPainter& Painter() {
    if (!painter_) {
      painter_ = std::make_unique<QPainter>(&image_);
      painter_->setRenderHint(QPainter::Antialiasing, false);
      painter_->setRenderHint(QPainter::TextAntialiasing, true);
      painterPenValid_ = false;
      painterFontValid_ = false;
    }
    if (!painterFontValid_) {
      painter_->setFont(text_ ? text_->font : ResolveFont(font_));
      painterFontValid_ = true;
    }
    if (!painterPenValid_) {
      if (pen_.kind == PenNull) {
        painter_->setPen(Qt::NoPen);
      } else {
        QPen pen(ToQColor(pen_.colour));
        pen.setWidth(std::max(pen_.width, 1));
        pen.setCapStyle(pen_.width > 1 ? Qt::RoundCap : Qt::FlatCap);
        pen.setJoinStyle(pen_.width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
        painter_->setPen(pen);
      }
      painter_->setBrush(Qt::NoBrush);
      painterPenValid_ = true;
    }
    return *painter_;
  }

  void EndPainter() {
    if (painter_) {
      painter_->end();
      painter_.reset();
    }
  }

  QImage image_;
  uchar* bits_ = nullptr;
  qsizetype bytesPerLine_ = 0;
  int width_ = 0, height_ = 0;  // the image's, read once
  uint64_t drawings_ = 0;       // drawing calls so far (DrawingCount)
  std::unique_ptr<QPainter> painter_;
  bool painterPenValid_ = false;
  bool painterFontValid_ = false;
  const HatchTile* hatch_ = nullptr;
  bool referenceFill_ = false;  // always the crossings in doubles (tests)
  std::map<std::pair<std::string, int>, std::unique_ptr<TextMetrics>> fonts_;
  TextMetrics* text_ = nullptr;  // of font_, once text has been drawn in it

  int curX_ = 0, curY_ = 0;
};

PictureSurface* CreateQtPictureSurface(int width, int height) {
  EnsureGuiApplication();
  return new QtPictureSurface(width, height);
}

}  // namespace

void InstallQtPictureSurface() { SetPictureFactory(CreateQtPictureSurface); }

PictureSurface* CreateQtPictureSurfaceWithReferenceFill(int width, int height) {
  EnsureGuiApplication();
  return new QtPictureSurface(width, height, true);
}

uint64_t ComposedTextCount() { return gComposedTexts.load(std::memory_order_relaxed); }
