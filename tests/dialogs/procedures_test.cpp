// The dialog procedures run on the headless backend: what each dialog shows
// when it opens, what it stores from typed texts (read formats and character
// limits), the display settings' well check with its beep, Load... and
// Save... through the scripted file dialog, the About command with and
// without Shift+Ctrl+Alt, and the Delay dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/settingsdialog.h"
#include "display/view.h"
#include "files/filenames.h"
#include "model/curves.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "params/curvefile.h"
#include "params/paramdialog.h"
#include "params/paramfile.h"
#include "platform/dialog.h"
#include "shell/about.h"
#include "shell/resource_dialogs.h"
#include "shell/resources.h"
#include "shell/shell.h"
#include "tests/support/recorder.h"
#include "wells/wells.h"
#include "tests/support/scratchdir.h"

namespace {

// The driver of the open headless dialog: a test sets it, RunDialog runs it.
std::function<void(WindowHandle, int)> gDrive;
// The backend is given this plain function, while the tests need lambdas with captures; gDrive
// carries them across. With no driver set the dialog gets no input.
void DriveThrough(WindowHandle dialog, int templateId) {
  if (gDrive) gDrive(dialog, templateId);
}

// Runs one modal dialog under the given driver and returns the dialog's result. A driver may
// return with the dialog still open, as the tests that just look at the controls do. gDrive is
// emptied afterwards because the lambda often refers to locals of the test.
int RunDialog(int templateId, DialogProc proc, std::function<void(WindowHandle, int)> drive) {
  gDrive = std::move(drive);
  const int result = RunModalDialog(templateId, nullptr, proc);
  gDrive = nullptr;
  return result;
}

// Returns what the control shows at this moment, so it must be called while the dialog is open. A
// larger maxChars must still fit the 256-byte buffer.
std::string Text(WindowHandle dialog, int id, int maxChars = 255) {
  char buffer[256];
  GetDialogItemText(dialog, id, buffer, maxChars);
  return buffer;
}

// Base of all the dialog tests. The dialogs work on global parameters, view settings and file
// names, so these are put back to their defaults before each test, and the expected texts below,
// such as 100 nodes, rely on that.
class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterShellDialogs();
    SetDialogBackend(nullptr);
    SetHeadlessDialogDriver(DriveThrough);
    SetModelDefaults();
    SetViewWindowDefaults();
    SetViewModelDefaults();
    gWellsImported = 0;
    gFileName[0] = '\0';
  }
  void TearDown() override {
    SetHeadlessDialogDriver(nullptr);
    // Removes the beep or keyboard functions a test may have installed, so that the next test does
    // not call them.
    SetWindowServices({});
  }
  // Collects the message boxes from construction on, so a test can check both which boxes came up
  // and that none did.
  MessageBoxRecorder boxes_;
};

// ---- Edit parameters -----------------------------------------------------------

using ParameterDialogTest = DialogTest;

TEST_F(ParameterDialogTest, OpeningShowsTheParametersInTheirDisplayFormats) {
  gParams.dy = 0.5;
  gParams.h0 = 20.0;
  gParams.wavelength_sl = 500000.7;  // shown without its fraction
  gParams.wavelength_ss = -1234.9;   // truncated toward zero
  gParams.phase_sl = 0.5;
  gParams.amplitude_ss = 0.25;
  gParams.minimum_ss = 0.1;
  gParams.end_of_tms = 2000000;
  const struct {
    int id;
    const char* shown;
  } expected[] = {
      {106, "100"},    {107, "50"},    {112, "0.500"},   {113, "20.00"},  {108, "2000000"},
      {109, "5000"},   {121, "500000"}, {122, "0.500"},  {128, "-1234"},  {130, "0.2500"},
      {137, "0.1000"},
  };
  RunDialog(kParameterDialog, ParameterDialogProc, [&](WindowHandle dialog, int) {
    for (const auto& e : expected) EXPECT_EQ(Text(dialog, e.id), e.shown) << e.id;
  });
}

TEST_F(ParameterDialogTest, APeriodBeyondThe32BitRangeShowsItsWholeNumber) {
  // The largest 32-bit integer is 2147483647, so dropping the fraction by way of such an integer
  // could not give this text.
  gParams.wavelength_sl = 99999999999.5;
  RunDialog(kParameterDialog, ParameterDialogProc, [](WindowHandle dialog, int) {
    EXPECT_EQ(Text(dialog, 121), "99999999999");
  });
}

// Text placed in the control (not typed: no limit applies) and the value OK
// stores, read with the control's format and character count.
TEST_F(ParameterDialogTest, ReadFormatsAndCharacterCounts) {
  // The field is a function, so the same row can be read while the dialog opens and again after
  // the controls are read. An expected value of -1.0 is a marker for the opening value, so no row
  // can expect a real -1.
  struct Case {
    int id;
    const char* text;
    std::function<double()> field;
    double expected;
  };
  // Signs, points and exponents count as characters. With five read, "123.456" becomes 123.4 and
  // "1.23456" becomes 1.234; with eleven, "1234567890123" becomes 12345678901.
  const Case cases[] = {
      {109, "100000", [] { return gEditParams.dt; }, 10000},  // 5 characters read
      {106, "250", [] { return gEditParams.nx; }, 250},
      {106, " 42", [] { return gEditParams.nx; }, 42},
      {107, "100.0", [] { return gEditParams.dx; }, 100},     // "%d" stops at the point
      {109, "12x", [] { return gEditParams.dt; }, 12},
      {108, "3000000", [] { return gEditParams.end_of_tms; }, 3000000},
      {108, "2147483647", [] { return gEditParams.end_of_tms; }, 2147483647},
      {108, "-2147483648", [] { return gEditParams.end_of_tms; }, -2147483648.0},
      // 11 characters read beyond the 32-bit field: refused, never held or wrapped.
      {108, "123456789012", [] { return gEditParams.end_of_tms; }, -1.0},
      {108, "-99999999999", [] { return gEditParams.end_of_tms; }, -1.0},
      {112, "0.25000", [] { return gEditParams.dy; }, 0.25},
      {113, "123.456", [] { return gEditParams.h0; }, 123.4},
      {121, "500000.7", [] { return gEditParams.wavelength_sl; }, 500000.7},
      {121, "1234567890123", [] { return gEditParams.wavelength_sl; }, 12345678901.0},
      {122, "1.23456", [] { return gEditParams.phase_sl; }, 1.234},
      {123, "-2.5", [] { return gEditParams.amplitude_sl; }, -2.5},
      {123, "1e3", [] { return gEditParams.amplitude_sl; }, 1000},
      {128, "250000", [] { return gEditParams.wavelength_ss; }, 250000},
      {129, "-0.5", [] { return gEditParams.phase_ss; }, -0.5},
      {130, "0.123456789", [] { return gEditParams.amplitude_ss; }, 0.123456},  // 8 read
      {137, "0.0312345", [] { return gEditParams.minimum_ss; }, 0.031234},
      // Texts that do not parse leave the opening value.
      {137, "abc", [] { return gEditParams.minimum_ss; }, -1.0},
      {137, "", [] { return gEditParams.minimum_ss; }, -1.0},
      {106, "-", [] { return gEditParams.nx; }, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " \"" + c.text + "\"");
    double opening = 0.0;
    RunDialog(kParameterDialog, ParameterDialogProc, [&](WindowHandle dialog, int) {
      // Taken inside the driver, because opening the dialog refills the working copy and the
      // values of the previous row are gone.
      opening = c.field();
      SetDialogItemText(dialog, c.id, c.text);
      // Called directly instead of pressing OK, so the rows test the reading alone, without
      // applying the values to the model.
      ReadParameterControls(dialog);
    });
    const double expected = c.expected == -1.0 ? opening : c.expected;
    EXPECT_DOUBLE_EQ(c.field(), expected);
  }
}

