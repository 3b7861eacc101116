// Qt realisations of the message boxes, file dialogs and window services
// (cursor, key state, beep) of platform/. The desktop program installs them
// at start-up; a handle (owner, gMainWindow) is taken as a QWidget*.
#pragma once

#include <QCursor>

#include "platform/window.h"

// Message boxes as QMessageBox, modal over their owner. A box asked for on
// another thread is shown by the user-interface thread: an OK box without
// waiting (the answer is OK), a Yes/No box waiting for the answer.
void InstallQtMessageBoxes();

// QFileDialog (Qt's own widgets, so it looks the same everywhere) with the
// request's title, filters, proposed name, default extension, "path must
// exist" and overwrite confirmation.
void InstallQtFileDialogs();

// Cursor on the main window, Shift/Ctrl/Alt/Space state, the beep.
void InstallQtWindowServices();

// The pictures of the zoom cursors; nullptr (the default) gives Qt's cross
// cursors. shape is CursorZoomIn or CursorZoomOut.
using CursorProvider = QCursor (*)(CursorShape shape);
void SetCursorProvider(CursorProvider provider);

// Extended error codes the file dialog reports.
constexpr unsigned long kFileDialogBufferTooSmall = 0x3003;  // the chosen name needs more than 255 characters
constexpr unsigned long kFileDialogInvalidName = 0x3002;
