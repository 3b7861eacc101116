#include "ensemble/charts.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <future>
#include <thread>
#include <vector>

#include "export/svg.h"
#include "platform/msgbox.h"
#include "platform/picture.h"

namespace {

constexpr Colour kBlack = MakeRgb(0, 0, 0);
constexpr Colour kGrid = MakeRgb(215, 215, 215);
constexpr Colour kPositive = MakeRgb(38, 110, 180);  // a correlation above 0
constexpr Colour kNegative = MakeRgb(214, 96, 38);   // below 0
constexpr Font kTitleFont{"Arial", 20};
constexpr Font kLabelFont{"Arial", 15};

void Text(DrawSurface& s, int x, int y, int align, const Font& font, const std::string& text) {
  s.SelectFont(font);
  s.SetTextAlign(align);
  s.SetTextColour(kBlack);
  s.SetBackground(MakeRgb(255, 255, 255), 0);
  s.TextOut(x, y, text.c_str());
}

void Line(DrawSurface& s, int x0, int y0, int x1, int y1, Colour colour) {
  s.SelectPen(Pen{PenSolid, 1, colour});
  s.MoveTo(x0, y0);
  s.LineTo(x1, y1);
}

std::string TickText(double v, double step) {
  char text[32];
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  std::snprintf(text, sizeof text, "%.*f", decimals, std::abs(v) < step * 1e-6 ? 0.0 : v);
  return text;
}

int Scale(double v, double lo, double hi, int a, int b) {
  return static_cast<int>(std::lround(a + (v - lo) / (hi - lo) * (b - a)));
}

}  // namespace

std::vector<double> NiceTicks(double lo, double hi, int count) {
  std::vector<double> ticks;
  if (!(hi > lo) || count < 1) return ticks;
  const double raw = (hi - lo) / count;
  const int exponent = static_cast<int>(std::floor(std::log10(raw)));
  const double magnitude = std::pow(10.0, exponent);
  double mantissa = 10;
  for (double m : {1.0, 2.0, 5.0})
    if (m * magnitude >= raw) {
      mantissa = m;
      break;
    }
  // k * mantissa is a whole number, so that each tick is one rounding away
  // from its decimal value (0.6, not 0.6000000000000001).
  const double step = mantissa * magnitude;
  const double scale = std::pow(10.0, std::abs(exponent));
  for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; k += 1)
    ticks.push_back(exponent < 0 ? k * mantissa / scale : k * mantissa * scale);
  return ticks;
}

int TornadoHeight(int bars) { return 150 + 34 * std::max(bars, 1); }

void DrawTornadoChart(DrawSurface& s, int width, int height, const std::string& title,
                      std::vector<TornadoBar> bars) {
  s.FillRect(0, 0, width, height, kWhiteBrush);
  std::stable_sort(bars.begin(), bars.end(), [](const TornadoBar& a, const TornadoBar& b) {
    const double x = std::isnan(a.value) ? -1 : std::abs(a.value);
    const double y = std::isnan(b.value) ? -1 : std::abs(b.value);
    return x > y;
  });
  const int left = 260, right = width - 50, top = 60, row = 34;
  const int bottom = top + row * static_cast<int>(std::max<size_t>(bars.size(), 1));
  Text(s, width / 2, 16, AlignCentre | AlignTop, kTitleFont, title);
  for (double t : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
    const int x = Scale(t, -1, 1, left, right);
    Line(s, x, top, x, bottom, t == 0.0 ? kBlack : kGrid);
    Line(s, x, bottom, x, bottom + 6, kBlack);
    Text(s, x, bottom + 9, AlignCentre | AlignTop, kLabelFont, TickText(t, 0.5));
  }
  Line(s, left, bottom, right + 1, bottom, kBlack);
  Text(s, (left + right) / 2, bottom + 34, AlignCentre | AlignTop, kLabelFont,
       "Spearman rank correlation (dimensionless, -1 to 1)");
  const int zero = Scale(0, -1, 1, left, right);
  for (size_t k = 0; k < bars.size(); ++k) {
    const int y = top + row * static_cast<int>(k);
    const int mid = y + row / 2;
    Text(s, left - 12, mid + 6, AlignRight | AlignBaseline, kLabelFont, bars[k].label);
    if (std::isnan(bars[k].value)) {
      Text(s, zero + 8, mid + 6, AlignLeft | AlignBaseline, kLabelFont, "n/a (constant)");
      continue;
    }
    const int x = Scale(bars[k].value, -1, 1, left, right);
    const Brush fill{BrushSolid, bars[k].value >= 0 ? kPositive : kNegative};
    s.FillRect(std::min(x, zero), y + 6, std::max(x, zero) + 1, y + row - 6, fill);
    char value[16];
    std::snprintf(value, sizeof value, "%+.2f", bars[k].value);
    if (bars[k].value >= 0)
      Text(s, x + 6, mid + 6, AlignLeft | AlignBaseline, kLabelFont, value);
    else
      Text(s, x - 6, mid + 6, AlignRight | AlignBaseline, kLabelFont, value);
  }
}