// An end time beyond the 32-bit field is refused with a box naming the
// field; OK then leaves the dialog open and the parameters as they were.
TEST_F(ParameterDialogTest, AnEndTimeBeyondItsFieldIsRefusedAndTheDialogStaysOpen) {
  const int32_t endTime = gParams.end_of_tms;
  // One above the largest 32-bit value, 2 to the power 32 (which would wrap to 0), one below the
  // smallest value, and the largest number that fits the field's eleven characters.
  for (const char* text : {"2147483648", "4294967296", "-2147483649", "99999999999"}) {
    SCOPED_TRACE(text);
    // The recorder lives for the whole test, so it is emptied to count the boxes of this text
    // alone.
    boxes_.clear();
    RunDialog(kParameterDialog, ParameterDialogProc, [&](WindowHandle dialog, int) {
      // A valid change next to the bad one. If OK stored the fields one by one before finding the
      // error, this 120 would remain in the working copy.
      SetDialogItemText(dialog, 106, "120");
      SetDialogItemText(dialog, 108, text);
      SendDialogCommand(dialog, IdOkButton);
      EXPECT_TRUE(IsHeadlessDialogOpen(dialog));
      SendDialogCommand(dialog, IdCancelButton);
    });
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "WARNING");
    // A search that may match just at position 0: the box text must begin with the field's name
    // and a line break.
    EXPECT_EQ(boxes_.boxes()[0].text.rfind("End time of simulation\n", 0), 0u);
    EXPECT_EQ(gParams.end_of_tms, endTime);
    EXPECT_EQ(gEditParams.nx, gParams.nx);  // nothing of the refused OK stored
  }
}

// The typing limits equal the character counts used when the controls are read, so a user sees no
// digit that would be silently dropped. The typed text has twenty digits, more than the largest
// limit of eleven.
TEST_F(ParameterDialogTest, TypingStopsAtTheCharactersRead) {
  const struct {
    int id;
    int chars;
  } limits[] = {{106, 5}, {107, 5}, {112, 5}, {113, 5}, {108, 11}, {109, 5}, {121, 11},
                {122, 5}, {123, 5}, {128, 11}, {129, 5}, {130, 8}, {137, 8}};
  RunDialog(kParameterDialog, ParameterDialogProc, [&](WindowHandle dialog, int) {
    for (const auto& l : limits) {
      HeadlessTypeText(dialog, l.id, "12345678901234567890");
      EXPECT_EQ(Text(dialog, l.id), std::string("12345678901234567890").substr(0, static_cast<size_t>(l.chars))) << l.id;
    }
  });
}

TEST_F(ParameterDialogTest, OkAppliesTheTextsPreparesTheModelAndResetsTheView) {
  // A part of the section is put in view, so that the reset to the full width can be seen
  // afterwards.
  gView.firstNode = 10;
  gView.lastNode = 20;
  // Through the menu command, whose OK resets the view.
  gDrive = [](WindowHandle dialog, int templateId) {
    EXPECT_EQ(templateId, kParameterDialog);
    HeadlessTypeText(dialog, 106, "120");
    HeadlessTypeText(dialog, 109, "100000");  // becomes 10000
    HeadlessTypeText(dialog, 121, "500000.7");
    SendDialogCommand(dialog, IdOkButton);
    EXPECT_FALSE(IsHeadlessDialogOpen(dialog));
  };
  // The command opens the dialog itself, so the driver is set in gDrive directly rather than
  // through RunDialog.
  DispatchCommand(CmdParameters);
  gDrive = nullptr;
  EXPECT_EQ(gParams.nx, 120);
  EXPECT_EQ(gParams.dt, 10000);
  EXPECT_DOUBLE_EQ(gParams.wavelength_sl, 500000.7);
  EXPECT_EQ(gArraysAllocated, 1);
  // The time step was cut to 10000 while typing, which gives 200 steps and, with the starting time
  // counted, 201 frames.
  EXPECT_EQ(gParams.nframes, 2000000 / 10000 + 1);
  EXPECT_EQ(gView.firstNode, 0);
  // The view's end follows the new number of nodes, not the default of 100.
  EXPECT_EQ(gView.lastNode, 120);

  // Reopened, the period shows truncated, and OK stores the shown value.
  RunDialog(kParameterDialog, ParameterDialogProc, [](WindowHandle dialog, int) {
    // The stored period still has its fraction here; 500000.7 is lost when OK reads back the
    // truncated text, even though nobody edited the field.
    EXPECT_EQ(Text(dialog, 121), "500000");
    SendDialogCommand(dialog, IdOkButton);
  });
  EXPECT_DOUBLE_EQ(gParams.wavelength_sl, 500000.0);
  EXPECT_TRUE(boxes_.boxes().empty());
}

