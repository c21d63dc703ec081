// The start-up benchmark's main baseline: the least program that draws
// exactly the pixels of palvo's first window (menu bar, title, the olive
// card panel, the status bar's sunken panels, the IPA Gothic font), with
// nothing else of Palvo behind it: no settings file, no link, no dialogs,
// no program icon. The menu bar's extension arrow is palvo's, drawn in
// code (Fusion's own would be read through every image plugin). Any program that shows that window pays at least this much;
// tools/bench.sh compares the two windows' screenshots before it times them.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QResizeEvent>

#include "app/program_icon.h"

namespace {

void fill(QWidget* w, const QColor& colour) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, colour);
  w->setPalette(pal);
}

// Four sunken panels, 104, 30, 19 and 19 pixels wide, all empty: the
// Japanese window's normal size, its link panel as wide as its words.
class Bar : public QWidget {
 public:
  explicit Bar(QWidget* parent) : QWidget(parent) { fill(this, palette().color(QPalette::Button)); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    int left = 0;
    for (int width : {104, 30, 19, 19}) {
      const QRect r = QRect(left, 0, width, height()).adjusted(0, 2, -2, 0);
      left += width;
      p.setPen(palette().color(QPalette::Dark));
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(palette().color(QPalette::Light));
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
    }
  }
};

// The client area keeps the status bar at its bottom edge.
class Client : public QWidget {
 public:
  QWidget* bar = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    if (bar) bar->setGeometry(0, event->size().height() - 22, event->size().width(), 22);
  }
};

class ArrowStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (icon == SP_ToolBarHorizontalExtensionButton) return menuExtensionIcon(Qt::Horizontal);
    if (icon == SP_ToolBarVerticalExtensionButton) return menuExtensionIcon(Qt::Vertical);
    return QProxyStyle::standardIcon(icon, option, widget);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setStyle(new ArrowStyle);
  QFont::insertSubstitution(QString::fromUtf8("ＭＳ Ｐゴシック"), "IPAPGothic");
  QMainWindow window;
  window.setWindowTitle("Palvo  Nodu");
  QFont font(QString::fromUtf8("ＭＳ Ｐゴシック"));
  font.setPixelSize(12);
  window.setFont(font);

  auto* client = new Client;
  fill(client, Qt::white);
  window.setCentralWidget(client);
  auto* title = new QLabel("Palvo", client);
  title->setGeometry(8, 2, 53, 15);
  title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont titleFont(font);
  titleFont.setBold(true);
  titleFont.setPointSize(12);
  title->setFont(titleFont);
  QPalette pal = title->palette();
  pal.setColor(QPalette::WindowText, QColor(0, 128, 128));
  title->setPalette(pal);
  auto* panel = new QWidget(client);
  panel->setGeometry(7, 20, 156, 156);
  fill(panel, QColor(128, 128, 0));

  QMenuBar* menus = window.menuBar();
  menus->setAutoFillBackground(true);
  for (const char* caption : {"操作(&O)", "通信(&C)", "設定(&S)", "ヘルプ(&H)"}) menus->addMenu(QString::fromUtf8(caption));

  // The window's outer 180 x 250 less the frame the sizes were given with.
  const int height = menus->sizeHint().height() + 250 - 46;
  window.resize(172, height);
  client->bar = new Bar(client);
  window.move(20, 20);
  window.show();
  return app.exec();
}
