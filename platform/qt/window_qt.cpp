// Cursor, key state and beep with Qt. The modifier keys are asked of the
// window system at the moment of the call; Space has no modifier state, so
// an application-wide filter follows its key-down and key-up.
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>
#include <atomic>

#include "platform/qt/services_qt.h"
#include "platform/window.h"

namespace {

// Atomic because the filter writes it while QtIsKeyDown may read it from another thread.
std::atomic<int> gSpaceDown{0};
CursorProvider gCursorProvider = nullptr;

class SpaceKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Holding the key sends repeated press and release pairs marked as auto-repeat; counting
      // them would make the flag drop to 0 while Space is still down.
      if (key->key() == Qt::Key_Space && !key->isAutoRepeat())
        gSpaceDown = event->type() == QEvent::KeyPress ? 1 : 0;
    } else if (event->type() == QEvent::ApplicationDeactivate) {
      gSpaceDown = 0;  // a key let go in another program is never seen
    }
    // The base class returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
  }
};

QCursor CursorOf(CursorShape shape) {
  switch (shape) {
    case CursorWait: return QCursor(Qt::WaitCursor);
    case CursorZoomIn:
    case CursorZoomOut:
      if (gCursorProvider) return gCursorProvider(shape);
      return QCursor(Qt::CrossCursor);
    case CursorArrow:
    default: return QCursor(Qt::ArrowCursor);
  }
}

void ApplyCursor(CursorShape shape) {
  auto* window = static_cast<QWidget*>(gMainWindow);
  if (!window) return;
  window->setCursor(CursorOf(shape));
}

// Widgets may be touched only in the application's thread; a call from another thread is queued
// there and returns before the cursor changes.
void QtSetCursor(CursorShape shape) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (QThread::currentThread() == app->thread()) {
    ApplyCursor(shape);
    return;
  }
  // The shape is copied into the lambda, which runs after this call has returned.
  QMetaObject::invokeMethod(app, [shape] { ApplyCursor(shape); }, Qt::QueuedConnection);
}

int QtIsKeyDown(KeyCode key) {
  if (key == KeySpace) return gSpaceDown.load();
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  switch (key) {
    case KeyShift: return held.testFlag(Qt::ShiftModifier) ? 1 : 0;
    case KeyControl: return held.testFlag(Qt::ControlModifier) ? 1 : 0;
    case KeyAlt: return held.testFlag(Qt::AltModifier) ? 1 : 0;
    default: return 0;
  }
}

void QtBeep() { QApplication::beep(); }

}  // namespace

void SetCursorProvider(CursorProvider provider) { gCursorProvider = provider; }

void InstallQtWindowServices() {
  static SpaceKeyFilter* filter = nullptr;
  // The filter is made once, with the application as its parent and owner. Called before the
  // application exists, this installs the services alone, and Space reads as up until a later call
  // adds the filter.
  if (!filter && QCoreApplication::instance()) {
    filter = new SpaceKeyFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
  }
  SetWindowServices(WindowServices{QtSetCursor, QtIsKeyDown, QtBeep});
}
