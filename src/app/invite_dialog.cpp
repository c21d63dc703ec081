/*
 * Shows a browser guest the invitation addresses as selectable plain text, one per line, with a QR
 * code of the first. setUrls replaces the shown state in one step: the stored list, the text, the
 * code image and the label's pixmap, then resizes the dialog around them.
 */
#include "app/invite_dialog.h"

#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "web/qr_code.h"

InviteDialog::InviteDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("InviteDialog"));
  setWindowTitle(tr("ブラウザで招待"));
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(
      tr("ゲストのブラウザでこのアドレスを開いてください。\n"
         "スマートフォンはQRコードを読み取ってください。"),
      this);
  layout->addWidget(intro);
  addresses_ = new QLabel(this);
  addresses_->setObjectName(QStringLiteral("InviteAddresses"));
  addresses_->setTextFormat(Qt::PlainText);
  addresses_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  layout->addWidget(addresses_);
  qr_ = new QLabel(this);
  qr_->setObjectName(QStringLiteral("InviteCode"));
  qr_->setAlignment(Qt::AlignCenter);
  layout->addWidget(qr_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(tr("閉じる"), QDialogButtonBox::AcceptRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

void InviteDialog::setUrls(const QStringList& urls) {
  urls_ = urls;
  addresses_->setText(urls.join(QLatin1Char('\n')));
  // An empty list leaves code() null and the code label blank.
  code_ = urls.isEmpty() ? QImage() : web::qrCode(urls.first(), 5);
  qr_->setPixmap(code_.isNull() ? QPixmap() : QPixmap::fromImage(code_));
  // The text grows by a line per address and the code image appears or vanishes, so the dialog is
  // resized to its new contents.
  adjustSize();
}
