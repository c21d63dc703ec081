/*
 * Turns a parent's life into announce and withdraw calls on one Announcer made at the first
 * listening(), remembering name and port for later re-announcing.
 */
#include "discovery/parent_announcement.h"

namespace discovery {

ParentAnnouncement::ParentAnnouncement() = default;
ParentAnnouncement::~ParentAnnouncement() = default;

void ParentAnnouncement::listening(const QString& playerName, quint16 port) {
  name_ = playerName;
  port_ = port;
  listening_ = true;
  if (!announcer_) announcer_ = std::make_unique<Announcer>();
  announcer_->announce(name_, port_);
}

void ParentAnnouncement::childJoined() {
  if (announcer_) announcer_->withdraw();
}

void ParentAnnouncement::childLeft() {
  // Re-announces only while the parent still listens.
  if (listening_ && announcer_) announcer_->announce(name_, port_);
}

void ParentAnnouncement::ended() {
  listening_ = false;
  if (announcer_) announcer_->withdraw();
}

}  // namespace discovery
