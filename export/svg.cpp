/*
 * Turns drawing calls into SVG elements written straight to a stdio stream, so later calls paint
 * over earlier ones in document order. LineTo is the exception: it collects a chain in path_, and
 * the methods that write other elements flush that chain first to keep the order. Pen, brush, font
 * and text settings come from the base class and are read at the moment of writing.
 * CreateSvgSurface opens the document, and CloseSvgSurface must end it, since only then are the
 * last chain and the closing tag written and errors reported.
 */
#include "export/svg.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// Arial's ascent and descent as fractions of the em; a font's height is
// the character cell height, ascent plus descent.
constexpr double kAscent = 0.905, kDescent = 0.212;

std::string Hex(Colour c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", RedOf(c), GreenOf(c), BlueOf(c));
  return text;
}

// Length of the UTF-8 sequence starting at s, 0 when it is not valid.
int Utf8Length(const unsigned char* s) {
  // The lead byte's high bits give the length: 110 means 2, 1110 means 3 and 11110 means 4; a
  // stray continuation byte gives 0.
  int n = s[0] < 0x80 ? 1 : (s[0] >> 5) == 6 ? 2 : (s[0] >> 4) == 14 ? 3 : (s[0] >> 3) == 30 ? 4 : 0;
  // The terminating NUL fails this test too, so a sequence cut short by the end of the string is
  // rejected without reading past it.
  for (int i = 1; i < n; ++i)
    if ((s[i] >> 6) != 2) return 0;
  return n;
}

// Text for an XML document: markup characters escaped, bytes that are not
// UTF-8 taken as Latin-1.
std::string XmlText(const char* text) {
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s) {
    int n = Utf8Length(s);
    if (n == 0) {
      // Only bytes from 0x80 up get here, and two UTF-8 bytes hold them: 0xe9 becomes 0xc3 0xa9.
      out += static_cast<char>(0xc0 | (*s >> 6));
      out += static_cast<char>(0x80 | (*s & 0x3f));
      ++s;
      continue;
    }
    if (*s == '&') out += "&amp;";
    else if (*s == '<') out += "&lt;";
    else if (*s == '>') out += "&gt;";
    else if (*s == '"') out += "&quot;";
    else if (*s >= 0x20 || *s == '\t') out.append(reinterpret_cast<const char*>(s), static_cast<size_t>(n));
    s += n;
  }
  return out;
}

}  // namespace

// Owns the stream from construction until Close, which must run exactly once before deletion,
// because no destructor here closes it.
class SvgSurface final : public KeptSelection<DrawSurface> {
 public:
  SvgSurface(FILE* file, int width, int height) : file_(file) {
    std::fprintf(file_,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%d\" "
                 "height=\"%d\" viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\" xml:space=\"preserve\">\n",
                 width, height, width, height);
  }

  int Close() {
    FlushPath();
    std::fprintf(file_, "</svg>\n");
    // The stream's error flag is sticky, so this one check also catches failures of the unchecked
    // fprintf calls before it. The stream is closed whatever the result.
    int written = std::fflush(file_) == 0 && !std::ferror(file_);
    if (std::fclose(file_) != 0) written = 0;
    return written;
  }

  void Polygon(const PointI* points, int count) override {
    if (count < 2) return;
    FlushPath();
    std::string fill = Fill(brush_);  // may write a pattern definition first
    std::fprintf(file_, "<polygon points=\"");
    WritePoints(points, count, 0.0);
    std::fprintf(file_, "\" fill=\"%s\"%s/>\n", fill.c_str(), Stroke().c_str());
  }

  void Polyline(const PointI* points, int count) override {
    // Nothing is drawn without a pen, so an open chain can stay open.
    if (count < 2 || pen_.kind == PenNull) return;
    FlushPath();
    std::fprintf(file_, "<polyline points=\"");
    WritePoints(points, count, LineOffset());
    std::fprintf(file_, "\" fill=\"none\"%s/>\n", Stroke().c_str());
  }

  void Rectangle(int left, int top, int right, int bottom) override {
    FlushPath();
    if (pen_.kind == PenNull) {
      // Without an outline the fill covers columns left .. right-2.
      FillArea(left, top, right - 1, bottom - 1, brush_);
      return;
    }
    // The outline runs inside the rectangle along its edge pixels.
    double inset = pen_.width / 2.0;
    std::string fill = Fill(brush_);
    std::fprintf(file_,
                 "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"%s\"%s/>\n",
                 left + inset, top + inset, right - left - 2 * inset, bottom - top - 2 * inset,
                 fill.c_str(), Stroke().c_str());
  }

  void FillRect(int left, int top, int right, int bottom, const Brush& brush) override {
    FlushPath();
    FillArea(left, top, right, bottom, brush);
  }

  // Only records the position; a chain still continues if the next line starts at its end.
  void MoveTo(int x, int y) override {
    x_ = x;
    y_ = y;
  }

  // Lines that continue where the last one ended join into one path, so
  // that the joints are covered as a chain of LineTo calls covers them.
  void LineTo(int x, int y) override {
    if (pen_.kind != PenNull) {
      double o = LineOffset();
      char point[48];
      std::snprintf(point, sizeof point, " L%g,%g", x + o, y + o);
      // A chain goes on only from its exact end point and with the same width and colour, since
      // one path element has one stroke. From 0,0 to 5,0 to 5,3 with a 1-pixel pen gives "M0.5,0.5
      // L5.5,0.5 L5.5,3.5".
      int continues = !path_.empty() && pathEndX_ == x_ && pathEndY_ == y_ &&
                      pathPen_.width == pen_.width && pathPen_.colour == pen_.colour;
      if (!continues) {
        FlushPath();
        char start[48];
        std::snprintf(start, sizeof start, "M%g,%g", x_ + o, y_ + o);
        path_ = start;
        pathPen_ = pen_;
      }
      path_ += point;
      pathEndX_ = x;
      pathEndY_ = y;
    }
    x_ = x;
    y_ = y;
  }

  void TextOut(int x, int y, const char* text) override {
    if (!text || !*text) return;
    FlushPath();
    // SVG wants the em size, not the cell height: height 20 gives 20 / 1.117 = 17.91. Text aligned
    // by its top at y 100 then has its baseline at 116.20, by its bottom at 96.20.
    double em = font_.height / (kAscent + kDescent);
    // AlignBaseline doubles as the mask for the vertical bits, as AlignCentre does for the
    // horizontal ones, so the values are compared whole rather than tested bit by bit.
    int vertical = align_ & AlignBaseline;
    double baseline = vertical == AlignBaseline ? y
                      : vertical == AlignBottom ? y - kDescent * em
                                                : y + kAscent * em;
    int horizontal = align_ & AlignCentre;
    const char* anchor = horizontal == AlignCentre ? "middle" : horizontal == AlignRight ? "end" : "start";
    std::fprintf(file_,
                 "<text x=\"%d\" y=\"%.2f\" font-family=\"%s, Liberation Sans, sans-serif\" "
                 "font-size=\"%.2f\" text-anchor=\"%s\" fill=\"%s\">%s</text>\n",
                 x, baseline, XmlText(font_.face ? font_.face : "Arial").c_str(), em, anchor,
                 Hex(textColour_).c_str(), XmlText(text).c_str());
  }

  int TextHeight() override { return font_.height; }

 private:
  // Stroke reads pen_, so the chain's own pen is put in place for the write and then restored; the
  // caller may have selected another since.
  void FlushPath() {
    if (path_.empty()) return;
    Pen pen = pen_;
    pen_ = pathPen_;
    std::fprintf(file_, "<path d=\"%s\" fill=\"none\"%s stroke-linejoin=\"round\"/>\n", path_.c_str(),
                 Stroke().c_str());
    pen_ = pen;
    path_.clear();
  }

  // A line of odd width is centred on the pixel row it covers.
  double LineOffset() const { return pen_.width <= 1 || pen_.width % 2 ? 0.5 : 0.0; }

  void WritePoints(const PointI* points, int count, double offset) {
    for (int i = 0; i < count; ++i)
      std::fprintf(file_, "%s%g,%g", i ? " " : "", points[i].x + offset, points[i].y + offset);
  }

  // Leaves the chain alone, so callers flush first. Empty areas return before Fill and define no
  // pattern.
  void FillArea(int left, int top, int right, int bottom, const Brush& brush) {
    if (brush.kind == BrushNull || right <= left || bottom <= top) return;
    std::string fill = Fill(brush);
    std::fprintf(file_, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", left,
                 top, right - left, bottom - top, fill.c_str());
  }

  // Starts with a space so that it can follow another attribute directly; an empty result leaves
  // SVG's default of no stroke.
  std::string Stroke() const {
    if (pen_.kind == PenNull) return "";
    int width = pen_.width < 1 ? 1 : pen_.width;
    return " stroke=\"" + Hex(pen_.colour) + "\" stroke-width=\"" + std::to_string(width) +
           "\" stroke-linecap=\"butt\"";
  }

  // The fill of brush; a hatch becomes a pattern of "/" lines every 8
  // pixels over the background colour (or over nothing when transparent).
  std::string Fill(const Brush& brush) {
    if (brush.kind == BrushNull) return "none";
    if (brush.kind == BrushSolid) return Hex(brush.colour);
    // The id spells out the colours, so equal hatches share one definition: "hatch0000ff_ffffff"
    // over white, "hatch0000ff_clear" when transparent. The "#" is cut off because it marks the
    // reference in url().
    std::string id = "hatch";
    id += Hex(brush.colour).substr(1);
    id += opaque_ ? "_" : "_clear";
    if (opaque_) id += Hex(background_).substr(1);
    if (patterns_.insert(id).second) {
      std::fprintf(file_,
                   "<defs><pattern id=\"%s\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">",
                   id.c_str());
      if (opaque_)
        std::fprintf(file_, "<rect width=\"8\" height=\"8\" fill=\"%s\"/>", Hex(background_).c_str());
      // The two short corner strokes add the parts of the neighbouring diagonals' width that the
      // tile's edge would clip.
      std::fprintf(file_,
                   "<path d=\"M0,8 L8,0 M-1,1 L1,-1 M7,9 L9,7\" stroke=\"%s\" stroke-width=\"1\"/>"
                   "</pattern></defs>\n",
                   Hex(brush.colour).c_str());
    }
    return "url(#" + id + ")";
  }

  FILE* file_;
  int x_ = 0, y_ = 0;
  std::string path_;  // the open chain of lines, "" when none
  Pen pathPen_{PenSolid, 1, 0};
  // Meaningful only while path_ is not empty.
  int pathEndX_ = 0, pathEndY_ = 0;
  // Ids already defined in this document.
  std::set<std::string> patterns_;
};

SvgSurface* CreateSvgSurface(const char* path, int width, int height) {
  if (!path) return nullptr;
  FILE* file = std::fopen(path, "wb");
  if (!file) return nullptr;
  return new SvgSurface(file, width, height);
}

DrawSurface& SvgDrawSurface(SvgSurface* svg) { return *svg; }

// Frees the surface even when writing failed, so the pointer is dead afterwards in either case.
int CloseSvgSurface(SvgSurface* svg) {
  if (!svg) return 0;
  int written = svg->Close();
  delete svg;
  return written;
}
