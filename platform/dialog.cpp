/*
 * Forwards the dialog API to a table of function pointers, gBackend, which starts as the in-memory
 * backend defined here and can be replaced at run time. Templates are kept by id in a registry,
 * and RunModalDialog looks one up and hands it to the backend. In memory, a dialog lives for one
 * modal call: its procedure gets DmInitDialog, then the installed driver acts as the user, and
 * calls made by either find the dialog through the list of open ones. Install the driver and any
 * replacement backend before running a dialog.
 */
#include "platform/dialog.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- template registry ----------------------------------------------------

std::map<int, const DialogTemplate*>& Templates() {
  // Built on first use, so a registration made while other files' globals are still being
  // initialised finds a constructed map.
  static std::map<int, const DialogTemplate*> templates;
  return templates;
}

// ---- headless backend -----------------------------------------------------

struct HeadlessControl {
  ControlKind kind = CtlEdit;
  std::string text;
  int check = Unchecked;
  int group = 0;  // index of the radio group the control belongs to
  int limit = -1; // characters the user may type; -1 no limit
  int visible = 1;
  HeadlessPlotData plot;
};

struct HeadlessDialog {
  const DialogTemplate* dialogTemplate = nullptr;
  DialogProc proc = nullptr;
  std::map<int, HeadlessControl> controls;
  int open = 1;
  int result = 0;
};

HeadlessDialogDriver gDriver = nullptr;
// Points at dialogs on the stack of HeadlessRunModal, so an entry must leave before that call
// returns. A dialog run from inside another one adds a second entry.
std::vector<HeadlessDialog*> gOpenDialogs;

// Compares addresses without dereferencing the handle, so null or the handle of a finished dialog
// that matches no entry gives nullptr, and callers then do nothing or return a default.
HeadlessDialog* AsHeadless(WindowHandle dialog) {
  for (HeadlessDialog* open : gOpenDialogs)
    if (open == dialog) return open;
  return nullptr;
}

// An id not seen before gets a default control (an empty, visible, unchecked edit), even when it
// is only being read. This lets dialogs without a template store texts and states.
HeadlessControl& ControlOf(HeadlessDialog* dialog, int id) { return dialog->controls[id]; }

void BuildControls(HeadlessDialog& dialog) {
  if (!dialog.dialogTemplate) return;
  int group = 0;
  for (int i = 0; i < dialog.dialogTemplate->controlCount; ++i) {
    const DialogControl& c = dialog.dialogTemplate->controls[i];
    // The counter rises before it is stored, so the control carrying StyleGroup belongs to the
    // group it starts. Styles group, none, group give 1, 1, 2; controls ahead of the first
    // StyleGroup are in group 0.
    if (c.style & StyleGroup) ++group;
    // Controls sharing an id share one entry, and the last in template order sets its kind, text
    // and group.
    HeadlessControl& control = dialog.controls[c.id];
    control.kind = c.kind;
    control.text = c.text ? c.text : "";
    control.group = group;
  }
}

int HeadlessRunModal(const DialogTemplate* dialogTemplate, WindowHandle, DialogProc proc) {
  HeadlessDialog dialog;
  dialog.dialogTemplate = dialogTemplate;
  dialog.proc = proc;
  BuildControls(dialog);
  // Must come before the first proc call, because the procedure's own text and check calls look
  // the dialog up in this list.
  gOpenDialogs.push_back(&dialog);
  proc(&dialog, DmInitDialog, 0);
  // Skipped when the procedure already ended the dialog during DmInitDialog.
  if (dialog.open && gDriver) gDriver(&dialog, dialogTemplate ? dialogTemplate->id : 0);
  std::erase(gOpenDialogs, &dialog);
  return dialog.open ? 0 : dialog.result;
}

// Only marks the dialog as ended. It stays listed until HeadlessRunModal unwinds, so its texts and
// states can still be read after this, and a second call replaces the result.
void HeadlessEnd(WindowHandle handle, int result) {
  if (HeadlessDialog* dialog = AsHeadless(handle)) {
    dialog->open = 0;
    dialog->result = result;
  }
}

