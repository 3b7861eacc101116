// The main window: creation in its fixed order, painting by copying from
// gPicture, the accelerator table, keys and mouse buttons of the view.
#include "shell/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "display/colours.h"
#include "display/dirtyregion.h"
#include "display/render.h"
#include "display/view.h"
#include "model/parameters.h"
#include "model/state.h"
#include "platform/picture.h"
#include "platform/window.h"
#include "shell/resources.h"
#include "shell/shell.h"
#include "shell/timing.h"

namespace {

MainWindow* gTheMainWindow = nullptr;

// The key whose repeats are passed on: the one pressed last. A key held
// down stops repeating for us once another key, a modifier included, is
// pressed; the window system may keep repeating it with the new modifier,
// and Space repeated with Ctrl held would resume the run that the Space
// press of the keyboard zoom gesture has just paused.
int gRepeatingKey = 0;

constexpr int kSizingFrame = 4;  // pixels of a sizing frame, as the classic metric

// Qt key code to the virtual key of the accelerator table; 0 for keys the
// table cannot hold.
int VirtualKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Space: return VkSpace;
    case Qt::Key_Escape: return VkEscape;
    case Qt::Key_F4: return VkF4;
    default: return 0;
  }
}

int AcceleratorModifiersOf(int qtModifiers) {
  int modifiers = AccelNone;
  if (qtModifiers & static_cast<int>(Qt::ShiftModifier)) modifiers |= AccelShift;
  if (qtModifiers & static_cast<int>(Qt::ControlModifier)) modifiers |= AccelControl;
  if (qtModifiers & static_cast<int>(Qt::AltModifier)) modifiers |= AccelAlt;
  return modifiers;
}

}  // namespace

MainWindow* TheMainWindow() { return gTheMainWindow; }

// ---- the client area --------------------------------------------------------

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
}

constexpr int kPaintBandRows = 32;  // rows copied per hold of gPictureLock (about 200 KB)

// Copies the invalid region from gPicture to the window a band of rows at
// a time: gPictureLock is held only while a band (at most 32 rows of the
// region) is copied out, so that a whole-picture copy never holds up the
// simulation thread's next live-plot step for long. What lies beyond
// the picture shows the light-grey background. Nothing is rendered here.
void PictureView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRegion invalid = event->region();
  QRect bounds;
  if (gPicture) {
    bounds = QRect(0, 0, gPicture->Width(), gPicture->Height());
    for (const QRect& rect : invalid) {
      const QRect area = rect.intersected(bounds);
      if (area.isEmpty()) continue;
      // The band's pixels are copied out under the lock and drawn to the
      // window after it, so the lock is held for a plain copy only.
      QImage copy(area.width(), std::min(kPaintBandRows, area.height()), QImage::Format_RGB32);
      for (int top = area.top(); top <= area.bottom(); top += kPaintBandRows) {
        const int rows = std::min(kPaintBandRows, area.bottom() + 1 - top);
        {
          std::lock_guard<std::mutex> lock(gPictureLock);
          gPicture->Flush();
          for (int y = 0; y < rows; ++y)
            std::memcpy(copy.scanLine(y), gPicture->ScanLine(top + y) + area.left(),
                        static_cast<size_t>(area.width()) * sizeof(uint32_t));
        }
        painter.drawImage(QPoint(area.left(), top), copy, QRect(0, 0, area.width(), rows));
      }
    }
  }
  for (const QRect& rect : invalid.subtracted(QRegion(bounds)))
    painter.fillRect(rect, QColor(192, 192, 192));
  NotePictureShown();
}

void PictureView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (MainWindow* window = TheMainWindow()) window->handleMouseDown(static_cast<int>(event->button()), at.x(), at.y());
}

void PictureView::keyPressEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat())
    gRepeatingKey = event->key();
  else if (event->key() != gRepeatingKey)
    return;
  if (MainWindow* window = TheMainWindow())
    window->handleKeyDown(event->key(), static_cast<int>(event->modifiers()));
}

// A held key repeats its key-down only; the key-up comes when it is let go.
void PictureView::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  if (MainWindow* window = TheMainWindow()) window->handleKeyUp();
}