// The counterpart of the OK test: the same menu command must leave a zoomed view alone when the
// dialog is cancelled.
TEST_F(ParameterDialogTest, CancelThroughTheCommandKeepsTheView) {
  ASSERT_EQ(PrepareRun(), 1);
  gView.firstNode = 10;
  gView.lastNode = 20;
  gDrive = [](WindowHandle dialog, int) { SendDialogCommand(dialog, IdCancelButton); };
  DispatchCommand(CmdParameters);
  gDrive = nullptr;
  EXPECT_EQ(gView.firstNode, 10);
  EXPECT_EQ(gView.lastNode, 20);
}

TEST_F(ParameterDialogTest, CancelAndTheCloseBoxChangeNothing) {
  const ModelParameters before = gParams;
  const int result = RunDialog(kParameterDialog, ParameterDialogProc, [](WindowHandle dialog, int) {
    HeadlessTypeText(dialog, 106, "77");
    SendDialogCommand(dialog, IdCancelButton);
    EXPECT_FALSE(IsHeadlessDialogOpen(dialog));
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gParams.nx, before.nx);
  // After opening, the working copy equals the model; it would hold 77 if Cancel had read the
  // controls.
  EXPECT_EQ(gEditParams.nx, before.nx);  // the controls were not read
}

// Adds a folder for the test's files and a scripted file dialog. The script's answer, a path or a
// cancel, must be set before the command that opens the file dialog.
class ParameterFileDialogTest : public ParameterDialogTest {
 protected:
  void SetUp() override {
    ParameterDialogTest::SetUp();
    dir_ = std::filesystem::path(ScratchFolder()) / "dialogs_test";
    std::filesystem::create_directories(dir_);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
  FileDialogScript files_;
};

TEST_F(ParameterFileDialogTest, LoadFillsTheControlsFromTheChosenFile) {
  // A file holding other values than the defaults.
  gEditParams = EditableFromModel();
  // The file writer saves the working copy, not the model, so the values for the file are set here
  // and gParams keeps its defaults.
  gEditParams.nx = 140;
  gEditParams.dt = 2500;
  gEditParams.dy = 0.25;
  const std::string path = Path("load.tpf");
  ASSERT_EQ(WriteParameterFile(path.c_str()), 1);
  // The file name in use is what the file dialog should propose, and the chosen path should
  // replace it.
  std::snprintf(gFileName, kFileNameSize, "%s", "previous.tpf");
  files_.choose(path);
  RunDialog(kParameterDialog, ParameterDialogProc, [](WindowHandle dialog, int) {
    // Opening refilled the working copy from the model, so the 140 left there by the setup does
    // not show before Load... is pressed.
    EXPECT_EQ(Text(dialog, 106), "100");
    // Control 138 is Load... and 139 is Save...; both leave the parameter dialog open.
    SendDialogCommand(dialog, 138);
    EXPECT_TRUE(IsHeadlessDialogOpen(dialog));
    EXPECT_EQ(Text(dialog, 106), "140");
    EXPECT_EQ(Text(dialog, 109), "2500");
    EXPECT_EQ(Text(dialog, 112), "0.250");
  });
  EXPECT_EQ(files_.calls(), 1);
  EXPECT_EQ(files_.lastTitle(), "Open Parameter File");
  EXPECT_EQ(files_.lastSave(), 0);
  EXPECT_EQ(files_.lastProposedName(), "previous.tpf");
  EXPECT_EQ(files_.lastFilterIndex(), 1);
  const std::vector<std::string> filters = {"Tarnek Parameter Files (*.tpf)|*.tpf",
                                            "Text Files (*.txt)|*.txt", "All Files (*.*)|*.*"};
  EXPECT_EQ(files_.lastFilters(), filters);
  EXPECT_EQ(std::string(gFileName), path);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(ParameterFileDialogTest, AFailedLoadLeavesTheControlsAndOkAppliesTheirTexts) {
  const std::string path = Path("broken.tpf");
  FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  // Two good values come before the bad one. Neither 150 nor 80 may reach the controls, so the OK
  // that follows must apply the old 100 and 50.
  std::fputs("# broken\n150\n80\nnot a number\n", file);
  std::fclose(file);
  files_.choose(path);
  RunDialog(kParameterDialog, ParameterDialogProc, [](WindowHandle dialog, int) {
    SendDialogCommand(dialog, 138);
    EXPECT_EQ(Text(dialog, 106), "100");
    SendDialogCommand(dialog, IdOkButton);
  });
  EXPECT_FALSE(boxes_.boxes().empty());  // the load reported its error
  EXPECT_EQ(gParams.nx, 100);
  EXPECT_EQ(gParams.dx, 50);
}

TEST_F(ParameterFileDialogTest, SaveWritesTheWorkingCopyWithoutReadingTheControls) {
  const std::string path = Path("save.tpf");
  // A file left by an earlier run would satisfy the existence check below even if nothing were
  // saved.
  std::filesystem::remove(path);
  files_.choose(path);
  RunDialog(kParameterDialog, ParameterDialogProc, [](WindowHandle dialog, int) {
    HeadlessTypeText(dialog, 106, "333");  // typed, not read by Save...
    SendDialogCommand(dialog, 139);
    EXPECT_TRUE(IsHeadlessDialogOpen(dialog));
  });
  EXPECT_EQ(files_.lastTitle(), "Save Parameter File");
  EXPECT_EQ(files_.lastSave(), 1);
  EXPECT_EQ(files_.lastOverwritePrompt(), 1);
  ASSERT_TRUE(std::filesystem::exists(path));
  // Spoils the working copy, so that the 100 checked below can come from nowhere but the file.
  gEditParams.nx = 0;
  ASSERT_EQ(ReadParameterFile(path.c_str()), 1);
  EXPECT_EQ(gEditParams.nx, 100);
}

// ---- the forcings: sine or curve file, and their plots ----------------------------

// Supply: sine 146, file 147, name 141, Browse... 142, plot 150, range 152;
// sea level: 148, 149, 144, 145, 151, 153.
class ForcingDialogTest : public ParameterFileDialogTest {
 protected:
  // Chosen curves are kept in globals too. Resetting the defaults and both edit copies keeps a
  // curve from one test out of the next.
  void TearDown() override {
    SetModelDefaults();
    gEditSeaLevelCurve = gEditSupplyCurve = ForcingCurve{};
    ParameterFileDialogTest::TearDown();
  }
  // Writes a small curve file, a time and a value in each row, and returns its path for the file
  // script or for typing into the name field.
  std::string WriteCurve(const char* name, const char* text) {
    const std::string path = Path(name);
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(text, file);
    std::fclose(file);
    return path;
  }
};

double Highest(const HeadlessPlotData& plot) {
  // An empty plot gives this very low start value, which fails any comparison with a real crest.
  double high = -1e300;
  for (double v : plot.y) high = std::max(high, v);
  return high;
}

TEST_F(ForcingDialogTest, WithTheSinesTheDialogShowsTheOscillationsAndTheirPlots) {
  RunDialog(kParameterDialog, ParameterDialogProc, [](WindowHandle dialog, int) {
    EXPECT_EQ(IsDialogButtonChecked(dialog, 148), Checked);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 149), Unchecked);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 146), Checked);
    for (int id : {121, 122, 123, 128, 137}) EXPECT_TRUE(IsDialogItemVisible(dialog, id)) << id;
    for (int id : {141, 142, 143, 144, 145}) EXPECT_FALSE(IsDialogItemVisible(dialog, id)) << id;
    const HeadlessPlotData sea = HeadlessDialogPlot(dialog, 151);
    // Stops the driver before front and back are called on an empty vector. A failed assertion
    // leaves just the lambda, and the dialog then ends as usual.
    ASSERT_GT(sea.x.size(), 100u);
    EXPECT_EQ(sea.x.front(), 0);
    EXPECT_EQ(sea.x.back(), 2000000);  // the run's span
    // 241 samples put one on each crest; one beside it would be 0.17 m low.
    EXPECT_NEAR(Highest(sea), 5.0, 1e-3);
    EXPECT_EQ(sea.yReference, 0.0);    // the datum
    EXPECT_EQ(Text(dialog, 153), "-5 to 5 m");
    // A supply that does not vary is shown as a single value instead of a range.
    EXPECT_EQ(Text(dialog, 152), "0.02 m2/yr");
  });
}

