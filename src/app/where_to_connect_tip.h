#pragma once
// While the parent listens, resting the pointer on the status bar's link
// panel shows where the child connects: this computer's IPv4 addresses and
// the port (the same text as 通信 → 接続先を表示).
#include <QObject>

#include <functional>
#include <optional>

class StatusBar;

class WhereToConnectTip : public QObject {
  Q_OBJECT
 public:
  // The panel that shows the link's state.
  static constexpr int LinkPanel = 1;

  // listeningPort: the port while the parent listens, nothing otherwise.
  WhereToConnectTip(StatusBar* bar, std::function<std::optional<quint16>()> listeningPort);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StatusBar* bar_;
  std::function<std::optional<quint16>()> listeningPort_;
};