// Tab is an ordinary key here, not a focus move.
bool PictureView::focusNextPrevChild(bool) { return false; }

// ---- the window ---------------------------------------------------------------

MainWindow::MainWindow() {
  gTheMainWindow = this;
  gMainWindow = static_cast<QWidget*>(this);
  setWindowTitle(QStringLiteral("TarnekWin"));
  setObjectName(QStringLiteral("MyWin"));
  if (const MenuResource* menu = FindMenuResource("SimMenu")) buildMenuBar(*menu);
  accelerators_ = FindAcceleratorTable("SimMenu");
  view_ = new PictureView(this);
  computePictureSize();
  if (QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->refreshRate() > 1.0)
    frameMillis_ = static_cast<qint64>(1000.0 / screen->refreshRate());
  if (frameMillis_ < 4) frameMillis_ = 4;
  // The picture keeps its size and origin; a window made smaller than it
  // scrolls it. Mouse positions stay in picture coordinates, so zoom
  // clicks map to the same node and elevation however far it is scrolled.
  view_->setFixedSize(gView.picWidth, gView.picHeight);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setBackgroundRole(QPalette::Dark);
  QPalette grey = scroll_->palette();
  grey.setColor(QPalette::Dark, QColor(192, 192, 192));
  scroll_->setPalette(grey);
  scroll_->setWidget(view_);
  scroll_->setFocusPolicy(Qt::NoFocus);
  setCentralWidget(scroll_);
  setFocusProxy(view_);
  view_->setFocus();
  InstallShellHooks();

  // Window creation, in this order.
  CreateDrawingResources();
  SetWindowDefaults();
  SetStartupModelDefaults();
  SetViewModelDefaults();
  PrepareRun();
  UpdateRunMenu();
  if (gArraysAllocated && gPicture) {
    std::lock_guard<std::mutex> lock(gPictureLock);
    RenderSection(*gPicture);
  }
}

MainWindow::~MainWindow() {
  if (gTheMainWindow == this) {
    gTheMainWindow = nullptr;
    gMainWindow = nullptr;
  }
}

QAction* MainWindow::action(int id) const {
  auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

QMenu* MainWindow::topMenu(int index) const {
  const QList<QAction*> tops = menuBar()->actions();
  if (index < 0 || index >= tops.size()) return nullptr;
  return tops[index]->menu();
}

void MainWindow::buildMenuBar(const MenuResource& menu) {
  int i = 0;
  while (i < menu.count) {
    const MenuEntry& entry = menu.entries[i];
    if (entry.kind != MenuPopup) {
      ++i;
      continue;
    }
    QMenu* popup = menuBar()->addMenu(QString::fromUtf8(entry.text));
    i = BuildMenuFromResource(popup, menu, i, &actions_);
    connect(popup, &QMenu::aboutToHide, this, &MainWindow::returnFocusAfterMenu);
  }
}

// A menu closed with Esc leaves the menu bar in its keyboard mode, holding
// the focus with nothing highlighted, so that the next accelerator would go
// to the bar. Once no menu is open any more (moving to the next menu opens
// one), the focus goes back to the picture and the bar leaves that mode.
void MainWindow::returnFocusAfterMenu() {
  QTimer::singleShot(0, this, [this] {
    if (QApplication::activePopupWidget()) return;
    if (view_ && isActiveWindow()) view_->setFocus(Qt::PopupFocusReason);
  });
}

// The picture covers the client area of a full-screen window less a sizing
// frame, and less a menu bar in height; it never changes afterwards.
void MainWindow::computePictureSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
  const int fullWidth = available.width();
  const int fullHeight = available.height() - caption;
  const int menuHeight = menuBar()->sizeHint().height();
  gView.picWidth = fullWidth - kSizingFrame;
  gView.picHeight = fullHeight - menuHeight - kSizingFrame;
  move(available.topLeft());
  resize(fullWidth, fullHeight);
}

