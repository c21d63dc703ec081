#pragma once
// Whole programs for the link's tests: each player a main window with
// boxes that are recorded instead of waiting for a person, listening on
// 127.0.0.1 at a free port (the parent) or connecting there (the child).
#include <QAbstractSocket>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QtTest>

#include <memory>

#include "base/codec.h"
#include "app/main_form.h"
#include "common/recording_boxes.h"
#include "link/link.h"

struct Player {
  explicit Player(const QByteArray& name) {
    form.setNameCaption(name);
    form.setHostAddressCaption("127.0.0.1");
    form.link->setListenAddress(Ipv4::localHost());
    form.link->setAnyPortAllowed(true);
    form.state.Port = 0;
  }

  RecordingBoxes boxes;
  TMainForm form{boxes};
  PlayerState& state = form.state;

  QByteArray status(int panel) const { return form.StatusBar1->text(panel); }
  // Runs a menu command as the menu does: a failure goes to the error box.
  void command(void (TMainForm::*handler)()) {
    form.runCommand([this, handler] { (form.*handler)(); });
  }
  void becomeParent() { command(&TMainForm::MenuOyaClick); }
  void becomeChildOf(const Player& parent) {
    state.Port = parent.form.link->listeningPort();
    command(&TMainForm::MenuKoClick);
  }
  // A double click on the cell holding number on the own card.
  void pick(int32_t number) {
    for (int i = 0; i < CellCount; ++i) {
      if (state.CardNumbers[i] == number) {
        form.LNumberDblClick(form.CardCells()[i]);
        return;
      }
    }
    QFAIL("number not on the card");
  }
  void chat(const QByteArray& typed) {
    boxes.inputAnswers.append(typed);
    command(&TMainForm::MenuMessageClick);
  }
  int count(const QByteArray& text) const {
    int n = 0;
    for (const auto& b : boxes.shown) n += b.text == text;
    return n;
  }
  const RecordedBox* find(const QByteArray& text) const {
    for (const auto& b : boxes.shown)
      if (b.text == text) return &b;
    return nullptr;
  }
};

inline QByteArray connectedBox(const QByteArray& name) { return name + sjis("さんと接続"); }
inline QByteArray confirm() { return sjis("確　認"); }

// A port on 127.0.0.1 that nobody listens on (it was free a moment ago).
inline quint16 closedPort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

// Lets pending socket events run for a while.
inline void settle(int ms = 50) { QTest::qWait(ms); }
