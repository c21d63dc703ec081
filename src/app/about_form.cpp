/*
 * Builds the version dialog by hand at fixed pixel positions: a 12-pixel Gothic font, an OK
 * button, and a sunken panel holding four labels, the name in a 35-pixel bold face. The helper
 * label() gives each label its object name, geometry and horizontal alignment, always vertically
 * centred. The dialog is modal, and OK ends it as accepted.
 */
#include "app/about_form.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "desktop/frame.h"
#include "app/fonts.h"

namespace {
QLabel* label(QWidget* parent, const char* name, const QString& caption, QRect geometry,
              Qt::Alignment horizontal) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  l->setGeometry(geometry);
  l->setAlignment(horizontal | Qt::AlignVCenter);
  return l;
}
}  // namespace

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
  installFontSubstitutes();
  setObjectName("AboutForm");
  setWindowTitle(tr("ﾊﾞｰｼﾞｮﾝ情報"));
  // CustomizeWindowHint makes the title bar show only the hints listed here.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setModal(true);
  QFont font(QString::fromUtf8(GothicFamily));
  font.setPixelSize(12);
  setFont(font);
  // The size is 297 by 189 less frame::Width and frame::Height.
  resize(297 - frame::Width, 189 - frame::Height);
  move(250, 203);

  BtnOK = new QPushButton(QStringLiteral("&OK"), this);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setGeometry(112, 128, 57, 25);
  connect(BtnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

  PanelMain = new QFrame(this);
  PanelMain->setObjectName("PanelMain");
  PanelMain->setGeometry(8, 8, 273, 113);
  PanelMain->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PanelMain->setLineWidth(1);

  LabelName = label(PanelMain, "LabelName", QStringLiteral("Palvo"), QRect(8, 24, 257, 29), Qt::AlignHCenter);
  QFont big(QString::fromUtf8(GothicFamily));
  big.setBold(true);
  big.setPixelSize(35);
  LabelName->setFont(big);

  LabelVersion = label(PanelMain, "LabelVersion", QStringLiteral("Ver 1.10"), QRect(8, 56, 257, 17), Qt::AlignHCenter);

  LabelNotice = label(PanelMain, "LabelNotice", tr("LAN上の二人で遊ぶ数字カードゲーム"),
                      QRect(8, 80, 257, 17), Qt::AlignHCenter);
  LabelNotice->setWordWrap(true);

  LabelSub = label(PanelMain, "LabelSub", tr("　LAN対応 対戦型"), QRect(8, 4, 257, 12), Qt::AlignLeft);
  // The licence, where the pointer rests on the panel.
  PanelMain->setToolTip(tr("Palvo はフリーソフトウェアです。GNU 一般公衆利用許諾書（GPL）バージョン 3 "
                           "以降のもとで、改変・再配布できます。無保証です。"));

  // OK is the default button and holds the focus, so Enter closes the dialog at once.
  setTabOrder(BtnOK, PanelMain);
  BtnOK->setDefault(true);
  BtnOK->setFocus();
}
