#pragma once
// When a parent is offered on the LAN: from the moment it listens until a
// child has joined (a busy parent is not offered), again once that child
// has left while it still listens, and no more when the role ends or the
// program exits. The window and palvo-bot report their parent's life here.
//
// The Announcer (and with it the D-Bus connection) is made when the first
// role of parent is taken, not before.
#include <QObject>
#include <QString>

#include <memory>

#include "discovery/announcer.h"

namespace discovery {

class ParentAnnouncement {
 public:
  ParentAnnouncement();
  ~ParentAnnouncement();

  void listening(const QString& playerName, quint16 port);
  void childJoined();
  void childLeft();
  void ended();

  // Null until the first listening().
  Announcer* announcer() const { return announcer_.get(); }

 private:
  std::unique_ptr<Announcer> announcer_;
  QString name_;
  quint16 port_ = 0;
  bool listening_ = false;
};

}  // namespace discovery