void DrawScatterPlot(DrawSurface& s, int width, int height, const std::string& title,
                     const std::string& xTitle, const std::string& yTitle, const std::vector<double>& x,
                     const std::vector<double>& y) {
  s.FillRect(0, 0, width, height, kWhiteBrush);
  const int left = 110, right = width - 40, top = 80, bottom = height - 80;
  Text(s, width / 2, 14, AlignCentre | AlignTop, kTitleFont, title);
  Text(s, left - 60, top - 30, AlignLeft | AlignTop, kLabelFont, yTitle);
  Text(s, (left + right) / 2, bottom + 40, AlignCentre | AlignTop, kLabelFont, xTitle);

  double xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
  for (size_t i = 0; i < x.size(); ++i) {
    xlo = std::min(xlo, x[i]), xhi = std::max(xhi, x[i]);
    ylo = std::min(ylo, y[i]), yhi = std::max(yhi, y[i]);
  }
  if (x.empty()) xlo = 0, xhi = 1, ylo = 0, yhi = 1;
  // A margin of 5 % of the range (or of the value when all are equal).
  auto widen = [](double& lo, double& hi) {
    double pad = (hi - lo) * 0.05;
    if (!(pad > 0)) pad = std::max(std::abs(lo) * 0.05, 1e-9);
    lo -= pad, hi += pad;
  };
  widen(xlo, xhi);
  widen(ylo, yhi);

  const std::vector<double> xticks = NiceTicks(xlo, xhi, 6), yticks = NiceTicks(ylo, yhi, 6);
  const double xstep = xticks.size() > 1 ? xticks[1] - xticks[0] : 1;
  const double ystep = yticks.size() > 1 ? yticks[1] - yticks[0] : 1;
  for (double t : xticks) {
    const int px = Scale(t, xlo, xhi, left, right);
    Line(s, px, top, px, bottom, kGrid);
    Line(s, px, bottom, px, bottom + 6, kBlack);
    Text(s, px, bottom + 9, AlignCentre | AlignTop, kLabelFont, TickText(t, xstep));
  }
  for (double t : yticks) {
    const int py = Scale(t, ylo, yhi, bottom, top);
    Line(s, left, py, right, py, kGrid);
    Line(s, left - 6, py, left, py, kBlack);
    Text(s, left - 10, py + 5, AlignRight | AlignBaseline, kLabelFont, TickText(t, ystep));
  }
  s.SelectBrush(kNullBrush);
  s.SelectPen(kBlackPen);
  s.Rectangle(left, top, right + 1, bottom + 1);
  s.SelectPen(Pen{PenSolid, 1, kPositive});
  s.SelectBrush(Brush{BrushSolid, kPositive});
  for (size_t i = 0; i < x.size(); ++i) {
    const int px = Scale(x[i], xlo, xhi, left, right), py = Scale(y[i], ylo, yhi, bottom, top);
    const PointI diamond[4] = {{px, py - 4}, {px + 4, py}, {px, py + 4}, {px - 4, py}};
    s.Polygon(diamond, 4);
  }
}

namespace {

int SaveChartPng(const ChartJob& job, PictureSurface* picture) {
  const std::string png = job.path + ".png";
  int ok = picture != nullptr;
  if (picture) {
    job.draw(*picture, job.context);
    picture->Flush();
    ok = picture->SaveImage(png.c_str());
    delete picture;
  }
  if (!ok) {
    const std::string text = "Cannot write the picture " + png;
    ShowMessageBox(nullptr, text.c_str(), "WARNING", MbOk | MbIconError);
  }
  return ok;
}

int SaveChartSvg(const ChartJob& job) {
  const std::string svg = job.path + ".svg";
  SvgSurface* vector = CreateSvgSurface(svg.c_str(), job.width, job.height);
  if (vector) job.draw(SvgDrawSurface(vector), job.context);
  if (!vector || !CloseSvgSurface(vector)) {
    const std::string text = "Cannot write the picture " + svg;
    ShowMessageBox(nullptr, text.c_str(), "WARNING", MbOk | MbIconError);
    return 0;
  }
  return 1;
}

}  // namespace

