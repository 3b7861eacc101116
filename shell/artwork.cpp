// The program's pictures, drawn with QPainter. Every picture is made the
// same way on each call (fixed sizes, a fixed pseudo-random sequence for
// texture), so the dialogs look alike from run to run.
#include "shell/artwork.h"

#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdint>

#include "display/colours.h"

namespace {

// Sizes in pixels.
constexpr int kBarrierWidth = 107, kBarrierHeight = 150;
constexpr int kBeachWidth = 338, kBeachHeight = 225;
constexpr int kRainbowWidth = 64, kRainbowHeight = 100;
constexpr int kLogoWidth = 167, kLogoHeight = 55;
constexpr int kCursorSize = 32;

// Small deterministic generator for scattered texture (dunes, fields, waves).
struct Scatter {
  // The whole sequence follows from the starting value, and each Next() advances it, so adding or
  // removing one call shifts all the texture drawn after it in the same picture.
  uint32_t state;
  double Next() {  // 0 .. 1
    // Unsigned overflow wraps modulo 2^32. Dropping the low 8 bits leaves 24, so the result is at
    // least 0 and always below 1; casting Next() * 4.0 to int therefore gives 0 to 3, a valid
    // index into four colours.
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 16777216.0;
  }
};

QColor FromColour(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

QImage NewImage(int width, int height, const QColor& fill) {
  // A new QImage holds undefined pixels, so the fill must come before any painting. The format
  // carries alpha, which the logo, icon and cursors need for their transparent parts.
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  return image;
}

// ---- "regenboog": the colour scale -------------------------------------------
// Column x shows rainbow slot x * 185 / 63 of the display's colour rule, from
// violet (slot 0) on the left to orange-red on the right.

QImage DrawRainbow() {
  QImage image = NewImage(kRainbowWidth, kRainbowHeight, Qt::white);
  QPainter painter(&image);
  for (int x = 0; x < kRainbowWidth; ++x) {
    // Integer division spreads the 64 columns over slots 0 to 185: x = 31 gives 5735 / 63 = 91,
    // and the first argument below becomes 109 / 256 = 0.43. Dividing by the width less one makes
    // the last column reach slot 185 exactly.
    const int slot = x * 185 / (kRainbowWidth - 1);
    const Colour colour = HlsToRgb((200 - slot) / 256.0, 1.0, 0.5);
    painter.fillRect(x, 0, 1, kRainbowHeight, FromColour(colour));
  }
  return image;
}

// ---- "IDB_BARRIER": aerial view of a barrier island ---------------------------
// North is up; the mainland lies on the left, then the lagoon with its marsh
// islands, the barrier island cut by a tidal inlet, the surf and the sea.

// x of the lagoon's landward shore and of the island's two sides at row y.
double MainlandShore(double y) { return 24.0 + 5.0 * std::sin(y / 17.0) + 2.0 * std::sin(y / 5.3); }
// The amplitudes keep the three curves apart: the mainland shore stays at or below x = 31, this
// one between 55.5 and 64.5, and the front at or above 70.8. Larger amplitudes could make the
// curves cross and the bands between them fold over.
double IslandBack(double y) { return 60.0 + 3.0 * std::sin(y / 23.0 + 1.0) + 1.5 * std::sin(y / 7.0); }
double IslandFront(double y) { return 72.0 + 1.2 * std::sin(y / 31.0); }

// The gap in the sand, the bare strip in the vegetation, both deltas, the inlet water and the
// break in the surf are all placed from these two rows, so the inlet moves as a whole.
constexpr double kInletTop = 84.0, kInletBottom = 95.0;

// Runs down the left curve row by row, back up the right one, and closes the outline. Callers pass
// limits a whole number of rows apart, so the downward loop ends exactly on bottom. Limits of -1
// and height + 1 keep the antialiased ends outside the image.
QPainterPath BandPath(double (*left)(double), double (*right)(double), double top, double bottom) {
  QPainterPath path;
  path.moveTo(left(top), top);
  for (double y = top; y <= bottom; y += 1.0) path.lineTo(left(y), y);
  for (double y = bottom; y >= top; y -= 1.0) path.lineTo(right(y), y);
  path.closeSubpath();
  return path;
}

// A constant edge written as a function, because BandPath takes function pointers. It lies one
// pixel outside the image, as SeaEdge does on the right, so that no soft edge shows along the
// border.
double Left0(double) { return -1.0; }
double SeaEdge(double) { return kBarrierWidth + 1.0; }

void DrawMainland(QPainter& painter, Scatter& scatter) {
  painter.fillPath(BandPath(Left0, MainlandShore, -1, kBarrierHeight + 1), QColor(92, 122, 66));
  // Fields: small rectangles of varied greens and browns.
  for (int i = 0; i < 70; ++i) {
    // The row is drawn first because the shore, and with it the room for x, depends on it. A field
    // starts at least 6 pixels inland but can be almost 8 wide, so it may cross the shore; the
    // lagoon painted afterwards covers that part.
    const double y = scatter.Next() * kBarrierHeight;
    const double x = scatter.Next() * (MainlandShore(y) - 6.0);
    const int tone = static_cast<int>(scatter.Next() * 4.0);
    const QColor colours[4] = {QColor(120, 140, 70), QColor(150, 135, 85), QColor(75, 105, 55),
                               QColor(135, 155, 95)};
    painter.fillRect(QRectF(x, y, 3.0 + scatter.Next() * 5.0, 2.0 + scatter.Next() * 4.0),
                     colours[tone]);
  }
  // A road along the coast.
  QPainterPath road;
  road.moveTo(MainlandShore(0) - 7.0, 0);
  for (double y = 0; y <= kBarrierHeight; y += 2.0) road.lineTo(MainlandShore(y) - 7.0, y);
  painter.setPen(QPen(QColor(200, 195, 180), 1.0));
  painter.drawPath(road);
}

void DrawLagoon(QPainter& painter, Scatter& scatter) {
  QLinearGradient water(20, 0, 62, 0);
  water.setColorAt(0.0, QColor(104, 160, 150));
  water.setColorAt(1.0, QColor(70, 140, 160));
  painter.fillPath(BandPath(MainlandShore, IslandBack, -1, kBarrierHeight + 1), water);
  // Marsh islands near the mainland shore.
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 9; ++i) {
    // One island per 16 rows, shifted by less than 6, spreads them along the whole shore: the
    // centres start at row 8 or just below and the last lies above row 142.
    const double y = 8.0 + i * 16.0 + scatter.Next() * 6.0;
    const double x = MainlandShore(y) + 2.0 + scatter.Next() * 6.0;
    painter.setBrush(QColor(110, 135, 80));
    painter.drawEllipse(QPointF(x, y), 2.5 + scatter.Next() * 3.0, 4.0 + scatter.Next() * 4.0);
  }
  // Flood-tidal delta: pale sand lobes spreading into the lagoon from the inlet.
  const double inletY = (kInletTop + kInletBottom) / 2.0;
  QRadialGradient lobe(QPointF(IslandBack(inletY) - 2.0, inletY), 12.0);
  lobe.setColorAt(0.0, QColor(214, 206, 160));
  // The same colour with zero alpha lets the sand fade into the water without a change of tint.
  lobe.setColorAt(1.0, QColor(214, 206, 160, 0));
  painter.setBrush(lobe);
  painter.drawEllipse(QPointF(IslandBack(inletY) - 3.0, inletY), 10.0, 13.0);
  // Channels fanning out over the delta.
  painter.setPen(QPen(QColor(60, 128, 152), 1.2));
  painter.setBrush(Qt::NoBrush);
  for (double turn : {-9.0, 0.0, 8.0}) {
    QPainterPath channel;
    channel.moveTo(IslandBack(inletY), inletY);
    // The control point takes only 0.3 of the turn, so a channel leaves the inlet nearly straight
    // and bends later: for turn = -9 it is 2.7 rows up at the control point and 9 rows up at the
    // end.
    channel.quadTo(IslandBack(inletY) - 6.0, inletY + turn * 0.3, IslandBack(inletY) - 11.0, inletY + turn);
    painter.drawPath(channel);
  }
}

void DrawIsland(QPainter& painter, Scatter& scatter) {
  const QColor sand(228, 214, 168);
  // The sand is laid in two bands that leave the inlet's rows open; DrawSea later paints the inlet
  // water there.
  painter.fillPath(BandPath(IslandBack, IslandFront, -1, kInletTop), sand);
  painter.fillPath(BandPath(IslandBack, IslandFront, kInletBottom, kBarrierHeight + 1), sand);
  // Dune vegetation along the middle of the island, thinning seaward.
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 160; ++i) {
    const double y = scatter.Next() * kBarrierHeight;
    // Plants on or within 3 rows of the inlet are dropped after a single Next(), so moving the
    // inlet also changes where the remaining plants fall.
    if (y > kInletTop - 3.0 && y < kInletBottom + 3.0) continue;
    // A fraction of the island's width counted from the lagoon side. It stays below 0.65, so the
    // seaward third remains bare as beach: where the island is 12 pixels wide, the centres lie
    // less than 7.8 from its back.
    const double across = scatter.Next() * 0.65;
    const double x = IslandBack(y) + across * (IslandFront(y) - IslandBack(y));
    painter.setBrush(QColor(96 + static_cast<int>(scatter.Next() * 40.0), 128, 70));
    painter.drawEllipse(QPointF(x, y), 1.2, 1.6);
  }
  // A village on the island.
  painter.setBrush(QColor(170, 80, 60));
  // Three columns and two rows: i = 4 is column 1, row 1, at (64.5, 33).
  for (int i = 0; i < 6; ++i) painter.drawRect(QRectF(62.0 + (i % 3) * 2.5, 30.0 + (i / 3) * 3.0, 1.6, 1.6));
}

