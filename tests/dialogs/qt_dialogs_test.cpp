// The Qt dialog backend on the offscreen platform: every template built
// with its controls at the converted dialog-unit rectangles, the typing
// limits, the tab order, Enter and Esc, the check-box kinds and radio
// groups; and the artwork. Each dialog and picture is also written as a
// PNG to dialog-pictures/ in the test's build folder for a look by eye.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "display/colours.h"
#include "display/settingsdialog.h"
#include "display/view.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "params/paramdialog.h"
#include "platform/qt/dialog_fit.h"
#include "platform/qt/dialog_qt.h"
#include "shell/about.h"
#include "shell/artwork.h"
#include "shell/resource_dialogs.h"
#include "tests/support/recorder.h"
#include "wells/wells.h"

namespace {

// In the working folder (the build's test folder), so that builds side by
// side never write the same files.
const QString kPictureDir = QStringLiteral("dialog-pictures");

// ---- running a dialog with a probe -------------------------------------------------

WindowHandle gOpen = nullptr;
// Command ids in the order they arrived. RunWithProbe empties it before each dialog, and
// RecordingProc fills it, so tests that run one of the real procedures find it empty.
std::vector<int> gCommands;
// Set to 0 by a test that must go on sending keys after an OK command. SetUp puts it back to 1, so
// the change does not leak into the next test.
int gEndOnOk = 1;

// Records every command; OK ends the dialog with 1 when gEndOnOk is set.
int RecordingProc(WindowHandle dialog, unsigned message, int id) {
  if (message == DmInitDialog) {
    gOpen = dialog;
    return 1;
  }
  if (message == DmCommand) {
    gCommands.push_back(id);
    // The id is stored before the dialog is ended, so a probe can still find the OK in gCommands
    // afterwards.
    if (id == IdOkButton && gEndOnOk) EndDialog(dialog, 1);
    return 1;
  }
  return 0;
}

// The procedure under test. RunWithProbe sets it before the dialog opens, because WrappingProc
// needs it from the first message on.
DialogProc gWrapped = nullptr;
int WrappingProc(WindowHandle dialog, unsigned message, int id) {
  // The real procedures know nothing of gOpen, so the handle is caught here. This happens before
  // the message is passed on, so gOpen is already valid while the wrapped procedure handles its
  // own initialisation.
  if (message == DmInitDialog) gOpen = dialog;
  return gWrapped(dialog, message, id);
}

// Runs the template modally; probe runs inside the dialog's event loop with
// the open dialog. A dialog still open after the probe is ended with -7; a
// watchdog ends it after five seconds whatever happens.
int RunWithProbe(int templateId, DialogProc proc, const std::function<void(QDialog*)>& probe) {
  gOpen = nullptr;
  gCommands.clear();
  gWrapped = proc;
  // RunModalDialog blocks until the dialog ends, so the probe has to be queued beforehand. A zero
  // timer fires once an event loop runs, which here is the dialog's own. The lambda captures by
  // reference, which holds because this function's locals outlive the modal loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    EXPECT_NE(dialog, nullptr);
    if (!dialog || !gOpen) return;
    // Keyboard focus takes effect only in an active window, and many probes read focusWidget() or
    // send keys, so the window is activated before the probe starts.
    dialog->activateWindow();
    (void)QTest::qWaitForWindowActive(dialog, 1000);
    probe(dialog);
    // A probe that pressed OK has ended the dialog itself. Ending it again would hide the result
    // the procedure gave, so -7 is used only while the dialog is still showing. A result of -7
    // therefore means that nothing in the probe closed it.
    if (dialog->isVisible() && gOpen) EndDialog(gOpen, -7);
  });
  // Being a local, the timer is destroyed on return, so a watchdog from one dialog cannot fire
  // into the next. It ends the dialog with -9 to keep that case apart from the normal -7.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    ADD_FAILURE() << "dialog still open after 5 s";
    if (gOpen) EndDialog(gOpen, -9);
  });
  watchdog.start(5000);
  const int result = RunModalDialog(templateId, nullptr, WrappingProc);
  // The handle is stale once the dialog has ended, so it is dropped here.
  gOpen = nullptr;
  return result;
}

// Gives -1 for a null widget and for one without the property. A lost focus then shows up as a
// wrong id in a comparison instead of a crash.
int ControlId(QWidget* widget) {
  const QVariant id = widget ? widget->property("controlId") : QVariant();
  return id.isValid() ? id.toInt() : -1;
}

