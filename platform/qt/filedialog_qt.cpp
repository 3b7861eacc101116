// Open and save file dialogs with QFileDialog. The dialog's own overwrite
// question is off: the name is only final after the default extension is
// applied, so the question is asked here, for the final name, and a No
// returns to the dialog as it would in a classic common dialog.
//
// The type list shows each type's description as given ("Tiff (*.tiff)")
// while the list of files follows its pattern ("*.tif"), and choosing a
// type never touches the typed name: the name is saved as typed and the
// chosen type alone decides the format.
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstring>

#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/qt/services_qt.h"

namespace {

// "Tarnek Well File (*.twf)" already names its pattern; a description
// without it gets it appended, which is how Qt learns the pattern. The type
// box then shows the description alone again.
QString QtFilterText(const FileFilter& filter) {
  const QString description = QString::fromUtf8(filter.description ? filter.description : "");
  const QString pattern = QString::fromUtf8(filter.pattern ? filter.pattern : "*");
  if (description.endsWith(QStringLiteral("(") + pattern + QStringLiteral(")"))) return description;
  return description + QStringLiteral(" (") + pattern + QStringLiteral(")");
}

// Qt's own dialog rewrites the extension of the typed name to the new
// type's whenever a type is chosen ("x.bmp" becomes "x.wmf", "imex.dat"
// becomes "imex.*"). The name is noted as the user turns to the type box
// (a press, key or wheel on it comes before any choice) and put back once
// the choice has been made.
class TypedNameKeeper : public QObject {
 public:
  TypedNameKeeper(QComboBox* types, QLineEdit* name) : QObject(types), name_(name) {
    types->installEventFilter(this);
  }
  void restore() {
    if (noted_ && name_->text() != typed_) name_->setText(typed_);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::Wheel:
        typed_ = name_->text();
        noted_ = true;
        break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QLineEdit* name_;
  QString typed_;
  bool noted_ = false;
};

QComboBox* TypeBoxOf(QFileDialog& dialog) {
  return dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

// The 0-based type now chosen, -1 when the dialog cannot tell.
int ChosenTypeOf(QFileDialog& dialog, const QStringList& texts) {
  if (QComboBox* types = TypeBoxOf(dialog)) return types->currentIndex();
  return static_cast<int>(texts.indexOf(dialog.selectedNameFilter()));
}

// "*.*" means every file, also those without a dot in their name.
void ShowAllFilesFor(QFileDialog& dialog, const FileDialogRequest& request, int index) {
  if (index < 0 || index >= request.filterCount || !request.filters[index].pattern) return;
  if (std::strcmp(request.filters[index].pattern, "*.*") != 0) return;
  if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilters({QStringLiteral("*")});
}

// The proposed name: its folder opens, its name stands in the name field.
void ProposeName(QFileDialog& dialog, const QString& name) {
  const QFileInfo info(name);
  if (name.contains(QLatin1Char('/')) && info.absoluteDir().exists()) dialog.setDirectory(info.absolutePath());
  dialog.selectFile(info.fileName());
  if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(info.fileName());
}

int AskOverwrite(QWidget* owner, const char* title, const char* name) {
  const QByteArray text = QByteArray(name) + " already exists.\nDo you want to replace it?";
  return ShowMessageBox(owner, text.constData(), title ? title : "Save As", MbYesNo | MbIconWarning) ==
         IdYes;
}

int QtFileDialog(FileDialogRequest& request, unsigned long* extendedError) {
  *extendedError = 0;
  auto* owner = static_cast<QWidget*>(request.owner);
  QFileDialog dialog(owner, QString::fromUtf8(request.title ? request.title : ""));
  dialog.setObjectName(QStringLiteral("TarnekFileDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Only the folder has to exist, also in an open dialog: a name that names
  // no file is returned, and the reader reports that it cannot open it.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(QDir::current());

  QStringList texts;
  for (int i = 0; i < request.filterCount && i < kMaxFileFilters; ++i)
    texts << QtFilterText(request.filters[i]);
  if (!texts.isEmpty()) {
    dialog.setNameFilters(texts);
    const int index = request.filterIndex >= 1 && request.filterIndex <= texts.size() ? request.filterIndex - 1 : 0;
    dialog.selectNameFilter(texts[index]);
    QComboBox* types = TypeBoxOf(dialog);
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    TypedNameKeeper* keeper = types && edit ? new TypedNameKeeper(types, edit) : nullptr;
    if (types)
      for (int i = 0; i < types->count() && i < request.filterCount; ++i)
        if (request.filters[i].description)
          types->setItemText(i, QString::fromUtf8(request.filters[i].description));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&, keeper](const QString&) {
      if (keeper) keeper->restore();
      ShowAllFilesFor(dialog, request, ChosenTypeOf(dialog, texts));
    });
    ShowAllFilesFor(dialog, request, index);
  }
  if (request.fileName && request.fileName[0]) ProposeName(dialog, QString::fromLocal8Bit(request.fileName));

  for (;;) {
    if (dialog.exec() != QDialog::Accepted) return 0;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return 0;
    const QByteArray bytes = QFile::encodeName(QDir::toNativeSeparators(chosen.first()));
    if (bytes.isEmpty()) {
      *extendedError = kFileDialogInvalidName;
      return 0;
    }
    if (bytes.size() >= kFileNameSize) {
      *extendedError = kFileDialogBufferTooSmall;
      return 0;
    }
    FileDialogRequest final = request;
    final.filterIndex = texts.isEmpty() ? request.filterIndex : ChosenTypeOf(dialog, texts) + 1;
    if (final.filterIndex < 1) final.filterIndex = request.filterIndex;
    char name[kFileNameSize];
    std::memcpy(name, bytes.constData(), static_cast<size_t>(bytes.size()));
    name[bytes.size()] = '\0';
    if (request.save) ApplyDefaultExtension(name, final);

    const QFileInfo info(QString::fromLocal8Bit(name));
    if (request.pathMustExist && !info.absoluteDir().exists()) {
      ShowMessageBox(owner, "Path does not exist.\nCheck the path and try again.",
                     request.title ? request.title : "", MbOk | MbIconWarning);
      continue;
    }
    if (request.save && request.overwritePrompt && info.exists() &&
        !AskOverwrite(&dialog, request.title, name))
      continue;
    if (request.fileName) std::memcpy(request.fileName, name, std::strlen(name) + 1);
    request.filterIndex = final.filterIndex;
    return 1;
  }
}

}  // namespace

void InstallQtFileDialogs() { SetFileDialogHandler(QtFileDialog); }
