// The Qt message boxes, file dialogs and key state under the offscreen
// platform: real widgets, answered by a timer that drives whichever modal
// window is open.
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/qt/services_qt.h"
#include "platform/window.h"

namespace {

// Steps run in order, each once the modal window it expects is open; a step
// returns false to wait for another poll. Bounded: gives up after 5 s.
class ModalScript : public QObject {
 public:
  using Step = std::function<bool(QWidget* modal)>;
  explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
  }
  size_t done() const { return next_; }

 private:
  void poll() {
    if (++polls_ > 250) {  // 5 s: close whatever is still open rather than hang
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      return;
    }
    if (next_ >= steps_.size() || running_) return;
    // The step runs outside the timer's own call, so that a window it opens
    // modally itself does not stop the polls (and the bound above).
    running_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          QWidget* modal = QApplication::activeModalWidget();
          if (next_ < steps_.size() && modal && steps_[next_](modal)) ++next_;
          running_ = false;
        },
        Qt::QueuedConnection);
  }
  std::vector<Step> steps_;
  size_t next_ = 0;
  int polls_ = 0;
  bool running_ = false;
  QTimer timer_;
};

// As the user types into the name field.
void TypeFileName(QFileDialog* dialog, const QString& name) {
  if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(name);
}

// The name the dialog proposes when it opens.
QString ProposedName(QFileDialog* dialog) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  return edit ? edit->text() : QString();
}

QMessageBox* AsBox(QWidget* modal) { return qobject_cast<QMessageBox*>(modal); }
QFileDialog* AsFileDialog(QWidget* modal) { return qobject_cast<QFileDialog*>(modal); }

ModalScript::Step PressBoxButton(QMessageBox::StandardButton button, QString* text = nullptr,
                                 QString* title = nullptr, QMessageBox::Icon* icon = nullptr) {
  return [=](QWidget* modal) {
    QMessageBox* box = AsBox(modal);
    if (!box) return false;
    if (text) *text = box->text();
    if (title) *title = box->windowTitle();
    if (icon) *icon = box->icon();
    box->button(button)->click();
    return true;
  };
}

ModalScript::Step ChooseFile(const QString& name, QString* title = nullptr, QStringList* filters = nullptr) {
  return [=](QWidget* modal) {
    QFileDialog* dialog = AsFileDialog(modal);
    if (!dialog) return false;
    if (title) *title = dialog->windowTitle();
    if (filters) *filters = dialog->nameFilters();
    TypeFileName(dialog, name);
    static_cast<QDialog*>(dialog)->accept();
    return true;
  };
}

ModalScript::Step CancelFileDialog() {
  return [](QWidget* modal) {
    QFileDialog* dialog = AsFileDialog(modal);
    if (!dialog) return false;
    dialog->reject();
    return true;
  };
}

constexpr FileFilter kWellFiles{"Tarnek Well File (*.twf)", "*.twf"};
constexpr FileFilter kAllFiles{"All files (*.*)", "*.*"};

// "Import Wells" with the two filters in the order given, into buffer.
FileDialogRequest WellsOpenRequest(char* buffer, FileFilter first, FileFilter second) {
  FileDialogRequest request;
  request.title = "Import Wells";
  request.filters[0] = first;
  request.filters[1] = second;
  request.filterCount = 2;
  request.fileName = buffer;
  return request;
}

FileDialogRequest WellsSaveRequest(char* buffer) {
  FileDialogRequest request;
  request.title = "Export Wells";
  request.filters[0] = kWellFiles;
  request.filterCount = 1;
  request.fileName = buffer;
  request.save = 1;
  request.overwritePrompt = 1;
  request.defaultExtension = "*";
  return request;
}

}  // namespace

class PlatformQtTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QDir::setCurrent(dir_.path());
    InstallQtMessageBoxes();
    InstallQtFileDialogs();
    InstallQtWindowServices();
  }

  void yesNoBox() {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    ModalScript no({PressBoxButton(QMessageBox::No, &text, &title, &icon)});
    QCOMPARE(ShowMessageBox(nullptr, "Quit?\n\n\n", "Exit", MbYesNo | MbIconWarning), int(IdNo));
    QCOMPARE(text, QStringLiteral("Quit?\n\n\n"));
    QCOMPARE(title, QStringLiteral("Exit"));
    QCOMPARE(icon, QMessageBox::Warning);
    ModalScript yes({PressBoxButton(QMessageBox::Yes)});
    QCOMPARE(ShowMessageBox(nullptr, "Quit?\n\n\n", "Exit", MbYesNo | MbIconWarning), int(IdYes));
  }

  void okBoxes() {
    struct Case {
      int flags;
      QMessageBox::Icon icon;
    };
    for (const Case& c : {Case{MbOk, QMessageBox::NoIcon}, Case{MbOk | MbIconError, QMessageBox::Critical},
                          Case{MbOk | MbIconExclamation, QMessageBox::Warning}}) {
      QMessageBox::Icon icon = QMessageBox::NoIcon;
      ModalScript ok({PressBoxButton(QMessageBox::Ok, nullptr, nullptr, &icon)});
      QCOMPARE(ShowMessageBox(nullptr, "Could not open file", "WARNING", c.flags), int(IdOk));
      QCOMPARE(icon, c.icon);
    }
  }

  // A box from another thread does not make that thread wait; the window
  // shows it on the user-interface thread.
  void okBoxFromAnotherThread() {
    int answer = 0;
    std::thread other([&] { answer = ShowMessageBox(nullptr, "curve", "Out of Memory", MbOk | MbIconError); });
    other.join();
    QCOMPARE(answer, int(IdOk));
    QString text;
    ModalScript ok({PressBoxButton(QMessageBox::Ok, &text)});
    QVERIFY(QTest::qWaitFor([&] { return ok.done() == 1; }, 5000));
    QCOMPARE(text, QStringLiteral("curve"));
  }

  void saveDialogAddsExtensionAndAsksBeforeReplacing() {
    char name[kFileNameSize] = "wells.twf";
    QString title, proposed;
    QStringList filters;
    {
      ModalScript script({[&](QWidget* modal) {
                            QFileDialog* dialog = AsFileDialog(modal);
                            if (dialog) proposed = ProposedName(dialog);
                            return dialog != nullptr;  // the next step answers it
                          },
                          ChooseFile(QStringLiteral("logs"), &title, &filters)});
      FileDialogRequest request = WellsSaveRequest(name);
      QCOMPARE(ShowFileDialog(request), 1);
    }
    QCOMPARE(title, QStringLiteral("Export Wells"));
    QCOMPARE(proposed, QStringLiteral("wells.twf"));
    QCOMPARE(filters, QStringList{QStringLiteral("Tarnek Well File (*.twf)")});
    const QString expected = QDir(dir_.path()).filePath(QStringLiteral("logs.twf"));
    QCOMPARE(QString::fromLocal8Bit(name), expected);

    // The final name exists: No returns to the dialog, a cancel there ends it.
    QFile existing(expected);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QString question;
    {
      ModalScript script({ChooseFile(QStringLiteral("logs")), PressBoxButton(QMessageBox::No, &question),
                          CancelFileDialog()});
      FileDialogRequest request = WellsSaveRequest(name);
      QCOMPARE(ShowFileDialog(request), 0);
      QCOMPARE(FileDialogExtendedError(), 0ul);
      QCOMPARE(script.done(), size_t(3));
    }
    QCOMPARE(question, expected + QStringLiteral(" already exists.\nDo you want to replace it?"));
    {
      ModalScript script({ChooseFile(QStringLiteral("logs")), PressBoxButton(QMessageBox::Yes)});
      FileDialogRequest request = WellsSaveRequest(name);
      QCOMPARE(ShowFileDialog(request), 1);
    }
    QCOMPARE(QString::fromLocal8Bit(name), expected);
  }

  void nameTooLongIsAnExtendedError() {
    // Every part of the path is short enough; the whole is not.
    const QString deep = QString(120, QChar('d')) + QStringLiteral("/") + QString(120, QChar('e'));
    QVERIFY(QDir(dir_.path()).mkpath(deep));
    char name[kFileNameSize] = "";
    ModalScript script({ChooseFile(QDir(dir_.path()).filePath(deep + QStringLiteral("/logs.twf")))});
    FileDialogRequest request = WellsSaveRequest(name);
    request.overwritePrompt = 0;
    QCOMPARE(ShowFileDialog(request), 0);
    QCOMPARE(FileDialogExtendedError(), kFileDialogBufferTooSmall);
  }

  // "All files (*.*)" lists names without a dot as well.
  void allFilesFilterShowsEveryFile() {
    QFile plain(QDir(dir_.path()).filePath(QStringLiteral("README")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    char name[kFileNameSize] = "";
    QStringList modelFilters;
    ModalScript script({[&](QWidget* modal) {
      QFileDialog* dialog = AsFileDialog(modal);
      if (!dialog) return false;
      if (auto* model = dialog->findChild<QFileSystemModel*>()) modelFilters = model->nameFilters();
      TypeFileName(dialog, QStringLiteral("README"));
      static_cast<QDialog*>(dialog)->accept();
      return true;
    }});
    FileDialogRequest request = WellsOpenRequest(name, kAllFiles, kWellFiles);
    QCOMPARE(ShowFileDialog(request), 1);
    QCOMPARE(modelFilters, QStringList{QStringLiteral("*")});
    QVERIFY(QString::fromLocal8Bit(name).endsWith(QStringLiteral("/README")));
  }

  // An open dialog needs an existing folder only: a name that names no file
  // is returned (the reader then says it cannot open it); a missing folder
  // keeps the dialog open.
  void openDialogReturnsANameWithoutAFile() {
    char name[kFileNameSize] = "";
    QString refusal;
    {
      // The last step presses the dialog's own Open button, as the user would.
      ModalScript script({ChooseFile(QStringLiteral("nowhere/wells.twf")), PressBoxButton(QMessageBox::Ok, &refusal),
                          [](QWidget* modal) {
                            QFileDialog* dialog = AsFileDialog(modal);
                            if (!dialog) return false;
                            TypeFileName(dialog, QStringLiteral("missing.twf"));
                            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                            QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
                            if (open && open->isEnabled()) open->click();
                            else dialog->reject();
                            return true;
                          }});
      FileDialogRequest request = WellsOpenRequest(name, kWellFiles, kAllFiles);
      request.defaultExtension = "*";
      QCOMPARE(ShowFileDialog(request), 1);
      QCOMPARE(script.done(), size_t(3));
    }
    QCOMPARE(refusal, QStringLiteral("Path does not exist.\nCheck the path and try again."));
    QCOMPARE(QString::fromLocal8Bit(name), QDir(dir_.path()).filePath(QStringLiteral("missing.twf")));
    QVERIFY(!QFile::exists(QString::fromLocal8Bit(name)));
  }

  // Choosing another type keeps the typed name as typed (Qt's own dialog
  // would rewrite its extension); the chosen type is reported, and the type
  // box shows the descriptions exactly.
  void choosingATypeKeepsTheTypedName() {
    struct Case {
      const char* typed;
      int startType;                // 1-based, as the request gives it
      std::vector<Qt::Key> keys;    // pressed on the type box, or in its list
      int chosenType;
      bool throughList = false;     // a click opens the list, the keys choose in it
    };
    const Case cases[] = {
        {"x.bmp", 2, {Qt::Key_Up}, 1},                  // metafile under a ".bmp" name
        {"x.wmf", 1, {Qt::Key_Down, Qt::Key_Down}, 3},  // TIFF under a ".wmf" name
        {"imex.dat", 1, {Qt::Key_Down}, 2},
        {"imex.dat", 2, {Qt::Key_Down}, 3},             // "All files (*.*)" would give "imex.*"
        {"shore", 1, {Qt::Key_Down}, 2},                // no extension: the type's is added
        {"x.bmp", 2, {Qt::Key_Up, Qt::Key_Return}, 1, true},
    };
    const FileFilter pictures[] = {{"Windows Metafile (*.wmf)", "*.wmf"},
                                   {"Windows Bitmap (*.bmp)", "*.bmp"},
                                   {"Tiff (*.tiff)", "*.tif"}};
    const FileFilter decks[] = {{"Ascii data files (*.dat)", "*.dat"},
                                {"Ascii files (*.txt)", "*.txt"},
                                {"All files (*.*)", "*.*"}};
    for (const Case& c : cases) {
      const bool deck = std::strncmp(c.typed, "imex", 4) == 0;
      char name[kFileNameSize] = "";
      QString before, after;
      QStringList shown;
      ModalScript script({[&](QWidget* modal) {
        QFileDialog* dialog = AsFileDialog(modal);
        if (!dialog) return false;
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!types || !edit) {
          dialog->reject();
          return true;
        }
        for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        before = edit->text();
        if (c.throughList) {
          QTest::mouseClick(types, Qt::LeftButton);
          QAbstractItemView* list = types->view();
          if (!QTest::qWaitFor([list] { return list->isVisible(); }, 2000)) {
            dialog->reject();
            return true;
          }
          for (Qt::Key key : c.keys) QTest::keyClick(list, key);
        } else {
          for (Qt::Key key : c.keys) QTest::keyClick(types, key);
        }
        after = edit->text();
        static_cast<QDialog*>(dialog)->accept();
        return true;
      }});
      FileDialogRequest request;
      request.title = deck ? "Save IMEX data file" : "Save Picture";
      for (int i = 0; i < 3; ++i) request.filters[i] = deck ? decks[i] : pictures[i];
      request.filterCount = 3;
      request.filterIndex = c.startType;
      request.fileName = name;
      request.save = 1;
      request.defaultExtension = "*";
      QCOMPARE(ShowFileDialog(request), 1);
      QCOMPARE(before, QString::fromLatin1(c.typed));
      QCOMPARE(after, QString::fromLatin1(c.typed));
      QCOMPARE(request.filterIndex, c.chosenType);
      QStringList descriptions;
      for (int i = 0; i < 3; ++i) descriptions << QString::fromUtf8(request.filters[i].description);
      QCOMPARE(shown, descriptions);
      const QString expected = QString::fromLatin1(c.typed) +
                               (std::strchr(c.typed, '.') ? QString() : QStringLiteral(".bmp"));
      QCOMPARE(QString::fromLocal8Bit(name), QDir(dir_.path()).filePath(expected));
    }
  }

  void spaceKeyState() {
    QWidget target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&target, &press);
    QCOMPARE(IsKeyDown(KeySpace), 1);
    QApplication::sendEvent(&target, &repeatUp);  // a held key's repeat is no key-up
    QCOMPARE(IsKeyDown(KeySpace), 1);
    QApplication::sendEvent(&target, &up);
    QCOMPARE(IsKeyDown(KeySpace), 0);
    QCOMPARE(IsKeyDown(KeyShift), 0);
  }
};

QTEST_MAIN(PlatformQtTest)
#include "platform_qt_test.moc"
