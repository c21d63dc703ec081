#pragma once
// Announces a listening parent on the LAN through the Avahi daemon:
// service type _palvo._tcp, the player's name as the instance name, the
// listening port. Nothing else is announced. When another service on the
// LAN already has the name, Avahi's alternative ("Taro #2") is taken.
//
// All calls to the daemon are asynchronous; the outcome comes as a signal.
// Without a system bus or an Avahi daemon nothing is announced and
// unavailable() says why; the game goes on all the same. An announcement
// that was wanted is made again when the daemon comes back.
#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusServiceWatcher;

namespace discovery {

class Announcer : public QObject {
  Q_OBJECT
 public:
  explicit Announcer(QObject* parent = nullptr);
  // Withdraws the announcement.
  ~Announcer() override;

  // Announces playerName at port, in place of any earlier announcement.
  void announce(const QString& playerName, quint16 port);
  // Takes the announcement back (at once, from the daemon's side).
  void withdraw();

  bool wanted() const { return wanted_; }
  // The name the LAN knows this parent by, once announced; empty otherwise.
  QString announcedName() const { return established_ ? name_ : QString(); }

 signals:
  // The LAN may now find this parent under name.
  void announced(const QString& name);
  // Nothing could be announced; reason says why (in English, for logs).
  void unavailable(const QString& reason);

 private slots:
  void groupStateChanged(int state, const QString& error);
  void serverStateChanged(int state, const QString& error);
  void avahiAppeared();
  void avahiVanished();

 private:
  void start();
  void addService();
  void rename();
  void dropGroup();
  void fail(const QString& reason);

  QDBusConnection bus_;
  QDBusServiceWatcher* watcher_ = nullptr;
  bool wanted_ = false;
  bool established_ = false;
  QString requested_;  // the player's name as asked for
  QString name_;       // the name announced, or being tried
  quint16 port_ = 0;
  QString group_;  // the entry group's object path, when there is one
  // Counts announcements, so that a late answer to an earlier one is
  // recognised and its group freed.
  quint64 generation_ = 0;
};

}  // namespace discovery