void SavePicture(const QPixmap& pixmap, const QString& name) {
  // mkpath also succeeds when the folder already exists, so each picture can call it without a
  // check.
  QDir().mkpath(kPictureDir);
  EXPECT_TRUE(pixmap.save(kPictureDir + "/" + name + ".png")) << name.toStdString();
}

// The dialogs read and write global model and view state, so each test starts from the defaults,
// whatever an earlier OK stored. The backend is installed per test and taken out again in
// TearDown. boxes_ lives as long as the test and lets it check that no message box came up.
class QtDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterShellDialogs();
    InstallQtDialogBackend();
    SetModelDefaults();
    SetViewWindowDefaults();
    SetViewModelDefaults();
    gWellsImported = 0;
    gEndOnOk = 1;
  }
  void TearDown() override { SetDialogBackend(nullptr); }
  MessageBoxRecorder boxes_;
};

// ---- geometry ----------------------------------------------------------------------

TEST_F(QtDialogTest, EveryTemplateIsBuiltAtItsConvertedPositions) {
  for (int t = 0; t < kShellDialogCount; ++t) {
    const DialogTemplate& dt = kShellDialogs[t];
    SCOPED_TRACE(dt.caption);
    const int result = RunWithProbe(dt.id, RecordingProc, [&](QDialog* dialog) {
      const DialogBaseUnits units = DialogFontBaseUnits(DialogTemplateFont(dt.fontFace, dt.fontPoints));
      // Lower bounds for the base units. They catch a font that failed to load or was measured as
      // nearly empty, which would otherwise shrink all the expected rectangles without notice.
      EXPECT_GE(units.x, 4);
      EXPECT_GE(units.y, 10);
      EXPECT_EQ(dialog->windowTitle().toStdString(), dt.caption);
      // A dialog grows only where a widened control needs it.
      const QSize client = DialogUnitsToPixels(units, 0, 0, dt.width, dt.height).size();
      EXPECT_GE(dialog->width(), client.width());
      EXPECT_GE(dialog->height(), client.height());
      std::set<int> seen;
      for (int i = 0; i < dt.controlCount; ++i) {
        const DialogControl& c = dt.controls[i];
        // Controls are looked up by id alone, so a repeated id cannot be told from the first one.
        // Its rectangle would be compared with the wrong widget.
        if (!seen.insert(c.id).second) continue;  // a second control with the same id
        SCOPED_TRACE(c.id);
        QWidget* widget = QtDialogItem(gOpen, c.id);
        // A failing ASSERT returns from the lambda only. RunWithProbe still closes the dialog, and
        // the loop goes on to the next template.
        ASSERT_NE(widget, nullptr);
        const QRect expected = DialogUnitsToPixels(units, c.x, c.y, c.width, c.height);
        if (c.kind == CtlBitmap) {
          // A bitmap control takes the size of its picture.
          const QPixmap picture = MakeArtworkBitmap(c.text);
          EXPECT_EQ(widget->geometry(), QRect(expected.topLeft(), picture.size()));
          // The picture has fixed pixels, the rectangle the dialog font's
          // units: they agree to the rounding of a unit or two (3 px across, 4 down).
          EXPECT_NEAR(picture.width(), expected.width(), 3);
          EXPECT_NEAR(picture.height(), expected.height(), 4);
        } else if (widget->geometry() != expected) {
          // Widened to show its text with the stand-in font: same place,
          // and no more than a text needs (a group box: its controls' text).
          EXPECT_EQ(widget->geometry().topLeft(), expected.topLeft());
          EXPECT_GE(widget->width(), expected.width());
          EXPECT_GE(widget->height(), expected.height());
          std::printf("  widened %d \"%s\": %dx%d -> %dx%d\n", c.id, c.text ? c.text : "",
                      expected.width(), expected.height(), widget->width(), widget->height());
          // A group box may grow in both directions to hold its controls. Any other control may
          // grow in width alone, and by exactly what its text needs: the text must end
          // kStaticTextGap pixels before the right edge for a static text and 1 pixel before it
          // for the rest.
          if (c.kind != CtlGroupBox) {
            EXPECT_EQ(widget->height(), expected.height());
            const QRect text = ControlTextRect(c.kind, widget);
            EXPECT_EQ(text.right(), widget->geometry().right() - (c.kind == CtlLeftText ? kStaticTextGap : 1));
          }
        }
      }
      SavePicture(dialog->grab(), QStringLiteral("template-%1").arg(dt.id));
    });
    // RecordingProc ends a dialog on OK alone and this probe presses nothing, so any other value
    // means the dialog closed by itself or the watchdog fired.
    EXPECT_EQ(result, -7);
  }
}

