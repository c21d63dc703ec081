#pragma once
// Message boxes for tests: each box is recorded (kind, text, caption, all
// CP932 bytes) instead of waiting for a person. While a box is "open" the
// test may run code in onShow, e.g. spin the event loop as a real modal box
// would, so socket events arrive while it is open.
#include <QByteArray>
#include <QList>

#include <functional>

#include "app/message_boxes.h"

struct RecordedBox {
  BoxKind kind;
  QByteArray text;
  QByteArray caption;
};

class RecordingBoxes : public MessageBoxes {
 public:
  using MessageBoxes::MessageBoxes;

  QList<RecordedBox> shown;
  // Runs while each box is open (after it was recorded).
  std::function<void(const RecordedBox&)> onShow;
  // Answers of the input box, in order; an empty queue cancels (returns the default).
  QList<QByteArray> inputAnswers;
  QList<QByteArray> inputPrompts;
  // How the question before quitting is answered, and how often it was asked.
  SaveAnswer saveAnswer = SaveAnswer::Discard;
  int saveQuestions = 0;

  void clear() { shown.clear(); }
  bool has(const QByteArray& text) const {
    for (const auto& b : shown)
      if (b.text == text) return true;
    return false;
  }

 protected:
  void present(BoxKind kind, const QByteArray& text, const QByteArray& caption) override {
    const RecordedBox box{kind, text, caption};
    shown.append(box);
    if (onShow) onShow(box);  // a copy: nested boxes may grow the list meanwhile
  }
  QByteArray presentInput(const QByteArray& caption, const QByteArray& prompt,
                          const QByteArray& defaultText) override {
    inputPrompts.append(caption + '|' + prompt);
    if (inputAnswers.isEmpty()) return defaultText;
    return inputAnswers.takeFirst();
  }
  SaveAnswer presentSaveQuestion() override {
    ++saveQuestions;
    return saveAnswer;
  }
};