void MainWindow::handleKeyDown(int qtKey, int qtModifiers) {
  const int key = VirtualKeyOf(qtKey);
  const int command =
      accelerators_ && key ? TranslateAccelerator(*accelerators_, key, AcceleratorModifiersOf(qtModifiers)) : 0;
  if (command) {
    // A key whose menu item is greyed sends nothing.
    QAction* item = action(command);
    if (item && !item->isEnabled()) return;
    DispatchCommand(command);
    return;
  }
  // The keyboard zoom gesture: Control pressed while Space is held, with
  // Alt for zooming out. Every other key-down is consumed without effect.
  if (qtKey == Qt::Key_Control && IsKeyDown(KeySpace)) {
    if (IsKeyDown(KeyAlt)) {
      SetCursorShape(CursorZoomOut);
      gView.mouseMode = MouseMode::ZoomOut;
    } else {
      SetCursorShape(CursorZoomIn);
      gView.mouseMode = MouseMode::ZoomIn;
    }
  }
}

void MainWindow::handleKeyUp() {
  SetCursorShape(CursorArrow);
  gView.mouseMode = MouseMode::Idle;
}

void MainWindow::handleMouseDown(int button, int x, int y) {
  if (button == Qt::LeftButton) {
    ZoomAtClick(gView.mouseMode, x, y);
    RefreshPicture();
    SetCursorShape(CursorArrow);
  } else if (button == Qt::RightButton) {
    ShowPopupMenu(static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
}

// On the user-interface thread the picture is repainted at once (a user's
// command, the end of a run). From the simulation thread the requests are
// coalesced: at most one repaint per frame of the screen, of the region
// drawn since the last one, so a fast run does not queue thousands.
void MainWindow::requestRepaint() {
  if (QThread::currentThread() == thread()) {
    flushRepaint();
    return;
  }
  if (repaintScheduled_.exchange(1)) return;
  QMetaObject::invokeMethod(this, [this] { scheduleRepaint(); }, Qt::QueuedConnection);
}

void MainWindow::scheduleRepaint() {
  const qint64 wait = sinceRepaint_.isValid() ? frameMillis_ - sinceRepaint_.elapsed() : 0;
  if (wait <= 0)
    flushRepaint();
  else
    QTimer::singleShot(static_cast<int>(wait), this, [this] { flushRepaint(); });
}

// Takes the dirty region under gPictureLock, together with clearing the
// schedule flag, so that a step marked after the take schedules a repaint
// of its own and none marked before it is lost.
void MainWindow::flushRepaint() {
  DirtyRegion dirty;
  {
    std::lock_guard<std::mutex> lock(gPictureLock);
    TakePictureDirty(&dirty);
    repaintScheduled_ = 0;
  }
  sinceRepaint_.start();
  if (dirty.whole) {
    view_->update();
    return;
  }
  QRegion region;
  for (int i = 0; i < dirty.count; ++i) {
    const PictureRect& r = dirty.rects[i];
    region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  if (!region.isEmpty()) view_->update(region);
}

int BuildMenuFromResource(QMenu* menu, const MenuResource& resource, int first,
                          std::map<int, QAction*>* actions) {
  int i = first + 1;
  while (i < resource.count) {
    const MenuEntry& entry = resource.entries[i];
    switch (entry.kind) {
      case MenuEnd:
        return i + 1;
      case MenuSeparator:
        menu->addSeparator();
        ++i;
        break;
      case MenuPopup: {
        QMenu* sub = menu->addMenu(QString::fromUtf8(entry.text));
        i = BuildMenuFromResource(sub, resource, i, actions);
        break;
      }
      case MenuItem: {
        // The text after the tab shows as the key of the item; the keys
        // themselves come from the accelerator table.
        QAction* item = menu->addAction(QString::fromUtf8(entry.text));
        const int id = entry.id;
        item->setData(id);
        item->setEnabled(!(entry.flags & MenuGreyed));
        if (entry.flags & MenuChecked) {
          item->setCheckable(true);
          item->setChecked(true);
        }
        QObject::connect(item, &QAction::triggered, item, [id] { DispatchCommand(id); });
        if (actions) (*actions)[id] = item;
        ++i;
        break;
      }
    }
  }
  return i;
}
