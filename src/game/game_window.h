#pragma once
// What the game needs of the main window. TMainForm implements it; tests
// implement it with a fake. Texts are CP932 bytes.
#include <QByteArray>

enum class CellColour { Silver, White, Red, Blue };

class GameWindow {
 public:
  virtual ~GameWindow() = default;

  // Creates the 25 cells the first time; does nothing afterwards.
  virtual void BuildCells() = 0;
  virtual void setCellCaption(int index, const QByteArray& caption) = 0;
  virtual void setCellColour(int index, CellColour colour) = 0;
  // The numbers of a new card are on its cells (the window may hand the card
  // the keyboard).
  virtual void cardDealt() {}
  // Status panels 0 (game), 1 (link), 2 (own wins), 3 (opponent's wins).
  virtual void setStatusText(int panel, const QByteArray& text) = 0;
  // The Start command (MenuStart).
  virtual void setStartEnabled(bool enabled) = 0;
  // Modal boxes: they run a nested event loop, so anything may have changed
  // when they return.
  virtual void okBox(const QByteArray& text, const QByteArray& caption) = 0;
  virtual void questionBox(const QByteArray& text, const QByteArray& caption) = 0;
  // Sends one message to the opponent by role; on failure the link is closed
  // and the line-error box shown. May run the event loop.
  virtual void SendToOpponent(const QByteArray& text) = 0;
};
