// Template dialogs as Qt widgets. Each control of the template becomes a
// widget placed at its dialog-unit rectangle converted with the dialog
// font's base units; the procedure sees the same messages as with the
// headless backend: DmInitDialog once, DmCommand for every button click,
// for Enter (the focused or default push button, else 1) and for Esc or
// the close box (2).
#include "platform/qt/dialog_qt.h"
#include "platform/qt/dialog_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QValidator>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Stays nullptr until SetDialogImageProvider is called; without a provider, icon and bitmap
// controls are empty labels.
DialogImageProvider gImageProvider = nullptr;

// MulDiv: value * numerator / denominator rounded half away from zero.
int MulDiv(int value, int numerator, int denominator) {
  // The product is taken in 64 bits because two ints can overflow 32. Division truncates toward
  // zero, so a negative product is rounded by magnitude and negated again: 7 / 2 gives (7 + 1) / 2
  // = 4 and -7 / 2 gives -4. The denominator must be positive.
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  const long long rounded = product >= 0 ? (product + half) / denominator
                                         : -((-product + half) / denominator);
  return static_cast<int>(rounded);
}

// Static texts: "&&" shows one ampersand, a single "&" marks a mnemonic and
// does not show.
QString StaticText(const char* text) {
  QString shown;
  for (const char* c = text ? text : ""; *c; ++c) {
    if (*c == '&') {
      // c[1] is at worst the terminator, since *c is not zero here. "Save && &exit" becomes "Save
      // & exit", and a single ampersand at the end is dropped.
      if (c[1] == '&') {
        shown += QLatin1Char('&');
        ++c;
      }
      continue;
    }
    shown += QLatin1Char(*c);
  }
  return shown;
}

// ---- controls ----------------------------------------------------------------

// A check box whose click follows its kind: automatic two-state boxes
// toggle, plain three-state boxes do not change, automatic three-state
// boxes cycle unchecked, checked, indeterminate.
class TemplateCheckBox : public QCheckBox {
 public:
  TemplateCheckBox(const QString& text, QWidget* parent, ControlKind kind)
      : QCheckBox(text, parent), kind_(kind) {
    // Tristate is on for two-state boxes too, because setKind may change the kind later;
    // nextCheckState decides which states a click can reach.
    setTristate(true);
  }
  void setKind(ControlKind kind) { kind_ = kind; }
  ControlKind kind() const { return kind_; }

 protected:
  void nextCheckState() override {
    // CtlThreeState matches neither branch: the click changes nothing here but still emits
    // clicked, so the procedure gets its command and can set the state itself through QtCheck.
    if (kind_ == CtlAutoCheckBox) {
      setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    } else if (kind_ == CtlAutoThreeState) {
      const Qt::CheckState next = checkState() == Qt::Unchecked ? Qt::Checked
                                  : checkState() == Qt::Checked ? Qt::PartiallyChecked
                                                                : Qt::Unchecked;
      setCheckState(next);
    }
  }

 private:
  ControlKind kind_;
};

// An automatic radio button: a click checks it and unchecks the other
// automatic radio buttons of its group (the controls from one StyleGroup
// control to the next).
class TemplateRadioButton : public QRadioButton {
 public:
  TemplateRadioButton(const QString& text, QWidget* parent, int group)
      : QRadioButton(text, parent), group_(group) {
    // Qt's own exclusivity spans all radio buttons with the same parent. The whole template shares
    // one parent, so it would merge the groups; nextCheckState clears the group instead.
    setAutoExclusive(false);
  }
  int group() const { return group_; }
  // Points to the dialog's list, not owned. Being a pointer and not a copy, it also shows buttons
  // added after this one; while it is null a click clears no others.
  std::vector<TemplateRadioButton*>* siblings = nullptr;

 protected:
  void nextCheckState() override {
    if (siblings)
      for (TemplateRadioButton* other : *siblings)
        if (other != this && other->group_ == group_) other->setChecked(false);
    setChecked(true);
  }

 private:
  int group_;
};

