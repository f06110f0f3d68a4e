/*
 * Sends http, https and file addresses to an external opener program and reports its failures.
 * Install registers Open as the QDesktopServices handler for each scheme in kSchemes; the
 * destructor unregisters them only if Install ran. Open starts the program without waiting. A
 * start failure or a failed exit calls ReportFailure, which shows the address through ShownAddress
 * and then emits failed.
 */
#include "app/address_opener.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "controls/message_box.h"
#include "translation/window_translation.h"

namespace {
constexpr const char* kSchemes[] = {"http", "https", "file"};
}  // namespace

CAddressOpener::CAddressOpener(QWidget* messageParent, QString program)
    : messageParent_(messageParent), program_(std::move(program)) {}

CAddressOpener::~CAddressOpener() {
  if (!installed_) return;
  for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void CAddressOpener::Install() {
  for (const char* scheme : kSchemes) {
    // QDesktopServices calls the handler by the name of its slot, so Open must stay a slot.
    QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "Open");
  }
  installed_ = true;
}

QString CAddressOpener::ShownAddress(const QUrl& address) {
  if (!address.isLocalFile()) return address.toDisplayString();
  QString path = address.toLocalFile();
  if (!address.hasFragment()) return path;
  return path + QStringLiteral("\n\n") +
         Tr("Section: %s").replace(QStringLiteral("%s"), SectionTitle(path, address.fragment()));
}

QString CAddressOpener::SectionTitle(const QString& file, const QString& anchor) {
  QFile document(file);
  if (!document.open(QIODevice::ReadOnly | QIODevice::Text)) return anchor;
  // Takes "## Getting started ##" as "Getting started", dropping the leading marks and any closing
  // '#'.
  static const QRegularExpression heading(QStringLiteral("^#+\\s+(.*?)\\s*#*\\s*$"));
  static const QRegularExpression punctuation(QStringLiteral("[^\\w\\- ]"));
  while (!document.atEnd()) {
    const QRegularExpressionMatch found =
        heading.match(QString::fromUtf8(document.readLine()).trimmed());
    if (!found.hasMatch()) continue;
    QString title = found.captured(1);
    // Everything but word characters, '-' and blanks goes: "Support & contact" becomes "support
    // contact", then "support--contact".
    QString made = title.toLower().remove(punctuation);
    made.replace(QLatin1Char(' '), QLatin1Char('-'));
    if (made == anchor) return title;
  }
  return anchor;
}

void CAddressOpener::Open(const QUrl& address) {
  auto* process = new QProcess(this);
  // The opener's own output means nothing to the user; its exit code does.
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  connect(process, &QProcess::errorOccurred, this,
          [this, process, address](QProcess::ProcessError error) {
            // A program that never started emits no finished, so it is freed and reported here;
            // other errors are followed by finished.
            if (error != QProcess::FailedToStart) return;
            process->deleteLater();
            ReportFailure(address);
          });
  connect(process, &QProcess::finished, this,
          [this, process, address](int exitCode, QProcess::ExitStatus status) {
            // Freed later rather than deleted, because the process is still emitting this signal.
            process->deleteLater();
            if (status != QProcess::NormalExit || exitCode != 0) ReportFailure(address);
          });
  // The address is one percent-encoded argument, with no shell in between.
  process->start(program_, {address.toString(QUrl::FullyEncoded)});
}

void CAddressOpener::ReportFailure(const QUrl& address) {
  ShowMessage(messageParent_, {MessageIcon::kExclamation, QString(),
                               Tr("Could not open this address. Copy it and open it yourself:") +
                                   QStringLiteral("\n\n") + ShownAddress(address),
                               true});
  emit failed(address);
}
