/*
 * Reads numbers out of the deck's text data and maps the model's wells, layers and depths onto the
 * flood section, with CutFloodSection testing both wells' cells layer by layer.
 */
#include "export/waterflood.h"

#include <cstdlib>

#include "model/parameters.h"
#include "model/state.h"

// Each strtod resumes where the last stopped, so column 2 of "0.6 0.03399 0.05755528" gives
// 0.05755528.
double FloodNumber(const char* text, int column) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  for (int c = 0; c < column; ++c) value = std::strtod(end, &end);
  return value;
}

// With nframes 10, layer 1 is frame 9 and layer 9 is frame 1.
int FrameOfLayer(int k) { return gParams.nframes - k; }

double CornerDepth(int f, int column, int neighbour) {
  if (neighbour < 0 || neighbour > gParams.nx) neighbour = column;
  return kFloodDatum - (gStratFrame[f][column] + gStratFrame[f][neighbour]) * 0.5;
}

int CellPerforable(int f, int node) {
  return gErosionThickness[f][node] > kPerfThickness && gPoro[f][node] > kPerfPorosity &&
         gPerm[f][node] > kPerfPermeability;
}

FloodSection CutFloodSection() {
  FloodSection s;
  s.w1 = gParams.wellpositions[0];
  s.w3 = gParams.wellpositions[2];
  s.ni = s.w3 - s.w1 + 1;
  s.layers = gParams.nframes - 1;
  for (int k = 1; k <= s.layers; ++k) {
    if (CellPerforable(FrameOfLayer(k), s.w1)) s.producerLayers.push_back(k);
    if (CellPerforable(FrameOfLayer(k), s.w3)) s.injectorLayers.push_back(k);
  }
  return s;
}
