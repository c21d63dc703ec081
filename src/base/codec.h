#pragma once
// Text the game keeps, sends and stores is CP932 (Windows Shift-JIS) bytes.
// Conversion to and from display text happens only at the widget edge, here.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace codec {

// CP932 bytes to display text. Never fails: a byte that does not start a
// valid CP932 character (a lone lead byte at the end of a cut name, say)
// shows as U+FFFD and decoding goes on with the next byte.
QString toDisplay(const QByteArray& cp932);

// Display text to CP932 bytes; nothing when a character has no CP932 form
// (an emoji, say).
std::optional<QByteArray> fromDisplay(const QString& text);

// CP932 bytes of UTF-8 text, e.g. the literal sjis("確　認"); each
// character CP932 cannot hold becomes "?".
QByteArray sjis(const char* utf8);

// CP932 bytes of display text (a translated text, say); each character
// CP932 cannot hold becomes "?".
QByteArray toSjis(const QString& text);

// The CP932 bytes of a text with %1 to %9 replaced by the bytes given, in
// one pass: a name that holds "%2" itself stays as it is. A number without
// its argument stays in the text.
QByteArray fill(const QString& pattern, const QList<QByteArray>& args);

}  // namespace codec

using codec::sjis;