// The plot follows the fields as they are typed, without applying them.
TEST_F(ForcingDialogTest, ThePlotRedrawsWhenAFieldChanges) {
  RunDialog(kParameterDialog, ParameterDialogProc, [](WindowHandle dialog, int) {
    // The revision number rises when the plot is redrawn, so comparing it shows whether a
    // keystroke caused a redraw, even where the curve would look the same.
    const int before = HeadlessDialogPlot(dialog, 151).revision;
    HeadlessTypeText(dialog, 123, "2.5");
    const HeadlessPlotData amplitude = HeadlessDialogPlot(dialog, 151);
    EXPECT_GT(amplitude.revision, before);
    EXPECT_NEAR(Highest(amplitude), 2.5, 1e-3);  // a sample on the crest, as above
    EXPECT_EQ(Text(dialog, 153), "-2.5 to 2.5 m");
    HeadlessTypeText(dialog, 108, "500000");  // the span follows the run time
    EXPECT_EQ(HeadlessDialogPlot(dialog, 151).x.back(), 500000);
    HeadlessTypeText(dialog, 130, "0.01");  // supply amplitude: half its period in the run
    EXPECT_EQ(Text(dialog, 152), "0.02 to 0.03 m2/yr");
    HeadlessTypeText(dialog, 108, "99999999999");  // beyond 32 bits: no box while typing
    // An end time that cannot be stored makes the plot fall back on the 2000000 still in force,
    // not on the 500000 typed before it.
    EXPECT_EQ(HeadlessDialogPlot(dialog, 151).x.back(), 2000000);
    HeadlessTypeText(dialog, 108, "500000");
    // Taken after a valid end time is back, so that the next keystroke is the sole possible cause
    // of a change.
    const int settled = HeadlessDialogPlot(dialog, 151).revision;
    HeadlessTypeText(dialog, 106, "120");  // not plotted
    EXPECT_EQ(HeadlessDialogPlot(dialog, 151).revision, settled);
    SendDialogCommand(dialog, IdCancelButton);
  });
  // Neither the model nor the working copy holds the typed 2.5: the plot is drawn from the texts
  // themselves.
  EXPECT_EQ(gParams.amplitude_sl, 5.0);
  EXPECT_EQ(gEditParams.amplitude_sl, 5.0);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(ForcingDialogTest, BrowseReadsTheCurveShowsItAndOkPutsItInForce) {
  const std::string curve = WriteCurve("dialog-saw.csv", "# saw\n0,2\n1500000,-6\n2000000,2\n");
  files_.choose(curve);
  RunDialog(kParameterDialog, ParameterDialogProc, [&](WindowHandle dialog, int) {
    // Choosing the file option swaps the oscillation fields for the name and Browse... controls at
    // once. Until a file has been read, the range text says so.
    SendDialogCommand(dialog, 149);
    EXPECT_FALSE(IsDialogItemVisible(dialog, 121));
    EXPECT_TRUE(IsDialogItemVisible(dialog, 144));
    EXPECT_TRUE(IsDialogItemVisible(dialog, 145));
    EXPECT_EQ(Text(dialog, 153), "no curve file read");
    SendDialogCommand(dialog, 145);
    EXPECT_EQ(Text(dialog, 144), curve);
    const HeadlessPlotData plot = HeadlessDialogPlot(dialog, 151);
    // A file's curve is plotted at its own three points, not resampled as the sine is.
    EXPECT_EQ(plot.x, (std::vector<double>{0, 1500000, 2000000}));
    EXPECT_EQ(plot.y, (std::vector<double>{2, -6, 2}));
    EXPECT_EQ(Text(dialog, 153), "-6 to 2 m");
    // The curve ends at 2000000, so a run of 3000000 is not covered. The warning is text beside
    // the plot, not a box, and it disappears when the end time is put back before OK.
    HeadlessTypeText(dialog, 108, "3000000");  // longer than the curve
    EXPECT_EQ(Text(dialog, 153), "-6 to 2 m - does not cover the run");
    HeadlessTypeText(dialog, 108, "2000000");
    SendDialogCommand(dialog, IdOkButton);
  });
  EXPECT_EQ(files_.lastTitle(), "Open Curve File");
  ASSERT_TRUE(CurveInForce(gSeaLevelCurve));
  EXPECT_EQ(gSeaLevelCurve.path, curve);
  // The two forcings are chosen independently; a sea-level file leaves the supply on its sine.
  EXPECT_FALSE(CurveInForce(gSupplyCurve));
  EXPECT_TRUE(boxes_.boxes().empty());

  // Reopened, the file is the choice; the sine puts the oscillation back.
  RunDialog(kParameterDialog, ParameterDialogProc, [&](WindowHandle dialog, int) {
    EXPECT_EQ(IsDialogButtonChecked(dialog, 149), Checked);
    EXPECT_EQ(Text(dialog, 144), curve);
    // Switching to the sine hides the curve without discarding it, so going back needs no second
    // reading of the file. What counts is the choice at the moment of OK, which here is the sine.
    SendDialogCommand(dialog, 148);
    EXPECT_TRUE(IsDialogItemVisible(dialog, 121));
    EXPECT_EQ(Text(dialog, 153), "-5 to 5 m");
    SendDialogCommand(dialog, 149);  // and back: the curve returns
    EXPECT_EQ(Text(dialog, 153), "-6 to 2 m");
    SendDialogCommand(dialog, 148);
    SendDialogCommand(dialog, IdOkButton);
  });
  EXPECT_FALSE(CurveInForce(gSeaLevelCurve));
}

// A typed name, unlike one from Browse..., is not read until OK. The three presses go through no
// name, a file with a bad second row and a good file; the first two give one box each and keep the
// dialog open.
TEST_F(ForcingDialogTest, ATypedNameIsReadOnOkAndABadOneKeepsTheDialogOpen) {
  const std::string good = WriteCurve("typed-supply.csv", "0 0.01\n2000000 0.05\n");
  const std::string bad = WriteCurve("typed-bad.csv", "0 0.01\n1000 x\n");
  RunDialog(kParameterDialog, ParameterDialogProc, [&](WindowHandle dialog, int) {
    SendDialogCommand(dialog, 147);
    SendDialogCommand(dialog, IdOkButton);  // no name
    EXPECT_TRUE(IsHeadlessDialogOpen(dialog));
    HeadlessTypeText(dialog, 141, bad.c_str());
    SendDialogCommand(dialog, IdOkButton);
    EXPECT_TRUE(IsHeadlessDialogOpen(dialog));
    HeadlessTypeText(dialog, 141, good.c_str());
    SendDialogCommand(dialog, IdOkButton);
    EXPECT_FALSE(IsHeadlessDialogOpen(dialog));
  });
  ASSERT_EQ(boxes_.boxes().size(), 2u);
  EXPECT_EQ(boxes_.boxes()[0].text, "Choose a sediment-supply curve file with Browse..., or choose the sine.");
  // The message names the row and the text that could not be read, so the user can find the place
  // in the file.
  EXPECT_NE(boxes_.boxes()[1].text.find("line 2: the value \"x\" is not a number"), std::string::npos);
  ASSERT_TRUE(CurveInForce(gSupplyCurve));
  EXPECT_EQ(gSupplyCurve.path, good);
}

// Save... writes the curve chosen; Load... brings it back into the controls.
TEST_F(ForcingDialogTest, SaveAndLoadCarryTheCurve) {
  const std::string curve = WriteCurve("carried.csv", "0 -1\n2000000 1\n");
  const std::string tpf = Path("carried.tpf");
  RunDialog(kParameterDialog, ParameterDialogProc, [&](WindowHandle dialog, int) {
    // One script answers for both kinds of file, so the path is set again before each button: the
    // curve for Browse..., then the parameter file for Save... and Load....
    files_.choose(curve);
    SendDialogCommand(dialog, 149);
    SendDialogCommand(dialog, 145);
    files_.choose(tpf);
    SendDialogCommand(dialog, 139);
    // Without this step the curve would still be chosen, and the checks after Load... would pass
    // even if the file had carried nothing.
    SendDialogCommand(dialog, 148);  // the sine again, then load the file
    files_.choose(tpf);
    SendDialogCommand(dialog, 138);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 149), Checked);
    EXPECT_EQ(Text(dialog, 144), curve);
    EXPECT_EQ(Text(dialog, 153), "-1 to 1 m");
    SendDialogCommand(dialog, IdCancelButton);
  });
  EXPECT_FALSE(CurveInForce(gSeaLevelCurve));  // cancelled
  EXPECT_TRUE(boxes_.boxes().empty());
}

