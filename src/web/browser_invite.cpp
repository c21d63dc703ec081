/*
 * Runs palvo-web as a child process against the parent's port on loopback and turns the first line
 * it prints into invitation addresses. start() creates the process and wires its signals;
 * readFirstLine() gathers output until the first newline; stop() detaches the process from this
 * object and ends it. Each handler compares process_ with the process it was made for, so it
 * reacts only while that process is the current one.
 */
#include "web/browser_invite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <sys/prctl.h>

#include <csignal>

#include "desktop/addresses.h"

namespace web {

BrowserInvite::BrowserInvite(QObject* parent) : QObject(parent), program_(programPath()) {}

BrowserInvite::~BrowserInvite() { stop(); }

// A copy beside this program wins over one found on PATH; findExecutable() gives an empty string
// when there is none.
QString BrowserInvite::programPath() {
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("palvo-web"));
  if (QFileInfo(beside).isExecutable()) return beside;
  return QStandardPaths::findExecutable(QStringLiteral("palvo-web"));
}

bool BrowserInvite::running() const {
  return process_ && process_->state() != QProcess::NotRunning;
}

void BrowserInvite::start(quint16 parentPort) {
  if (running()) return;
  urls_.clear();
  output_.clear();
  if (program_.isEmpty()) {
    emit failed(QStringLiteral("palvo-web is not installed"));
    return;
  }
  process_ = std::make_unique<QProcess>();
  QProcess* p = process_.get();
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Should this program die without stopping it, palvo-web goes too,
  // instead of serving an invitation to a game that is gone.
  p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  connect(p, &QProcess::readyReadStandardOutput, this, &BrowserInvite::readFirstLine);
  connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart && process_.get() == p)
      emit failed(QStringLiteral("palvo-web did not start: ") + p->errorString());
  });
  connect(p, &QProcess::finished, this, [this, p] {
    if (process_.get() != p) return;
    if (urls_.isEmpty()) emit failed(QStringLiteral("palvo-web ended without an invitation"));
    emit finished();
  });
  p->start(program_, {QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                      QString::number(parentPort)});
  // A program that says nothing in time is of no use to the guest.
  QTimer::singleShot(StartMilliseconds, p, [this, p] {
    // The timer's context is the process object, so it goes with that object.
    if (process_.get() == p && urls_.isEmpty() && running()) {
      emit failed(QStringLiteral("palvo-web gave no invitation in time"));
      stop();
    }
  });
}

void BrowserInvite::readFirstLine() {
  if (!process_ || !urls_.isEmpty()) {
    // Later output is read and dropped, so it does not pile up in the process's buffer.
    if (process_) process_->readAllStandardOutput();  // nothing more is wanted of it
    return;
  }
  output_ += process_->readAllStandardOutput();
  const qsizetype end = output_.indexOf('\n');
  if (end < 0) {
    // More than 4096 bytes without a newline stops palvo-web, with no failed() of its own.
    if (output_.size() > 4096) stop();
    return;
  }
  // Only the bytes before the newline are parsed: for "abc\n", end is 3 and the line is "abc".
  const auto invitation = parseInvitation(QString::fromLatin1(output_.left(end)));
  if (!invitation) {
    emit failed(QStringLiteral("palvo-web's first line is no invitation"));
    stop();
    return;
  }
  urls_ = invitationUrls(desktop::localConnectAddresses(), *invitation);
  emit ready(urls_);
}

void BrowserInvite::stop() {
  if (!process_) return;
  // Moving the pointer out first makes running() false and a nested stop() return at once.
  std::unique_ptr<QProcess> p = std::move(process_);
  p->disconnect(this);
  if (p->state() != QProcess::NotRunning) {
    p->terminate();
    // SIGTERM first, then kill; this can block for up to four seconds.
    if (!p->waitForFinished(2000)) {
      p->kill();
      p->waitForFinished(2000);
    }
  }
  urls_.clear();
  // The disconnected finished handler will not emit this any more, so stop() does.
  emit finished();
}

}  // namespace web
