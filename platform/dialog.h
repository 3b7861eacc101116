// Modal dialogs built from templates. A dialog procedure is written against
// this small API (control texts, check states, ending the dialog) and never
// sees the toolkit. The templates are data (shell/resources.cpp registers
// them); the desktop program installs a backend that builds real widgets
// from them, and tests use the headless backend, which keeps every
// control's text and check state in memory and lets a driver type and
// press buttons.
#pragma once
#include <vector>

#include "platform/window.h"

// ---- templates -----------------------------------------------------------

enum ControlKind {
  CtlGroupBox,
  CtlLeftText,        // static label, left aligned
  CtlCentredText,     // static label, centred
  CtlEdit,
  CtlPushButton,
  CtlDefPushButton,   // the default button (Enter)
  CtlAutoCheckBox,
  CtlThreeState,      // plain three-state box: a click does not change it
  CtlAutoThreeState,
  CtlAutoRadioButton,
  CtlIcon,            // text names the icon resource
  CtlBitmap,          // text names the bitmap resource
  CtlPlot,            // a small line plot, filled by SetDialogItemPlot
};

enum ControlStyle {
  StyleNone = 0,
  StyleGroup = 1,     // starts a group (radio buttons up to the next group belong together)
  StyleTabStop = 2,
  StyleAutoHScroll = 4,  // edit: the text scrolls past the box; without it typing stops at its width
};

struct DialogControl {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, width, height;  // dialog units
  int style;                // ControlStyle bits
};

enum DialogStyle {
  DialogCentred = 1,
  DialogContextHelp = 2,
};

struct DialogTemplate {
  int id;                   // resource number
  const char* caption;
  int width, height;        // dialog units
  const char* fontFace;     // "MS Sans Serif"
  int fontPoints;           // 8
  int style;                // DialogStyle bits
  const DialogControl* controls;  // in template order (tab order)
  int controlCount;
};

// The shell registers its templates once at start-up (and tests that need
// them). Later registrations replace templates with the same id.
void RegisterDialogTemplates(const DialogTemplate* templates, int count);
const DialogTemplate* FindDialogTemplate(int id);

// ---- procedures ----------------------------------------------------------

enum DialogMessage {
  DmInitDialog = 0x0110,  // id unused
  DmCommand = 0x0111,     // id = the control (1 OK, 2 Cancel/Esc/close box)
  DmEditChanged = 0x0300, // id = the edit whose text the user changed (texts the program sets send none)
};

constexpr int IdOkButton = 1;
constexpr int IdCancelButton = 2;

// Returns 1 when the message was handled, 0 to leave it to the default
// handling (which, for DmCommand 2, does not close the dialog).
using DialogProc = int (*)(WindowHandle dialog, unsigned message, int id);

// Shows template templateId modally over owner and runs proc until it calls
// EndDialog; returns the value given to EndDialog (-1 when the template is
// unknown).
int RunModalDialog(int templateId, WindowHandle owner, DialogProc proc);

void EndDialog(WindowHandle dialog, int result);

// Copies at most maxChars characters of the control's text into buffer
// (which has room for maxChars + 1) and terminates it; returns the number
// copied.
int GetDialogItemText(WindowHandle dialog, int id, char* buffer, int maxChars);
void SetDialogItemText(WindowHandle dialog, int id, const char* text);

enum CheckState { Unchecked = 0, Checked = 1, Indeterminate = 2 };
int IsDialogButtonChecked(WindowHandle dialog, int id);
void CheckDialogButton(WindowHandle dialog, int id, int state);
// Checks checkId and unchecks the other buttons firstId .. lastId.
void CheckDialogRadioButton(WindowHandle dialog, int firstId, int lastId, int checkId);
// Changes a check box's kind (CtlAutoCheckBox, CtlThreeState, ...).
void SetDialogButtonKind(WindowHandle dialog, int id, ControlKind kind);
// Limits what the user can type into an edit control to maxChars
// characters. Texts set by SetDialogItemText are not cut.
void SetDialogItemLimit(WindowHandle dialog, int id, int maxChars);

// A line plot: count points (x[i], y[i]) drawn as one polyline, scaled so
// that xMin .. xMax spans the control's width and yMin .. yMax its height
// (yMax at the top); a faint horizontal line marks yReference when it lies
// inside. The points are copied.
struct DialogPlot {
  const double* x;
  const double* y;
  int count;
  double xMin, xMax, yMin, yMax;
  double yReference;
};
void SetDialogItemPlot(WindowHandle dialog, int id, const DialogPlot& plot);

// Shows (show = 1) or hides a control; a hidden control keeps its text and
// state. 1 when the control is shown (controls start shown).
void ShowDialogItem(WindowHandle dialog, int id, int show);
int IsDialogItemVisible(WindowHandle dialog, int id);

// Sends DmCommand with id to the dialog's procedure, as a click on that
// button would (after the button's own automatic check change).
void SendDialogCommand(WindowHandle dialog, int id);

// ---- backends ------------------------------------------------------------

struct DialogBackend {
  int (*runModal)(const DialogTemplate* dialogTemplate, WindowHandle owner, DialogProc proc);
  void (*end)(WindowHandle dialog, int result);
  int (*getText)(WindowHandle dialog, int id, char* buffer, int maxChars);
  void (*setText)(WindowHandle dialog, int id, const char* text);
  int (*isChecked)(WindowHandle dialog, int id);
  void (*check)(WindowHandle dialog, int id, int state);
  void (*setKind)(WindowHandle dialog, int id, ControlKind kind);
  void (*sendCommand)(WindowHandle dialog, int id);
  void (*setLimit)(WindowHandle dialog, int id, int maxChars);
  void (*setPlot)(WindowHandle dialog, int id, const DialogPlot& plot);
  void (*show)(WindowHandle dialog, int id, int show);
  int (*isVisible)(WindowHandle dialog, int id);
};

// nullptr restores the headless backend.
void SetDialogBackend(const DialogBackend* backend);

// Headless backend: after DmInitDialog the driver is called with the open
// dialog and its template id; it may set texts, check buttons and send
// commands. A dialog still open when the driver returns (or without a
// driver) ends as if Cancel had closed it, with result 0.
using HeadlessDialogDriver = void (*)(WindowHandle dialog, int templateId);
void SetHeadlessDialogDriver(HeadlessDialogDriver driver);
// 1 while the headless dialog is still open.
int IsHeadlessDialogOpen(WindowHandle dialog);
// Types text into a headless edit control as the user would: it replaces
// the control's text, cut to the limit set by SetDialogItemLimit, and the
// procedure sees DmEditChanged.
void HeadlessTypeText(WindowHandle dialog, int id, const char* text);
// The points a headless plot control was last given, and how many times it
// was set (0 never).
struct HeadlessPlotData {
  std::vector<double> x, y;
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0, yReference = 0;
  int revision = 0;
};
HeadlessPlotData HeadlessDialogPlot(WindowHandle dialog, int id);
