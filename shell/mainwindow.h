// The main window "TarnekWin": menu bar built from the resource script, the
// client area that shows gPicture, the accelerator table and the key and
// mouse handling of the view.
#pragma once
#include <QMainWindow>
#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <map>

class QAction;
class QMenu;
class QScrollArea;

struct MenuResource;
struct AcceleratorTable;

// The client area: shows gPicture unscaled at its origin and passes keys
// and mouse buttons to the main window.
class PictureView : public QWidget {
  Q_OBJECT
 public:
  explicit PictureView(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
};

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Window creation: menus, picture size, drawing resources, defaults,
  // model preparation, run menu, first rendering. Sets gMainWindow.
  MainWindow();
  ~MainWindow() override;

  PictureView* view() const { return view_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // nullptr for an id the menu does not hold.
  QAction* action(int id) const;
  QMenu* topMenu(int index) const;  // the top-level popups, 0 = "&File"

  // The accelerator table and, when no entry matches, the key-down
  // handling of the view (keyboard zoom gesture).
  void handleKeyDown(int qtKey, int qtModifiers);
  void handleKeyUp();
  void handleMouseDown(int button, int x, int y);
  // Repaint from gPicture what has been drawn since the last repaint; from
  // any thread.
  void requestRepaint();

 private:
  void buildMenuBar(const MenuResource& menu);
  void returnFocusAfterMenu();
  void scheduleRepaint();
  void flushRepaint();
  void computePictureSize();

  PictureView* view_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  std::atomic<int> repaintScheduled_{0};
  QElapsedTimer sinceRepaint_;
  qint64 frameMillis_ = 16;  // one frame of the screen
  std::map<int, QAction*> actions_;
  const AcceleratorTable* accelerators_ = nullptr;
};

// The parameter file among the program's arguments (the first that is not
// an option), applied as the parameter dialog's Load... and OK apply it,
// with the load's boxes when it does not load; then the picture redrawn.
void OpenParameterFileArgument(const QStringList& arguments);

// The one main window; nullptr before creation and after destruction.
MainWindow* TheMainWindow();

// Builds a QMenu from the entries of a menu resource starting at a
// MenuPopup entry; items send their id to DispatchCommand. Returns the
// index after the popup's MenuEnd. actions may be nullptr.
int BuildMenuFromResource(QMenu* menu, const MenuResource& resource, int first,
                          std::map<int, QAction*>* actions);
