/*
 * CardPicture paints a fixed example card from the Numbers and Picks tables, with the winning
 * column framed in CardPanel's line colour. RulesWindow puts that picture above a colour legend,
 * sets the rich-text rule list to its right and a Close button below, and then sizes the dialog to
 * the text's height at a fixed width.
 */
#include "app/rules_window.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/card_panel.h"

namespace {

// The example card: its numbers, and who picked each (' ' free, 'r' own
// pick, 'b' the opponent's). The opponent's picks fill column 1: a win.
constexpr int Numbers[25] = {7,  12, 3,  25, 16, 21, 5,  18, 9,  1,  14, 23, 10,
                             2,  19, 8,  17, 24, 13, 6,  4,  11, 20, 15, 22};
// There are 26 characters, 25 picks plus the terminating null. Index i is row i/5 and column i%5.
// Indices 1, 6, 11, 16 and 21 are all 'b'.
constexpr char Picks[26] = "rb b "
                           " b r "
                           "rb  b"
                           " b r "
                           " br  ";
// Must name the column that Picks fills with 'b'; paintEvent frames this column.
constexpr int WinningColumn = 1;

constexpr int Side = 24, Gap = 4, Margin = 6;
// 2*6 + 5*24 + 4*4 = 148 pixels square.
constexpr int CardSize = 2 * Margin + 5 * Side + 4 * Gap;

const QColor Olive(128, 128, 0);
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);

// For example, cell 7 is at x = 6 + 2*28 = 62 and y = 6 + 1*28 = 34, with a 24-pixel side.
QRect cellRect(int i) {
  return QRect(Margin + (i % 5) * (Side + Gap), Margin + (i / 5) * (Side + Gap), Side, Side);
}

}  // namespace

CardPicture::CardPicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CardPicture"));
  // A fixed size keeps the layout from stretching a picture that is drawn in absolute pixels.
  setFixedSize(sizeHint());
}

QSize CardPicture::sizeHint() const { return QSize(CardSize, CardSize); }

void CardPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Olive);
  // The winning line's frame fills the gap around its cells, as on the card.
  const QRect top = cellRect(WinningColumn), bottom = cellRect(20 + WinningColumn);
  p.fillRect(QRect(top.topLeft(), bottom.bottomRight()).adjusted(-3, -3, 3, 3),
             CardPanel::winningLineColour());
  QFont f = font();
  f.setPixelSize(14);
  p.setFont(f);
  for (int i = 0; i < 25; ++i) {
    const QRect r = cellRect(i);
    const QColor fill = Picks[i] == 'r' ? Red : Picks[i] == 'b' ? Blue : QColor(Qt::white);
    p.fillRect(r, fill);
    // Free cells get black numbers on white; picked cells get white numbers on red or blue.
    p.setPen(Picks[i] == ' ' ? QColor(Qt::black) : QColor(Qt::white));
    p.drawText(r, Qt::AlignCenter, QString::number(Numbers[i]));
  }
}

RulesWindow::RulesWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("RulesWindow"));
  setWindowTitle(tr("遊び方"));

  auto* picture = new CardPicture(this);
  // What the colours of the picture mean.
  auto* legend = new QLabel(this);
  legend->setObjectName(QStringLiteral("Legend"));
  legend->setTextFormat(Qt::RichText);
  // QString::arg with several strings replaces the lowest-numbered placeholder first. So %1 to %3
  // take the three texts and %4 takes the colour's "#rrggbb" name, wherever each placeholder
  // stands.
  legend->setText(
      QStringLiteral("<table cellspacing=2>"
                     "<tr><td bgcolor=#ff0000>&nbsp;&nbsp;&nbsp;</td><td>%1</td></tr>"
                     "<tr><td bgcolor=#0000ff>&nbsp;&nbsp;&nbsp;</td><td>%2</td></tr>"
                     "<tr><td bgcolor=%4>&nbsp;&nbsp;&nbsp;</td><td>%3</td></tr>"
                     "</table>")
          .arg(tr("自分が選んだ数字"), tr("相手が選んだ数字"), tr("そろった列（勝ち）"),
               CardPanel::winningLineColour().name()));

  auto* rules = new QLabel(this);
  rules->setObjectName(QStringLiteral("Rules"));
  rules->setTextFormat(Qt::RichText);
  rules->setWordWrap(true);
  // The six strings fill %1 to %6 in order, one list item each.
  rules->setText(QStringLiteral("<ul style='margin-left:0; -qt-list-indent:1'>"
                                "<li>%1</li><li>%2</li><li>%3</li><li>%4</li><li>%5</li><li>%6</li>"
                                "</ul>")
                     .arg(tr("二人がそれぞれ、1 から 25 の数字を 5×5 に並べたカードを持ちます。"),
                          tr("自分の番に、自分のカードの白い数字をダブルクリックして選びます"
                             "（矢印キーで枠を動かし、Enter でも選べます）。選んだ数字は、"
                             "自分のカードでは赤に、相手のカードでは青になります。"),
                          tr("赤は自分のカードの列をふさぎ、青は列を埋めます。"
                             "自分のカードの縦・横・斜めのどれか一列が青でそろうと、"
                             "<b>自分の勝ち</b>です。自分で選んだ数字は相手を助けます。"),
                          tr("自分のカードに、青が 4 つで残り 1 つの列ができると、相手に"
                             "「Palvo !!」と伝わります。あと 1 つで勝ちという合図です。"),
                          tr("子（子になる(先行)）が各ゲームを 開始 で始め、先に選びます。"
                             "親（親になる(後攻)）は後に選びます。"),
                          tr("25 の数字をすべて選んでも一列がそろわなければ、引き分けです。")));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText(tr("閉じる"));
  // The Close button has the reject role, so pressing it closes the dialog through reject().
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* left = new QVBoxLayout;
  left->addWidget(picture);
  left->addWidget(legend);
  left->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  // A stretch factor of 1 gives the rules label all the spare width beside the picture column.
  top->addWidget(rules, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
  // Tall enough for the whole text at this width, in either language.
  const int width = 460;
  // When the layout reports no height for a width, the result is -1 and the 320-pixel floor
  // applies.
  resize(width, std::max(320, heightForWidth(width)));
}