// A group box drawn as the classic dialog manager draws it: an etched frame
// whose top line runs through the middle of the title. It is only a frame;
// the controls it encloses are its siblings.
class TemplateGroupBox : public QGroupBox {
 public:
  TemplateGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int top = metrics.height() / 2;
    // drawRect with a one-pixel pen covers one column and row more than the rectangle's size. In a
    // box 100 wide the frame is 98 wide, the dark line ends at column 98 and the light copy,
    // shifted by one, at 99, the last column.
    const QRect frame = rect().adjusted(0, top, -2, -2);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));
    const QString shown = StaticText(title().toLatin1().constData());
    if (shown.isEmpty()) return;
    const QRect label(8, 0, metrics.horizontalAdvance(shown) + 4, metrics.height());
    // Blanks the frame line behind the title, so it has to come after both frames and before the
    // text.
    painter.fillRect(label, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(label.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
  }
};

// A static text. One that has room for a single line only does not wrap;
// when the stand-in face is wider than the template's face it is narrowed
// just enough to fit its box and leave a small gap before what follows it
// (an edit box often starts where the label's box ends).
void FitStaticText(QLabel* label, const QRect& rect, int lineHeight) {
  // A box with room for two lines keeps the word wrap that MakeWidget turned on and its font at
  // full width.
  if (rect.height() >= 2 * lineHeight) return;
  label->setWordWrap(false);
  const int width = label->fontMetrics().horizontalAdvance(label->text());
  const int room = rect.width() - kStaticTextGap;
  if (width <= room || width == 0) return;
  QFont narrow = label->font();
  // The stretch is a percentage: a 120 pixel text with room for 100 gets 83. With room for 60 it
  // would get 50 but stops at 75, and FitControlsToText later widens the label for what still does
  // not fit.
  narrow.setStretch(std::max(75, room * 100 / width));
  label->setFont(narrow);
}

class TemplateEdit;

// Refuses an edit that makes the text longer than the limit, or, for an
// edit that does not scroll, wider than the box. Texts set by the program
// pass; a text already beyond a limit may still be shortened.
class EditLimitValidator : public QValidator {
 public:
  explicit EditLimitValidator(TemplateEdit* edit);
  State validate(QString& input, int& pos) const override;

 private:
  TemplateEdit* edit_;
};

class TemplateEdit : public QLineEdit {
 public:
  TemplateEdit(QWidget* parent, int autoScroll) : QLineEdit(parent), autoScroll_(autoScroll) {
    // QLineEdit does not take ownership of a validator; this one is freed because the edit is also
    // its QObject parent.
    setValidator(new EditLimitValidator(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { previous_ = text; });
  }
  void setProgramText(const QString& text) {
    // While this flag is up the validator accepts anything, so neither limit applies to the
    // program's text. previous_ then becomes the baseline for the user's next edit.
    programSetting_ = 1;
    setText(text);
    programSetting_ = 0;
    previous_ = text;
  }
  void setLimit(int maxChars) { limit_ = maxChars; }

  int limit_ = -1;
  int autoScroll_;
  int programSetting_ = 0;
  QString previous_;

  // Pixels of text the box shows without scrolling.
  int TextRoom() const {
    const QMargins margins = textMargins();
    return contentsRect().width() - margins.left() - margins.right() - 4;
  }
};

EditLimitValidator::EditLimitValidator(TemplateEdit* edit) : QValidator(edit), edit_(edit) {}

QValidator::State EditLimitValidator::validate(QString& input, int&) const {
  if (edit_->programSetting_) return Acceptable;
  const QString& before = edit_->previous_;
  // Only growth beyond the limit is refused; a negative limit means none. With a limit of 8 and a
  // program text of 12 characters, an edit down to 11 passes and one up to 13 does not.
  if (edit_->limit_ >= 0 && input.size() > edit_->limit_ && input.size() > before.size())
    return Invalid;
  if (!edit_->autoScroll_) {
    const QFontMetrics metrics(edit_->font());
    const int width = metrics.horizontalAdvance(input);
    // The same rule in pixels: a text that is already too wide may change as long as it gets no
    // wider than it was.
    if (width > edit_->TextRoom() && width > metrics.horizontalAdvance(before)) return Invalid;
  }
  return Acceptable;
}

// A small line plot: a sunken white box, a faint reference line and the
// polyline of the points, scaled to the box.
class TemplatePlot : public QWidget {
 public:
  explicit TemplatePlot(QWidget* parent) : QWidget(parent) {}
  void setPlot(const DialogPlot& plot) {
    // A missing array or a count of zero or less leaves an empty plot. The points are copied, so
    // the caller's arrays need not outlive the call; painting takes just the ranges and the
    // reference value from plot_ and must not follow its pointers.
    const int count = plot.count > 0 && plot.x && plot.y ? plot.count : 0;
    x_.assign(plot.x, plot.x + count);
    y_.assign(plot.y, plot.y + count);
    plot_ = plot;
    ++revision_;
    setProperty("plotRevision", revision_);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect box = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(box, Qt::white);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(box);
    const QRectF inner = QRectF(box).adjusted(3, 3, -3, -3);
    const double xSpan = plot_.xMax - plot_.xMin, ySpan = plot_.yMax - plot_.yMin;
    // Written as !(span > 0) so that a NaN span is caught as well as zero and negative ones,
    // before toPoint divides by it.
    if (x_.empty() || !(xSpan > 0) || !(ySpan > 0) || inner.width() <= 0) return;
    // Widget y runs downward, so values are measured up from the bottom: with a range of 0 to 10
    // and a height of 100, y = 2.5 lies 25 pixels above it.
    auto toPoint = [&](double x, double y) {
      return QPointF(inner.left() + (x - plot_.xMin) / xSpan * inner.width(),
                     inner.bottom() - (y - plot_.yMin) / ySpan * inner.height());
    };
    if (plot_.yReference >= plot_.yMin && plot_.yReference <= plot_.yMax) {
      painter.setPen(QPen(QColor(190, 190, 190), 1, Qt::DashLine));
      painter.drawLine(toPoint(plot_.xMin, plot_.yReference), toPoint(plot_.xMax, plot_.yReference));
    }
    // Points that are not finite are left out, and the line joins their neighbours directly.
    QPolygonF line;
    for (size_t i = 0; i < x_.size(); ++i)
      if (std::isfinite(x_[i]) && std::isfinite(y_[i])) line << toPoint(x_[i], y_[i]);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 70, 200), 1.5));
    painter.drawPolyline(line);
  }

 private:
  std::vector<double> x_, y_;
  DialogPlot plot_{};
  int revision_ = 0;
};

