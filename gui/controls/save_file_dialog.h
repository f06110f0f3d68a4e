#pragma once
// Asks the user where to save a file, in Qt's save dialog with its labels in
// the program's language. A test installs a chooser, which answers in place
// of the dialog, so no modal loop blocks it.
//
// User-interface thread only.

#include <QString>
#include <functional>

class QWidget;

struct SaveFileRequest {
  QString caption;
  QString suggestedPath;  // folder and file name offered first
  QString filter;         // e.g. "CSV files (*.csv)"
  QString defaultSuffix;  // added to a name typed without one
};

// The chosen path, or empty when the user cancelled.
QString AskSaveFileName(QWidget* parent, const SaveFileRequest& request);

// With a chooser installed, AskSaveFileName returns what it returns for the
// request instead of showing the dialog; an empty chooser shows it again.
using SaveFileChooser = std::function<QString(const SaveFileRequest&)>;
void SetSaveFileChooser(SaveFileChooser chooser);