// Every one-line static text, radio button and check box of the five
// templates shows its whole text inside its control, and inside the group
// box it lies in, with the stand-in font's metrics.
TEST_F(QtDialogTest, EveryTextShowsWholeInsideItsControlAndItsGroupBox) {
  for (int t = 0; t < kShellDialogCount; ++t) {
    const DialogTemplate& dt = kShellDialogs[t];
    SCOPED_TRACE(dt.caption);
    RunWithProbe(dt.id, RecordingProc, [&](QDialog*) {
      // The group boxes are collected in a pass of their own, so a control is checked against its
      // box even if the box comes later in the template.
      std::vector<QWidget*> groups;
      for (int i = 0; i < dt.controlCount; ++i)
        if (dt.controls[i].kind == CtlGroupBox) groups.push_back(QtDialogItem(gOpen, dt.controls[i].id));
      for (int i = 0; i < dt.controlCount; ++i) {
        const DialogControl& c = dt.controls[i];
        QWidget* widget = QtDialogItem(gOpen, c.id);
        if (!widget || c.kind == CtlGroupBox) continue;
        const QRect text = ControlTextRect(c.kind, widget);
        // An empty rectangle means there is no text to check for this control.
        if (text.isEmpty()) continue;
        SCOPED_TRACE(c.text);
        const QRect room = c.kind == CtlLeftText ? widget->geometry().adjusted(0, 0, -kStaticTextGap, 0)
                                                 : widget->geometry();
        EXPECT_TRUE(room.contains(text)) << "text " << text.x() << "," << text.y() << " "
                                                       << text.width() << "x" << text.height();
        // The content is the text together with the indicator of a radio button or check box, so
        // the group box has to enclose both.
        const QRect content = ControlContentRect(c.kind, widget);
        for (QWidget* group : groups) {
          // The top left corner alone decides whether a control belongs to a group. Asking for the
          // whole rectangle would skip a control that sticks out on the right, which is the very
          // case to be caught.
          if (!group->geometry().contains(widget->geometry().topLeft())) continue;
          const QRect inside = GroupBoxInside(group);
          EXPECT_TRUE(inside.contains(content))
              << "group " << inside.x() << "," << inside.y() << " " << inside.width() << "x"
              << inside.height() << ", text " << text.x() << "," << text.y() << " " << text.width()
              << "x" << text.height() << ", with its indicator " << content.x() << "," << content.y()
              << " " << content.width() << "x" << content.height();
        }
      }
    });
  }
}

// Horizontal units are quarters of the base width and vertical units eighths of the base height,
// so with 6 by 13 one unit is 1.5 pixels across and 1.625 down.
TEST(DialogUnits, ConvertWithTheBaseUnitsAndRoundHalfAway) {
  const DialogBaseUnits units{6, 13};
  EXPECT_EQ(DialogUnitsToPixels(units, 4, 8, 50, 14), QRect(6, 13, 75, 23));  // 22.75 -> 23
  // The size is converted by itself, not as the difference of two rounded edges. The height is 4 *
  // 1.625 = 6.5, which gives 7. From the edges it would be 6: the bottom at 5 * 1.625 = 8.125
  // rounds to 8, less the top at 2. The 6.5 also rules out rounding halves to even.
  EXPECT_EQ(DialogUnitsToPixels(units, 1, 1, 2, 4), QRect(2, 2, 3, 7));       // 1.5 -> 2, 1.625 -> 2
  // 348 * 1.5 is exactly 522, and 218 * 1.625 = 354.25 rounds down to 354.
  EXPECT_EQ(DialogUnitsToPixels(units, 348, 218, 0, 0).topLeft(), QPoint(522, 354));
}

// ---- the real dialogs, rendered ---------------------------------------------------------

