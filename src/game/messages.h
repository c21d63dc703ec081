#pragma once
// The messages the two programs exchange: each a CP932 text ended on the
// wire by one zero byte, its kind told by its first byte alone. What each
// kind does is Game::handleMessage's business; this is how they are
// written and read.
#include <QByteArray>

#include <cstdint>

namespace messages {

enum class Kind { Name, Open, Send, Ready, Win, Draw, Chat, Other };

// The byte at position i of a received text; past its end a text reads as
// zero bytes, and nothing beyond it is ever read.
inline char byteAt(const QByteArray& text, qsizetype i) {
  return i >= 0 && i < text.size() ? text[i] : '\0';
}

// The kind of a text, by its first byte.
Kind kindOf(const QByteArray& text);

// The picked number of a "Send" text: the byte after "Send " and, after a
// "1" or a "2", the one after it, each by its low four bits.
int32_t pickedNumber(const QByteArray& text);

// The name of a "Name" text: the bytes after the first five, up to a zero
// byte, at most ten of them; a double-byte character that would not fit
// whole is left out.
QByteArray nameField(const QByteArray& text);
constexpr qsizetype MaxNameBytes = 10;

// Texts we send.
QByteArray name(const QByteArray& userName);
QByteArray open();
QByteArray pick(int32_t number);
QByteArray ready();
QByteArray win(const QByteArray& userName);
QByteArray draw();
QByteArray chat(const QByteArray& userName, const QByteArray& typed);
// The chat message that turns a second child away while one plays.
QByteArray busy(const QByteArray& userName);
// The line the computer player answers a chat with.
QByteArray chatThanks();

}  // namespace messages