// ---- the dialog --------------------------------------------------------------

struct Item {
  int id;
  // The template's kind; QtSetKind changes the check box's own copy and leaves this one alone.
  ControlKind kind;
  QWidget* widget;
};

// One modal run of a template, living on the stack of QtRunModal. Build makes the widgets as Qt
// children and records them in items_; Run registers the dialog so that handles resolve, sends
// DmInitDialog and enters the event loop. User actions reach the procedure through Send, and
// ended_ closes that path for good once the procedure has chosen a result.
class TemplateDialog : public QDialog {
 public:
  TemplateDialog(const DialogTemplate* dialogTemplate, QWidget* owner, DialogProc proc)
      : QDialog(owner), dialogTemplate_(dialogTemplate), proc_(proc) {}

  // QtRunModal casts an owner handle back to QWidget*, so the handle is made from that same
  // pointer type.
  WindowHandle handle() { return static_cast<QWidget*>(this); }

  void Send(int id, unsigned message = DmCommand) {
    // Signals may still arrive while the dialog closes; the procedure hears nothing after it has
    // ended the dialog.
    if (ended_) return;
    proc_(handle(), message, id);
  }
  void End(int result) {
    // The first result stands and later calls are ignored. If the procedure ends the dialog during
    // DmInitDialog, no event loop runs yet, so the result is just recorded and Run skips exec.
    if (ended_) return;
    ended_ = 1;
    result_ = result;
    if (executing_) done(result);
  }
  // With duplicate ids the first control in template order wins; the others cannot be reached by
  // id.
  QWidget* ItemWidget(int id) const {
    for (const Item& item : items_)
      if (item.id == id) return item.widget;
    return nullptr;
  }

  void Build();
  int Run();

 protected:
  // QDialog turns the close box into reject(). Sending a command instead of closing leaves the
  // decision to the procedure: the dialog stays open until it calls for the end.
  void reject() override { Send(IdCancelButton); }
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* MakeWidget(const DialogControl& control, int group, const DialogBaseUnits& units);
  void PressEnter();

