// The remembered names of the file dialogs, program-wide, each a buffer of
// kFileNameSize characters, empty at program start.
#pragma once
#include "platform/filedialog.h"

// Parameter-file and well-file dialogs: every one of them opens with the
// name last chosen in any of them.
extern char gFileName[kFileNameSize];
// IMEX dialog: set to "imex.dat" each time the dialog opens.
extern char gImexFileName[kFileNameSize];
// Picture-file dialog.
extern char gPictureFileName[kFileNameSize];
// ECLIPSE-format deck dialog: set to "section.DATA" each time the dialog opens.
extern char gEclipseFileName[kFileNameSize];
// Section-data dialog (NetCDF or VTK): the name last chosen; the dialog
// proposes "section.nc" while it is empty.
extern char gSectionDataFileName[kFileNameSize];
