// The metafile surface, written with libEMF. libEMF brings Windows-style
// macros and types (min, max, TextOut, BOOL, ...), so it is included last
// and only in this file.
#include "export/emf.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <libEMF/emf.h>
#undef TextOut
#undef min
#undef max

namespace {

// libEMF's fixed reference device: 1024 x 768 pixels on 320 x 240 mm.
constexpr int kRefWidthMm = 320, kRefHeightMm = 240, kRefWidthPx = 1024, kRefHeightPx = 768;

// The cast changes no bits, so a Colour must already be laid out like a COLORREF, with red in the
// lowest byte and blue in the third.
COLORREF ToColorRef(Colour c) { return static_cast<COLORREF>(c); }

}  // namespace

// Holds the open file and the recording context from creation until Close, which must run once,
// after the last drawing call; the class has no destructor that would do it. Pens, brushes and
// fonts are created on first use and looked up in the maps afterwards, so a drawing that switches
// between a few styles creates each of them once.
class MetafileSurface final : public DrawSurface {
 public:
  MetafileSurface(FILE* file, HDC dc) : file_(file), dc_(dc) {
    // Text boxes and the gaps of hatched brushes are painted white until SetBackground says
    // otherwise. With ALTERNATE filling, a part of a polygon that its outline encloses twice stays
    // empty.
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, ToColorRef(MakeRgb(255, 255, 255)));
    SetPolyFillMode(dc_, ALTERNATE);
  }

  // Ends the recording and closes the file; 1 when everything was written.
  int Close() {
    // libEMF writes the records here and throws when the stream fails (a
    // full disk): that is a failed write, not the end of the program.
    int written = 0;
    try {
      HENHMETAFILE metafile = CloseEnhMetaFileWithFILE(dc_);
      written = metafile != 0;
      // This frees only the handle; the file on disk keeps its records.
      if (metafile) DeleteEnhMetaFile(metafile);
    } catch (...) {
      written = 0;
    }
    // Buffered bytes may fail only when they are flushed, and ferror still remembers a write that
    // failed earlier. The file is closed whatever happened before, and a failing fclose also
    // counts as a failed write.
    if (std::fflush(file_) != 0 || std::ferror(file_)) written = 0;
    if (std::fclose(file_) != 0) written = 0;
    return written;
  }

  void SelectBrush(const Brush& brush) override {
    // Remembered for FillRect, which has to put this brush back; the null brush is therefore
    // stored too, before the early return.
    currentBrush_ = brush;
    if (brush.kind == BrushNull) {
      SelectObject(dc_, GetStockObject(NULL_BRUSH));
      return;
    }
    // The kind sits above the 32 colour bits, so a solid and a hatched brush of the same colour
    // get separate entries.
    uint64_t key = (static_cast<uint64_t>(brush.kind) << 32) | brush.colour;
    auto found = brushes_.find(key);
    if (found == brushes_.end()) {
      LOGBRUSH logBrush{};
      logBrush.lbStyle = brush.kind == BrushHatchBDiag ? BS_HATCHED : BS_SOLID;
      logBrush.lbColor = ToColorRef(brush.colour);
      logBrush.lbHatch = brush.kind == BrushHatchBDiag ? HS_BDIAGONAL : 0;
      found = brushes_.emplace(key, CreateBrushIndirect(&logBrush)).first;
    }
    SelectObject(dc_, found->second);
  }

  void SelectPen(const Pen& pen) override {
    if (pen.kind == PenNull) {
      SelectObject(dc_, GetStockObject(NULL_PEN));
      return;
    }
    // Widths below 1 become 1 before the key is built, so widths 0 and 1 share one pen. Width 3
    // with colour 0x0000FF gives the key 0x3000000FF.
    int width = pen.width < 1 ? 1 : pen.width;
    uint64_t key = (static_cast<uint64_t>(width) << 32) | pen.colour;
    auto found = pens_.find(key);
    if (found == pens_.end()) {
      // A geometric pen keeps its width in readers that ignore CreatePen's.
      LOGBRUSH logBrush{};
      logBrush.lbStyle = BS_SOLID;
      logBrush.lbColor = ToColorRef(pen.colour);
      HPEN handle = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                                 static_cast<DWORD>(width), &logBrush, 0, nullptr);
      found = pens_.emplace(key, handle).first;
    }
    SelectObject(dc_, found->second);
  }

  void SelectFont(const Font& font) override {
    // A missing face becomes Arial in the key as well as in the call below, so a null face and
    // "Arial" at one height share a font, for example under "Arial/12".
    std::string key = std::string(font.face ? font.face : "Arial") + "/" +
                      std::to_string(font.height);
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
      HFONT handle = CreateFontA(font.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                 ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                 font.face ? font.face : "Arial");
      found = fonts_.emplace(key, handle).first;
    }
    SelectObject(dc_, found->second);
    // TextHeight returns this requested height and measures nothing; before the first SelectFont
    // it is 0.
    fontHeight_ = font.height;
  }

  void SetTextAlign(int flags) override { ::SetTextAlign(dc_, static_cast<UINT>(flags)); }
  void SetTextColour(Colour colour) override { SetTextColor(dc_, ToColorRef(colour)); }
  void SetBackground(Colour colour, int opaque) override {
    SetBkColor(dc_, ToColorRef(colour));
    SetBkMode(dc_, opaque ? OPAQUE : TRANSPARENT);
  }

  void Polygon(const PointI* points, int count) override {
    if (count < 2) return;
    ::Polygon(dc_, Points(points, count), count);
  }
  void Polyline(const PointI* points, int count) override {
    if (count < 2) return;
    ::Polyline(dc_, Points(points, count), count);
  }
  void Rectangle(int left, int top, int right, int bottom) override {
    ::Rectangle(dc_, left, top, right, bottom);
  }
  void FillRect(int left, int top, int right, int bottom, const Brush& brush) override {
    // A rectangle without outline one pixel larger covers the same pixels as
    // a fill of (left, top, right, bottom); the selection is restored after.
    HGDIOBJ oldPen = SelectObject(dc_, GetStockObject(NULL_PEN));
    // The copy has to be taken before SelectBrush overwrites currentBrush_. Selecting it again
    // afterwards restores both the field and the context.
    Brush previous = currentBrush_;
    SelectBrush(brush);
    ::Rectangle(dc_, left, top, right + 1, bottom + 1);
    SelectBrush(previous);
    SelectObject(dc_, oldPen);
  }
  void MoveTo(int x, int y) override { MoveToEx(dc_, x, y, nullptr); }
  void LineTo(int x, int y) override { ::LineTo(dc_, x, y); }
  void TextOut(int x, int y, const char* text) override {
    if (!text) return;
    TextOutA(dc_, x, y, text, static_cast<INT>(std::strlen(text)));
  }
  int TextHeight() override { return fontHeight_; }

 private:
  // libEMF takes its own POINT type; PointI has the same members.
  const POINT* Points(const PointI* points, int count) {
    // The buffer is reused, so the returned pointer is good only until the next call of Points.
    points_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) points_[static_cast<size_t>(i)] = {points[i].x, points[i].y};
    return points_.data();
  }

  FILE* file_;
  HDC dc_;
  std::map<uint64_t, HGDIOBJ> brushes_;
  std::map<uint64_t, HGDIOBJ> pens_;
  std::map<std::string, HGDIOBJ> fonts_;
  std::vector<POINT> points_;
  // A FillRect before any SelectBrush therefore leaves the null brush selected.
  Brush currentBrush_{BrushNull, 0};
  int fontHeight_ = 0;
};

MetafileReference MetafileReferenceDevice() {
  return {kRefWidthMm, kRefHeightMm, kRefWidthPx, kRefHeightPx};
}

MetafileFrame MetafileFrameOf(int left, int top, int right, int bottom,
                              const MetafileReference& r) {
  // Multiplying before dividing keeps the precision: 1024 pixels give 1024 * 320 * 100 / 1024 =
  // 32000, or 320 mm, and one pixel gives 31 (31.25 truncated). The product must fit an int, which
  // at 320 mm holds up to 67108 pixels.
  return {left * r.horzSize * 100 / r.horzRes, top * r.vertSize * 100 / r.vertRes,
          right * r.horzSize * 100 / r.horzRes, bottom * r.vertSize * 100 / r.vertRes};
}

MetafileSurface* CreateMetafileSurface(const char* path, const MetafileFrame& frame) {
  if (!path) return nullptr;
  // Binary mode matters: text mode on Windows would insert a byte before each 0x0A in the records.
  FILE* file = std::fopen(path, "wb");
  if (!file) return nullptr;
  RECT rect{frame.left, frame.top, frame.right, frame.bottom};
  HDC dc = 0;
  try {
    dc = CreateEnhMetaFileWithFILEA(0, file, &rect, nullptr);
  } catch (...) {
    dc = 0;
  }
  if (!dc) {
    std::fclose(file);
    return nullptr;
  }
  // From here the surface is responsible for the file and the context, and the caller must hand it
  // to CloseMetafileSurface.
  return new MetafileSurface(file, dc);
}

// The pointer must not be null, so check the result of CreateMetafileSurface first.
DrawSurface& MetafileDrawSurface(MetafileSurface* metafile) { return *metafile; }

int CloseMetafileSurface(MetafileSurface* metafile) {
  // A surface that was never created counts as not written. After a real close, the pointer and
  // any DrawSurface reference taken from it are dead.
  if (!metafile) return 0;
  int written = metafile->Close();
  delete metafile;
  return written;
}