  const DialogTemplate* dialogTemplate_;
  DialogProc proc_;
  std::vector<Item> items_;
  std::vector<TemplateRadioButton*> radios_;
  QWidget* firstTabStop_ = nullptr;
  int ended_ = 0;
  int result_ = 0;
  int executing_ = 0;
};

std::vector<TemplateDialog*> gOpenDialogs;

// Compares the handle without dereferencing it, so a handle that belongs to no running dialog
// gives nullptr and the backend functions below can treat it as a missing control.
TemplateDialog* AsTemplateDialog(WindowHandle handle) {
  for (TemplateDialog* dialog : gOpenDialogs)
    if (dialog->handle() == handle) return dialog;
  return nullptr;
}

QWidget* TemplateDialog::MakeWidget(const DialogControl& control, int group,
                                    const DialogBaseUnits& units) {
  const QString text = QString::fromLatin1(control.text ? control.text : "");
  const QRect rect = DialogUnitsToPixels(units, control.x, control.y, control.width, control.height);
  QWidget* widget = nullptr;
  switch (control.kind) {
    case CtlGroupBox: {
      auto* box = new TemplateGroupBox(text, this);
      box->setFocusPolicy(Qt::NoFocus);
      widget = box;
      break;
    }
    case CtlLeftText:
    case CtlCentredText: {
      auto* label = new QLabel(StaticText(control.text), this);
      // Keeps Qt from reading a text that looks like markup as rich text.
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignTop |
                          (control.kind == CtlCentredText ? Qt::AlignHCenter : Qt::AlignLeft));
      FitStaticText(label, rect, units.y);
      widget = label;
      break;
    }
    case CtlEdit: {
      auto* edit = new TemplateEdit(this, control.style & StyleAutoHScroll);
      widget = edit;
      edit->setGeometry(rect);  // the width rule needs the box's size
      edit->setProgramText(text);
      const int id = control.id;
      // textEdited fires for the user's edits but not for setText, so a text set by the program
      // sends no DmEditChanged. The id is copied because control is a reference that the lambda
      // may outlive.
      connect(edit, &QLineEdit::textEdited, this, [this, id] { Send(id, DmEditChanged); });
      break;
    }
    case CtlPlot: {
      auto* plot = new TemplatePlot(this);
      plot->setGeometry(rect);
      plot->setFocusPolicy(Qt::NoFocus);
      // Plots and pictures return early: they place themselves, take no focus and send no
      // commands, so the common tail does not concern them.
      return plot;
    }
    case CtlPushButton:
    case CtlDefPushButton: {
      auto* button = new QPushButton(text, this);
      // Push buttons in a QDialog are auto-default unless told otherwise, and the focused one
      // would then take over the default role from the template's button.
      button->setAutoDefault(false);
      button->setDefault(control.kind == CtlDefPushButton);
      widget = button;
      break;
    }
    case CtlAutoCheckBox:
    case CtlThreeState:
    case CtlAutoThreeState:
      widget = new TemplateCheckBox(text, this, control.kind);
      break;
    case CtlAutoRadioButton: {
      auto* radio = new TemplateRadioButton(text, this, group);
      radio->siblings = &radios_;
      radios_.push_back(radio);
      widget = radio;
      break;
    }
    case CtlIcon:
    case CtlBitmap: {
      auto* picture = new QLabel(this);
      const QPixmap pixmap = gImageProvider ? gImageProvider(control.text) : QPixmap();
      QRect placed = rect;
      if (!pixmap.isNull()) {
        // A bitmap control takes its picture's size; an icon is fitted
        // into the control's rectangle.
        if (control.kind == CtlBitmap) {
          placed.setSize(pixmap.deviceIndependentSize().toSize());
          picture->setPixmap(pixmap);
        } else {
          picture->setPixmap(pixmap.scaled(rect.size(), Qt::KeepAspectRatio,
                                            Qt::SmoothTransformation));
          picture->setAlignment(Qt::AlignCenter);
        }
      }
      picture->setGeometry(placed);
      picture->setFocusPolicy(Qt::NoFocus);
      return picture;
    }
  }
  widget->setGeometry(rect);
  const int focusable = control.kind != CtlGroupBox && control.kind != CtlLeftText &&
                        control.kind != CtlCentredText;
  if (focusable) widget->setFocusPolicy((control.style & StyleTabStop) ? Qt::StrongFocus
                                                                       : Qt::ClickFocus);
  else
    widget->setFocusPolicy(Qt::NoFocus);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    const int id = control.id;
    // clicked comes from the user or from click(), not from setChecked or setCheckState, so
    // QtCheck does not send a command back to the procedure.
    connect(button, &QAbstractButton::clicked, this, [this, id] { Send(id); });
  }
  return widget;
}

