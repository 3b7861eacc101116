// The ensemble's pictures, drawn on any DrawSurface and saved as PNG (the
// raster picture surface) and SVG (the SVG writer) from the same drawing.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/surface.h"

struct TornadoBar {
  std::string label;  // parameter name with its unit
  double value;       // Spearman coefficient, NaN when undefined
};

// Bars sorted by size, largest on top; width x height pixels.
void DrawTornadoChart(DrawSurface& s, int width, int height, const std::string& title,
                      std::vector<TornadoBar> bars);
int TornadoHeight(int bars);

// y against x, one marker per member.
void DrawScatterPlot(DrawSurface& s, int width, int height, const std::string& title,
                     const std::string& xTitle, const std::string& yTitle, const std::vector<double>& x,
                     const std::vector<double>& y);

// A chart to save: drawn with draw into path.png and path.svg (path
// without extension).
struct ChartJob {
  std::string path;
  int width, height;
  void (*draw)(DrawSurface&, void*);
  void* context;
};
// Saves every job's two pictures at once. 1 when all were written, else 0
// after a box for each that failed.
int SaveCharts(const std::vector<ChartJob>& jobs);

// Readies the raster surface's setup and the charts' fonts ahead of the
// first chart (tens of milliseconds), and a blank picture of each size
// (width, height) given, for SaveCharts to draw a chart of that size on.
void PrepareCharts(const std::vector<std::pair<int, int>>& sizes = {});

// Tick positions for an axis over lo .. hi: steps of 1, 2 or 5 times a
// power of ten, about `count` of them.
std::vector<double> NiceTicks(double lo, double hi, int count);
