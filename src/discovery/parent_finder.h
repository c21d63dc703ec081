#pragma once
// Finds one parent on the LAN for a program that joins without being told
// an address: the first parent found, or the first of a given player's
// name. The search stops once it has one.
#include <QObject>
#include <QString>

#include "discovery/browser.h"
#include "discovery/parents.h"

namespace discovery {

class ParentFinder : public QObject {
  Q_OBJECT
 public:
  explicit ParentFinder(QObject* parent = nullptr);

  // Starts looking for a parent of that name (any parent when empty);
  // false, after unavailable(), when no search is possible here.
  bool find(const QString& name = QString());

 signals:
  void found(const discovery::Parent& parent);
  void unavailable(const QString& reason);

 private:
  void consider(const Parent& parent);

  Browser browser_;
  QString name_;
  bool done_ = false;
};

}  // namespace discovery