TEST_F(QtDialogTest, TheRealDialogsOpenWithTheirValues) {
  struct {
    int id;
    DialogProc proc;
    const char* name;
  } const dialogs[] = {
      {kAboutDialog, AboutDialogProc, "about"},
      {kAlternativeDialog, AlternativeDialogProc, "alternative"},
      {kParameterDialog, ParameterDialogProc, "parameters"},
      {kDelayDialog, DelayDialogProc, "delay"},
      {kDisplaySettingsDialog, DisplaySettingsDialogProc, "settings"},
  };
  // Set before the delay dialog opens, because its procedure fills edit 102 from the model. The
  // value is put back to 0 after the loop so that later tests do not inherit it.
  gDelay = 250;
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.name);
    RunWithProbe(d.id, d.proc, [&](QDialog* dialog) {
      if (d.id == kAboutDialog) {
        EXPECT_EQ(static_cast<QLabel*>(QtDialogItem(gOpen, 108))->text(), "3.84");
        EXPECT_EQ(static_cast<QLabel*>(QtDialogItem(gOpen, 110))->text(), "31 Jan 2002");
        EXPECT_FALSE(static_cast<QLabel*>(QtDialogItem(gOpen, 111))->pixmap().isNull());
      }
      if (d.id == kParameterDialog) {
        EXPECT_EQ(static_cast<QLineEdit*>(QtDialogItem(gOpen, 112))->text(), "0.500");
      }
      if (d.id == kDelayDialog) {
        EXPECT_EQ(static_cast<QLineEdit*>(QtDialogItem(gOpen, 102))->text(), "250");
        EXPECT_TRUE(static_cast<QRadioButton*>(QtDialogItem(gOpen, 104))->isChecked());
      }
      if (d.id == kDisplaySettingsDialog) {
        // The partly checked state shows that this box opens in its third state, neither on nor
        // off.
        EXPECT_EQ(static_cast<QCheckBox*>(QtDialogItem(gOpen, 133))->checkState(),
                  Qt::PartiallyChecked);
        EXPECT_EQ(ControlId(dialog->focusWidget()), IdOkButton);
      }
      SavePicture(dialog->grab(), QString::fromLatin1(d.name));
    });
  }
  gDelay = 0;
  // Opening the dialogs with default values must not raise a message box from any of the
  // procedures.
  EXPECT_TRUE(boxes_.boxes().empty());
}

// ---- keyboard -------------------------------------------------------------------------------

QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(QtDialogItem(gOpen, id)); }

// Selecting everything first makes the first key replace the old text. The text goes in as single
// key presses, so the limits on typing act as they do for a user.
void TypeInto(QLineEdit* edit, const char* keys) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromLatin1(keys));
}

TEST_F(QtDialogTest, TypingStopsAtTheLimitsTheProceduresSet) {
  // Each row types more characters than the field takes, and the length of the shown text is the
  // limit: 5, 11, 8, 3, 2 and 5 characters. Sign and decimal point count too, so "-5.5555" stops
  // at "-5.55". The surplus keys are dropped at the end and do not push out earlier ones.
  struct {
    int templateId;
    DialogProc proc;
    int id;
    const char* keys;
    const char* shown;
  } const cases[] = {
      {kParameterDialog, ParameterDialogProc, 109, "100000", "10000"},
      {kParameterDialog, ParameterDialogProc, 108, "1234567890123", "12345678901"},
      {kParameterDialog, ParameterDialogProc, 130, "0.123456789", "0.123456"},
      {kDelayDialog, DelayDialogProc, 102, "12345", "123"},
      {kDisplaySettingsDialog, DisplaySettingsDialogProc, 107, "100", "10"},
      {kDisplaySettingsDialog, DisplaySettingsDialogProc, 116, "-5.5555", "-5.55"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.keys);
    RunWithProbe(c.templateId, c.proc, [&](QDialog*) {
      QLineEdit* edit = Edit(c.id);
      ASSERT_NE(edit, nullptr);
      TypeInto(edit, c.keys);
      EXPECT_EQ(edit->text().toStdString(), c.shown);
    });
  }
}