// The file dialog reports failure and cancel the same way, apart from an error number. A nonzero
// number must be shown, once for Load... and once for Save...; zero means the user just cancelled.
TEST_F(ParameterFileDialogTest, AFileDialogErrorShowsItsNumberAPlainCancelNothing) {
  WindowHandle shown = nullptr;
  files_.cancel(12291);
  RunDialog(kParameterDialog, ParameterDialogProc, [&](WindowHandle dialog, int) {
    shown = dialog;
    SendDialogCommand(dialog, 138);
    SendDialogCommand(dialog, 139);
  });
  ASSERT_EQ(boxes_.boxes().size(), 2u);
  for (const RecordedBox& box : boxes_.boxes()) {
    EXPECT_EQ(box.text, "Error #12291");
    EXPECT_EQ(box.caption, "WARNING");
    EXPECT_EQ(box.flags, MbOk | MbIconError);
    // The box must belong to the parameter dialog, so that it comes up in front of it.
    EXPECT_EQ(box.owner, shown);
  }
  boxes_.clear();
  files_.cancel(0);
  // Called directly here, with no dialog as owner; 0 tells the caller that no file was chosen.
  EXPECT_EQ(ChooseParameterFile(nullptr, "Open Parameter File", 0), 0);
  EXPECT_TRUE(boxes_.boxes().empty());
}

// ---- Display Settings -----------------------------------------------------------

int gBeeps = 0;
void CountBeep() { ++gBeeps; }

