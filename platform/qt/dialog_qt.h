// Qt realisation of the template dialogs of platform/dialog.h: a modal
// QDialog whose controls are placed from dialog units, with the keyboard
// rules of a classic dialog manager (tab stops in template order, Enter
// presses the focused or default push button, Esc and the close box send
// command 2 to the procedure and close nothing by themselves).
//
// A dialog's WindowHandle is its QWidget* (the QDialog); an owner handle is
// taken as a QWidget* too.
#pragma once
#include <QFont>
#include <QPixmap>
#include <QRect>

#include "platform/dialog.h"

class QWidget;

// Pictures of icon and bitmap controls, looked up by the control's text
// (resource names compare without regard to case). A null pixmap leaves
// the control empty.
using DialogImageProvider = QPixmap (*)(const char* name);

// Makes RunModalDialog and the item functions use Qt widgets.
void InstallQtDialogBackend();
void SetDialogImageProvider(DialogImageProvider provider);

// Dialog base units: horizontal = average character width of the dialog
// font, vertical = its character height, in pixels. A dialog unit is a
// quarter of the first and an eighth of the second.
struct DialogBaseUnits {
  int x;
  int y;
};

// The template font ("MS Sans Serif" 8 points) realised with an available
// sans-serif face at the screen's logical resolution.
QFont DialogTemplateFont(const char* face, int points);
DialogBaseUnits DialogFontBaseUnits(const QFont& font);
// Dialog-unit rectangle to pixels, rounding as the classic conversion does.
QRect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int width, int height);

// The widget of control id in an open Qt dialog, nullptr when there is none.
QWidget* QtDialogItem(WindowHandle dialog, int id);
