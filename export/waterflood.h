// The water flood of the IMEX and the OPM Flow deck: the section cut out
// between the first and third well, the wells' perforation rule, and the
// fluid, rock-fluid, initial and well-control data. The data are kept in
// the IMEX deck's own notation (SI: kPa, m, days), which that deck writes
// as it stands; the OPM Flow deck reads them as numbers (FloodNumber) and
// converts them to its METRIC units.
#pragma once
#include <vector>

constexpr double kFloodDatum = 2500.0;      // m above the model's zero; depth = datum - elevation
constexpr double kFloodCellWidth = 50.0;    // m, the one cell across the section
constexpr double kPerfThickness = 0.1;      // m, a layer is perforated only if thicker,
constexpr double kPerfPorosity = 0.05;      // more porous (fraction)
constexpr double kPerfPermeability = 100.0;  // and more permeable (mD)
constexpr const char* kVerticalPermRatio = "0.1";  // PERMK = PERMI * this

// PVT rows as the IMEX table prints them: p (kPa), rs, bo, eg, viso (cP), visg.
constexpr const char* kFloodPvtRows[] = {
    "  101.0   0.178   1.062     1.1     1.04     0.0080",
    " 1480.3   16.1    1.15     14.7     0.975    0.0096",
    " 3548.7   32.0    1.207    28.4     0.91     0.0112",
    " 6996.1   66.1    1.295    55.7     0.83     0.0140",
    "13886.0   113.2   1.435   110.3     0.69     0.0189",
    "17338.4   138.0   1.5     137.6     0.64     0.0208",
    "20785.6   165.6   1.565   164.9     0.594    0.0228",
    "27680.3   226.1   1.695   219.5     0.51     0.0268",
    "34575.1   288.1   1.827   274.3     0.449    0.0309",
    "62154.2   531.3   2.36    461.3     0.203    0.0470",
};
// Water-oil relative permeability rows: Sw, krw, kro.
constexpr const char* kFloodSwtRows[] = {
    "0         0        1",           "0.1       0        0.985",
    "0.299     0        0.807",       "0.4       0.00043  0.567682069",
    "0.6       0.03399  0.05755528",  "0.745     0.136    0",
    "0.8       0.26090  0",           "1         1        0",
};
constexpr int kFloodPvtCount = static_cast<int>(sizeof kFloodPvtRows / sizeof kFloodPvtRows[0]);
constexpr int kFloodSwtCount = static_cast<int>(sizeof kFloodSwtRows / sizeof kFloodSwtRows[0]);

// Fluids.
constexpr const char* kOilDensity = "855";    // kg/m3
constexpr const char* kWaterDensity = "1014";
constexpr const char* kGasDensity = "1";
constexpr const char* kOilCompressibility = "1.2E-6";     // 1/kPa
constexpr const char* kOilViscositySlope = "4.6000E-5";   // cP/kPa
constexpr const char* kWaterFvf = "1.019";
constexpr const char* kWaterCompressibility = "2.0606E-6";  // 1/kPa
constexpr const char* kWaterRefPressure = "100";          // kPa
constexpr const char* kWaterViscosity = "0.5";            // cP
constexpr const char* kWaterViscositySlope = "1.1494E-5";  // cP/kPa
// Initial state: bubble point, the datum depth and its pressure, the water-oil contact.
constexpr const char* kBubblePoint = "5792";   // kPa
constexpr const char* kRefDepth = "2493";      // m
constexpr const char* kRefPressure = "24882.76";  // kPa
constexpr const char* kWaterOilContact = "2700";  // m
// Well controls: the producer's oil rate at most, its pressure at least,
// the oil rate and water cut that stop it; the injector's pressure at most.
constexpr const char* kProducerMaxOilRate = "75";     // m3/d
constexpr const char* kProducerMinBhp = "15000";      // kPa
constexpr const char* kProducerStopOilRate = "1.0";   // m3/d
constexpr const char* kProducerStopWaterCut = "0.1";
constexpr const char* kInjectorMaxBhp = "30000";      // kPa

// The report dates after the start on 1 Jan 1990.
struct FloodDate {
  int year, month, day;
};
constexpr FloodDate kFloodDates[] = {
    {1990, 1, 5},  {1990, 2, 1},  {1990, 4, 1},  {1990, 7, 1},   {1990, 10, 1},
    {1991, 1, 1},  {1991, 4, 1},  {1991, 7, 1},  {1991, 10, 1},  {1992, 1, 1},
    {1992, 4, 1},  {1992, 7, 1},  {1992, 10, 1}, {1992, 12, 19}, {1993, 1, 1},
    {1993, 4, 1},  {1993, 7, 1},  {1993, 10, 1}, {1994, 1, 1},   {1994, 4, 1},
    {1994, 7, 1},  {1994, 10, 1}, {1995, 1, 1},  {1995, 4, 1},   {1995, 7, 1},
    {1995, 10, 1}, {1996, 1, 1},  {1996, 4, 1},  {1996, 7, 1},   {1996, 10, 1},
    {1997, 1, 1},  {1997, 4, 1},  {1997, 7, 1},  {1998, 1, 1},   {1998, 7, 1},
    {1999, 1, 1},  {1999, 7, 1},  {2000, 1, 1},
};

// The value of a datum above, or field `column` of a table row.
double FloodNumber(const char* text, int column = 0);

// The section between the wells: columns w1 .. w3 (producer at w1, injector
// at w3), layer k = 1 .. layers is time step nframes - k (youngest on top).
struct FloodSection {
  int w1 = 0, w3 = 0;
  int ni = 0;      // columns, w3 - w1 + 1
  int layers = 0;  // nframes - 1
  std::vector<int> producerLayers, injectorLayers;  // perforated layers k, increasing
};

// The section of the wells in force. Expects 0 <= w1 <= w3 <= nx and a
// finished run; each deck checks that first in its own words.
FloodSection CutFloodSection();
int FrameOfLayer(int k);
// Depth below the datum of the corner between node column and its
// neighbour on time line f: the mean of the two nodes' elevations; a
// neighbour outside the grid is the column's own node.
double CornerDepth(int f, int column, int neighbour);
// 1 when the cell of time step f at node passes all three perforation thresholds.
int CellPerforable(int f, int node);
