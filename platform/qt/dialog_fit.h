// The stand-in for the templates' dialog font is a little wider than the
// face they were laid out for, so a text may no longer fit its control or
// its group box. After a dialog is built, each static text, radio button
// and check box that does not show its whole text is widened by the least
// amount (positions kept), and a group box that no longer encloses the text
// of a control inside it grows to do so.
#pragma once
#include <QRect>
#include <vector>

#include "platform/dialog.h"

class QWidget;

// Pixels a one-line static text leaves free at the end of its box.
constexpr int kStaticTextGap = 2;

struct FitControl {
  ControlKind kind;
  QWidget* widget;
};

void FitControlsToText(QWidget* dialog, const std::vector<FitControl>& controls);

// Where the control's text is drawn, in its parent's coordinates; an empty
// rectangle for controls without a one-line text.
QRect ControlTextRect(ControlKind kind, const QWidget* widget);
// The text with, for a radio button or check box, its indicator.
QRect ControlContentRect(ControlKind kind, const QWidget* widget);
// The part of a group box that its frame encloses, below the title.
QRect GroupBoxInside(const QWidget* box);