void TemplateDialog::Build() {
  // The font comes first: the children inherit it, and the base units that place every control are
  // measured from it.
  const QFont font = DialogTemplateFont(dialogTemplate_->fontFace, dialogTemplate_->fontPoints);
  setFont(font);
  const DialogBaseUnits units = DialogFontBaseUnits(font);
  setWindowTitle(QString::fromLatin1(dialogTemplate_->caption ? dialogTemplate_->caption : ""));
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (dialogTemplate_->style & DialogContextHelp) flags |= Qt::WindowContextHelpButtonHint;
  setWindowFlags(flags);
  const QRect client = DialogUnitsToPixels(units, 0, 0, dialogTemplate_->width,
                                           dialogTemplate_->height);
  setFixedSize(client.size());

  QWidget* previousFocusable = nullptr;
  int group = 0;
  for (int i = 0; i < dialogTemplate_->controlCount; ++i) {
    const DialogControl& control = dialogTemplate_->controls[i];
    // A StyleGroup control opens a new group and belongs to it. With the style on the first and
    // fourth controls, controls one to three are group 1 and the fourth starts group 2; controls
    // before any such style share group 0.
    if (control.style & StyleGroup) ++group;
    QWidget* widget = MakeWidget(control, group, units);
    widget->setProperty("controlId", control.id);
    items_.push_back({control.id, control.kind, widget});
    if (control.kind == CtlGroupBox) widget->lower();
    // Click-only controls are chained into the tab order too, but just a StyleTabStop control can
    // become the initial focus.
    if (widget->focusPolicy() != Qt::NoFocus) {
      if (previousFocusable) setTabOrder(previousFocusable, widget);
      previousFocusable = widget;
      if (!firstTabStop_ && (control.style & StyleTabStop)) firstTabStop_ = widget;
    }
  }
  // Group boxes stay behind the controls they frame, in template order.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (it->kind == CtlGroupBox) it->widget->lower();
  // Fitting comes last because it compares the final rectangles of all controls and may enlarge
  // the fixed size set above.
  std::vector<FitControl> fit;
  for (const Item& item : items_) fit.push_back({item.kind, item.widget});
  FitControlsToText(this, fit);
}

int TemplateDialog::Run() {
  // Registered before DmInitDialog, since the procedure already uses the handle then and an
  // unregistered one resolves to nothing.
  gOpenDialogs.push_back(this);
  const int setFocus = proc_(handle(), DmInitDialog, 0);
  if (!ended_) {
    // A nonzero answer to DmInitDialog asks for the default focus; zero leaves the focus as the
    // procedure set it.
    if (setFocus && firstTabStop_) firstTabStop_->setFocus(Qt::OtherFocusReason);
    if (dialogTemplate_->style & DialogCentred) {
      if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
      }
    }
    executing_ = 1;
    exec();
    executing_ = 0;
  }
  // The dialog is destroyed when QtRunModal returns, so its pointer must leave the list before
  // that.
  std::erase(gOpenDialogs, this);
  return result_;
}

// Enter: the push button that has the focus, else the default push button,
// else command 1.
void TemplateDialog::PressEnter() {
  QWidget* focus = focusWidget();
  for (const Item& item : items_) {
    if ((item.kind == CtlPushButton || item.kind == CtlDefPushButton) && item.widget == focus) {
      static_cast<QPushButton*>(item.widget)->click();
      return;
    }
  }
  for (const Item& item : items_) {
    // A disabled default button is passed over, and Enter then goes to the procedure as
    // IdOkButton.
    if (item.kind == CtlDefPushButton && item.widget->isEnabled()) {
      static_cast<QPushButton*>(item.widget)->click();
      return;
    }
  }
  Send(IdOkButton);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
  // Enter on the number pad carries KeypadModifier, hence the second test. Plain Enter and Esc are
  // taken here so that QDialog does not apply its own default button and closing rules; other
  // combinations go on to it.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      PressEnter();
      return;
    }
    if (event->key() == Qt::Key_Escape) {
      Send(IdCancelButton);
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

// ---- backend -----------------------------------------------------------------

int QtRunModal(const DialogTemplate* dialogTemplate, WindowHandle owner, DialogProc proc) {
  // A missing template gives -1 without the procedure being called.
  if (!dialogTemplate) return -1;
  TemplateDialog dialog(dialogTemplate, static_cast<QWidget*>(owner), proc);
  dialog.Build();
  return dialog.Run();
}

void QtEnd(WindowHandle handle, int result) {
  if (TemplateDialog* dialog = AsTemplateDialog(handle)) dialog->End(result);
}

QString ItemText(QWidget* widget) {
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* box = qobject_cast<QGroupBox*>(widget)) return box->title();
  return QString();
}