// Field 102 takes three typed characters, but the limit does not apply to text the program sets.
// While the text is too long, an insertion is refused and a deletion works.
TEST_F(QtDialogTest, ALongerTextSetByTheProgramCanBeShortenedButNotLengthened) {
  RunWithProbe(kDelayDialog, DelayDialogProc, [](QDialog*) {
    SetDialogItemText(gOpen, 102, "98765");  // not cut
    QLineEdit* edit = Edit(102);
    EXPECT_EQ(edit->text(), "98765");
    edit->setFocus();
    // Moves the cursor to the end without selecting. With a selection the next key would replace
    // text instead of trying to lengthen it.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_1);
    EXPECT_EQ(edit->text(), "98765");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "9876");
    // "9876" is still over the limit of three, so two more characters must go. At "98" there is
    // room again and the 5 is taken, which gives "985".
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_5);
    EXPECT_EQ(edit->text(), "985");
  });
}

// An edit that does not scroll takes no more than its width shows.
const DialogControl kWidthControls[] = {
    {1, CtlDefPushButton, "OK", 4, 40, 40, 14, StyleGroup | StyleTabStop},
    {10, CtlEdit, "", 4, 4, 20, 12, StyleTabStop},
    {11, CtlEdit, "", 4, 20, 20, 12, StyleTabStop | StyleAutoHScroll},
    {20, CtlThreeState, "Plain", 60, 4, 60, 10, StyleTabStop},
    {21, CtlAutoThreeState, "Auto", 60, 16, 60, 10, StyleTabStop},
};
// The last number is the count of entries in kWidthControls and must be changed with the array.
// Both tests that use the template register it themselves, so they can run alone or in any order.
const DialogTemplate kWidthTemplate{901, "Width", 140, 60, "MS Sans Serif", 8, 0, kWidthControls, 5};

// Edits 10 and 11 have the same width and differ only in StyleAutoHScroll, so the difference in
// the text they accept comes from that style.
TEST_F(QtDialogTest, AnEditThatDoesNotScrollStopsAtItsWidth) {
  RegisterDialogTemplates(&kWidthTemplate, 1);
  RunWithProbe(901, RecordingProc, [](QDialog*) {
    TypeInto(Edit(10), "12345678901234567890");
    TypeInto(Edit(11), "12345678901234567890");
    const QString fixed = Edit(10)->text();
    // The exact number of digits depends on the font, so the test asks for some but not all, then
    // checks that they are the first ones typed and that they fit the width.
    EXPECT_GT(fixed.size(), 1);
    EXPECT_LT(fixed.size(), 20);
    EXPECT_TRUE(QString("12345678901234567890").startsWith(fixed));
    EXPECT_LE(Edit(10)->fontMetrics().horizontalAdvance(fixed), Edit(10)->width());
    EXPECT_EQ(Edit(11)->text(), "12345678901234567890");
  });
}

TEST_F(QtDialogTest, CheckBoxKindsFollowTheirClickRules) {
  RegisterDialogTemplates(&kWidthTemplate, 1);
  RunWithProbe(901, RecordingProc, [](QDialog*) {
    auto* plain = qobject_cast<QCheckBox*>(QtDialogItem(gOpen, 20));
    auto* cycling = qobject_cast<QCheckBox*>(QtDialogItem(gOpen, 21));
    CheckDialogButton(gOpen, 20, Indeterminate);
    QTest::mouseClick(plain, Qt::LeftButton);
    EXPECT_EQ(IsDialogButtonChecked(gOpen, 20), Indeterminate);  // a click does not change it
    // The list holds one entry, so setting the state from the program with CheckDialogButton sent
    // no command; only the click did.
    EXPECT_EQ(gCommands, std::vector<int>{20});                  // but is reported
    // The kind is changed on the open dialog, and the same widget must then follow the new rule: a
    // click toggles between two states and no longer stops at the third.
    SetDialogButtonKind(gOpen, 20, CtlAutoCheckBox);
    CheckDialogButton(gOpen, 20, Unchecked);
    QTest::mouseClick(plain, Qt::LeftButton);
    EXPECT_EQ(IsDialogButtonChecked(gOpen, 20), Checked);
    QTest::mouseClick(plain, Qt::LeftButton);
    EXPECT_EQ(IsDialogButtonChecked(gOpen, 20), Unchecked);
    std::vector<int> states;
    // Three clicks are one full cycle from the unchecked start, so the last state shows the return
    // to it.
    for (int i = 0; i < 3; ++i) {
      QTest::mouseClick(cycling, Qt::LeftButton);
      states.push_back(IsDialogButtonChecked(gOpen, 21));
    }
    EXPECT_EQ(states, (std::vector<int>{Checked, Indeterminate, Unchecked}));
  });
}

