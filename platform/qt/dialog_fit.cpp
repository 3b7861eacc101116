/*
 * Measures texts with the widgets' own fonts and enlarges what is too small, in three passes whose
 * order matters: text controls, then the group boxes around them, then the dialog. Each later pass
 * reads geometry that the earlier ones may have changed. The rectangle functions serve the group
 * box pass and work in the coordinates of the controls' common parent.
 */
#include "platform/qt/dialog_fit.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>

namespace {

// A group box's etched frame is two lines at its right and bottom edge;
// what it encloses keeps two more pixels clear of them, and of the title.
constexpr int kFrameGap = 5;

int IsTextControl(ControlKind kind) {
  return kind == CtlLeftText || kind == CtlCentredText || kind == CtlAutoRadioButton ||
         kind == CtlAutoCheckBox || kind == CtlThreeState || kind == CtlAutoThreeState;
}

int TextHeight(const QWidget* widget) {
  const QFontMetrics metrics(widget->font());
  return metrics.ascent() + metrics.descent();
}

// A label that wraps (room for two lines or more) fits by wrapping.
int IsOneLineLabel(const QWidget* widget) {
  const auto* label = qobject_cast<const QLabel*>(widget);
  return label && !label->wordWrap();
}

// Left edge of a button's text: past its indicator and the gap after it.
int ButtonTextLeft(const QAbstractButton* button, ControlKind kind) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  const QStyle::SubElement element =
      kind == CtlAutoRadioButton ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
  // The style answers in the button's own coordinates, so this is an offset from the button's left
  // edge, not a position in the dialog.
  return button->style()->subElementRect(element, &option, button).left();
}

int NeededWidth(ControlKind kind, const QWidget* widget) {
  const QFontMetrics metrics(widget->font());
  if (const auto* label = qobject_cast<const QLabel*>(widget))
    return metrics.horizontalAdvance(label->text()) + kStaticTextGap;
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
    return ButtonTextLeft(button, kind) + metrics.horizontalAdvance(button->text()) + 1;
  return 0;
}

}  // namespace

QRect ControlTextRect(ControlKind kind, const QWidget* widget) {
  if (!IsTextControl(kind)) return {};
  const QRect box = widget->geometry();
  const int height = TextHeight(widget);
  const QFontMetrics metrics(widget->font());
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    // A wrapping label yields an empty rectangle, so no group box grows on its account.
    if (!IsOneLineLabel(widget) || label->text().isEmpty()) return {};
    const int width = metrics.horizontalAdvance(label->text());
    // A 60 pixel text centred in a box at 10 that is 100 wide starts at 10 + 40 / 2 = 30.
    const int left = kind == CtlCentredText ? box.left() + (box.width() - width) / 2 : box.left();
    return QRect(left, box.top(), width, height);
  }
  const auto* button = qobject_cast<const QAbstractButton*>(widget);
  if (!button || button->text().isEmpty()) return {};
  const int left = box.left() + ButtonTextLeft(button, kind);
  return QRect(left, box.top() + (box.height() - height) / 2, metrics.horizontalAdvance(button->text()),
               height);
}

QRect ControlContentRect(ControlKind kind, const QWidget* widget) {
  const QRect text = ControlTextRect(kind, widget);
  const auto* button = qobject_cast<const QAbstractButton*>(widget);
  if (text.isEmpty() || !button) return text;
  QStyleOptionButton option;
  option.initFrom(button);
  const QStyle::SubElement element =
      kind == CtlAutoRadioButton ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
  const QRect indicator = button->style()->subElementRect(element, &option, button);
  // The indicator rectangle is relative to the button and must be moved to the parent's
  // coordinates before it is united with the text.
  return text.united(indicator.translated(widget->geometry().topLeft()));
}

QRect GroupBoxInside(const QWidget* box) {
  const QFontMetrics metrics(box->font());
  // With a font height of 16, a box at (10, 10) of 100 x 80 pixels has its inside run from (13,
  // 21) to right 104 and bottom 84.
  return box->geometry().adjusted(3, metrics.height() / 2 + 3, -kFrameGap, -kFrameGap);
}

void FitControlsToText(QWidget* dialog, const std::vector<FitControl>& controls) {
  for (const FitControl& control : controls) {
    if (!IsTextControl(control.kind)) continue;
    if (qobject_cast<QLabel*>(control.widget) && !IsOneLineLabel(control.widget)) continue;
    const int needed = NeededWidth(control.kind, control.widget);
    QRect box = control.widget->geometry();
    if (needed > box.width()) {
      box.setWidth(needed);
      control.widget->setGeometry(box);
    }
  }
  for (const FitControl& group : controls) {
    if (group.kind != CtlGroupBox) continue;
    QRect frame = group.widget->geometry();
    for (const FitControl& control : controls) {
      // Membership goes by the control's top left corner, so a control that was widened past the
      // frame still counts as inside.
      if (control.kind == CtlGroupBox || !frame.contains(control.widget->geometry().topLeft())) continue;
      const QRect text = ControlContentRect(control.kind, control.widget);
      if (text.isEmpty()) continue;
      const QRect inside = GroupBoxInside(group.widget);
      if (text.right() > inside.right()) frame.setRight(frame.right() + text.right() - inside.right());
      if (text.bottom() > inside.bottom()) frame.setBottom(frame.bottom() + text.bottom() - inside.bottom());
      // The new frame is stored at once because the next turn derives the inside from the widget;
      // otherwise growth would be added twice. A text ending at 110 against an inside ending at
      // 104 moves the edge by 6.
      group.widget->setGeometry(frame);
    }
  }
  QSize client = dialog->size();
  for (const FitControl& control : controls) {
    const QRect box = control.widget->geometry();
    // QRect::right() is left + width - 1, so a box at 10 that is 100 wide ends at 109 and needs a
    // client width of 110.
    client = client.expandedTo(QSize(box.right() + 1, box.bottom() + 1));
  }
  if (client != dialog->size()) dialog->setFixedSize(client);
}
