// The VTK unstructured grid (.vtu, appended raw binary) of the finished
// section for ParaView: one quadrilateral per non-empty cell at the corner
// points of the renderer's corner-point grid, in true metres (x along the
// section, z up, y = 0), with the cell's properties as cell data. The VTK
// library writes the file; its headers stay in this file.
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDoubleArray.h>
#include <vtkErrorCode.h>
#include <vtkIdTypeArray.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnstructuredGrid.h>
#include <vtkXMLUnstructuredGridWriter.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "display/cornerpoints.h"
#include "files/atomicsave.h"
#include "model/parameters.h"
#include "model/state.h"
#include "properties/properties.h"
#include "sectiondata/report.h"
#include "sectiondata/sectiondata.h"

namespace {

constexpr const char* kWhat = "VTK file";

template <typename Array>
Array* AddCellArray(vtkUnstructuredGrid* grid, const char* name) {
  vtkNew<Array> array;
  array->SetName(name);
  grid->GetCellData()->AddArray(array);
  return array;
}

// Point of corner k of time line f, created the first time a cell needs it;
// row holds the ids of time line f's corners (-1 not yet made).
vtkIdType CornerPoint(vtkPoints* points, std::vector<vtkIdType>& row, int f, int k) {
  vtkIdType& id = row[static_cast<size_t>(k)];
  if (id < 0) {
    const double x = (k - 0.5) * gParams.dx;
    id = points->InsertNextPoint(x, 0.0, CornerElevation(gStratFrame[f], k, gParams.nx));
  }
  return id;
}

void BuildGrid(vtkUnstructuredGrid* grid) {
  const int nx = gParams.nx, frames = gParams.nframes;
  const double lastTime = static_cast<double>(frames - 1) * gParams.dt;
  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  vtkNew<vtkIdTypeArray> offsets, connectivity;
  offsets->InsertNextValue(0);
  auto* facies = AddCellArray<vtkUnsignedCharArray>(grid, "facies");
  auto* median = AddCellArray<vtkDoubleArray>(grid, "median");
  auto* sorting = AddCellArray<vtkDoubleArray>(grid, "sorting");
  auto* porosity = AddCellArray<vtkDoubleArray>(grid, "porosity");
  auto* permeability = AddCellArray<vtkDoubleArray>(grid, "permeability");
  auto* layer = AddCellArray<vtkIntArray>(grid, "layer");
  auto* node = AddCellArray<vtkIntArray>(grid, "node");
  auto* age = AddCellArray<vtkDoubleArray>(grid, "age");

  std::vector<vtkIdType> below(static_cast<size_t>(nx + 2), -1), above(below);
  for (int i = 1; i < frames; ++i) {
    above.assign(above.size(), -1);
    for (int j = 0; j <= nx; ++j) {
      if (CellIsEmpty(i, j)) continue;
      // Lower left, lower right, upper right, upper left, as the renderer.
      const vtkIdType quad[4] = {CornerPoint(points, below, i - 1, j), CornerPoint(points, below, i - 1, j + 1),
                                 CornerPoint(points, above, i, j + 1), CornerPoint(points, above, i, j)};
      for (vtkIdType id : quad) connectivity->InsertNextValue(id);
      offsets->InsertNextValue(connectivity->GetNumberOfTuples());
      facies->InsertNextValue(gFacies[i][j]);
      median->InsertNextValue(gMedian[i][j]);
      sorting->InsertNextValue(gSorting[i][j]);
      porosity->InsertNextValue(gPoro[i][j]);
      permeability->InsertNextValue(gPerm[i][j]);
      layer->InsertNextValue(i);
      node->InsertNextValue(j);
      age->InsertNextValue(lastTime - static_cast<double>(i) * gParams.dt);
    }
    below.swap(above);
  }
  vtkNew<vtkCellArray> cells;
  cells->SetData(offsets, connectivity);
  grid->SetPoints(points);
  grid->SetCells(VTK_QUAD, cells);
}

}  // namespace

int WriteSectionVtk(const char* path) {
  AtomicSave save;
  if (!BeginSectionSave(save, kWhat, path)) return 0;
  vtkNew<vtkUnstructuredGrid> grid;
  BuildGrid(grid);
  vtkNew<vtkXMLUnstructuredGridWriter> writer;
  writer->SetFileName(AtomicSaveWritePath(save));
  writer->SetInputData(grid);
  writer->SetDataModeToAppended();
  writer->EncodeAppendedDataOff();
  writer->SetHeaderTypeToUInt64();
  writer->SetCompressorTypeToZLib();
  // VTK's own error text would go to stderr; the box below says it once.
  const int warnings = vtkObject::GetGlobalWarningDisplay();
  vtkObject::GlobalWarningDisplayOff();
  errno = 0;
  const int written = writer->Write();
  const int savedErrno = errno;
  vtkObject::SetGlobalWarningDisplay(warnings);
  if (!written || writer->GetErrorCode() != vtkErrorCode::NoError) {
    AbortAtomicSave(save);
    const unsigned long code = writer->GetErrorCode();
    std::string reason = code == vtkErrorCode::OutOfDiskSpaceError ? std::strerror(ENOSPC)
                         : savedErrno                              ? std::strerror(savedErrno)
                         : code != vtkErrorCode::NoError           ? vtkErrorCode::GetStringFromErrorCode(code)
                                                                   : "the VTK writer failed";
    ReportSectionWriteFailure(kWhat, path, reason.c_str());
    return 0;
  }
  return CommitSectionSave(save, kWhat, path);
}
