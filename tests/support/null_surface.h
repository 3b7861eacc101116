// Test support: a drawing surface that ignores every call, for recorders
// that override only the calls they keep. Characters are 14 pixels high.
// Surface is DrawSurface or PictureSurface (whose picture calls the
// recorder still gives).
#pragma once
#include "platform/surface.h"

template <typename Surface = DrawSurface>
class NullSurface : public Surface {
 public:
  void SelectBrush(const Brush&) override {}
  void SelectPen(const Pen&) override {}
  void SelectFont(const Font&) override {}
  void SetTextAlign(int) override {}
  void SetTextColour(Colour) override {}
  void SetBackground(Colour, int) override {}
  void Polygon(const PointI*, int) override {}
  void Polyline(const PointI*, int) override {}
  void Rectangle(int, int, int, int) override {}
  void FillRect(int, int, int, int, const Brush&) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void TextOut(int, int, const char*) override {}
  int TextHeight() override { return 14; }
};