TEST_F(QtDialogTest, TheTabStopsFollowTheTemplateOrder) {
  // The ids are not in numeric order, since the template's order counts. Radio buttons 123, 130
  // and 136 are each a stop of their own although they form one group. The final 1 checks that Tab
  // wraps round to the start.
  const std::vector<int> expected = {1,   2,   107, 110, 111, 112, 104, 114, 115, 116, 117, 118,
                                     119, 120, 121, 123, 130, 136, 129, 131, 132, 133, 135, 1};
  RunWithProbe(kDisplaySettingsDialog, DisplaySettingsDialogProc, [&](QDialog* dialog) {
    // The first entry is the focus on opening, before any key. The loop therefore presses Tab 23
    // times for the 24 expected ids.
    std::vector<int> order{ControlId(dialog->focusWidget())};
    for (size_t i = 1; i < expected.size(); ++i) {
      // The key goes to whichever widget has the focus now, so each step starts where the last one
      // ended.
      QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
      order.push_back(ControlId(dialog->focusWidget()));
    }
    EXPECT_EQ(order, expected);
  });
}

TEST_F(QtDialogTest, EnterPressesTheDefaultButtonAndEscSendsCancelWithoutClosing) {
  const int result = RunWithProbe(kParameterDialog, RecordingProc, [](QDialog* dialog) {
    QLineEdit* edit = Edit(106);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(gCommands, std::vector<int>{IdCancelButton});
    EXPECT_TRUE(dialog->isVisible());
    // The close box must take the same way as Esc: it reports Cancel and leaves the decision to
    // the procedure. RecordingProc does not end the dialog on Cancel, so it stays visible and the
    // edit can still take Return.
    dialog->close();  // the close box
    EXPECT_EQ(gCommands, (std::vector<int>{IdCancelButton, IdCancelButton}));
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(gCommands, (std::vector<int>{IdCancelButton, IdCancelButton, IdOkButton}));
  });
  // The 1 comes from RecordingProc's own EndDialog, which shows that Enter reached it as OK before
  // RunWithProbe could end the dialog with -7.
  EXPECT_EQ(result, 1);
}

TEST_F(QtDialogTest, EnterWithoutADefaultButtonSendsOkOrTheFocusedButton) {
  // The first Enter sends OK, and the dialog has to survive it for the second key.
  gEndOnOk = 0;
  RunWithProbe(kDisplaySettingsDialog, RecordingProc, [](QDialog*) {
    QLineEdit* edit = Edit(107);
    edit->setFocus();
    // Qt has two codes, Key_Enter for the keypad and Key_Return for the main key. The test uses
    // one of each, so both are covered.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    auto* cancel = qobject_cast<QPushButton*>(QtDialogItem(gOpen, IdCancelButton));
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(gCommands, (std::vector<int>{IdOkButton, IdCancelButton}));
  });
}

TEST_F(QtDialogTest, RadioButtonsExcludeOnlyWithinTheirGroup) {
  RunWithProbe(kDisplaySettingsDialog, DisplaySettingsDialogProc, [](QDialog*) {
    auto radio = [](int id) { return qobject_cast<QRadioButton*>(QtDialogItem(gOpen, id)); };
    EXPECT_TRUE(radio(123)->isChecked());
    EXPECT_TRUE(radio(129)->isChecked());
    // Buttons 123, 130 and 136 form one group, 129 and 135 another. This click must move the mark
    // within the first group and leave 129 alone.
    QTest::mouseClick(radio(130), Qt::LeftButton);
    EXPECT_FALSE(radio(123)->isChecked());
    EXPECT_TRUE(radio(130)->isChecked());
    EXPECT_TRUE(radio(129)->isChecked());
    QTest::mouseClick(radio(135), Qt::LeftButton);  // after the check box 133 in the template
    EXPECT_FALSE(radio(129)->isChecked());
    QTest::mouseClick(radio(135), Qt::LeftButton);  // a checked button stays checked
    EXPECT_TRUE(radio(135)->isChecked());
    // The program may clear a whole group.
    for (int id : {123, 130, 136}) CheckDialogButton(gOpen, id, Unchecked);
    // 130 was the checked button. A Qt button in an exclusive group ignores a request to uncheck
    // it while it is the checked one, so clearing a whole group needs special handling in the
    // backend.
    EXPECT_FALSE(radio(130)->isChecked());
  });
}

