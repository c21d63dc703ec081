/*
 * Reads received texts and builds the texts this program sends. Every read goes through byteAt, so
 * a short text reads as zero bytes past its end rather than failing. The kind comes from the first
 * byte, the pick from bytes five and six, and the name from byte five on.
 */
#include "game/messages.h"

#include "base/codec.h"

namespace messages {

Kind kindOf(const QByteArray& text) {
  switch (byteAt(text, 0)) {
    case 'N': return Kind::Name;
    case 'O': return Kind::Open;
    case 'S': return Kind::Send;
    case 'P': return Kind::Ready;
    case 'W': return Kind::Win;
    case 'D': return Kind::Draw;
    case 'M': return Kind::Chat;
    default: return Kind::Other;
  }
}

int32_t pickedNumber(const QByteArray& text) {
  const char d1 = byteAt(text, 5);
  const char d2 = byteAt(text, 6);
  // A second digit counts only after a 1 or a 2: "Send 17" gives 1*10+7 = 17, "Send 1" gives 1,
  // and "Send 35" gives 3.
  if ((d1 == '1' || d1 == '2') && d2 != '\0') return (d1 & 0x0F) * 10 + (d2 & 0x0F);
  return d1 & 0x0F;
}

namespace {
// The first byte of a CP932 double-byte character.
bool leadByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
}  // namespace

QByteArray nameField(const QByteArray& text) {
  QByteArray name;
  // Single bytes may fill the name to exactly ten bytes.
  for (qsizetype i = 5; name.size() < MaxNameBytes; ++i) {
    const char c = byteAt(text, i);
    if (c == '\0') break;
    if (leadByte(c)) {
      const char trail = byteAt(text, i + 1);
      // Cut before a character that would not fit; a lead byte without its
      // second byte ends the name too.
      if (trail == '\0' || name.size() + 2 > MaxNameBytes) break;
      name.append(c);
      name.append(trail);
      ++i;
      continue;
    }
    name.append(c);
  }
  return name;
}

QByteArray name(const QByteArray& userName) { return "Name " + userName; }
QByteArray open() { return "Open"; }
QByteArray pick(int32_t number) { return "Send " + QByteArray::number(number); }
QByteArray ready() { return "Palvo !!"; }
QByteArray win(const QByteArray& userName) { return "Win \n" + userName + sjis("さんの勝ち"); }
QByteArray draw() { return sjis("Drow \n引き分け"); }

QByteArray chat(const QByteArray& userName, const QByteArray& typed) {
  return "Message: " + userName + sjis(" さんから") + "\n" + typed;
}

QByteArray busy(const QByteArray& userName) {
  return chat(userName, sjis("ただいま対戦中のため、接続できません。対戦が終わってから接続して下さい。"));
}

QByteArray chatThanks() { return sjis("メッセージありがとうございます。よろしくお願いします。"); }

}  // namespace messages
