#pragma once
// A window for the link's tests: records panels, check marks, the Start
// command and boxes in order; the number of open boxes can be set, and a
// hook runs while a box is open.
#include <QByteArray>
#include <QList>

#include <array>
#include <functional>

#include "base/codec.h"
#include "link/link_window.h"

class FakeLinkWindow : public LinkWindow {
 public:
  struct Box {
    bool question;
    QByteArray text;
    QByteArray caption;
  };

  void BuildCells() override { events.append("build"); }
  void setCellCaption(int, const QByteArray&) override {}
  void setCellColour(int index, CellColour) override {
    events.append("colour " + QByteArray::number(index));
  }
  void setStatusText(int panel, const QByteArray& text) override {
    status.at(panel) = text;
    events.append("status" + QByteArray::number(panel) + " " + text);
  }
  void setStartEnabled(bool enabled) override {
    startEnabled = enabled;
    events.append(enabled ? "start on" : "start off");
  }
  void okBox(const QByteArray& text, const QByteArray& caption) override { box(false, text, caption); }
  void questionBox(const QByteArray& text, const QByteArray& caption) override {
    box(true, text, caption);
  }
  void SendToOpponent(const QByteArray& text) override {
    events.append("send " + text);
    if (sendToOpponent) sendToOpponent(text);
  }
  void setParentChecked(bool checked) override { parentChecked = checked; }
  void setChildChecked(bool checked) override { childChecked = checked; }
  void SyncFromLabels() override {}
  QByteArray inputBox(const QByteArray&, const QByteArray&, const QByteArray& d) override { return d; }
  int openBoxCount() const override { return open; }
  void errorBox(const QByteArray& message) override { box(false, message, "error"); }

  std::array<QByteArray, 4> status{};
  bool startEnabled = false;
  bool parentChecked = false;
  bool childChecked = false;
  int open = 0;
  QList<Box> boxes;
  QList<QByteArray> events;
  std::function<void(const Box&)> onBox;
  std::function<void(const QByteArray&)> sendToOpponent;

 private:
  void box(bool question, const QByteArray& text, const QByteArray& caption) {
    const Box b{question, text, caption};
    boxes.append(b);
    events.append((question ? "question " : "ok ") + text);
    ++open;
    if (onBox) onBox(b);
    --open;
  }
};
