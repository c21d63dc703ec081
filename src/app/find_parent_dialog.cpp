/*
 * Lists the parents a discovery Browser reports on the LAN and hands back the one the player
 * picks. The Browser is made when the dialog is shown and drives everything through its signals:
 * found and lost add and remove rows by the parent's key, unavailable empties the list and pins an
 * explanation, and searching and allForNow set the flags that updateStatus reads to choose the
 * status text. choose keeps the Parent stored in the row and accepts. done deletes the Browser and
 * empties the list, so each opening starts a new search.
 */
#include "app/find_parent_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using discovery::Browser;
using discovery::Parent;

namespace {

enum Column { ColumnName, ColumnHost, ColumnPort };
// Each row holds two values under this role: the key string in the name column, which lost
// compares against, and the whole Parent in the host column, which choose reads back.
constexpr int KeyRole = Qt::UserRole;

}  // namespace

FindParentDialog::FindParentDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("FindParentDialog");
  setWindowTitle(tr("親を探す"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  LabelStatus = new QLabel(this);
  LabelStatus->setObjectName("LabelStatus");
  LabelStatus->setTextFormat(Qt::PlainText);
  LabelStatus->setWordWrap(true);

  ListParents = new QTreeWidget(this);
  ListParents->setObjectName("ListParents");
  ListParents->setRootIsDecorated(false);
  ListParents->setUniformRowHeights(true);
  ListParents->setAllColumnsShowFocus(true);
  ListParents->setHeaderLabels({tr("名前"), tr("コンピュータ"),
                                tr("ポート")});
  ListParents->header()->setStretchLastSection(false);
  ListParents->header()->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
  ListParents->header()->setSectionResizeMode(ColumnHost, QHeaderView::Stretch);
  ListParents->header()->setSectionResizeMode(ColumnPort, QHeaderView::ResizeToContents);
  ListParents->setTextElideMode(Qt::ElideRight);

  BtnConnect = new QPushButton(tr("接続(&C)"), this);
  BtnConnect->setObjectName("BtnConnect");
  BtnConnect->setEnabled(false);
  BtnConnect->setDefault(true);
  BtnClose = new QPushButton(tr("閉じる"), this);
  BtnClose->setObjectName("BtnClose");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnConnect);
  buttons->addWidget(BtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListParents);
  layout->addWidget(LabelStatus);
  layout->addLayout(buttons);
  resize(440, 260);

  connect(ListParents, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { BtnConnect->setEnabled(current != nullptr); });
  connect(ListParents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { choose(item); });
  connect(BtnConnect, &QPushButton::clicked, this, [this] { choose(ListParents->currentItem()); });
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  LabelStatus->setText(searchingText());
}

FindParentDialog::~FindParentDialog() = default;

QString FindParentDialog::searchingText() { return tr("LAN の親を探しています…"); }

QString FindParentDialog::noneYetText() {
  return tr("LAN に親はまだ見つかりません。親が 親になる を選ぶと、ここに出ます。");
}

QString FindParentDialog::chooseText() {
  return tr("親を選んで 接続 を押してください（ダブルクリックでも接続します）。");
}

QString FindParentDialog::unavailableText(Browser::Unavailable why) {
  QString reason;
  switch (why) {
    case Browser::Unavailable::NoSystemBus:
      reason = tr("D-Bus のシステムバスがありません");
      break;
    case Browser::Unavailable::NoAvahi:
      reason = tr("Avahi が動いていません");
      break;
    case Browser::Unavailable::AvahiStopped:
      reason = tr("Avahi が止まりました");
      break;
    case Browser::Unavailable::Failed:
      reason = tr("Avahi が探せませんでした");
      break;
  }
  return tr("この計算機では LAN の親を探せません（%1）。\n"
                           "アドレスで接続してください: 親の側で 通信 → 接続先を表示 を選ぶと、"
                           "アドレスとポートが出ます。それを 設定 → 入力 に入れて、"
                           "子になる を選びます。")
      .arg(reason);
}

void FindParentDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show event while a Browser already exists keeps the running search and its rows; only a new
  // search clears the previous choice, so chosen() reflects this opening alone.
  if (browser_) return;
  chosen_.reset();
  browser_ = new Browser(this);
  connect(browser_, &Browser::parentFound, this, &FindParentDialog::found);
  connect(browser_, &Browser::parentLost, this, &FindParentDialog::lost);
  connect(browser_, &Browser::unavailable, this,
          [this](Browser::Unavailable why) { unavailable(why); });
  connect(browser_, &Browser::searching, this, [this] {
    // A new round of searching lifts an earlier unavailable state, so updateStatus sets the label
    // again.
    unavailable_ = false;
    allForNow_ = false;
    updateStatus();
  });
  connect(browser_, &Browser::allForNow, this, [this] {
    allForNow_ = true;
    updateStatus();
  });
  browser_->start();
}

// Closing the list ends the search.
void FindParentDialog::done(int result) {
  if (browser_) {
    // Deleted later from the event loop, so its signals are cut first; otherwise anything it sent
    // before deletion would reach found or lost and refill the list about to be cleared.
    browser_->deleteLater();
    browser_->disconnect(this);
    browser_ = nullptr;
  }
  ListParents->clear();
  // Reset so the next opening begins at the searching text, not an old none-yet or unavailable
  // one.
  allForNow_ = unavailable_ = false;
  LabelStatus->setText(searchingText());
  QDialog::done(result);
}

void FindParentDialog::found(const Parent& parent) {
  auto* item = new QTreeWidgetItem;
  item->setText(ColumnName, parent.name);
  item->setText(ColumnHost, parent.host);
  item->setText(ColumnPort, QString::number(parent.port));
  item->setTextAlignment(ColumnPort, Qt::AlignRight | Qt::AlignVCenter);
  item->setToolTip(ColumnHost, parent.address);
  item->setData(ColumnName, KeyRole, parent.key);
  item->setData(ColumnHost, KeyRole, QVariant::fromValue(parent));
  ListParents->addTopLevelItem(item);
  // Only the first arrival becomes current, so later arrivals leave the player's selection alone;
  // setting it also enables Connect through currentItemChanged.
  if (!ListParents->currentItem()) ListParents->setCurrentItem(item);
  updateStatus();
}

void FindParentDialog::lost(const QString& key) {
  for (int i = 0; i < ListParents->topLevelItemCount(); ++i) {
    // Removes the first row whose key matches and stops; a key with no row changes nothing but the
    // status.
    if (ListParents->topLevelItem(i)->data(ColumnName, KeyRole).toString() == key) {
      delete ListParents->takeTopLevelItem(i);
      break;
    }
  }
  updateStatus();
}

void FindParentDialog::unavailable(Browser::Unavailable why) {
  // While unavailable_ is set, updateStatus leaves the label alone, so this explanation stays
  // until a searching signal clears the flag.
  ListParents->clear();
  unavailable_ = true;
  LabelStatus->setText(unavailableText(why));
  BtnConnect->setEnabled(false);
}

void FindParentDialog::choose(QTreeWidgetItem* item) {
  // Connect with no current row passes null here; nothing is chosen and the dialog stays open.
  if (!item) return;
  chosen_ = item->data(ColumnHost, KeyRole).value<Parent>();
  accept();
}

void FindParentDialog::updateStatus() {
  // For example, two rows give the choose text; no rows after allForNow give the none-yet text; no
  // rows before it give the searching text.
  if (unavailable_) return;
  if (ListParents->topLevelItemCount() > 0) {
    LabelStatus->setText(chooseText());
  } else {
    LabelStatus->setText(allForNow_ ? noneYetText() : searchingText());
  }
  BtnConnect->setEnabled(ListParents->currentItem() != nullptr);
}
