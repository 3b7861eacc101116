// The "Edit parameters" dialog: the thirteen editable parameters through
// the working copy gEditParams, Load... and Save... of parameter files, and
// OK, which applies the working copy and prepares a fresh model state.
#include "params/paramdialog.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "files/filenames.h"
#include "params/paramfile.h"
#include "platform/dialog.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"

namespace {

constexpr int kIdLoad = 138;
constexpr int kIdSave = 139;

// Characters of each edit's text that are read back (and may be typed).
constexpr int kCharsShort = 5;    // grid values, time step, phases, sea-level amplitude
constexpr int kCharsLong = 11;    // run time and the two periods
constexpr int kCharsSupply = 8;   // supply amplitude and mean supply

struct EditLimit {
  int id;
  int maxChars;
};

// In table order: the order in which the controls are filled and read.
constexpr EditLimit kEdits[] = {
    {106, kCharsShort}, {107, kCharsShort}, {112, kCharsShort},  {113, kCharsShort},
    {108, kCharsLong},  {109, kCharsShort}, {121, kCharsLong},   {122, kCharsShort},
    {123, kCharsShort}, {128, kCharsLong},  {129, kCharsShort},  {130, kCharsSupply},
    {137, kCharsSupply},
};

int LimitOf(int id) {
  for (const EditLimit& edit : kEdits)
    if (edit.id == id) return edit.maxChars;
  return 0;
}

void SetInt(WindowHandle dialog, int id, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  SetDialogItemText(dialog, id, text);
}

void SetLong(WindowHandle dialog, int id, long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  SetDialogItemText(dialog, id, text);
}

void SetDouble(WindowHandle dialog, int id, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  SetDialogItemText(dialog, id, text);
}

// A period shows as "%d" of its value truncated toward zero. Values beyond
// the 32-bit range (typed in the 11 characters the field allows) show their
// truncated whole number instead of an undefined conversion.
void SetTruncated(WindowHandle dialog, int id, double value) {
  if (value > -2147483649.0 && value < 2147483648.0) {
    SetInt(dialog, id, static_cast<int32_t>(value));
  } else {
    SetDouble(dialog, id, "%.0f", std::trunc(value));
  }
}

// The at most LimitOf(id) characters of the control's text.
void ReadText(WindowHandle dialog, int id, char* text) {
  GetDialogItemText(dialog, id, text, LimitOf(id));
}

void ReadInt(WindowHandle dialog, int id, int32_t* field) {
  char text[kCharsLong + 1];
  ReadText(dialog, id, text);
  int value = 0;
  if (std::sscanf(text, "%d", &value) == 1) *field = value;
}

// "%ld": eleven characters can exceed the 32-bit field; such a value is
// refused with a box naming the field (0), never wrapped or clamped.
int ReadLong(WindowHandle dialog, int id, int32_t* field, const char* label) {
  char text[kCharsLong + 1];
  ReadText(dialog, id, text);
  long long value = 0;
  const int parsed = ParseIntegerField(text, INT32_MIN, INT32_MAX, &value);
  if (parsed == 1) *field = static_cast<int32_t>(value);
  if (parsed != -1) return 1;
  char message[160];
  std::snprintf(message, sizeof message,
                "%s\n%s does not fit the field (%d to %d).\nThe parameters were not changed.",
                label, text, INT32_MIN, INT32_MAX);
  ShowMessageBox(dialog, message, "WARNING", MbOk | MbIconError);
  return 0;
}

void ReadDouble(WindowHandle dialog, int id, double* field) {
  char text[kCharsLong + 1];
  ReadText(dialog, id, text);
  double value = 0.0;
  if (std::sscanf(text, "%lg", &value) == 1) *field = value;
}

void ShowFileDialogError(WindowHandle owner) { ReportFileDialogFailure(owner, "Error #"); }

void LoadParameters(WindowHandle dialog) {
  if (ChooseParameterFile(dialog, "Open Parameter File", 0) && ReadParameterFile(gFileName))
    FillParameterControls(dialog);
}

// Writes gEditParams as it stands (from opening or the last complete load);
// the controls are not read first.
void SaveParameters(WindowHandle dialog) {
  if (ChooseParameterFile(dialog, "Save Parameter File", 1)) WriteParameterFile(gFileName);
}

}  // namespace

