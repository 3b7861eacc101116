// The .vtu's cell corners are the renderer's: every quadrilateral read back
// by VTK's reader, put through the view transform, lands on the corners of
// the polygon the renderer draws for the same cell in the corner-point grid.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkUnstructuredGrid.h>
#include <vtkXMLUnstructuredGridReader.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "display/colours.h"
#include "display/render.h"
#include "display/view.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "properties/properties.h"
#include "sectiondata/sectiondata.h"
#include "tests/support/null_surface.h"
#include "tests/support/recorder.h"

namespace {

// Keeps the corners of every polygon the renderer draws.
class PolygonRecorder : public NullSurface<> {
 public:
  std::vector<std::vector<PointI>> polygons;
  void Polygon(const PointI* points, int count) override { polygons.emplace_back(points, points + count); }
};

TEST(SectionCorners, VtuCornersAreTheRenderersCorners) {
  MessageBoxRecorder boxes;
  SetStartupModelDefaults();
  SetRunHooks(RunHooks{});
  SetPropertyPass(ComputeColumnsProperties);
  ASSERT_EQ(PrepareRun(), 1);
  SimulateRun();
  gView.picWidth = 1600;
  gView.picHeight = 900;
  SetViewWindowDefaults();
  SetViewModelDefaults();
  CreateDrawingResources();
  gView.layout = PlotLayout::Normal;
  gView.gridDisplay = GridDisplay::Cornerpoints;
  gView.elevBottom = -60;  // the whole section in the picture
  PolygonRecorder drawn;
  RenderSectionLocked(drawn);
  const int first = gView.firstNode, cells = gView.lastNode - gView.firstNode;
  ASSERT_EQ(drawn.polygons.size(), static_cast<size_t>((gParams.nframes - 1) * cells));

  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tarnek-corners-" + std::to_string(getpid()) + ".vtu");
  ASSERT_EQ(WriteSectionVtk(path.c_str()), 1);
  vtkNew<vtkXMLUnstructuredGridReader> reader;
  reader->SetFileName(path.c_str());
  reader->Update();
  std::filesystem::remove(path);
  vtkUnstructuredGrid* grid = reader->GetOutput();
  vtkDataArray* layers = grid->GetCellData()->GetArray("layer");
  vtkDataArray* nodes = grid->GetCellData()->GetArray("node");
  ASSERT_TRUE(layers && nodes);
  ASSERT_GT(grid->GetNumberOfCells(), 10000);

  int compared = 0;
  vtkNew<vtkIdList> ids;
  for (vtkIdType c = 0; c < grid->GetNumberOfCells(); ++c) {
    const int i = static_cast<int>(layers->GetTuple1(c)), j = static_cast<int>(nodes->GetTuple1(c));
    if (j < first || j >= first + cells) continue;  // node nx lies outside the drawn window
    const std::vector<PointI>& polygon = drawn.polygons[static_cast<size_t>((i - 1) * cells + (j - first))];
    grid->GetCellPoints(c, ids);
    ASSERT_EQ(ids->GetNumberOfIds(), 4);
    for (int k = 0; k < 4; ++k) {
      double p[3];
      grid->GetPoint(ids->GetId(k), p);
      ASSERT_EQ(NodeToX(p[0] / gParams.dx), polygon[static_cast<size_t>(k)].x) << "cell " << i << ", " << j;
      ASSERT_EQ(ElevationToY(p[2]), polygon[static_cast<size_t>(k)].y) << "cell " << i << ", " << j;
      ASSERT_EQ(p[1], 0.0);
    }
    ++compared;
  }
  EXPECT_GT(compared, 10000);
  EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace
