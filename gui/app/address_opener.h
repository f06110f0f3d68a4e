#pragma once
// CAddressOpener: opens web addresses and shipped documents with the
// desktop's program for them (xdg-open), and when that cannot be done says so
// in a message box that shows the address as selectable text, so the user
// can copy it into a browser. Without this a PC without a browser would
// simply show nothing.
//
// Install() makes it the handler of http, https and file addresses, so every
// QDesktopServices::openUrl of the program (the help menu, the Status page's
// Operate cells) goes through it; the handlers are removed again when the
// opener is destroyed. User-interface thread only; `messageParent` must
// outlive the opener.

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

class CAddressOpener : public QObject {
  Q_OBJECT
 public:
  explicit CAddressOpener(QWidget* messageParent, QString program = QStringLiteral("xdg-open"));
  ~CAddressOpener() override;

  void Install();

  // The address as the user would type it: for a local file its plain path,
  // which can be pasted, and for a section of it ("README.md#support") the
  // section's title on a line of its own.
  static QString ShownAddress(const QUrl& address);
  // The title of the Markdown heading of `file` that the anchor names (its
  // lower-case form with blanks as '-', as document viewers make anchors);
  // the anchor itself when the file has no such heading.
  static QString SectionTitle(const QString& file, const QString& anchor);

 public slots:
  // Starts the opener program; a failure shows up later, when it ends.
  void Open(const QUrl& address);

 signals:
  // After the failure's message box was shown.
  void failed(const QUrl& address);

 private:
  void ReportFailure(const QUrl& address);

  QWidget* messageParent_;
  QString program_;
  bool installed_ = false;
};
