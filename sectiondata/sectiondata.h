// The whole finished section as data: a NetCDF-4 file (CF conventions) for
// Python's xarray and the like, and a VTK unstructured grid (.vtu) for
// ParaView. Both read the model and property arrays of the last run in place.
#pragma once
#include "platform/window.h"

// The "Export Section Data..." command: refusal without a finished run, the
// save dialog (NetCDF or VTK), then the file of the chosen type.
void ExportSectionData(WindowHandle owner);

// Each writes path through a temporary beside it and replaces the file only
// when the whole write succeeded: 1, else 0 after one box saying why (the
// file that was at path is then unchanged).
int WriteSectionNetcdf(const char* path);
int WriteSectionVtk(const char* path);

// 1 when the model holds a section to write (a finished or stopped run with
// at least one layer), else 0 after the box saying so.
int SectionDataAvailable();