void DrawSea(QPainter& painter, Scatter& scatter) {
  QLinearGradient sea(70, 0, kBarrierWidth, 0);
  sea.setColorAt(0.0, QColor(70, 150, 175));
  sea.setColorAt(0.35, QColor(30, 95, 150));
  sea.setColorAt(1.0, QColor(18, 60, 120));
  // The sea fills every row seaward of the island front, the inlet's included, so it has to come
  // before the shoal, the inlet water and the breakers that lie on it.
  painter.fillPath(BandPath(IslandFront, SeaEdge, -1, kBarrierHeight + 1), sea);
  // Ebb-tidal delta off the inlet.
  const double inletY = (kInletTop + kInletBottom) / 2.0;
  QRadialGradient shoal(QPointF(IslandFront(inletY) + 5.0, inletY), 11.0);
  shoal.setColorAt(0.0, QColor(150, 190, 185, 200));
  shoal.setColorAt(1.0, QColor(150, 190, 185, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(shoal);
  painter.drawEllipse(QPointF(IslandFront(inletY) + 5.0, inletY), 9.0, 12.0);
  // Inlet water between the two rounded spit ends.
  QPainterPath inlet;
  // Both ends reach one pixel past the island's sides at the inlet's middle row, so the water
  // joins lagoon and sea. The curves make the opening funnel-shaped: 17 rows high at the lagoon
  // (81 to 98) and 9 at the sea (85 to 94).
  const double back = IslandBack(inletY) - 1.0, front = IslandFront(inletY) + 1.0;
  inlet.moveTo(back, kInletTop - 3.0);
  inlet.cubicTo(back + 6.0, kInletTop + 1.0, front - 4.0, kInletTop - 1.0, front, kInletTop + 1.0);
  inlet.lineTo(front, kInletBottom - 1.0);
  inlet.cubicTo(front - 4.0, kInletBottom + 1.0, back + 6.0, kInletBottom - 1.0, back, kInletBottom + 3.0);
  inlet.closeSubpath();
  painter.fillPath(inlet, QColor(70, 140, 160));
  // Breakers: white lines parallel to the shore, and scattered wave crests.
  painter.setBrush(Qt::NoBrush);
  for (int line = 0; line < 3; ++line) {
    // Each line further out is fainter: alpha 210, 150 and 90 at offsets of 1.5, 4 and 6.5 pixels
    // from the shore.
    painter.setPen(QPen(QColor(255, 255, 255, 210 - line * 60), 1.0));
    QPainterPath surf;
    const double offset = 1.5 + line * 2.5;
    surf.moveTo(IslandFront(0) + offset, 0);
    for (double y = 0; y <= kBarrierHeight; y += 2.0) {
      if (y > kInletTop - 1.0 && y < kInletBottom + 1.0) {
        // Moving without drawing breaks the line across the inlet, for rows 84 to 94 at this step
        // of 2. The last move ends 6 pixels further out, so the line resumes with a short slant
        // back to the shore at row 96.
        surf.moveTo(IslandFront(y) + offset + 6.0, y);
        continue;
      }
      surf.lineTo(IslandFront(y) + offset, y);
    }
    painter.drawPath(surf);
  }
  painter.setPen(QPen(QColor(200, 225, 240, 120), 0.8));
  for (int i = 0; i < 45; ++i) {
    const double y = scatter.Next() * kBarrierHeight;
    // Crests start 9 pixels off the shore, beyond the outermost breaker line at 6.5, and begin no
    // further right than the image's edge.
    const double x = IslandFront(y) + 9.0 + scatter.Next() * (kBarrierWidth - IslandFront(y) - 9.0);
    painter.drawLine(QPointF(x, y), QPointF(x + 0.6, y + 2.5));
  }
}

QImage DrawBarrierIsland() {
  QImage image = NewImage(kBarrierWidth, kBarrierHeight, Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // One generator is passed by reference through all four steps, so their order fixes the texture
  // as well as what covers what: each step paints over the edges of the one before.
  Scatter scatter{20020131u};
  DrawMainland(painter, scatter);
  DrawLagoon(painter, scatter);
  DrawIsland(painter, scatter);
  DrawSea(painter, scatter);
  return image;
}

// ---- "paasei": a beach scene ----------------------------------------------------
// Sky, sun, sea and sand, a striped parasol with a towel, a beach ball, a
// sandcastle and a painted egg half buried in the sand.

constexpr double kHorizon = 100.0;
// The water's edge is a curve hung from this row: it starts 6 rows below it at the left, ends on
// it at the right, and stays between the two.
constexpr double kShoreline = 146.0;

void DrawSkyAndSea(QPainter& painter, Scatter& scatter) {
  QLinearGradient sky(0, 0, 0, kHorizon);
  sky.setColorAt(0.0, QColor(60, 130, 210));
  sky.setColorAt(1.0, QColor(175, 215, 240));
  painter.fillRect(QRectF(0, 0, kBeachWidth, kHorizon), sky);
  QRadialGradient sun(QPointF(270, 34), 30);
  sun.setColorAt(0.0, QColor(255, 250, 210));
  // The disc stays bright out to 0.45 of the radius, 13.5 pixels, and from there fades to nothing
  // at 30, which gives the sun its glow.
  sun.setColorAt(0.45, QColor(255, 230, 120));
  sun.setColorAt(1.0, QColor(255, 230, 120, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(sun);
  painter.drawEllipse(QPointF(270, 34), 30, 30);
  painter.setBrush(QColor(255, 255, 255, 220));
  for (const QPointF& cloud : {QPointF(60, 30), QPointF(150, 18), QPointF(205, 52)}) {
    painter.drawEllipse(cloud, 22, 7);
    painter.drawEllipse(cloud + QPointF(12, -5), 14, 8);
    painter.drawEllipse(cloud + QPointF(-12, -3), 11, 6);
  }
  QLinearGradient sea(0, kHorizon, 0, kShoreline);
  sea.setColorAt(0.0, QColor(25, 90, 150));
  sea.setColorAt(1.0, QColor(70, 170, 190));
  painter.fillRect(QRectF(0, kHorizon, kBeachWidth, kShoreline - kHorizon + 4), sea);
  painter.setPen(QPen(QColor(255, 255, 255, 150), 1.0));
  for (int i = 0; i < 60; ++i) {
    const double y = kHorizon + 3.0 + scatter.Next() * (kShoreline - kHorizon - 8.0);
    const double x = scatter.Next() * kBeachWidth;
    // Ripples lengthen towards the viewer to suggest distance: 3.75 pixels at row 103, nearest the
    // horizon, and up to 13.25 at row 141, near the beach.
    const double length = 3.0 + (y - kHorizon) * 0.25;
    painter.drawLine(QPointF(x, y), QPointF(x + length, y));
  }
  // Sea gulls.
  painter.setPen(QPen(QColor(40, 40, 50), 1.2));
  painter.setBrush(Qt::NoBrush);
  for (const QPointF& gull : {QPointF(110, 45), QPointF(124, 38), QPointF(230, 70)}) {
    QPainterPath wings;
    wings.moveTo(gull + QPointF(-6, 0));
    // Each wing is one arc, and the two meet at the gull's own point, which forms the dip in the
    // middle.
    wings.quadTo(gull + QPointF(-3, -4), gull);
    wings.quadTo(gull + QPointF(3, -4), gull + QPointF(6, 0));
    painter.drawPath(wings);
  }
}

void DrawSand(QPainter& painter, Scatter& scatter) {
  QPainterPath beach;
  beach.moveTo(0, kShoreline + 6);
  beach.cubicTo(90, kShoreline - 4, 220, kShoreline + 12, kBeachWidth, kShoreline);
  beach.lineTo(kBeachWidth, kBeachHeight);
  beach.lineTo(0, kBeachHeight);
  beach.closeSubpath();
  QLinearGradient sand(0, kShoreline, 0, kBeachHeight);
  sand.setColorAt(0.0, QColor(222, 200, 150));
  sand.setColorAt(1.0, QColor(240, 222, 175));
  painter.fillPath(beach, sand);
  // Swash line of foam along the water's edge.
  painter.setPen(QPen(QColor(255, 255, 255, 200), 2.0));
  painter.setBrush(Qt::NoBrush);
  QPainterPath foam;
  foam.moveTo(0, kShoreline + 6);
  // This repeats the curve of the sand's upper edge; change both together, or the foam leaves the
  // water's edge.
  foam.cubicTo(90, kShoreline - 4, 220, kShoreline + 12, kBeachWidth, kShoreline);
  painter.drawPath(foam);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 220; ++i) {
    const double x = scatter.Next() * kBeachWidth;
    // The grains start 10 rows below the shoreline, and the sand's edge comes down no more than 6,
    // so they all land on sand.
    const double y = kShoreline + 10.0 + scatter.Next() * (kBeachHeight - kShoreline - 10.0);
    painter.setBrush(QColor(190, 165, 120, 120));
    painter.drawEllipse(QPointF(x, y), 0.7, 0.7);
  }
}

void DrawParasol(QPainter& painter) {
  // Towel under the parasol.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(60, 120, 200));
  painter.drawPolygon(QPolygonF({QPointF(70, 190), QPointF(140, 184), QPointF(150, 204), QPointF(76, 212)}));
  painter.setBrush(QColor(250, 250, 250));
  painter.drawPolygon(QPolygonF({QPointF(86, 189), QPointF(96, 188), QPointF(102, 210), QPointF(92, 211)}));
  // Pole, then the dome of the canopy in alternating segments, seen from the side.
  painter.setPen(QPen(QColor(120, 90, 60), 2.0));
  // The pole goes before the canopy, which then hides its upper part; only the tip above row 104
  // and the length below the dome show. Its foot stands on the towel.
  painter.drawLine(QPointF(96, 100), QPointF(100, 194));
  const QRectF dome(46, 104, 100, 44);
  const int segments = 6;
  painter.setPen(QPen(QColor(150, 30, 30), 0.8));
  for (int s = 0; s < segments; ++s) {
    painter.setBrush(s % 2 ? QColor(250, 250, 245) : QColor(220, 50, 50));
    // drawPie counts in sixteenths of a degree, anticlockwise from the right. Six segments of 480
    // units, 30 degrees each, fill only the upper half of the rectangle, so the canopy's flat
    // underside is at row 126. Segment s = 2 starts at 960, which is 60 degrees.
    painter.drawPie(dome, s * 180 * 16 / segments, 180 * 16 / segments);
  }
}

void DrawBeachThings(QPainter& painter) {
  // Beach ball.
  const QPointF ball(190, 190);
  painter.setPen(QPen(QColor(60, 60, 60), 0.8));
  const QColor panels[4] = {QColor(230, 40, 40), QColor(250, 250, 250), QColor(40, 110, 220),
                            QColor(250, 210, 40)};
  for (int p = 0; p < 4; ++p) {
    painter.setBrush(panels[p]);
    // Four quarter circles turned by 30 degrees so that the seams look tilted: p = 1 starts at
    // 1440 + 480 = 1920 sixteenths, or 120 degrees.
    painter.drawPie(QRectF(ball.x() - 11, ball.y() - 11, 22, 22), p * 90 * 16 + 30 * 16, 90 * 16);
  }
  // Sandcastle with a flag.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(205, 180, 125));
  // Wall and corner towers share one foot at row 198 (176 + 22 and 164 + 34), as does the door.
  // The middle tower overlaps the wall by 2 rows, so no gap shows between them.
  painter.drawRect(QRectF(240, 176, 44, 22));
  painter.drawRect(QRectF(236, 164, 12, 34));
  painter.drawRect(QRectF(276, 164, 12, 34));
  painter.drawRect(QRectF(255, 158, 14, 20));
  painter.setBrush(QColor(170, 145, 95));
  painter.drawRect(QRectF(257, 186, 10, 12));
  painter.setPen(QPen(QColor(90, 70, 50), 1.0));
  painter.drawLine(QPointF(262, 158), QPointF(262, 142));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(220, 50, 50));
  painter.drawPolygon(QPolygonF({QPointF(262, 142), QPointF(274, 146), QPointF(262, 150)}));
  // The painted egg, half in the sand.
  QLinearGradient shell(300, 196, 318, 196);
  shell.setColorAt(0.0, QColor(250, 120, 170));
  shell.setColorAt(1.0, QColor(200, 70, 140));
  painter.setBrush(shell);
  painter.drawEllipse(QRectF(300, 186, 16, 22));
  painter.setPen(QPen(QColor(255, 240, 120), 2.0));
  painter.drawLine(QPointF(301, 196), QPointF(315, 196));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(236, 216, 168));
  // The egg reaches row 208, and this sand-coloured patch hides it from row 204 down, so it has to
  // be drawn after the egg and its stripe.
  painter.drawRect(QRectF(296, 204, 26, 8));
}

QImage DrawBeach() {
  QImage image = NewImage(kBeachWidth, kBeachHeight, Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Only the first two steps draw from the generator, so the parasol and the things on the beach
  // can change without disturbing the waves and grains.
  Scatter scatter{338225u};
  DrawSkyAndSea(painter, scatter);
  DrawSand(painter, scatter);
  DrawParasol(painter);
  DrawBeachThings(painter);
  return image;
}

// ---- the barrier profile shared by the logo and the program icon ---------------
// A cross-section in a w x h box: sky, sea, and a sand body in coloured
// layers of the colour scale with a lagoon behind the barrier crest.

void DrawProfile(QPainter& painter, const QRectF& box, int layers) {
  const double w = box.width(), h = box.height();
  // Turns fractions of the box into pixels, with y downwards, so that one drawing serves every
  // size: in the logo's box, at(0.5, 0.4) is (30, 22.6).
  auto at = [&](double fx, double fy) { return QPointF(box.left() + fx * w, box.top() + fy * h); };
  painter.setPen(Qt::NoPen);
  QLinearGradient sky(box.topLeft(), box.bottomLeft());
  sky.setColorAt(0.0, QColor(150, 200, 240));
  sky.setColorAt(1.0, QColor(220, 238, 250));
  painter.fillRect(box, sky);
  painter.fillRect(QRectF(at(0.0, 0.52), at(1.0, 1.0)), QColor(40, 110, 175));
  // Every layer reaches down to the bottom of the box, so the highest must be painted first; each
  // lower one then covers all but a strip of it. With 6 layers the curve's middle point goes from
  // 0.30 of the height at k = 5 to 0.40 at k = 0.
  for (int k = layers - 1; k >= 0; --k) {
    const double lift = static_cast<double>(k) / layers;
    QPainterPath layer;
    layer.moveTo(at(0.0, 1.0));
    // Since lift is below 1, the left end stays under the water level at 0.52, which leaves a
    // strip of water behind the crest as the lagoon.
    layer.lineTo(at(0.0, 0.62 - 0.10 * lift));
    layer.cubicTo(at(0.20, 0.60 - 0.10 * lift), at(0.36, 0.34 - 0.16 * lift),
                  at(0.50, 0.40 - 0.12 * lift));
    layer.cubicTo(at(0.66, 0.50 - 0.10 * lift), at(0.82, 0.86 - 0.12 * lift),
                  at(1.0, 0.92 - 0.10 * lift));
    layer.lineTo(at(1.0, 1.0));
    layer.closeSubpath();
    // Spreads the layers over slots 40 to 180: with 6 layers, k = 2 gives 40 + 280 / 5 = 96. The
    // condition avoids a division by zero when there is a single layer.
    const int slot = 40 + k * 140 / (layers > 1 ? layers - 1 : 1);
    painter.setBrush(FromColour(HlsToRgb((200 - slot) / 256.0, 0.75, 0.55)));
    painter.drawPath(layer);
  }
  // The sea surface gets a line that grows with the box but never falls below one pixel: about 2
  // for the logo's height of 49, and 1 for a 16-pixel icon.
  painter.setPen(QPen(QColor(20, 60, 120), std::max(1.0, h / 24.0)));
  painter.drawLine(at(0.56, 0.52), at(1.0, 0.52));
}

QImage DrawLogo() {
  QImage image = NewImage(kLogoWidth, kLogoHeight, Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  frame.addRoundedRect(QRectF(1, 3, 58, 49), 6, 6);
  painter.setClipPath(frame);
  DrawProfile(painter, QRectF(1, 3, 58, 49), 6);
  // Clipping cuts the picture to the rounded corners, and must end before the frame is drawn, or
  // the outer half of its line would be cut away too.
  painter.setClipping(false);
  painter.setPen(QPen(QColor(20, 50, 100), 1.2));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(frame);
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setStyleHint(QFont::Serif);
  font.setBold(true);
  // The largest size up to 30 pixels at which the name fits beside the picture.
  const int room = kLogoWidth - 66;
  int size = 30;
  // The font keeps the last size tried, so if none fits the name is drawn at 11 pixels.
  for (; size > 10; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).horizontalAdvance(QStringLiteral("Tarnek")) <= room) break;
  }
  painter.setFont(font);
  painter.setPen(QColor(20, 50, 100));
  painter.drawText(QRectF(64, 0, kLogoWidth - 64, 40), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Tarnek"));
  // A wave under the name.
  QPainterPath wave;
  wave.moveTo(66, 46);
  // The wave swings 2.5 pixels about row 46 and repeats every 31 pixels or so, which gives about
  // three waves under the name.
  for (double x = 66; x <= kLogoWidth - 4; x += 1.0) wave.lineTo(x, 46 + 2.5 * std::sin((x - 66) / 5.0));
  painter.setPen(QPen(QColor(40, 110, 175), 2.0));
  painter.drawPath(wave);
  return image;
}

QImage DrawProgramIcon(int size) {
  QImage image = NewImage(size, size, Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double radius = size / 6.0;
  QPainterPath frame;
  // The half-pixel inset centres the one-pixel outline on pixel centres, so its straight sides
  // come out sharp and inside the image.
  frame.addRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), radius, radius);
  painter.setClipPath(frame);
  // A small icon gets 3 layers instead of 5, since at 16 pixels the strips would be too thin to
  // tell apart.
  DrawProfile(painter, QRectF(0, 0, size, size), size >= 32 ? 5 : 3);
  painter.setClipping(false);
  painter.setPen(QPen(QColor(20, 50, 100), 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(frame);
  return image;
}

// ---- zoom cursors -----------------------------------------------------------------
// A magnifier: lens centred at (11, 11), handle down to the lower right; a
// black outline around white so that it shows on any colour.

QImage DrawMagnifier(int plus) {
  QImage image = NewImage(kCursorSize, kCursorSize, Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(11.5, 11.5);
  // The handle is a wide black stroke under a narrower, slightly shorter white one, which leaves a
  // black rim of about 1.2 pixels. It comes before the lens so that the lens covers its upper end.
  painter.setPen(QPen(Qt::black, 5.0, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(18.0, 18.0), QPointF(28.0, 28.0));
  painter.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(18.5, 18.5), QPointF(27.5, 27.5));
  painter.setPen(QPen(Qt::black, 3.4));
  painter.setBrush(QColor(255, 255, 255, 235));
  painter.drawEllipse(centre, 8.0, 8.0);
  // The thin white ring runs along the middle of the black one, leaving about 1.1 pixels of black
  // on either side.
  painter.setPen(QPen(Qt::white, 1.2));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(centre, 8.0, 8.0);
  // The bars lie on whole pixels, so smoothing is switched off to keep them crisp.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRect(7, 11, 9, 2), Qt::black);
  if (plus) painter.fillRect(QRect(11, 7, 2, 9), Qt::black);
  return image;
}

}  // namespace

QPixmap MakeArtworkBitmap(const char* name) {
  // A null name becomes an empty one, which matches no picture and so ends in the null pixmap
  // below. Each call draws afresh, so a caller that needs a picture often should keep it.
  const QString wanted = QString::fromLatin1(name ? name : "");
  auto is = [&](const char* resource) {
    return wanted.compare(QLatin1String(resource), Qt::CaseInsensitive) == 0;
  };
  if (is("regenboog")) return QPixmap::fromImage(DrawRainbow());
  if (is("IDB_BARRIER")) return QPixmap::fromImage(DrawBarrierIsland());
  if (is("paasei")) return QPixmap::fromImage(DrawBeach());
  if (is("TARNEKLOGO")) return QPixmap::fromImage(DrawLogo());
  return QPixmap();
}

QCursor MakeZoomCursor(int resourceId) {
  // Pixel (11, 11) lies where the two bars cross, so zooming in acts at the middle of the lens.
  if (resourceId == kCursorZoomIn) return QCursor(QPixmap::fromImage(DrawMagnifier(1)), 11, 11);
  if (resourceId == kCursorZoomOut) return QCursor(QPixmap::fromImage(DrawMagnifier(0)), 0, 0);
  return QCursor(Qt::ArrowCursor);
}

QPixmap MakeProgramIconPixmap(int resourceId) {
  // Id 3 gives the 16-pixel icon, and any other id the 32-pixel one.
  return QPixmap::fromImage(DrawProgramIcon(resourceId == 3 ? 16 : 32));
}

QIcon MakeProgramIcon() {
  QIcon icon;
  // Both sizes go into the icon, so Qt can take the drawing made for a small size instead of
  // shrinking the large one.
  icon.addPixmap(MakeProgramIconPixmap(1));
  icon.addPixmap(MakeProgramIconPixmap(3));
  return icon;
}
