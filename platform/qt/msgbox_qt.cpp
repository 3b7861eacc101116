// Message boxes with QMessageBox.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QThread>
#include <QWidget>

#include "platform/msgbox.h"
#include "platform/qt/services_qt.h"

namespace {

// The icon is one value held in bits 4 to 7, so the whole nibble is compared; a value matching no
// case gives a box without an icon.
QMessageBox::Icon IconOf(int flags) {
  switch (flags & 0xf0) {
    case MbIconStop: return QMessageBox::Critical;
    case MbIconQuestion: return QMessageBox::Question;
    case MbIconExclamation: return QMessageBox::Warning;
    case MbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int ShowOnUiThread(QWidget* owner, const QString& text, const QString& caption, int flags) {
  QMessageBox box(IconOf(flags), caption, text, QMessageBox::NoButton, owner);
  // Qt would otherwise guess the format, and a file name holding markup could be shown as rich
  // text.
  box.setTextFormat(Qt::PlainText);
  box.setObjectName(QStringLiteral("TarnekMessageBox"));
  if ((flags & 0x0f) == MbYesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    // Esc or the close box also ends here as IdNo.
    return box.exec() == QMessageBox::Yes ? IdYes : IdNo;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  return IdOk;
}

int QtMessageBox(WindowHandle owner, const char* text, const char* caption, int flags) {
  const QString body = QString::fromUtf8(text ? text : "");
  const QString title = QString::fromUtf8(caption ? caption : "Error");
  QCoreApplication* app = QCoreApplication::instance();
  auto* widget = static_cast<QWidget*>(owner);
  // Without an application object no widget can exist, so nothing is shown and a question counts
  // as answered No.
  if (!app) return (flags & 0x0f) == MbYesNo ? IdNo : IdOk;
  if (QThread::currentThread() == app->thread()) return ShowOnUiThread(widget, body, title, flags);
  // Another thread may hold the picture lock the window paints with, so an
  // OK box does not make it wait.
  if ((flags & 0x0f) != MbYesNo) {
    // The strings are captured by copy because this function returns before the box opens; the
    // owner is only a pointer and must still exist then.
    QMetaObject::invokeMethod(
        app, [widget, body, title, flags] { ShowOnUiThread(widget, body, title, flags); },
        Qt::QueuedConnection);
    return IdOk;
  }
  int answer = IdNo;
  // Capturing by reference works because the call waits for the lambda; on the application's own
  // thread it would deadlock, which the thread test above rules out.
  QMetaObject::invokeMethod(
      app, [&] { answer = ShowOnUiThread(widget, body, title, flags); },
      Qt::BlockingQueuedConnection);
  return answer;
}

}  // namespace

void InstallQtMessageBoxes() { SetMessageBoxHandler(QtMessageBox); }
