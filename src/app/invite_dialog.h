#pragma once
// The box that tells the host where a browser guest goes: the invitation's
// address on each of this computer's IPv4 addresses (loopback last), and a
// QR code of the first for a phone's camera. It does not wait: the match
// goes on while it is open.
#include <QDialog>
#include <QStringList>

class QLabel;

class InviteDialog : public QDialog {
  Q_OBJECT
 public:
  explicit InviteDialog(QWidget* parent = nullptr);
  void setUrls(const QStringList& urls);
  const QStringList& urls() const { return urls_; }
  // The QR code shown (null before setUrls).
  QImage code() const { return code_; }

 private:
  QLabel* addresses_ = nullptr;
  QLabel* qr_ = nullptr;
  QStringList urls_;
  QImage code_;
};