// Replaces the beep by a counter, since a refused OK in this dialog gives a sound and no message
// box. The three starting wells are in order and inside the default grid, so tests of other fields
// are not stopped by the well check.
class SettingsDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    gBeeps = 0;
    WindowServices services{};
    services.beep = CountBeep;
    SetWindowServices(services);
    SetWells(35, 40, 45);
  }
  static void SetWells(int w1, int w2, int w3) {
    gParams.wellpositions[0] = static_cast<int16_t>(w1);
    gParams.wellpositions[1] = static_cast<int16_t>(w2);
    gParams.wellpositions[2] = static_cast<int16_t>(w3);
  }
  static void TypeWells(WindowHandle dialog, const char* w1, const char* w2, const char* w3) {
    // Placed without the typing limit, in the controls for the first, second and third well.
    SetDialogItemText(dialog, 110, w1);
    SetDialogItemText(dialog, 111, w2);
    SetDialogItemText(dialog, 112, w3);
  }
};

TEST_F(SettingsDialogTest, OpeningShowsTheSettings) {
  gParams.timelineInterval = 7;
  gView.plotWells = 0;
  gView.gridDisplay = GridDisplay::Columns;
  gView.layout = PlotLayout::FlattenedToBase;
  gView.grainMin = 32;
  // Shown without trailing zeros: 10000 and 0.4, unlike the fixed decimals of the parameter
  // dialog.
  gView.permMax = 10000;
  gView.poroMax = 0.4;
  RunDialog(kDisplaySettingsDialog, DisplaySettingsDialogProc, [](WindowHandle dialog, int) {
    EXPECT_EQ(Text(dialog, 107), "7");
    EXPECT_EQ(IsDialogButtonChecked(dialog, 104), Unchecked);
    EXPECT_EQ(Text(dialog, 110), "35");
    EXPECT_EQ(Text(dialog, 112), "45");
    EXPECT_EQ(Text(dialog, 114), "32");
    EXPECT_EQ(Text(dialog, 121), "10000");
    EXPECT_EQ(Text(dialog, 119), "0.4");
    EXPECT_EQ(IsDialogButtonChecked(dialog, 123), Unchecked);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 130), Checked);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 136), Unchecked);
    for (int id : {129, 131, 132}) EXPECT_EQ(IsDialogButtonChecked(dialog, id), Unchecked) << id;
    EXPECT_EQ(IsDialogButtonChecked(dialog, 135), Checked);
  });
}

// The texts go through OK here, so the well check runs for each row as well. The rows build on one
// another: the "x" row must keep the -5 stored just before it, and the cleared limit keeps the
// 100000 from "1e5".
TEST_F(SettingsDialogTest, ReadFormatsAndCharacterCounts) {
  struct Case {
    int id;
    const char* text;
    std::function<double()> field;
    double expected;  // -1: unchanged
  };
  const Case cases[] = {
      {107, "100", [] { return gParams.timelineInterval; }, 10},  // two characters read
      {107, "-5", [] { return gParams.timelineInterval; }, -5},
      {107, "x", [] { return gParams.timelineInterval; }, -1},
      {114, "123456789", [] { return gView.grainMin; }, 12345678},  // eight
      {115, "2.5e3", [] { return gView.grainMax; }, 2500},
      {116, "-5.5555", [] { return gView.sortMin; }, -5.55},        // five
      {117, "+5", [] { return gView.sortMax; }, 5},
      {118, "0.123456", [] { return gView.poroMin; }, 0.123},
      {119, "0.40", [] { return gView.poroMax; }, 0.4},
      {120, "0.001234567", [] { return gView.permMin; }, 0.001234},
      {121, "1e5", [] { return gView.permMax; }, 100000},
      {121, "", [] { return gView.permMax; }, -1},  // a cleared limit stays
      {116, "abc", [] { return gView.sortMin; }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " \"" + c.text + "\"");
    // Read before opening, as these fields are the live settings and the dialog has no working
    // copy to compare with.
    const double before = c.field();
    RunDialog(kDisplaySettingsDialog, DisplaySettingsDialogProc, [&](WindowHandle dialog, int) {
      SetDialogItemText(dialog, c.id, c.text);
      SendDialogCommand(dialog, IdOkButton);
      EXPECT_FALSE(IsHeadlessDialogOpen(dialog));
    });
    EXPECT_DOUBLE_EQ(c.field(), c.expected == -1 ? before : c.expected);
  }
  // No unparsed text counts as an error here; the beep is kept for the wells.
  EXPECT_EQ(gBeeps, 0);
}

TEST_F(SettingsDialogTest, TypingStopsAtTheCharactersRead) {
  const struct {
    int id;
    int chars;
  } limits[] = {{107, 2}, {110, 5}, {111, 5}, {112, 5}, {114, 8}, {115, 8}, {116, 5},
                {117, 5}, {118, 5}, {119, 5}, {120, 8}, {121, 8}};
  RunDialog(kDisplaySettingsDialog, DisplaySettingsDialogProc, [&](WindowHandle dialog, int) {
    for (const auto& l : limits) {
      HeadlessTypeText(dialog, l.id, "1234567890");
      EXPECT_EQ(Text(dialog, l.id), std::string("1234567890").substr(0, static_cast<size_t>(l.chars))) << l.id;
    }
  });
}