// The buffer must hold maxChars + 1 bytes, as the terminator comes on top. The text is cut to
// maxChars characters and, once in UTF-8, to maxChars bytes, since one character can take several.
// A negative maxChars counts as 0, and an unknown dialog or id gives "". Returns the bytes copied.
int QtGetText(WindowHandle handle, int id, char* buffer, int maxChars) {
  TemplateDialog* dialog = AsTemplateDialog(handle);
  QWidget* widget = dialog ? dialog->ItemWidget(id) : nullptr;
  const QByteArray text = widget ? ItemText(widget).left(std::max(maxChars, 0)).toUtf8()
                                 : QByteArray();
  const int n = std::clamp(static_cast<int>(text.size()), 0, std::max(maxChars, 0));
  std::memcpy(buffer, text.constData(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

void QtSetText(WindowHandle handle, int id, const char* text) {
  TemplateDialog* dialog = AsTemplateDialog(handle);
  QWidget* widget = dialog ? dialog->ItemWidget(id) : nullptr;
  if (!widget) return;
  const QString value = QString::fromUtf8(text ? text : "");
  // TemplateEdit has no Q_OBJECT macro, so qobject_cast cannot identify it; setProgramText is
  // needed to get past the edit's limits.
  if (auto* edit = dynamic_cast<TemplateEdit*>(widget)) {
    edit->setProgramText(value);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(value);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(StaticText(text));
  } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    box->setTitle(value);
  }
}

int QtIsChecked(WindowHandle handle, int id) {
  TemplateDialog* dialog = AsTemplateDialog(handle);
  QWidget* widget = dialog ? dialog->ItemWidget(id) : nullptr;
  // Check boxes are asked first, because isChecked() alone cannot tell indeterminate from checked.
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    switch (box->checkState()) {
      case Qt::Checked:
        return Checked;
      case Qt::PartiallyChecked:
        return Indeterminate;
      default:
        return Unchecked;
    }
  }
  if (auto* button = qobject_cast<QAbstractButton*>(widget))
    return button->isChecked() ? Checked : Unchecked;
  return Unchecked;
}

void QtCheck(WindowHandle handle, int id, int state) {
  TemplateDialog* dialog = AsTemplateDialog(handle);
  QWidget* widget = dialog ? dialog->ItemWidget(id) : nullptr;
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    box->setCheckState(state == Checked         ? Qt::Checked
                       : state == Indeterminate ? Qt::PartiallyChecked
                                                : Qt::Unchecked);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    // Push buttons are not checkable and stay as they are. Checking a radio button here does not
    // clear the rest of its group; that happens on a click, in nextCheckState.
    if (button->isCheckable()) button->setChecked(state == Checked);
  }
}

void QtSetKind(WindowHandle handle, int id, ControlKind kind) {
  TemplateDialog* dialog = AsTemplateDialog(handle);
  QWidget* widget = dialog ? dialog->ItemWidget(id) : nullptr;
  if (auto* box = dynamic_cast<TemplateCheckBox*>(widget)) box->setKind(kind);
}

void QtSendCommand(WindowHandle handle, int id) {
  TemplateDialog* dialog = AsTemplateDialog(handle);
  if (!dialog) return;
  // click() does nothing on a disabled button, so no command follows. An id without a button goes
  // straight to the procedure, even if the template has no such control.
  if (auto* button = qobject_cast<QAbstractButton*>(dialog->ItemWidget(id))) {
    button->click();  // the button's own check change, then the command
  } else {
    dialog->Send(id);
  }
}

