#pragma once
// 通信 → 親を探す: the parents announced on the LAN, kept live as they come
// and go. Choosing one (the 接続 button, a double click or Enter) closes
// the list with that parent; the window then connects to it as 子になる
// does. Where no search is possible (no Avahi daemon, no D-Bus) the list
// says so at once, with how to connect by address instead.
//
// The search runs only while the list is open: the D-Bus connection is
// made when the list is first shown, never at the program's start.
#include <QDialog>

#include <optional>

#include "discovery/browser.h"
#include "discovery/parents.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class FindParentDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FindParentDialog(QWidget* parent = nullptr);
  ~FindParentDialog() override;

  // The parent chosen, once the list closed with one.
  std::optional<discovery::Parent> chosen() const { return chosen_; }

  QLabel* LabelStatus = nullptr;
  QTreeWidget* ListParents = nullptr;
  QPushButton* BtnConnect = nullptr;
  QPushButton* BtnClose = nullptr;

  // The texts the list shows.
  static QString searchingText();
  static QString noneYetText();
  static QString chooseText();
  static QString unavailableText(discovery::Browser::Unavailable why);

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void found(const discovery::Parent& parent);
  void lost(const QString& key);
  void unavailable(discovery::Browser::Unavailable why);
  void choose(QTreeWidgetItem* item);
  void updateStatus();

  discovery::Browser* browser_ = nullptr;
  bool allForNow_ = false;
  bool unavailable_ = false;
  std::optional<discovery::Parent> chosen_;
};
