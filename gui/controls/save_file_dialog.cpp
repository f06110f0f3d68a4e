#include "controls/save_file_dialog.h"

#include <QFileDialog>

#include "translation/window_translation.h"

namespace {
SaveFileChooser& Chooser() {
  static SaveFileChooser chooser;
  return chooser;
}
}  // namespace

QString AskSaveFileName(QWidget* parent, const SaveFileRequest& request) {
  if (Chooser()) return Chooser()(request);
  QFileDialog dialog(parent, request.caption, request.suggestedPath, request.filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(request.defaultSuffix);
  // The labels in the program's own words; Qt's translations name the rest
  // (columns, places). A desktop's own dialog ignores these and speaks its
  // language.
  dialog.setLabelText(QFileDialog::LookIn, Tr("Look in:"));
  dialog.setLabelText(QFileDialog::FileName, Tr("File name:"));
  dialog.setLabelText(QFileDialog::FileType, Tr("Save as type:"));
  dialog.setLabelText(QFileDialog::Accept, Tr("Save"));
  dialog.setLabelText(QFileDialog::Reject, Tr("Cancel"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

void SetSaveFileChooser(SaveFileChooser chooser) { Chooser() = std::move(chooser); }
