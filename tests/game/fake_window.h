#pragma once
// A window for the game's tests: it keeps what the game showed (cells,
// status panels, the Start command, boxes) and what it sent, in order.
// Hooks let a test act the way the event loop would while a send or a box
// is under way.
#include <QByteArray>
#include <QList>

#include <array>
#include <functional>
#include <optional>

#include "base/codec.h"
#include "game/game_window.h"
#include "game/player_state.h"

struct ShownBox {
  bool question = false;  // question box; otherwise an OK box
  QByteArray text;
  QByteArray caption;
  bool operator==(const ShownBox&) const = default;
};

inline ShownBox questionBox(const QByteArray& text, const QByteArray& caption) {
  return {true, text, caption};
}
inline ShownBox okBox(const QByteArray& text, const QByteArray& caption) {
  return {false, text, caption};
}

class FakeWindow : public GameWindow {
 public:
  explicit FakeWindow(PlayerState& state) : state_(state) {}

  // Like the real window: the cells come once, silver, and the score
  // panels start at "0".
  void BuildCells() override {
    ++buildCalls;
    events.append("build");
    if (state_.CardBuilt) return;
    captions.fill(QByteArray());
    colours.fill(CellColour::Silver);
    state_.CardBuilt = true;
    setStatusText(2, "0");
    setStatusText(3, "0");
  }
  void setCellCaption(int index, const QByteArray& caption) override {
    captions.at(index) = caption;
  }
  void setCellColour(int index, CellColour colour) override {
    colours.at(index) = colour;
    events.append("colour " + QByteArray::number(index));
  }
  void setStatusText(int panel, const QByteArray& text) override {
    status.at(panel) = text;
    if (panel == 0) statusLog.append(text);
    events.append("status" + QByteArray::number(panel) + " " + text);
  }
  void setStartEnabled(bool enabled) override {
    startEnabled = enabled;
    events.append(enabled ? "start on" : "start off");
  }
  void okBox(const QByteArray& text, const QByteArray& caption) override {
    showBox({false, text, caption});
  }
  void questionBox(const QByteArray& text, const QByteArray& caption) override {
    showBox({true, text, caption});
  }
  void SendToOpponent(const QByteArray& text) override {
    sent.append(text);
    events.append("send " + text);
    if (onSend) onSend(text);
  }

  // What a failed send does: the link goes and the line-error box shows.
  // Here the child's link is lost, as when its socket closes.
  void failSend() {
    state_.Role = RoleNone;
    okBox(sjis("回線エラー"), sjis("確認"));
  }

  int buildCalls = 0;
  std::array<QByteArray, CellCount> captions{};
  std::array<CellColour, CellCount> colours{};
  std::array<QByteArray, 4> status{};
  QList<QByteArray> statusLog;  // every text set on panel 0
  std::optional<bool> startEnabled;
  QList<ShownBox> boxes;
  QList<QByteArray> sent;
  QList<QByteArray> events;  // everything above, in the order it happened

  // Run inside SendToOpponent and while a box is open.
  std::function<void(const QByteArray&)> onSend;
  std::function<void(const ShownBox&)> onBox;

 private:
  void showBox(const ShownBox& box) {
    boxes.append(box);
    events.append((box.question ? "question " : "ok ") + box.text);
    if (onBox) onBox(box);
  }

  PlayerState& state_;
};