int HeadlessGetText(WindowHandle handle, int id, char* buffer, int maxChars) {
  HeadlessDialog* dialog = AsHeadless(handle);
  const std::string text = dialog ? ControlOf(dialog, id).text : std::string();
  int n = static_cast<int>(text.size());
  // With maxChars 5, "123456" is copied as "12345" and 5 is returned, the terminator taking a
  // sixth byte. A negative maxChars ends up as 0, so one byte is written even then.
  if (n > maxChars) n = maxChars;
  if (n < 0) n = 0;
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

void HeadlessSetText(WindowHandle handle, int id, const char* text) {
  if (HeadlessDialog* dialog = AsHeadless(handle)) ControlOf(dialog, id).text = text ? text : "";
}

int HeadlessIsChecked(WindowHandle handle, int id) {
  HeadlessDialog* dialog = AsHeadless(handle);
  return dialog ? ControlOf(dialog, id).check : Unchecked;
}

void HeadlessCheck(WindowHandle handle, int id, int state) {
  if (HeadlessDialog* dialog = AsHeadless(handle)) ControlOf(dialog, id).check = state;
}

void HeadlessSetKind(WindowHandle handle, int id, ControlKind kind) {
  if (HeadlessDialog* dialog = AsHeadless(handle)) ControlOf(dialog, id).kind = kind;
}

void HeadlessSetLimit(WindowHandle handle, int id, int maxChars) {
  if (HeadlessDialog* dialog = AsHeadless(handle)) ControlOf(dialog, id).limit = maxChars;
}

// A click first applies the button's own automatic behaviour, then the
// procedure sees the command.
void HeadlessSendCommand(WindowHandle handle, int id) {
  HeadlessDialog* dialog = AsHeadless(handle);
  if (!dialog || !dialog->open) return;
  // Uses find rather than ControlOf so that a click creates no control; the procedure still
  // receives the command for an unknown id.
  auto found = dialog->controls.find(id);
  if (found != dialog->controls.end()) {
    HeadlessControl& control = found->second;
    if (control.kind == CtlAutoCheckBox) {
      control.check = control.check == Checked ? Unchecked : Checked;
    } else if (control.kind == CtlAutoThreeState) {
      // Cycles Unchecked, Checked, Indeterminate and back: 0, 1, 2, 0. A CtlThreeState box matches
      // no branch, so its procedure has to change the state itself.
      control.check = (control.check + 1) % 3;
    } else if (control.kind == CtlAutoRadioButton) {
      // Clears the whole group, the clicked button included, before checking that button, so
      // exactly one ends up checked.
      for (auto& [otherId, other] : dialog->controls)
        if (other.kind == CtlAutoRadioButton && other.group == control.group) other.check = Unchecked;
      control.check = Checked;
    }
  }
  dialog->proc(dialog, DmCommand, id);
}

void HeadlessSetPlot(WindowHandle handle, int id, const DialogPlot& plot) {
  HeadlessDialog* dialog = AsHeadless(handle);
  if (!dialog) return;
  HeadlessPlotData& data = ControlOf(dialog, id).plot;
  // A missing array or a count below 1 becomes 0 points, which empties the stored curve; the
  // ranges and revision are still updated.
  const int count = plot.count > 0 && plot.x && plot.y ? plot.count : 0;
  data.x.assign(plot.x, plot.x + count);
  data.y.assign(plot.y, plot.y + count);
  data.xMin = plot.xMin;
  data.xMax = plot.xMax;
  data.yMin = plot.yMin;
  data.yMax = plot.yMax;
  data.yReference = plot.yReference;
  ++data.revision;
}

void HeadlessShow(WindowHandle handle, int id, int show) {
  if (HeadlessDialog* dialog = AsHeadless(handle)) ControlOf(dialog, id).visible = show ? 1 : 0;
}

int HeadlessIsVisible(WindowHandle handle, int id) {
  HeadlessDialog* dialog = AsHeadless(handle);
  return dialog ? ControlOf(dialog, id).visible : 0;
}

// Filled by position, so the order must match DialogBackend. Several slots share a signature
// (check, setLimit and show, for example), and swapping those would still compile.
const DialogBackend kHeadless{HeadlessRunModal, HeadlessEnd,       HeadlessGetText,
                              HeadlessSetText,  HeadlessIsChecked, HeadlessCheck,
                              HeadlessSetKind,  HeadlessSendCommand, HeadlessSetLimit,
                              HeadlessSetPlot,  HeadlessShow,      HeadlessIsVisible};

const DialogBackend* gBackend = &kHeadless;

}  // namespace

