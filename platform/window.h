// Window handles and the few window-system services the model, files and
// renderer need. Everything here is free of any GUI toolkit; the desktop
// program installs real implementations at start-up (platform/qt), tests
// and the batch tool keep the defaults or install their own.
#pragma once

// Opaque handle of a window or dialog; nullptr means "no window".
using WindowHandle = void*;

// The main window, set by the shell when it creates the window; nullptr in
// the batch tool and in tests. Message boxes name it as their owner.
extern WindowHandle gMainWindow;

// Cursor shapes the program sets explicitly.
enum CursorShape {
  CursorArrow = 0,
  CursorWait = 1,     // hour-glass while a file is written or the picture rendered
  CursorZoomIn = 2,   // resource 20000, magnifier with a plus sign
  CursorZoomOut = 3,  // resource 20002, magnifier with a minus sign
};

// Keys whose up/down state the program asks for at a given moment.
enum KeyCode {
  KeyShift = 1,
  KeyControl = 2,
  KeyAlt = 3,
  KeySpace = 4,
};

struct WindowServices {
  void (*setCursor)(CursorShape shape);
  int (*isKeyDown)(KeyCode key);  // 1 while the key is held down
  void (*beep)();                 // the system's default beep
};

// Installs the services; members left nullptr keep the default (no cursor,
// no key held, no sound).
void SetWindowServices(const WindowServices& services);

void SetCursorShape(CursorShape shape);
int IsKeyDown(KeyCode key);
void Beep();
