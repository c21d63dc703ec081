#pragma once
// Cuts the byte stream of one connection into messages. Every message on
// the wire is its text followed by one zero byte; TCP may join several
// messages into one read or split one over many, so bytes are kept here
// until their zero byte has come.
#include <QByteArray>

#include <optional>

class MessageFramer {
 public:
  // A peer that sends more than this without a zero byte is not speaking
  // our protocol; the link cuts it off instead of buffering without end.
  static constexpr qsizetype MaxPartial = 64 * 1024;

  // Adds received bytes. Returns false once more than MaxPartial bytes
  // have come after the last zero byte; the framer then stays overflowed.
  bool append(const char* data, qsizetype count);
  bool append(const QByteArray& bytes) { return append(bytes.constData(), bytes.size()); }

  // The text of the next complete message (without its zero byte), in the
  // order received; nothing while no zero byte is waiting.
  std::optional<QByteArray> next();
  bool hasMessage() const;

  // Bytes held: complete messages not yet taken and the unfinished tail.
  qsizetype pendingBytes() const { return buffer_.size() - head_; }
  // Bytes after the last zero byte.
  qsizetype partialBytes() const { return partial_; }
  bool overflowed() const { return overflowed_; }
  void clear();

 private:
  QByteArray buffer_;
  qsizetype head_ = 0;     // start of the first message not yet taken
  qsizetype partial_ = 0;  // length of the unfinished tail
  bool overflowed_ = false;
};