// Keeps pointers into the caller's array, which must therefore outlive every lookup.
void RegisterDialogTemplates(const DialogTemplate* templates, int count) {
  for (int i = 0; i < count; ++i) Templates()[templates[i].id] = &templates[i];
}

const DialogTemplate* FindDialogTemplate(int id) {
  auto found = Templates().find(id);
  return found == Templates().end() ? nullptr : found->second;
}

int RunModalDialog(int templateId, WindowHandle owner, DialogProc proc) {
  const DialogTemplate* dialogTemplate = FindDialogTemplate(templateId);
  // The headless backend also runs an unregistered id: the dialog starts without controls and the
  // driver is given template id 0.
  if (!dialogTemplate && gBackend != &kHeadless) return -1;
  return gBackend->runModal(dialogTemplate, owner, proc);
}

void EndDialog(WindowHandle dialog, int result) { gBackend->end(dialog, result); }

int GetDialogItemText(WindowHandle dialog, int id, char* buffer, int maxChars) {
  return gBackend->getText(dialog, id, buffer, maxChars);
}

void SetDialogItemText(WindowHandle dialog, int id, const char* text) {
  gBackend->setText(dialog, id, text);
}

int IsDialogButtonChecked(WindowHandle dialog, int id) { return gBackend->isChecked(dialog, id); }

void CheckDialogButton(WindowHandle dialog, int id, int state) {
  gBackend->check(dialog, id, state);
}

// Both ends are included: 10 to 12 with checkId 11 sets 0, 1, 0. A checkId outside the range
// leaves the whole range unchecked.
void CheckDialogRadioButton(WindowHandle dialog, int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id)
    gBackend->check(dialog, id, id == checkId ? Checked : Unchecked);
}

void SetDialogButtonKind(WindowHandle dialog, int id, ControlKind kind) {
  gBackend->setKind(dialog, id, kind);
}

void SendDialogCommand(WindowHandle dialog, int id) { gBackend->sendCommand(dialog, id); }

void SetDialogItemLimit(WindowHandle dialog, int id, int maxChars) {
  // A backend may leave this slot null, as it may setPlot, show and isVisible; the other slots are
  // called without a test.
  if (gBackend->setLimit) gBackend->setLimit(dialog, id, maxChars);
}

void SetDialogItemPlot(WindowHandle dialog, int id, const DialogPlot& plot) {
  if (gBackend->setPlot) gBackend->setPlot(dialog, id, plot);
}

void ShowDialogItem(WindowHandle dialog, int id, int show) {
  if (gBackend->show) gBackend->show(dialog, id, show);
}

int IsDialogItemVisible(WindowHandle dialog, int id) {
  // Without the slot a control counts as shown, matching the state controls start in.
  return gBackend->isVisible ? gBackend->isVisible(dialog, id) : 1;
}

// Stores the pointer, not a copy, so the table must last as long as it is installed.
void SetDialogBackend(const DialogBackend* backend) { gBackend = backend ? backend : &kHeadless; }

void SetHeadlessDialogDriver(HeadlessDialogDriver driver) { gDriver = driver; }

int IsHeadlessDialogOpen(WindowHandle dialog) {
  HeadlessDialog* headless = AsHeadless(dialog);
  return headless && headless->open;
}

void HeadlessTypeText(WindowHandle handle, int id, const char* text) {
  HeadlessDialog* dialog = AsHeadless(handle);
  if (!dialog) return;
  HeadlessControl& control = ControlOf(dialog, id);
  control.text = text ? text : "";
  // A limit of 3 turns "12345" into "123"; the default -1 skips the cut. The procedure is called
  // afterwards, so it reads the shortened text.
  if (control.limit >= 0 && static_cast<int>(control.text.size()) > control.limit)
    control.text.resize(static_cast<size_t>(control.limit));
  if (dialog->open) dialog->proc(dialog, DmEditChanged, id);
}

// Returns a copy that outlives the dialog, but it must be taken while the dialog is still listed;
// otherwise the result is empty with revision 0.
HeadlessPlotData HeadlessDialogPlot(WindowHandle handle, int id) {
  HeadlessDialog* dialog = AsHeadless(handle);
  return dialog ? ControlOf(dialog, id).plot : HeadlessPlotData{};
}