namespace {

// A thread kept for one chart's PNG, with a blank picture of its size. Qt
// keeps fonts per thread: a thread that has drawn the charts' texts once
// draws its chart without loading them again (several ms at the end).
struct PngThread {
  PictureSurface* picture = nullptr;
  std::promise<const ChartJob*> job;  // nullptr: none comes
  std::future<int> saved;
  std::thread thread;
};

std::vector<PngThread*> gPngThreads;  // made ahead by PrepareCharts

void DrawChartTexts(DrawSurface& s) {
  std::string glyphs;
  for (char c = ' '; c <= '~'; ++c) glyphs += c;
  for (const Font& font : {kTitleFont, kLabelFont}) Text(s, 0, 0, AlignLeft | AlignTop, font, glyphs);
}

// The charts' texts drawn on this thread, on a picture wide enough.
void LoadChartFonts() {
  if (PictureSurface* picture = CreatePictureSurface(1600, 64)) {
    DrawChartTexts(*picture);
    picture->Flush();
    delete picture;
  }
}

// Starts the thread for the picture; loadFonts: draw the texts first (ahead
// of the charts).
PngThread* StartPngThread(PictureSurface* picture, int loadFonts) {
  PngThread* t = new PngThread;
  t->picture = picture;
  std::packaged_task<int(std::future<const ChartJob*>)> task([picture, loadFonts](std::future<const ChartJob*> job) {
    if (loadFonts) LoadChartFonts();
    const ChartJob* chart = job.get();
    if (chart) return SaveChartPng(*chart, picture);
    delete picture;
    return 0;
  });
  t->saved = task.get_future();
  t->thread = std::thread(std::move(task), t->job.get_future());
  return t;
}

// A thread made ahead for a picture of this size, or nullptr.
PngThread* TakePngThread(int width, int height) {
  for (auto it = gPngThreads.begin(); it != gPngThreads.end(); ++it)
    if ((*it)->picture->Width() == width && (*it)->picture->Height() == height) {
      PngThread* t = *it;
      gPngThreads.erase(it);
      return t;
    }
  return nullptr;
}

}  // namespace

int SaveCharts(const std::vector<ChartJob>& jobs) {
  // Every picture on its own thread (the raster and the SVG surface keep no
  // shared state); the PNG's compression is most of the time. The raster
  // surfaces are made here when none was made ahead: the first one starts
  // the GUI application, which belongs to the main thread.
  std::vector<PngThread*> png;
  for (const ChartJob& job : jobs) {
    PngThread* t = TakePngThread(job.width, job.height);
    if (!t) t = StartPngThread(CreatePictureSurface(job.width, job.height), 0);
    png.push_back(t);
  }
  std::vector<int> ok(2 * jobs.size(), 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < jobs.size(); ++i) {
    png[i]->job.set_value(&jobs[i]);
    if (i + 1 < jobs.size()) threads.emplace_back([&, i] { ok[2 * i + 1] = SaveChartSvg(jobs[i]); });
    else ok[2 * i + 1] = SaveChartSvg(jobs[i]);
  }
  for (size_t i = 0; i < jobs.size(); ++i) {
    ok[2 * i] = png[i]->saved.get();
    png[i]->thread.join();
    delete png[i];
  }
  for (std::thread& t : threads) t.join();
  return std::all_of(ok.begin(), ok.end(), [](int v) { return v == 1; });
}

void PrepareCharts(const std::vector<std::pair<int, int>>& sizes) {
  // Sets the GUI application and the font database up, and loads the
  // charts' fonts and the glyphs of their texts, by drawing them on a
  // picture wide enough to hold them.
  LoadChartFonts();
  // The first PNG a process saves loads the image format plugins and binds
  // the PNG library: done here on a small picture in a temporary file.
  char path[] = "/tmp/tarnek-charts-XXXXXX.png";
  const int fd = mkstemps(path, 4);
  if (fd >= 0) {
    close(fd);
    if (PictureSurface* small = CreatePictureSurface(8, 8)) {
      small->FillRect(0, 0, 8, 8, kWhiteBrush);
      small->Flush();
      small->SaveImage(path);
      delete small;
    }
    unlink(path);
  }
  for (const auto& [width, height] : sizes)
    if (PictureSurface* blank = CreatePictureSurface(width, height)) gPngThreads.push_back(StartPngThread(blank, 1));
}