void QtSetLimit(WindowHandle handle, int id, int maxChars) {
  TemplateDialog* dialog = AsTemplateDialog(handle);
  // The limit governs later edits and does not cut the present text.
  if (auto* edit = dynamic_cast<TemplateEdit*>(dialog ? dialog->ItemWidget(id) : nullptr))
    edit->setLimit(maxChars);
}

void QtSetPlot(WindowHandle handle, int id, const DialogPlot& plot) {
  TemplateDialog* dialog = AsTemplateDialog(handle);
  if (auto* widget = dynamic_cast<TemplatePlot*>(dialog ? dialog->ItemWidget(id) : nullptr))
    widget->setPlot(plot);
}

void QtShow(WindowHandle handle, int id, int show) {
  TemplateDialog* dialog = AsTemplateDialog(handle);
  if (QWidget* widget = dialog ? dialog->ItemWidget(id) : nullptr) widget->setVisible(show != 0);
}

int QtIsVisible(WindowHandle handle, int id) {
  TemplateDialog* dialog = AsTemplateDialog(handle);
  QWidget* widget = dialog ? dialog->ItemWidget(id) : nullptr;
  // isVisible() would be false for every control until the dialog itself is shown, as during
  // DmInitDialog; isHidden() reports the control's own state.
  return widget && !widget->isHidden() ? 1 : 0;
}

// The entries are positional and must keep the order of DialogBackend's members.
const DialogBackend kQtBackend{QtRunModal, QtEnd,     QtGetText,     QtSetText,  QtIsChecked,
                               QtCheck,    QtSetKind, QtSendCommand, QtSetLimit, QtSetPlot,
                               QtShow,     QtIsVisible};

// The first available face of the usual stand-ins for the template's face.
QString SansFace(const char* face) {
  const QStringList families = QFontDatabase::families();
  const QString wanted = QString::fromLatin1(face ? face : "");
  const QString candidates[] = {wanted, QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans")};
  for (const QString& candidate : candidates)
    if (!candidate.isEmpty() && families.contains(candidate, Qt::CaseInsensitive)) return candidate;
  // An empty name makes DialogTemplateFont keep the application's default family.
  return QString();
}

}  // namespace

void InstallQtDialogBackend() { SetDialogBackend(&kQtBackend); }

void SetDialogImageProvider(DialogImageProvider provider) { gImageProvider = provider; }

QFont DialogTemplateFont(const char* face, int points) {
  QFont font;
  const QString family = SansFace(face);
  if (!family.isEmpty()) font.setFamily(family);
  font.setStyleHint(QFont::SansSerif);
  int dpi = 96;
  if (QScreen* screen = QGuiApplication::primaryScreen())
    dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
  // Points become pixels at 72 to the inch: 8 points at 96 dpi are 10.67, rounded to 11. Sizes of
  // zero or less count as 8 points.
  font.setPixelSize(std::max(1, MulDiv(points > 0 ? points : 8, dpi, 72)));
  return font;
}

// The horizontal base unit is the average width of the 52 letters, rounded
// as the classic dialog manager rounds it; the vertical one the character
// cell height, ascent and descent each rounded up to whole pixels as the
// classic text metrics of an outline font are.
DialogBaseUnits DialogFontBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  const QFontMetricsF exact(font);
  const int height = static_cast<int>(std::ceil(exact.ascent()) + std::ceil(exact.descent()));
  // Halves round up: letters 338 pixels wide give 338 / 26 = 13 and (13 + 1) / 2 = 7, while 312
  // give 12 and then 6.
  return {(letters / 26 + 1) / 2, height};
}

QRect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int width, int height) {
  // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
  // height. With units of 6 and 13, a 50 x 14 control becomes 75 x 23 pixels (22.75 rounded).
  return QRect(MulDiv(x, units.x, 4), MulDiv(y, units.y, 8), MulDiv(width, units.x, 4),
               MulDiv(height, units.y, 8));
}

// The dialog keeps ownership; the pointer is good only while that dialog runs.
QWidget* QtDialogItem(WindowHandle dialog, int id) {
  TemplateDialog* open = AsTemplateDialog(dialog);
  return open ? open->ItemWidget(id) : nullptr;
}
