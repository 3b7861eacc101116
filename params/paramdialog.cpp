// The "Edit parameters" dialog: the thirteen editable parameters through
// the working copy gEditParams, Load... and Save... of parameter files, and
// OK, which applies the working copy and prepares a fresh model state.
#include "params/paramdialog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/filenames.h"
#include "model/curves.h"
#include "params/curvefile.h"
#include "params/paramdialog_ids.h"
#include "params/paramfile.h"
#include "platform/dialog.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"

namespace {

namespace pid = ParamDialogId;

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
    {pid::kNodes, kCharsShort},          {pid::kSpacing, kCharsShort},
    {pid::kRelief, kCharsShort},         {pid::kHighest, kCharsShort},
    {pid::kRunTime, kCharsLong},         {pid::kTimeStep, kCharsShort},
    {pid::kSeaPeriod, kCharsLong},       {pid::kSeaPhase, kCharsShort},
    {pid::kSeaAmplitude, kCharsShort},   {pid::kSupplyPeriod, kCharsLong},
    {pid::kSupplyPhase, kCharsShort},    {pid::kSupplyAmplitude, kCharsSupply},
    {pid::kMeanSupply, kCharsSupply},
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
// refused with a box naming the field (0), never wrapped or clamped;
// without a label it is passed over silently (1, the field unchanged).
int ReadLong(WindowHandle dialog, int id, int32_t* field, const char* label) {
  char text[kCharsLong + 1];
  ReadText(dialog, id, text);
  long long value = 0;
  const int parsed = ParseIntegerField(text, INT32_MIN, INT32_MAX, &value);
  if (parsed == 1) *field = static_cast<int32_t>(value);
  if (parsed != -1 || !label) return 1;  // without a label a value out of range goes unreported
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

constexpr const char* kFileDialogErrorPrefix = "Error #";

// ---- the two forcings: sine or curve file ------------------------------------

struct ForcingControls {
  CurveKind kind;
  int sineButton, fileButton, plot, range;
  int fileLabel, fileName, browse;
  int sineControls[8];  // the oscillation's labels and edits; 0 ends the list
  ForcingCurve* curve;  // the working copy
};

ForcingControls gForcings[] = {
    {SupplyCurve, pid::kSupplySine, pid::kSupplyFromFile, pid::kSupplyPlot, pid::kSupplyRange,
     pid::kSupplyFileLabel, pid::kSupplyFile, pid::kSupplyBrowse,
     {pid::kSupplyPeriodLabel, pid::kSupplyPeriod, pid::kSupplyPhaseLabel, pid::kSupplyPhase,
      pid::kSupplyAmplitudeLabel, pid::kSupplyAmplitude, pid::kMeanSupplyLabel, pid::kMeanSupply},
     &gEditSupplyCurve},
    {SeaLevelCurve, pid::kSeaSine, pid::kSeaFromFile, pid::kSeaPlot, pid::kSeaRange,
     pid::kSeaFileLabel, pid::kSeaFile, pid::kSeaBrowse,
     {pid::kSeaPeriodLabel, pid::kSeaPeriod, pid::kSeaPhaseLabel, pid::kSeaPhase,
      pid::kSeaAmplitudeLabel, pid::kSeaAmplitude, 0, 0},
     &gEditSeaLevelCurve},
};

// A curve the user set aside by choosing the sine, restored by "From file".
ForcingCurve gSetAside[2];
// The curve-file dialogs' remembered name.
char gCurveFileName[kFileNameSize];

constexpr int kCurveNameChars = kCurveLineChars;  // the longest name read from the field
constexpr int kPlotPoints = 241;                  // samples of a sine over the run

int FromFileChosen(WindowHandle dialog, const ForcingControls& f) {
  return IsDialogButtonChecked(dialog, f.fileButton) == Checked;
}

std::string NameInField(WindowHandle dialog, const ForcingControls& f) {
  std::vector<char> text(kCurveNameChars + 1);
  GetDialogItemText(dialog, f.fileName, text.data(), kCurveNameChars);
  std::string name = text.data();
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return name;
}

// Shows the oscillation's rows or the curve file's, and checks the choice.
void ShowForcingChoice(WindowHandle dialog, const ForcingControls& f, int fromFile) {
  CheckDialogButton(dialog, f.sineButton, fromFile ? Unchecked : Checked);
  CheckDialogButton(dialog, f.fileButton, fromFile ? Checked : Unchecked);
  for (int id : f.sineControls)
    if (id) ShowDialogItem(dialog, id, !fromFile);
  for (int id : {f.fileLabel, f.fileName, f.browse}) ShowDialogItem(dialog, id, fromFile);
}

// The plot of the forcing in use over the run's time span, from the fields
// as they stand (typed, not yet applied), and its value range beneath it.
void UpdateForcingPlot(WindowHandle dialog, const ForcingControls& f) {
  EditableParameters typed = gEditParams;
  ReadParameterControlsInto(dialog, typed, 0);
  const double end = typed.end_of_tms > 0 ? typed.end_of_tms : 1;
  const char* unit = f.kind == SeaLevelCurve ? "m" : "m2/yr";
  std::vector<double> x, y;
  std::string note;
  if (FromFileChosen(dialog, f)) {
    const ForcingCurve& curve = *f.curve;
    if (CurveInForce(curve)) {
      const double from = std::max(0.0, curve.time.front()), to = std::min(end, curve.time.back());
      if (from < to) {
        x.push_back(from);
        for (double t : curve.time)
          if (t > from && t < to) x.push_back(t);
        x.push_back(to);
        for (double t : x) y.push_back(CurveValueAt(curve, t));
      }
      if (curve.time.front() > 0 || curve.time.back() < end) note = " - does not cover the run";
    } else {
      note = "no curve file read";
    }
  } else {
    for (int i = 0; i < kPlotPoints; ++i) {
      const double t = end * i / (kPlotPoints - 1);
      const double v = f.kind == SeaLevelCurve
                           ? SineAt(t, typed.amplitude_sl, typed.wavelength_sl, typed.phase_sl) + mean_sl
                           : SineAt(t, typed.amplitude_ss, typed.wavelength_ss, typed.phase_ss) +
                                 typed.minimum_ss;
      x.push_back(t);
      y.push_back(v);
    }
  }
  double lo = 0, hi = 0;
  int any = 0;
  for (double v : y)
    if (std::isfinite(v)) {
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = 1;
    }
  char text[160];
  if (any && lo == hi)
    std::snprintf(text, sizeof text, "%.3g %s%s", lo, unit, note.c_str());
  else if (any)
    std::snprintf(text, sizeof text, "%.3g to %.3g %s%s", lo, hi, unit, note.c_str());
  else
    std::snprintf(text, sizeof text, "%s", note.empty() ? "no numbers to plot" : note.c_str());
  SetDialogItemText(dialog, f.range, text);
  if (!(hi - lo > 1e-12 * std::max(1.0, std::fabs(hi)))) {
    lo -= 1;
    hi += 1;
  }
  const double pad = 0.08 * (hi - lo);
  const DialogPlot plot{x.data(), y.data(), static_cast<int>(x.size()), 0.0, end,
                        lo - pad, hi + pad, f.kind == SeaLevelCurve ? mean_sl : lo - 2 * pad};
  SetDialogItemPlot(dialog, f.plot, plot);
}

void UpdateForcingPlots(WindowHandle dialog) {
  for (const ForcingControls& f : gForcings) UpdateForcingPlot(dialog, f);
}

// The choice, file name and plot of both forcings from the working copies.
void FillForcingControls(WindowHandle dialog) {
  for (const ForcingControls& f : gForcings) {
    const int fromFile = CurveInForce(*f.curve);
    SetDialogItemText(dialog, f.fileName, fromFile ? f.curve->path.c_str() : "");
    ShowForcingChoice(dialog, f, fromFile);
  }
  UpdateForcingPlots(dialog);
}

// A click on "Sine" or "From file": the working curve is set aside or taken back.
void ChooseForcing(WindowHandle dialog, ForcingControls& f, int fromFile) {
  ForcingCurve& aside = gSetAside[f.kind];
  if (!fromFile && CurveInForce(*f.curve)) {
    aside = *f.curve;
    *f.curve = ForcingCurve{};
  } else if (fromFile && !CurveInForce(*f.curve) && CurveInForce(aside)) {
    *f.curve = aside;
    aside = ForcingCurve{};
    SetDialogItemText(dialog, f.fileName, f.curve->path.c_str());
  }
  ShowForcingChoice(dialog, f, fromFile);
  UpdateForcingPlot(dialog, f);
}

int ChooseCurveFile(WindowHandle owner) {
  return ChooseFileToOpen(owner, "Open Curve File",
                          {{"Curve Files (*.csv *.txt *.dat)", "*.csv *.txt *.dat"},
                           {"All Files (*.*)", "*.*"}},
                          gCurveFileName, kFileDialogErrorPrefix);
}

// Browse...: a chosen file is read at once; a bad one changes nothing.
void BrowseCurve(WindowHandle dialog, ForcingControls& f) {
  if (!ChooseCurveFile(dialog)) return;
  if (!ReadCurveFile(gCurveFileName, f.kind, f.curve)) return;
  SetDialogItemText(dialog, f.fileName, f.curve->path.c_str());
  UpdateForcingPlot(dialog, f);
}

// Before OK applies: a forcing "From file" needs a curve, read from the name
// in its field when that was typed rather than browsed. 0 after a box (the
// dialog stays open).
int TakeTypedCurves(WindowHandle dialog) {
  for (ForcingControls& f : gForcings) {
    if (!FromFileChosen(dialog, f)) continue;
    const std::string name = NameInField(dialog, f);
    if (name.empty()) {
      std::string text = "Choose a ";
      text += CurveKindName(f.kind);
      text += " curve file with Browse..., or choose the sine.";
      ShowMessageBox(dialog, text.c_str(), "WARNING", MbOk | MbIconExclamation);
      return 0;
    }
    if (CurveInForce(*f.curve) && name == f.curve->path) continue;
    if (!ReadCurveFile(name.c_str(), f.kind, f.curve)) return 0;
    SetDialogItemText(dialog, f.fileName, f.curve->path.c_str());
  }
  return 1;
}

int IsPlottedField(int id) {
  if (id == pid::kRunTime) return 1;  // the run time sets the plots' span
  for (const ForcingControls& f : gForcings)
    for (int sineId : f.sineControls)
      if (sineId && sineId == id) return 1;
  return 0;
}

void LoadParameters(WindowHandle dialog) {
  if (ChooseParameterFile(dialog, "Open Parameter File", 0) && ReadParameterFile(gFileName)) {
    // A load names the curves itself (none: the sines); what was set aside goes.
    gSetAside[0] = gSetAside[1] = ForcingCurve{};
    FillParameterControls(dialog);
  }
}

// Writes gEditParams as it stands (from opening or the last complete load);
// the controls are not read first.
void SaveParameters(WindowHandle dialog) {
  if (ChooseParameterFile(dialog, "Save Parameter File", 1)) WriteParameterFile(gFileName);
}

}  // namespace

void FillParameterControls(WindowHandle dialog) {
  const EditableParameters& p = gEditParams;
  SetInt(dialog, pid::kNodes, p.nx);
  SetInt(dialog, pid::kSpacing, p.dx);
  SetDouble(dialog, pid::kRelief, "%5.3f", p.dy);
  SetDouble(dialog, pid::kHighest, "%5.2f", p.h0);
  SetLong(dialog, pid::kRunTime, p.end_of_tms);
  SetInt(dialog, pid::kTimeStep, p.dt);
  SetTruncated(dialog, pid::kSeaPeriod, p.wavelength_sl);
  SetDouble(dialog, pid::kSeaPhase, "%4.3f", p.phase_sl);
  SetDouble(dialog, pid::kSeaAmplitude, "%5.2f", p.amplitude_sl);
  SetTruncated(dialog, pid::kSupplyPeriod, p.wavelength_ss);
  SetDouble(dialog, pid::kSupplyPhase, "%4.3f", p.phase_ss);
  SetDouble(dialog, pid::kSupplyAmplitude, "%6.4f", p.amplitude_ss);
  SetDouble(dialog, pid::kMeanSupply, "%6.4f", p.minimum_ss);
  FillForcingControls(dialog);
}

int ReadParameterControls(WindowHandle dialog) {
  return ReadParameterControlsInto(dialog, gEditParams, 1);
}

int ReadParameterControlsInto(WindowHandle dialog, EditableParameters& p, int report) {
  // A refused value leaves the dialog open, the parameters as they were.
  const EditableParameters before = p;
  ReadInt(dialog, pid::kNodes, &p.nx);
  ReadInt(dialog, pid::kSpacing, &p.dx);
  ReadDouble(dialog, pid::kRelief, &p.dy);
  ReadDouble(dialog, pid::kHighest, &p.h0);
  if (!ReadLong(dialog, pid::kRunTime, &p.end_of_tms, report ? "End time of simulation" : nullptr)) {
    p = before;
    return 0;
  }
  ReadInt(dialog, pid::kTimeStep, &p.dt);
  ReadDouble(dialog, pid::kSeaPeriod, &p.wavelength_sl);
  ReadDouble(dialog, pid::kSeaPhase, &p.phase_sl);
  ReadDouble(dialog, pid::kSeaAmplitude, &p.amplitude_sl);
  ReadDouble(dialog, pid::kSupplyPeriod, &p.wavelength_ss);
  ReadDouble(dialog, pid::kSupplyPhase, &p.phase_ss);
  ReadDouble(dialog, pid::kSupplyAmplitude, &p.amplitude_ss);
  ReadDouble(dialog, pid::kMeanSupply, &p.minimum_ss);
  return 1;
}

int ChooseParameterFile(WindowHandle owner, const char* title, int save) {
  const std::initializer_list<FileFilter> filters = {
      {"Tarnek Parameter Files (*.tpf)", "*.tpf"},
      {"Text Files (*.txt)", "*.txt"},
      {"All Files (*.*)", "*.*"}};
  return save ? ChooseFileToSave(owner, title, filters, gFileName, kFileDialogErrorPrefix)
              : ChooseFileToOpen(owner, title, filters, gFileName, kFileDialogErrorPrefix);
}

// Reads: ModelParameters (opening). Writes: gEditParams; on OK the model
// through ApplyEditParams. The caller resets the view after OK (result 1)
// and redraws when the dialog has closed.
int ParameterDialogProc(WindowHandle dialog, unsigned message, int id) {
  if (message == DmInitDialog) {
    EditParamsFromModel();
    gSetAside[0] = gSetAside[1] = ForcingCurve{};
    FillParameterControls(dialog);
    for (const EditLimit& edit : kEdits) SetDialogItemLimit(dialog, edit.id, edit.maxChars);
    return 1;
  }
  if (message == DmEditChanged) {
    if (IsPlottedField(id)) UpdateForcingPlots(dialog);
    return 1;
  }
  if (message != DmCommand) return 0;
  for (ForcingControls& f : gForcings) {
    if (id == f.sineButton || id == f.fileButton) {
      ChooseForcing(dialog, f, id == f.fileButton);
      return 1;
    }
    if (id == f.browse) {
      BrowseCurve(dialog, f);
      return 1;
    }
  }
  switch (id) {
    case IdOkButton:
      if (!TakeTypedCurves(dialog)) return 1;
      if (!ReadParameterControls(dialog)) return 1;
      EndDialog(dialog, 1);
      ApplyEditParams();
      return 1;
    case IdCancelButton:
      EndDialog(dialog, 0);
      return 1;
    case pid::kLoad:
      LoadParameters(dialog);
      return 1;
    case pid::kSave:
      SaveParameters(dialog);
      return 1;
    default:
      return 0;
  }
}
