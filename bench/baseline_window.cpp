// The baseline of the start-up benchmark: a bare Qt Widgets window of the
// main window's size, with nothing of Palvo in it. It is started and timed
// exactly as palvo is (see bench_startup).
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Palvo");
  window.resize(170, 200);
  window.show();
  return app.exec();
}
