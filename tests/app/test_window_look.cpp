// What the windows show of themselves: texts from a player or a file appear
// exactly as typed (never read as markup), and every window carries the
// program's icon.
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "app/about_form.h"
#include "app/main_form.h"
#include "app/message_boxes.h"
#include "app/program_icon.h"
#include "base/codec.h"
#include "common/recording_boxes.h"
#include "settings/settings_file.h"
#include "settings/setup_form.h"

namespace {

// Columns of a widget's picture that hold dark ink (text), inside `area`.
int inkColumns(QWidget* w, QRect area = QRect()) {
  const QImage image = w->grab().toImage();
  if (area.isNull()) area = image.rect();
  int columns = 0;
  for (int x = area.left(); x <= area.right(); ++x) {
    bool ink = false;
    for (int y = area.top(); y <= area.bottom() && !ink; ++y)
      ink = qGray(image.pixel(x, y)) < 96;
    columns += ink;
  }
  return columns;
}

// How a text is put on show; returns the ink it left.
using Show = std::function<int(TMainForm&, const QByteArray&)>;

int inMessageBox(const QByteArray& text) {
  QtMessageBoxes boxes;
  int ink = -1;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) ink = inkColumns(label);
    box->accept();
  });
  boxes.show(BoxKind::Ok, text, sjis("確　認"));
  return ink;
}

}  // namespace

Q_DECLARE_METATYPE(Show)

class TestWindowLook : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    settings::setSettingsFilePath(dir_.filePath("Palvo.ini"));
  }
  void playerTextsShowAsTyped_data();
  void playerTextsShowAsTyped();
  void everyWindowCarriesTheIcon();
};

void TestWindowLook::playerTextsShowAsTyped_data() {
  QTest::addColumn<Show>("show");
  QTest::newRow("name label") << Show([](TMainForm& form, const QByteArray& text) {
    form.setNameCaption(text);
    return inkColumns(form.LabelName);
  });
  QTest::newRow("status panel") << Show([](TMainForm& form, const QByteArray& text) {
    form.setStatusText(StatusPanel::Game, text);
    return inkColumns(form.StatusBar1, form.StatusBar1->panelRect(0).adjusted(2, 4, -4, -2));
  });
  QTest::newRow("box (a chat line, the opponent's name)")
      << Show([](TMainForm&, const QByteArray& text) { return inMessageBox(text); });
}

void TestWindowLook::playerTextsShowAsTyped() {
  QFETCH(Show, show);
  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // Read as markup, "<b>W</b>" would leave the ink of one bold W; as typed
  // its seven characters of tags show too.
  const int tags = show(form, "<b>W</b>");
  const int plain = show(form, "W");
  QVERIFY(plain > 0);
  QVERIFY2(tags >= plain + 15, qPrintable(QString("ink of %1 columns, %2 for a W alone")
                                              .arg(tags).arg(plain)));
}

void TestWindowLook::everyWindowCarriesTheIcon() {
  installProgramIcon();
  QVERIFY(!QApplication::windowIcon().isNull());
  RecordingBoxes boxes;
  TMainForm mainForm(boxes);
  TSetupForm setupForm;
  TAboutForm aboutForm;
  const QList<QWidget*> windows{&mainForm, &setupForm, &aboutForm};
  for (QWidget* w : windows) {
    const QIcon icon = w->windowIcon();
    QVERIFY2(!icon.isNull(), qPrintable(w->objectName()));
    // Drawn at the desktop's sizes: the olive frame, red and blue picks,
    // free white cells.
    for (int side : {16, 32, 48}) {
      const QImage image = icon.pixmap(side, side).toImage();
      QCOMPARE(image.size(), QSize(side, side));
      QSet<QRgb> colours;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) colours.insert(image.pixel(x, y) | 0xff000000u);
      for (QRgb c : {qRgb(128, 128, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)})
        QVERIFY2(colours.contains(c), qPrintable(QString("%1 at %2 px: no %3")
                                                     .arg(w->objectName())
                                                     .arg(side)
                                                     .arg(QColor(c).name())));
    }
  }
}

QTEST_MAIN(TestWindowLook)
#include "test_window_look.moc"