// The rule is that the first well is at least 1, each next one is larger than the one before, and
// the last is at most 100, the number of nodes. Equal positions are refused like reversed ones.
TEST_F(SettingsDialogTest, WellPositionsAreCheckedAgainstTheGridAndTheirOrder) {
  struct Case {
    const char* w[3];
    int accepted;
  };
  const Case cases[] = {
      {{"35", "40", "45"}, 1},  {{"1", "2", "100"}, 1},  {{"40", "35", "45"}, 0},
      {{"35", "35", "45"}, 0},  {{"0", "40", "45"}, 0},  {{"35", "40", "101"}, 0},
      {{"-3", "40", "45"}, 0},  {{"35", "40", "70000"}, 0},  // not wrapped into the grid
      {{"35", "x", "45"}, 1},   // unparsed: the position in force (40) is used
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.w[0]) + "," + c.w[1] + "," + c.w[2]);
    // Set again for each row, because an accepted row stores its wells. The middle 40 is also what
    // the row with "x" falls back on, giving 35, 40, 45.
    SetWells(20, 40, 60);
    gBeeps = 0;
    // Neither 0 nor 1, so a driver that never ran would fail the check below.
    int openAfterOk = -1;
    RunDialog(kDisplaySettingsDialog, DisplaySettingsDialogProc, [&](WindowHandle dialog, int) {
      TypeWells(dialog, c.w[0], c.w[1], c.w[2]);
      SendDialogCommand(dialog, IdOkButton);
      openAfterOk = IsHeadlessDialogOpen(dialog);
    });
    EXPECT_EQ(openAfterOk, c.accepted ? 0 : 1);
    EXPECT_EQ(gBeeps, c.accepted ? 0 : 1);
    // All three must be unchanged, including those that were valid by themselves: the wells are
    // stored together or not at all.
    if (!c.accepted) {
      EXPECT_EQ(gParams.wellpositions[0], 20);
      EXPECT_EQ(gParams.wellpositions[1], 40);
      EXPECT_EQ(gParams.wellpositions[2], 60);
    }
  }
  // The rows above show that good wells close the dialog; this last run shows that they are also
  // stored.
  SetWells(20, 40, 60);
  RunDialog(kDisplaySettingsDialog, DisplaySettingsDialogProc, [](WindowHandle dialog, int) {
    TypeWells(dialog, "50", "56", "63");
    SendDialogCommand(dialog, IdOkButton);
  });
  EXPECT_EQ(gParams.wellpositions[0], 50);
  EXPECT_EQ(gParams.wellpositions[1], 56);
  EXPECT_EQ(gParams.wellpositions[2], 63);
}

// The well check guards just the wells. The other controls are stored by the refused OK, and
// Cancel does not take them back, so the interval stays 5. The parameter dialog behaves
// differently: there a refused OK stores nothing.
TEST_F(SettingsDialogTest, AFailedOkKeepsTheOtherSettingsAndCancelThenCloses) {
  gParams.timelineInterval = 10;
  gView.plotWells = 1;
  const int result = RunDialog(kDisplaySettingsDialog, DisplaySettingsDialogProc,
                               [](WindowHandle dialog, int) {
    TypeWells(dialog, "40", "35", "45");
    SetDialogItemText(dialog, 107, "5");
    // A click on a check box reverses it, so this switches off the setting that was on at opening.
    SendDialogCommand(dialog, 104);  // "Plot wells" off
    SendDialogCommand(dialog, 136);  // grid display None
    SendDialogCommand(dialog, IdOkButton);
    EXPECT_TRUE(IsHeadlessDialogOpen(dialog));
    SendDialogCommand(dialog, IdCancelButton);
    EXPECT_FALSE(IsHeadlessDialogOpen(dialog));
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gBeeps, 1);
  EXPECT_EQ(gParams.wellpositions[0], 35);
  EXPECT_EQ(gParams.wellpositions[1], 40);
  EXPECT_EQ(gParams.timelineInterval, 5);
  EXPECT_EQ(gView.plotWells, 0);
  EXPECT_EQ(gView.gridDisplay, GridDisplay::NoGrid);
}

// The "imported wells" box (133): without imported wells it stays grey
// whatever is clicked and OK stores off; with them it is an ordinary check
// box whose state OK stores.
TEST_F(SettingsDialogTest, TheImportedWellsBoxFollowsWhetherWellsWereImported) {
  struct Case {
    int imported, stored;  // gWellsImported and gView.plotImportedWells before
    int shown, clicks, afterClicks, storedAfter;
  };
  // The first row has the setting on but no wells: the box opens grey, two clicks leave it grey,
  // and OK turns the setting off. The other two rows cover both directions of an ordinary click.
  const Case cases[] = {
      {0, 1, Indeterminate, 2, Indeterminate, 0},
      {1, 0, Unchecked, 1, Checked, 1},
      {1, 1, Checked, 1, Unchecked, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("imported " + std::to_string(c.imported) + ", stored " + std::to_string(c.stored));
    gWellsImported = c.imported;
    gView.plotImportedWells = c.stored;
    RunDialog(kDisplaySettingsDialog, DisplaySettingsDialogProc, [&c](WindowHandle dialog, int) {
      EXPECT_EQ(IsDialogButtonChecked(dialog, 133), c.shown);
      for (int k = 0; k < c.clicks; ++k) SendDialogCommand(dialog, 133);
      EXPECT_EQ(IsDialogButtonChecked(dialog, 133), c.afterClicks);
      SendDialogCommand(dialog, IdOkButton);
    });
    EXPECT_EQ(gView.plotImportedWells, c.storedAfter);
  }
}

TEST_F(SettingsDialogTest, RadioGroupsExcludeWithinEachGroupAndTheLastCheckedWins) {
  gView.gridDisplay = GridDisplay::Cornerpoints;
  gView.layout = PlotLayout::Normal;
  RunDialog(kDisplaySettingsDialog, DisplaySettingsDialogProc, [](WindowHandle dialog, int) {
    // Clicks here, unlike the direct checking further down, pass through the dialog procedure,
    // which clears the other buttons of the same group.
    SendDialogCommand(dialog, 130);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 123), Unchecked);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 130), Checked);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 129), Checked);  // the other group is untouched
    SendDialogCommand(dialog, 135);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 129), Unchecked);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 130), Checked);
    SendDialogCommand(dialog, IdOkButton);
  });
  EXPECT_EQ(gView.gridDisplay, GridDisplay::Columns);
  EXPECT_EQ(gView.layout, PlotLayout::FlattenedToBase);

  // Several checked (set by the program): tested in the order
  // Normal, FlattenedToBase, FlattenedToTop, Wheeler; none checked: unchanged.
  RunDialog(kDisplaySettingsDialog, DisplaySettingsDialogProc, [](WindowHandle dialog, int) {
    // Setting buttons directly clears none of the others, so the layout group now has three
    // checked, with the one for FlattenedToBase still on from opening. The last one tested wins,
    // which is Wheeler.
    CheckDialogButton(dialog, 132, Checked);
    CheckDialogButton(dialog, 131, Checked);
    // With the whole grid group cleared, OK finds no choice and must keep Columns.
    for (int id : {123, 130, 136}) CheckDialogButton(dialog, id, Unchecked);
    SendDialogCommand(dialog, IdOkButton);
  });
  EXPECT_EQ(gView.layout, PlotLayout::Wheeler);
  EXPECT_EQ(gView.gridDisplay, GridDisplay::Columns);
}

