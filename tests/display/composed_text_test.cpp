// Opaque texts ending in a number are composed from their pieces' pictures
// rather than drawn through QPainter; the picture must be the one QPainter
// draws, pixel for pixel. Each case draws a series of texts at random places
// (partly outside the picture too) over coloured stripes, which would show
// any ink Qt blends outside the text's box, on a fast picture and on the
// reference picture that always draws through QPainter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "platform/picture.h"
#include "platform/qt/picture_qt.h"

namespace {

constexpr int kWidth = 220, kHeight = 70;

// A text of the case from a random number.
using TextOf = std::string (*)(std::mt19937& random);

std::string Printed(const char* format, long value) {
  char text[96];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Caption(std::mt19937& random) {
  // As in a run: times in steps, now and then a jump to more digits.
  static long clock = 0;
  clock = random() % 8 == 0 ? static_cast<long>(random() % 999999999) : clock + 5000;
  return Printed("Time passed: %9ld ", clock);
}
std::string ShortNumbers(std::mt19937& random) {
  return Printed("Time passed: %ld", static_cast<long>(random() % 2000) - 1000);
}
std::string Decimals(std::mt19937& random) {
  const long v = static_cast<long>(random() % 200000) - 100000;
  return Printed("Vy To: %+ld.5 -", v);
}
std::string Stems(std::mt19937& random) {
  static const char* const kStems[] = {"AVA", "Level", "f", "x", "LT", "WAVE "};
  return std::string(kStems[random() % 6]) + Printed("%ld", static_cast<long>(random() % 100000));
}
std::string NumberOnly(std::mt19937& random) { return Printed("%ld", static_cast<long>(random() % 100000)); }

struct Case {
  const char* name;
  Font font;
  int align;
  Colour ink, paper;
  TextOf text;
  bool composes;  // the live plot's caption: composition must take place
};

const Case kCases[] = {
    {"live-plot caption", {"Arial", 18}, AlignCentre | AlignTop, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255), Caption,
     true},
    {"small font, baseline", {"Arial", 12}, AlignLeft | AlignBaseline, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255),
     ShortNumbers, false},
    {"large font, right, bottom", {"Arial", 33}, AlignRight | AlignBottom, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255),
     Caption, false},
    {"tiny font", {"Arial", 7}, AlignCentre | AlignTop, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255), Caption, false},
    {"kerned stems and signs", {"Arial", 20}, AlignLeft | AlignTop, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255), Decimals,
     false},
    {"blue on yellow", {"Arial", 18}, AlignCentre | AlignTop, MakeRgb(0, 0, 255), MakeRgb(255, 255, 0), Stems, false},
    {"serif face", {"Liberation Serif", 16}, AlignCentre | AlignBaseline, MakeRgb(90, 0, 0), MakeRgb(255, 255, 255),
     Stems, false},
    {"monospace face", {"DejaVu Sans Mono", 15}, AlignLeft | AlignTop, MakeRgb(0, 0, 0), MakeRgb(230, 230, 230),
     Caption, false},
    {"numbers alone", {"Arial", 18}, AlignCentre | AlignTop, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255), NumberOnly,
     false},
};

void Stripes(PictureSurface& s, int shift) {
  for (int x = 0; x < kWidth; x += 3) {
    const int k = (x / 3 + shift) % 5;
    s.FillRect(x, 0, x + 3, kHeight, Brush{BrushSolid, MakeRgb(40 * k, 200 - 30 * k, 90 + 25 * k)});
  }
}

std::string FirstDifference(PictureSurface& a, PictureSurface& b) {
  a.Flush();
  b.Flush();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) {
        char where[96];
        std::snprintf(where, sizeof where, "pixel (%d, %d): %08x, Qt %08x", x, y, a.ScanLine(y)[x], b.ScanLine(y)[x]);
        return where;
      }
  return "";
}

TEST(ComposedText, DrawsWhatQtDraws) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PictureSurface> fast(CreatePictureSurface(kWidth, kHeight));
    std::unique_ptr<PictureSurface> reference(CreateQtPictureSurfaceWithReferenceFill(kWidth, kHeight));
    ASSERT_TRUE(fast && reference);
    std::mt19937 random(7);
    const uint64_t composedBefore = ComposedTextCount();
    constexpr int kTexts = 240;
    for (int t = 0; t < kTexts; ++t) {
      // Mostly the same place, as the live plot's caption; now and then
      // anywhere, half outside the picture included.
      int x = kWidth / 2, y = 10;
      if (t % 4 == 3) {
        x = static_cast<int>(random() % (kWidth + 160)) - 80;
        y = static_cast<int>(random() % (kHeight + 40)) - 20;
      }
      const std::string text = c.text(random);
      for (PictureSurface* s : {fast.get(), reference.get()}) {
        if (t % 10 == 0) Stripes(*s, t / 10);
        s->SelectFont(c.font);
        s->SetTextAlign(c.align);
        s->SetTextColour(c.ink);
        s->SetBackground(c.paper, 1);
        s->TextOut(x, y, text.c_str());
      }
      const std::string difference = FirstDifference(*fast, *reference);
      ASSERT_EQ(difference, "") << "after \"" << text << "\" at (" << x << ", " << y << ")";
    }
    if (c.composes) {
      EXPECT_GT(ComposedTextCount() - composedBefore, static_cast<uint64_t>(kTexts) * 3 / 4);
    }
  }
}

// A transparent text, and the first draw of a stem, go through QPainter.
TEST(ComposedText, OnlyOpaqueTextsOfAStemSeenBefore) {
  std::unique_ptr<PictureSurface> s(CreatePictureSurface(kWidth, kHeight));
  ASSERT_TRUE(s);
  s->SelectFont(Font{"Arial", 18});
  s->SetTextColour(MakeRgb(0, 0, 0));
  const struct {
    int opaque;
    const char* text;
    bool composed;
  } kSteps[] = {
      {1, "Depth 12", false},  // the font's first text gives its metrics
      {1, "Sand 1", false},    // a stem's first draw
      {1, "Sand 22", true},
      {0, "Sand 333", false},
      {1, "Sand", false},  // no number
      {1, "Sand 202", true},
  };
  for (const auto& step : kSteps) {
    const uint64_t before = ComposedTextCount();
    s->SetBackground(MakeRgb(255, 255, 255), step.opaque);
    s->TextOut(10, 10, step.text);
    EXPECT_EQ(ComposedTextCount() - before, step.composed ? 1u : 0u) << step.text;
  }
}

// Texts prepared in one font and colours draw nothing and leave the
// selected ones; then the prepared texts are composed from their first
// draw, one-off stems included, once the font has drawn its first text.
TEST(ComposedText, PreparedTextsDrawNothingThenCompose) {
  std::unique_ptr<PictureSurface> fast(CreatePictureSurface(kWidth, kHeight));
  std::unique_ptr<PictureSurface> reference(CreateQtPictureSurfaceWithReferenceFill(kWidth, kHeight));
  ASSERT_TRUE(fast && reference);
  const Font caption{"Arial", 18};
  const Colour black = MakeRgb(0, 0, 0), white = MakeRgb(255, 255, 255);
  for (PictureSurface* s : {fast.get(), reference.get()}) {
    Stripes(*s, 1);
    s->SelectFont(Font{"Arial", 12});
    s->SetTextAlign(AlignLeft | AlignTop);
    s->SetTextColour(MakeRgb(0, 0, 255));
    s->SetBackground(MakeRgb(255, 255, 0), 1);
  }
  for (const char* text : {"Time passed:     12345 ", "Depth 7", "Time passed:  90817263 ", "Sand"})
    fast->PrepareText(caption, black, white, text);
  ASSERT_EQ(FirstDifference(*fast, *reference), "") << "preparing drew";
  const struct {
    const Font* font;  // nullptr: the font selected before
    int opaque;
    const char* text;
    bool composed;
  } kSteps[] = {
      {nullptr, 1, "Sand 5", false},  // blue on yellow in the small font: not prepared
      {&caption, 1, "Label 3", false},  // the font's first text gives its metrics
      {&caption, 1, "Depth 7", true},   // a prepared stem, composed at its first draw
      {&caption, 1, "Time passed:     12345 ", true},
      {&caption, 1, "Time passed:        98 ", true},
      {&caption, 0, "Time passed:       407 ", false},
      {&caption, 1, "Time passed:  90817263 ", true},
  };
  for (const auto& step : kSteps) {
    const uint64_t before = ComposedTextCount();
    for (PictureSurface* s : {fast.get(), reference.get()}) {
      if (step.font) {
        s->SelectFont(*step.font);
        s->SetTextColour(black);
        s->SetBackground(white, step.opaque);
      }
      s->TextOut(30, 20, step.text);
    }
    EXPECT_EQ(ComposedTextCount() - before, step.composed ? 1u : 0u) << step.text;
    ASSERT_EQ(FirstDifference(*fast, *reference), "") << "after \"" << step.text << "\"";
  }
}

}  // namespace
