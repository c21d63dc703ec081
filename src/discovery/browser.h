#pragma once
// Finds the parents announced on the LAN through the Avahi daemon and
// keeps the list live: parentFound() once a parent's address and port are
// known, parentLost() when its announcement is withdrawn or times out.
// A parent heard on several network interfaces is one parent.
//
// Without a system bus or an Avahi daemon, start() reports unavailable()
// before it returns; when the daemon stops later every parent is lost and
// unavailable() follows; when it comes back the search starts again
// (searching()).
#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include "discovery/parents.h"

class QDBusServiceWatcher;

namespace discovery {

class Browser : public QObject {
  Q_OBJECT
 public:
  enum class Unavailable { NoSystemBus, NoAvahi, AvahiStopped, Failed };
  Q_ENUM(Unavailable)

  explicit Browser(QObject* parent = nullptr);
  ~Browser() override;

  // Starts searching; false (after unavailable()) when no search is
  // possible now.
  bool start();
  void stop();
  bool running() const { return !browser_.isEmpty() || starting_; }

  // The parents found so far, in the order they were found.
  QList<Parent> parents() const;

 signals:
  void searching();
  void parentFound(const discovery::Parent& parent);
  void parentLost(const QString& key);
  // Every parent the daemon had heard of when the search began has been
  // reported (more may come at any time).
  void allForNow();
  void unavailable(discovery::Browser::Unavailable why, const QString& detail);

 private slots:
  void itemNew(const QDBusMessage& message);
  void itemRemove(const QDBusMessage& message);
  void failure(const QDBusMessage& message);
  void allForNowSignal(const QDBusMessage& message);
  void avahiAppeared();
  void avahiVanished();

 private:
  struct Heard {
    // Where the announcement was heard: (interface, protocol) pairs.
    QSet<QPair<int, int>> where;
    bool resolving = false;
    bool reported = false;
    Parent parent;
  };
  void browse();
  void resolve(const QString& key, int interface, int protocol, const QString& name,
               const QString& domain, int tries = 1);
  bool ours(const QDBusMessage& message);
  void forgetAll();
  void connectSignals(bool on);

  QDBusConnection bus_;
  QDBusServiceWatcher* watcher_ = nullptr;
  QString browser_;  // the daemon's browser object, while searching
  bool starting_ = false;
  bool wanted_ = false;
  quint64 generation_ = 0;
  // Signals that came before the browser's path was known.
  QList<QDBusMessage> early_;
  QHash<QString, Heard> heard_;
  QList<QString> order_;
};

}  // namespace discovery