// ---- About ------------------------------------------------------------------------

int gShift = 0, gControl = 0, gAlt = 0;
// Stands in for the keyboard: reports the three flags the test sets and any other key as up.
int KeyState(KeyCode key) {
  switch (key) {
    case KeyShift:
      return gShift;
    case KeyControl:
      return gControl;
    case KeyAlt:
      return gAlt;
    default:
      return 0;
  }
}

using AboutTest = DialogTest;

TEST_F(AboutTest, TheAlternativeDialogNeedsShiftCtrlAndAltTogether) {
  WindowServices services{};
  services.isKeyDown = KeyState;
  SetWindowServices(services);
  // Runs through all eight combinations, one bit for each key. For example 5 is Shift with Alt and
  // still gives the ordinary box; 7, all three, gives the alternative one.
  for (int keys = 0; keys < 8; ++keys) {
    gShift = keys & 1;
    gControl = (keys >> 1) & 1;
    gAlt = (keys >> 2) & 1;
    SCOPED_TRACE(keys);
    int shown = 0;
    gDrive = [&](WindowHandle dialog, int templateId) {
      shown = templateId;
      // OK is needed to close either box, since both ignore Cancel.
      SendDialogCommand(dialog, IdOkButton);
    };
    const int returned = ShowAbout();
    gDrive = nullptr;
    const int expected = keys == 7 ? kAlternativeDialog : kAboutDialog;
    // Checks both the dialog that really opened and the number returned, which must agree.
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(returned, expected);
  }
}

TEST_F(AboutTest, TheAboutBoxShowsVersionAndDateAndOnlyOkClosesIt) {
  RunDialog(kAboutDialog, AboutDialogProc, [](WindowHandle dialog, int) {
    EXPECT_EQ(Text(dialog, 108), "3.84");
    EXPECT_EQ(Text(dialog, 110), "31 Jan 2002");
    EXPECT_EQ(Text(dialog, 101), "Version:");
    SendDialogCommand(dialog, IdCancelButton);  // Esc or the close box
    EXPECT_TRUE(IsHeadlessDialogOpen(dialog));
    SendDialogCommand(dialog, IdOkButton);
    EXPECT_FALSE(IsHeadlessDialogOpen(dialog));
  });
  // The alternative box has its own procedure, so the same rule is checked for it separately.
  RunDialog(kAlternativeDialog, AlternativeDialogProc, [](WindowHandle dialog, int) {
    SendDialogCommand(dialog, IdCancelButton);
    EXPECT_TRUE(IsHeadlessDialogOpen(dialog));
    SendDialogCommand(dialog, IdOkButton);
    EXPECT_FALSE(IsHeadlessDialogOpen(dialog));
  });
}

// ---- Delay --------------------------------------------------------------------------

using DelayDialogTest = DialogTest;

// The buttons are derived from the value at opening: a delay of 0 checks "no delay" (105), any
// other value tested here checks the one for a delay (104).
TEST_F(DelayDialogTest, OpeningShowsTheDelayAndChecksOneButton) {
  gDelay = 0;
  RunDialog(kDelayDialog, DelayDialogProc, [](WindowHandle dialog, int) {
    EXPECT_EQ(Text(dialog, 102), "0");
    EXPECT_EQ(IsDialogButtonChecked(dialog, 105), Checked);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 104), Unchecked);
  });
  gDelay = 250;
  RunDialog(kDelayDialog, DelayDialogProc, [](WindowHandle dialog, int) {
    EXPECT_EQ(Text(dialog, 102), "250");
    EXPECT_EQ(IsDialogButtonChecked(dialog, 104), Checked);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 105), Unchecked);
    SendDialogCommand(dialog, 105);  // the pair excludes each other
    EXPECT_EQ(IsDialogButtonChecked(dialog, 104), Unchecked);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 105), Checked);
  });
}

// Three characters turn "1234" into 123, and "7ms" is read up to the first letter. The "no delay"
// button overrides a valid text: 300 is typed, yet 0 is stored.
TEST_F(DelayDialogTest, OkReadsThreeCharactersAndNoDelayWins) {
  struct Case {
    int before;
    const char* text;
    int noDelay;
    int expected;
  };
  const Case cases[] = {
      {0, "500", 0, 500},  {0, "1234", 0, 123},  // three characters read
      {40, "abc", 0, 40},  {40, "", 0, 40},      // unparsed: unchanged
      {40, "-50", 0, 0},   {0, "999", 0, 999},   // negative: no sleep
      {40, "300", 1, 0},   {0, "7ms", 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.noDelay ? " no delay" : ""));
    gDelay = static_cast<int16_t>(c.before);
    const int result = RunDialog(kDelayDialog, DelayDialogProc, [&](WindowHandle dialog, int) {
      // Needed in the rows that start from 0, where the dialog opens with "no delay" checked and
      // the typed number would be ignored.
      SendDialogCommand(dialog, c.noDelay ? 105 : 104);
      SetDialogItemText(dialog, 102, c.text);
      SendDialogCommand(dialog, IdOkButton);
    });
    // OK ends the dialog with 1 even when the text could not be read; the old delay is then simply
    // kept.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(gDelay.load(), c.expected);
  }
}

TEST_F(DelayDialogTest, TypingStopsAtThreeAndCancelChangesNothing) {
  gDelay = 20;
  const int result = RunDialog(kDelayDialog, DelayDialogProc, [](WindowHandle dialog, int) {
    HeadlessTypeText(dialog, 102, "12345");
    EXPECT_EQ(Text(dialog, 102), "123");
    // A choice that OK would store as 0, so the 20 found afterwards shows that Cancel dropped both
    // the button and the text.
    SendDialogCommand(dialog, 105);
    SendDialogCommand(dialog, IdCancelButton);
    EXPECT_FALSE(IsHeadlessDialogOpen(dialog));
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gDelay.load(), 20);
}

}  // namespace
