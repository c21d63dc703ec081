/*
 * Keeps a live list of parents by driving one Avahi service browser over the system bus and
 * resolving each new announcement to a host, address and port. start() checks the bus and the
 * daemon, then browse() asks the daemon for a browser whose signals are listened to on any path;
 * ours() buffers the signals that arrive before its path is known, and the reply handler replays
 * them. generation_ goes up on stop(), on each browse(), on failure and when the daemon vanishes,
 * and every pending reply or retry compares the generation it captured and drops itself when
 * stale. heard_ holds the state for each announcement, and order_ holds the order that parents()
 * follows.
 */
#include "discovery/browser.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QPointer>
#include <QTimer>

#include <optional>

#include "base/ipv4.h"
#include "discovery/avahi.h"

namespace discovery {

namespace {

constexpr uint LookupLocal = 8;  // the daemon's flag: announced by this computer
// Attempts per announcement, the first one included: tries 1, 2 and 3, after which an unresolvable
// parent is given up without a signal.
constexpr int ResolveTries = 3;

QDBusMessage call(const QString& path, const QString& interface, const QString& method) {
  return QDBusMessage::createMethodCall(avahi::Service, path, interface, method);
}

}  // namespace

// The watcher exists only with a connected bus, so without one the daemon coming and going is
// never seen.
Browser::Browser(QObject* parent) : QObject(parent), bus_(QDBusConnection::systemBus()) {
  if (!bus_.isConnected()) return;
  watcher_ = new QDBusServiceWatcher(
      avahi::Service, bus_,
      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
  connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, &Browser::avahiAppeared);
  connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &Browser::avahiVanished);
}

Browser::~Browser() {
  // Signals to a receiver that is going away would be wasted.
  blockSignals(true);
  // Frees the daemon's browser object and makes every pending reply stale.
  stop();
}

bool Browser::start() {
  // Set even when start() fails, so avahiAppeared() begins browsing by itself once the daemon
  // registers.
  wanted_ = true;
  if (running()) return true;
  if (!bus_.isConnected()) {
    emit unavailable(Unavailable::NoSystemBus, QStringLiteral("no D-Bus system bus"));
    return false;
  }
  QString reason;
  if (!avahi::reachable(bus_, reason)) {
    emit unavailable(Unavailable::NoAvahi, reason);
    return false;
  }
  browse();
  return true;
}

void Browser::stop() {
  wanted_ = false;
  // Replies to an outstanding ServiceBrowserNew or ResolveService, and pending retries, now see a
  // newer generation and drop themselves.
  ++generation_;
  if (!browser_.isEmpty()) bus_.asyncCall(call(browser_, avahi::ServiceBrowser, QStringLiteral("Free")));
  browser_.clear();
  starting_ = false;
  early_.clear();
  connectSignals(false);
  heard_.clear();
  order_.clear();
}

QList<Parent> Browser::parents() const {
  QList<Parent> found;
  for (const QString& key : order_) {
    const Heard& h = heard_[key];
    if (h.reported) found << h.parent;
  }
  return found;
}

void Browser::connectSignals(bool on) {
  // names and handlers pair by index: the i-th bus signal goes to the i-th slot.
  static const char* const names[] = {"ItemNew", "ItemRemove", "Failure", "AllForNow"};
  static const char* const handlers[] = {SLOT(itemNew(QDBusMessage)), SLOT(itemRemove(QDBusMessage)),
                                      SLOT(failure(QDBusMessage)), SLOT(allForNowSignal(QDBusMessage))};
  for (int i = 0; i < 4; ++i) {
    // Any path: the browser's path is known only once the daemon answers,
    // and its first items may come before that answer is read.
    if (on) {
      bus_.connect(avahi::Service, QString(), avahi::ServiceBrowser, QLatin1String(names[i]), this,
                   handlers[i]);
    } else {
      bus_.disconnect(avahi::Service, QString(), avahi::ServiceBrowser, QLatin1String(names[i]), this,
                      handlers[i]);
    }
  }
}

void Browser::browse() {
  // Reconnects from a clean slate, so repeated browse() calls do not add connections on top of old
  // ones.
  connectSignals(false);
  connectSignals(true);
  starting_ = true;
  early_.clear();
  const quint64 generation = ++generation_;
  QDBusMessage m = call(avahi::ServerPath, avahi::Server, QStringLiteral("ServiceBrowserNew"));
  // Any interface, IPv4 only, the game's service type, an empty domain and no flags.
  m << avahi::AnyInterface << avahi::IPv4 << ServiceType << QString() << 0u;
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(m), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *w;
    // A reply to a browse that was stopped or replaced: the browser it made is freed at once and
    // no state is touched.
    if (generation != generation_) {
      if (reply.isValid()) {
        bus_.asyncCall(call(reply.value().path(), avahi::ServiceBrowser, QStringLiteral("Free")));
      }
      return;
    }
    starting_ = false;
    if (reply.isError()) {
      early_.clear();
      emit unavailable(Unavailable::Failed, reply.error().message());
      return;
    }
    browser_ = reply.value().path();
    // Now that browser_ is set, ours() accepts the buffered signals that carry this path and drops
    // those of other browsers.
    const QList<QDBusMessage> early = std::exchange(early_, {});
    QPointer<Browser> self(this);
    for (const QDBusMessage& message : early) {
      // A replayed signal can reach receivers that delete this object or stop the search, so each
      // step checks both conditions first.
      if (!self || generation != generation_) return;
      if (message.member() == QLatin1String("ItemNew")) itemNew(message);
      else if (message.member() == QLatin1String("ItemRemove")) itemRemove(message);
      else if (message.member() == QLatin1String("Failure")) failure(message);
      else allForNowSignal(message);
    }
  });
  // Emitted at once, before the daemon has answered.
  emit searching();
}