void FillParameterControls(WindowHandle dialog) {
  const EditableParameters& p = gEditParams;
  SetInt(dialog, 106, p.nx);
  SetInt(dialog, 107, p.dx);
  SetDouble(dialog, 112, "%5.3f", p.dy);
  SetDouble(dialog, 113, "%5.2f", p.h0);
  SetLong(dialog, 108, p.end_of_tms);
  SetInt(dialog, 109, p.dt);
  SetTruncated(dialog, 121, p.wavelength_sl);
  SetDouble(dialog, 122, "%4.3f", p.phase_sl);
  SetDouble(dialog, 123, "%5.2f", p.amplitude_sl);
  SetTruncated(dialog, 128, p.wavelength_ss);
  SetDouble(dialog, 129, "%4.3f", p.phase_ss);
  SetDouble(dialog, 130, "%6.4f", p.amplitude_ss);
  SetDouble(dialog, 137, "%6.4f", p.minimum_ss);
}

int ReadParameterControls(WindowHandle dialog) {
  EditableParameters& p = gEditParams;
  // A refused value leaves the dialog open, the parameters as they were.
  const EditableParameters before = p;
  ReadInt(dialog, 106, &p.nx);
  ReadInt(dialog, 107, &p.dx);
  ReadDouble(dialog, 112, &p.dy);
  ReadDouble(dialog, 113, &p.h0);
  if (!ReadLong(dialog, 108, &p.end_of_tms, "End time of simulation")) {
    p = before;
    return 0;
  }
  ReadInt(dialog, 109, &p.dt);
  ReadDouble(dialog, 121, &p.wavelength_sl);
  ReadDouble(dialog, 122, &p.phase_sl);
  ReadDouble(dialog, 123, &p.amplitude_sl);
  ReadDouble(dialog, 128, &p.wavelength_ss);
  ReadDouble(dialog, 129, &p.phase_ss);
  ReadDouble(dialog, 130, &p.amplitude_ss);
  ReadDouble(dialog, 137, &p.minimum_ss);
  return 1;
}

int ChooseParameterFile(WindowHandle owner, const char* title, int save) {
  FileDialogRequest request;
  request.owner = owner;
  request.title = title;
  request.filters[0] = {"Tarnek Parameter Files (*.tpf)", "*.tpf"};
  request.filters[1] = {"Text Files (*.txt)", "*.txt"};
  request.filters[2] = {"All Files (*.*)", "*.*"};
  request.filterCount = 3;
  request.filterIndex = 1;
  request.fileName = gFileName;
  request.save = save;
  request.pathMustExist = 1;
  request.overwritePrompt = save;
  request.defaultExtension = "*";
  if (ShowFileDialog(request)) return 1;
  ShowFileDialogError(owner);
  return 0;
}

// Reads: ModelParameters (opening). Writes: gEditParams; on OK the model
// through ApplyEditParams. The caller resets the view after OK (result 1)
// and redraws when the dialog has closed.
int ParameterDialogProc(WindowHandle dialog, unsigned message, int id) {
  if (message == DmInitDialog) {
    EditParamsFromModel();
    FillParameterControls(dialog);
    for (const EditLimit& edit : kEdits) SetDialogItemLimit(dialog, edit.id, edit.maxChars);
    return 1;
  }
  if (message != DmCommand) return 0;
  switch (id) {
    case IdOkButton:
      if (!ReadParameterControls(dialog)) return 1;
      EndDialog(dialog, 1);
      ApplyEditParams();
      return 1;
    case IdCancelButton:
      EndDialog(dialog, 0);
      return 1;
    case kIdLoad:
      LoadParameters(dialog);
      return 1;
    case kIdSave:
      SaveParameters(dialog);
      return 1;
    default:
      return 0;
  }
}
