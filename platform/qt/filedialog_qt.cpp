// Open and save file dialogs with QFileDialog. The dialog's own overwrite
// question is off: the name is only final after the default extension is
// applied, so the question is asked here, for the final name, and a No
// returns to the dialog as it would in a classic common dialog.
#include <QDir>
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
// without it gets it appended, which is how Qt learns the pattern.
QString QtFilterText(const FileFilter& filter) {
  const QString description = QString::fromUtf8(filter.description ? filter.description : "");
  const QString pattern = QString::fromUtf8(filter.pattern ? filter.pattern : "*");
  if (description.endsWith(QStringLiteral("(") + pattern + QStringLiteral(")"))) return description;
  return description + QStringLiteral(" (") + pattern + QStringLiteral(")");
}

// "*.*" means every file, also those without a dot in their name.
void ShowAllFilesFor(QFileDialog& dialog, const FileDialogRequest& request, const QStringList& texts,
                     const QString& selected) {
  const int index = static_cast<int>(texts.indexOf(selected));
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
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDirectory(QDir::current());

  QStringList texts;
  for (int i = 0; i < request.filterCount && i < kMaxFileFilters; ++i)
    texts << QtFilterText(request.filters[i]);
  if (!texts.isEmpty()) {
    dialog.setNameFilters(texts);
    const int index = request.filterIndex >= 1 && request.filterIndex <= texts.size() ? request.filterIndex - 1 : 0;
    dialog.selectNameFilter(texts[index]);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString& text) { ShowAllFilesFor(dialog, request, texts, text); });
    ShowAllFilesFor(dialog, request, texts, texts[index]);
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
    final.filterIndex = texts.isEmpty() ? request.filterIndex : static_cast<int>(texts.indexOf(dialog.selectedNameFilter())) + 1;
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
