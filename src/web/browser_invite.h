#pragma once
// The window's side of inviting a browser guest: it starts palvo-web
// against the window's own parent port on loopback, reads the invitation's
// address from its first line, and stops it when asked (or when this
// object goes). palvo-web ends by itself when the guest's match ends.
// No web library is needed here: palvo-web is a program of its own.
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

#include "web/invitation.h"

namespace web {

class BrowserInvite : public QObject {
  Q_OBJECT
 public:
  static constexpr int StartMilliseconds = 10000;

  explicit BrowserInvite(QObject* parent = nullptr);
  ~BrowserInvite() override;

  // palvo-web beside this program, else on PATH; empty when there is none.
  static QString programPath();
  void setProgram(const QString& path) { program_ = path; }
  const QString& program() const { return program_; }

  // Starts palvo-web for the parent listening on 127.0.0.1 at port; the
  // outcome comes as ready() or failed(). Does nothing while one runs.
  void start(quint16 parentPort);
  // Ends palvo-web, if it runs.
  void stop();
  bool running() const;
  // palvo-web's process id while it runs, else 0.
  qint64 processId() const { return running() ? process_->processId() : 0; }
  // The invitation's address on each of this computer's IPv4 addresses,
  // loopback last (empty until ready).
  const QStringList& urls() const { return urls_; }

 signals:
  void ready(const QStringList& urls);
  // palvo-web could not start, or gave no invitation (why: English, for the log).
  void failed(const QString& why);
  // palvo-web ended (by itself or by stop()).
  void finished();

 private:
  void readFirstLine();

  QString program_;
  std::unique_ptr<QProcess> process_;
  QByteArray output_;
  QStringList urls_;
};

}  // namespace web