TEST_F(QtDialogTest, TheSettingsOkStoresWhatWasClickedAndTyped) {
  // Starts from a value other than the one clicked, so the NoGrid found afterwards must come from
  // the dialog.
  gView.gridDisplay = GridDisplay::Cornerpoints;
  const int result = RunWithProbe(kDisplaySettingsDialog, DisplaySettingsDialogProc, [](QDialog*) {
    QTest::mouseClick(QtDialogItem(gOpen, 136), Qt::LeftButton);
    TypeInto(Edit(107), "4");
    QTest::mouseClick(QtDialogItem(gOpen, IdOkButton), Qt::LeftButton);
  });
  // The real procedure ends with 0 here, so the value also shows that the click on OK closed the
  // dialog and not the probe's clean-up with -7.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gView.gridDisplay, GridDisplay::NoGrid);
  EXPECT_EQ(gParams.timelineInterval, 4);
}

// ---- artwork -----------------------------------------------------------------------------------

TEST(Artwork, BitmapsHaveTheirResourceSizesAndNamesIgnoreCase) {
  const struct {
    const char* name;
    QSize size;
  } bitmaps[] = {{"IDB_BARRIER", {107, 150}}, {"IDB_barrier", {107, 150}},
                 {"paasei", {338, 225}},      {"regenboog", {64, 100}}};
  for (const auto& b : bitmaps) {
    const QPixmap pixmap = MakeArtworkBitmap(b.name);
    EXPECT_EQ(pixmap.size(), b.size) << b.name;
  }
  EXPECT_FALSE(MakeArtworkBitmap("TarnekLogo").isNull());
  // An unknown name gives a null pixmap, which callers can test for.
  EXPECT_TRUE(MakeArtworkBitmap("nothing").isNull());
  SavePicture(MakeArtworkBitmap("IDB_BARRIER"), "IDB_BARRIER");
  SavePicture(MakeArtworkBitmap("paasei"), "paasei");
  SavePicture(MakeArtworkBitmap("regenboog"), "regenboog");
  SavePicture(MakeArtworkBitmap("TARNEKLOGO"), "TARNEKLOGO");
}

TEST(Artwork, TheRainbowRunsFromVioletToOrangeRedByTheColourRule) {
  const QImage rainbow = MakeArtworkBitmap("regenboog").toImage();
  const QColor left = rainbow.pixelColor(0, 50);
  // The rule takes the hue as (200 - slot) / 256 of the colour circle. Slot 0 gives 200 / 256, or
  // 281.25 degrees, which lies 0.6875 of the way from blue to magenta: red is 0.6875 * 255 = 175,
  // with green 0 and blue full.
  EXPECT_EQ(left, QColor(175, 0, 255));  // slot 0
  // The last column, 63, shows slot 185. Its hue is 15 / 256 of the circle, about 21 degrees, so
  // red is full and green is roughly a third of it, well above the 40 asked for below.
  const Colour slot185 = HlsToRgb((200 - 185) / 256.0, 1.0, 0.5);
  EXPECT_EQ(rainbow.pixelColor(63, 0), QColor(RedOf(slot185), GreenOf(slot185), BlueOf(slot185)));
  EXPECT_EQ(rainbow.pixelColor(63, 0).red(), 255);
  EXPECT_GT(rainbow.pixelColor(63, 0).green(), 40);  // orange-red, not pure red
  // Rows 0, 33, 66 and 99 include the top and the bottom one. The colour may depend on the column
  // but not on the row.
  for (int y = 0; y < 100; y += 33) EXPECT_EQ(rainbow.pixelColor(31, y), rainbow.pixelColor(31, 0));
}

