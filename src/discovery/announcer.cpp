/*
 * Keeps one Avahi service announcement over the system D-Bus. announce() leads to start(), which
 * asks for an entry group; addService() adds the service and commits it, and the group's
 * StateChanged signal reports it established or in collision, the latter leading to rename().
 * Every asynchronous reply carries the generation_ it was made in and is ignored once generation_
 * has moved on, which dropGroup(), a collision and the daemon vanishing all do. The service
 * watcher and the server's StateChanged start the announcement anew when the daemon returns or
 * re-registers.
 */
#include "discovery/announcer.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include "discovery/avahi.h"
#include "discovery/parents.h"

namespace discovery {

namespace {

QDBusMessage call(const QString& path, const QString& interface, const QString& method) {
  return QDBusMessage::createMethodCall(avahi::Service, path, interface, method);
}

}  // namespace

Announcer::Announcer(QObject* parent) : QObject(parent), bus_(QDBusConnection::systemBus()) {
  // Registered before any AddService message carries an empty QList<QByteArray>.
  qDBusRegisterMetaType<QList<QByteArray>>();
  // Without a bus there are no watchers; start() then fails through avahi::reachable.
  if (!bus_.isConnected()) return;
  watcher_ = new QDBusServiceWatcher(
      avahi::Service, bus_,
      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
  connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, &Announcer::avahiAppeared);
  connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &Announcer::avahiVanished);
  bus_.connect(avahi::Service, avahi::ServerPath, avahi::Server, QStringLiteral("StateChanged"), this,
               SLOT(serverStateChanged(int, QString)));
}

Announcer::~Announcer() { withdraw(); }

void Announcer::announce(const QString& playerName, quint16 port) {
  const QString name = instanceName(playerName);
  // The same announcement (a renamed one included) stands or is on its way.
  if (wanted_ && port == port_ && name == requested_) return;
  dropGroup();
  wanted_ = true;
  requested_ = name_ = name;
  port_ = port;
  start();
}

void Announcer::withdraw() {
  wanted_ = false;
  dropGroup();
}

void Announcer::start() {
  // A fresh start tries the player's own name again before any alternative.
  name_ = requested_;
  QString reason;
  if (!avahi::reachable(bus_, reason)) {
    fail(reason);  // tried again when the daemon appears
    return;
  }
  const quint64 generation = ++generation_;
  auto* pending = new QDBusPendingCallWatcher(
      bus_.asyncCall(call(avahi::ServerPath, avahi::Server, QStringLiteral("EntryGroupNew"))), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *w;
    if (reply.isError()) {
      if (generation == generation_) fail(reply.error().message());
      return;
    }
    const QString path = reply.value().path();
    // A group arriving for a dropped or withdrawn announcement is freed so the daemon does not
    // keep it.
    if (generation != generation_ || !wanted_) {
      bus_.asyncCall(call(path, avahi::EntryGroup, QStringLiteral("Free")));
      return;
    }
    group_ = path;
    // Subscribed before the service is added, so the Established or Collision state is not missed.
    bus_.connect(avahi::Service, group_, avahi::EntryGroup, QStringLiteral("StateChanged"), this,
                 SLOT(groupStateChanged(int, QString)));
    addService();
  });
}

void Announcer::addService() {
  QDBusMessage m = call(group_, avahi::EntryGroup, QStringLiteral("AddService"));
  m << avahi::AnyInterface << avahi::AnyProtocol << 0u << name_ << ServiceType << QString()
    << QString() << QVariant::fromValue<quint16>(port_)
    << QVariant::fromValue(QList<QByteArray>());
  // Not incremented here: addService continues the current announcement, including after a rename.
  const quint64 generation = generation_;
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(m), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (generation != generation_) return;
    if (w->isError()) {
      // Another service of this computer has the name already.
      if (w->error().name() == avahi::CollisionError) {
        rename();
      } else {
        fail(w->error().message());
      }
      return;
    }
    // Success of Commit is reported later by groupStateChanged; only its error is handled here.
    auto* committed = new QDBusPendingCallWatcher(
        bus_.asyncCall(call(group_, avahi::EntryGroup, QStringLiteral("Commit"))), this);
    connect(committed, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* c) {
              c->deleteLater();
              if (generation == generation_ && c->isError()) fail(c->error().message());
            });
  });
}

// Takes Avahi's next name for name_ ("Taro" → "Taro #2") and adds the
// service again under it.
void Announcer::rename() {
  established_ = false;
  // The rejected entry is cleared from the group before the service is added again under the new
  // name.
  bus_.asyncCall(call(group_, avahi::EntryGroup, QStringLiteral("Reset")));
  QDBusMessage m = call(avahi::ServerPath, avahi::Server, QStringLiteral("GetAlternativeServiceName"));
  m << name_;
  const quint64 generation = generation_;
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(m), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QString> reply = *w;
    if (generation != generation_) return;
    if (reply.isError()) {
      fail(reply.error().message());
      return;
    }
    name_ = reply.value();
    addService();
  });
}

void Announcer::groupStateChanged(int state, const QString& error) {
  // Signals arriving after the group was dropped or the daemon vanished are ignored.
  if (group_.isEmpty()) return;
  switch (state) {
    case avahi::GroupEstablished:
      established_ = true;
      emit announced(name_);
      break;
    case avahi::GroupCollision:  // another computer announced the name first
      // Invalidates pending AddService and Commit replies of the collided attempt before rename
      // captures the new generation.
      ++generation_;
      rename();
      break;
    case avahi::GroupFailure:
      fail(error);
      break;
    default:
      break;
  }
}

// The daemon withdraws every service while it registers its host name
// again (a clash of host names, a new address): announce anew once it runs.
void Announcer::serverStateChanged(int state, const QString&) {
  // Only an announcement not yet established is restarted.
  if (state == avahi::ServerRunning && wanted_ && !established_) {
    dropGroup();
    start();
  }
}

void Announcer::avahiAppeared() {
  if (wanted_) {
    dropGroup();
    start();
  }
}

void Announcer::avahiVanished() {
  // Its entry groups went with it.
  group_.clear();
  established_ = false;
  ++generation_;
  if (wanted_) fail(QStringLiteral("the Avahi daemon stopped"));
}

void Announcer::dropGroup() {
  // Incremented even without a group, so a pending EntryGroupNew reply frees the group it brings.
  ++generation_;
  established_ = false;
  if (group_.isEmpty()) return;
  bus_.disconnect(avahi::Service, group_, avahi::EntryGroup, QStringLiteral("StateChanged"), this,
                  SLOT(groupStateChanged(int, QString)));
  bus_.asyncCall(call(group_, avahi::EntryGroup, QStringLiteral("Free")));
  group_.clear();
}

void Announcer::fail(const QString& reason) {
  // announcedName() is empty from here until the next Established state.
  established_ = false;
  emit unavailable(reason);
}

}  // namespace discovery