bool Browser::ours(const QDBusMessage& message) {
  if (browser_.isEmpty()) {
    // Only while a browse is awaiting its reply, and at most 1000 messages are buffered; false
    // means the slot ignores the signal for now.
    if (starting_ && early_.size() < 1000) early_ << message;
    return false;
  }
  return message.path() == browser_;
}

void Browser::itemNew(const QDBusMessage& message) {
  if (!ours(message)) return;
  const QList<QVariant> a = message.arguments();
  // Indices 0, 1, 2, 4 and 5 are read: interface, protocol, name, domain and flags.
  if (a.size() < 6) return;
  const int interface = a[0].toInt(), protocol = a[1].toInt();
  const QString name = a[2].toString(), domain = a[4].toString();
  // For example, "Ann" in domain "local" gives the key "Ann\nlocal".
  const QString key = name + QLatin1Char('\n') + domain;
  const bool known = heard_.contains(key);
  Heard& h = heard_[key];
  h.where.insert({interface, protocol});
  // A repeat from another interface or protocol only widens where; each parent is resolved once.
  if (known) return;
  order_ << key;
  h.parent.key = key;
  h.parent.name = lanText(name);
  h.parent.local = a[5].toUInt() & LookupLocal;
  resolve(key, interface, protocol, name, domain);
}

// Asks the daemon for the parent's computer, address and port; a resolution
// that times out is tried again while the parent is still announced.
void Browser::resolve(const QString& key, int interface, int protocol, const QString& name,
                      const QString& domain, int tries) {
  Heard& h = heard_[key];
  h.resolving = true;
  QDBusMessage m = call(avahi::ServerPath, avahi::Server, QStringLiteral("ResolveService"));
  // Resolved on the interface and protocol it was heard on, asking for an IPv4 address.
  m << interface << protocol << name << ServiceType << domain << avahi::IPv4 << 0u;
  const quint64 generation = generation_;
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(m), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this,
          [=, this](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            // Stale, or withdrawn while the resolve was pending.
            if (generation != generation_ || !heard_.contains(key)) return;
            Heard& h = heard_[key];
            h.resolving = false;
            const QList<QVariant> r = w->reply().arguments();
            // value() instead of [] does not index past the end of a short reply; the size is
            // checked below.
            const std::optional<Ipv4> address = Ipv4::parse(r.value(7).toString().toLatin1());
            if (w->isError() || r.size() < 9 || !address) {
              if (tries >= ResolveTries) return;
              // Retries after one second on whichever pair of where comes first in the set. It is
              // not empty, because itemRemove erases the entry when where empties.
              QTimer::singleShot(1000, this, [=, this] {
                if (generation != generation_ || !heard_.contains(key) || heard_[key].reported) return;
                const auto where = *heard_[key].where.cbegin();
                resolve(key, where.first, where.second, name, domain, tries + 1);
              });
              return;
            }
            h.parent.host = lanText(r[5].toString());
            h.parent.address = address->toString();
            h.parent.port = static_cast<quint16>(r[8].toUInt());
            h.reported = true;
            const Parent found = h.parent;  // receivers may stop the search
            emit parentFound(found);
          });
}

void Browser::itemRemove(const QDBusMessage& message) {
  if (!ours(message)) return;
  const QList<QVariant> a = message.arguments();
  if (a.size() < 6) return;
  const QString key = a[2].toString() + QLatin1Char('\n') + a[4].toString();
  auto it = heard_.find(key);
  if (it == heard_.end()) return;
  // A parent heard on two interfaces survives the removal from the first and is lost only with the
  // second.
  it->where.remove({a[0].toInt(), a[1].toInt()});
  if (!it->where.isEmpty()) return;
  const bool reported = it->reported;
  heard_.erase(it);
  order_.removeOne(key);
  // An announcement that was never resolved goes silently: receivers never saw it.
  if (reported) emit parentLost(key);
}

void Browser::failure(const QDBusMessage& message) {
  if (!ours(message)) return;
  const QString error = message.arguments().value(0).toString();
  // The browser is gone and the generation bumped, so running() turns false and pending resolves
  // drop; nothing restarts until start() or the daemon's return.
  bus_.asyncCall(call(browser_, avahi::ServiceBrowser, QStringLiteral("Free")));
  browser_.clear();
  ++generation_;
  QPointer<Browser> self(this);
  forgetAll();
  if (self) emit unavailable(Unavailable::Failed, error);
}

void Browser::allForNowSignal(const QDBusMessage& message) {
  if (ours(message)) emit allForNow();
}

void Browser::avahiAppeared() {
  if (wanted_ && !running()) browse();
}

void Browser::avahiVanished() {
  // The daemon's objects went with it.
  browser_.clear();
  starting_ = false;
  early_.clear();
  ++generation_;
  // Without wanted_ there is nothing to lose: stop() already cleared the lists, or no search ever
  // ran.
  if (!wanted_) return;
  QPointer<Browser> self(this);
  forgetAll();
  if (self) emit unavailable(Unavailable::AvahiStopped, QStringLiteral("the Avahi daemon stopped"));
}

// Every parent reported so far is lost (receivers may stop or delete us).
void Browser::forgetAll() {
  // Swapped out before any emit, so a receiver that starts a new search fills fresh lists that
  // this loop leaves alone.
  const QList<QString> order = std::exchange(order_, {});
  const QHash<QString, Heard> heard = std::exchange(heard_, {});
  QPointer<Browser> self(this);
  for (const QString& key : order) {
    if (!self) return;
    if (heard[key].reported) emit parentLost(key);
  }
}

}  // namespace discovery