TEST(Artwork, ZoomCursorsAndProgramIcon) {
  const QCursor in = MakeZoomCursor(kCursorZoomIn);
  const QCursor out = MakeZoomCursor(kCursorZoomOut);
  EXPECT_EQ(in.hotSpot(), QPoint(11, 11));
  EXPECT_EQ(out.hotSpot(), QPoint(0, 0));
  const QImage plus = in.pixmap().toImage();
  const QImage minus = out.pixmap().toImage();
  // The pixels read below must lie inside the image, so a wrong size stops the test here.
  ASSERT_EQ(plus.size(), QSize(32, 32));
  // The plus has a vertical bar through the lens centre; the minus does not.
  EXPECT_LT(qGray(plus.pixel(11, 8)), 60);
  EXPECT_GT(qGray(minus.pixel(11, 8)), 180);
  // Left of the lens centre, on its row, the minus must be dark. Without this check an empty lens
  // would pass as a minus.
  EXPECT_LT(qGray(minus.pixel(9, 11)), 60);
  // An id that is neither of the two zoom cursors falls back to the plain arrow.
  EXPECT_EQ(MakeZoomCursor(1).shape(), Qt::ArrowCursor);
  EXPECT_EQ(MakeProgramIconPixmap(1).size(), QSize(32, 32));
  EXPECT_EQ(MakeProgramIconPixmap(3).size(), QSize(16, 16));
  EXPECT_FALSE(MakeProgramIcon().isNull());
  QPixmap sheet(96, 40);
  sheet.fill(QColor(200, 200, 200));
  {
    // The inner block destroys the painter before the sheet is saved, so painting on the pixmap
    // has ended by then.
    QPainter painter(&sheet);
    painter.drawPixmap(2, 4, in.pixmap());
    painter.drawPixmap(36, 4, out.pixmap());
    painter.drawPixmap(70, 4, MakeProgramIconPixmap(1).scaled(16, 16));
    painter.drawPixmap(70, 22, MakeProgramIconPixmap(3));
  }
  SavePicture(sheet, "cursors-icons");
  SavePicture(MakeProgramIconPixmap(1), "icon-1");
}

// The parameter dialog's sea-level plot redraws as a field is typed: its
// picture changes with the amplitude, and choosing "From file" swaps the
// oscillation's rows for the file name and Browse... in the same place.
TEST_F(QtDialogTest, TheForcingPlotRedrawsWhenAFieldChanges) {
  RunWithProbe(kParameterDialog, ParameterDialogProc, [&](QDialog* dialog) {
    QWidget* plot = QtDialogItem(gOpen, 151);
    ASSERT_NE(plot, nullptr);
    // The counter is already at least 1 on opening, so the plot has been drawn once before any
    // typing. Later checks ask for a larger number and not for an exact one, since a single field
    // can take several keys and each may redraw.
    const int revision = plot->property("plotRevision").toInt();
    EXPECT_GE(revision, 1);
    const QImage before = plot->grab().toImage();
    // The plot scales to the curve: a new amplitude shows in the range beneath
    // it, a new period in the picture (twice the waves).
    TypeInto(Edit(123), "1");
    EXPECT_GT(plot->property("plotRevision").toInt(), revision);
    EXPECT_EQ(static_cast<QLabel*>(QtDialogItem(gOpen, 153))->text(), "-1 to 1 m");
    TypeInto(Edit(121), "250000");
    EXPECT_NE(plot->grab().toImage(), before);
    SavePicture(dialog->grab(), "parameters-typed");

    QTest::mouseClick(static_cast<QRadioButton*>(QtDialogItem(gOpen, 149)), Qt::LeftButton);
    EXPECT_TRUE(static_cast<QRadioButton*>(QtDialogItem(gOpen, 149))->isChecked());
    EXPECT_FALSE(static_cast<QRadioButton*>(QtDialogItem(gOpen, 148))->isChecked());
    // isHidden() tells whether the widget itself was hidden, so the check does not depend on
    // whether its parents are showing.
    EXPECT_TRUE(QtDialogItem(gOpen, 121)->isHidden());
    EXPECT_FALSE(QtDialogItem(gOpen, 144)->isHidden());
    EXPECT_FALSE(QtDialogItem(gOpen, 145)->isHidden());
    // No file has been chosen yet, so the range label must say so instead of keeping the range of
    // the earlier curve.
    EXPECT_EQ(static_cast<QLabel*>(QtDialogItem(gOpen, 153))->text(), "no curve file read");
    SavePicture(dialog->grab(), "parameters-from-file");
  });
}

}  // namespace

// The test has its own main because widgets and pixmaps need a QApplication that exists before the
// first test and lives until the last has run.
int main(int argc, char** argv) {
  // Qt chooses its platform when the application object is made, so the variable must be set
  // before that. A value already in the environment is kept, which allows a run on a real screen.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
