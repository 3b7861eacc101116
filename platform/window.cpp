/*
 * Forwards cursor, key and beep requests to replaceable functions that start as no-ops, and holds
 * the main window's handle.
 */
#include "platform/window.h"

WindowHandle gMainWindow = nullptr;

namespace {

void NoCursor(CursorShape) {}
int NoKeyDown(KeyCode) { return 0; }
void NoBeep() {}

WindowServices gServices{NoCursor, NoKeyDown, NoBeep};

}  // namespace

// Null becomes the default here, so the calls below need no test.
void SetWindowServices(const WindowServices& services) {
  gServices.setCursor = services.setCursor ? services.setCursor : NoCursor;
  gServices.isKeyDown = services.isKeyDown ? services.isKeyDown : NoKeyDown;
  gServices.beep = services.beep ? services.beep : NoBeep;
}

void SetCursorShape(CursorShape shape) { gServices.setCursor(shape); }
int IsKeyDown(KeyCode key) { return gServices.isKeyDown(key); }
void Beep() { gServices.beep(); }
