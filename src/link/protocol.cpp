#include "link/protocol.h"

#include <cerrno>

#include "base/codec.h"

namespace protocol {

int32_t pickedNumber(const QByteArray& text) {
  const char d1 = byteAt(text, 5);
  const char d2 = byteAt(text, 6);
  if ((d1 == '1' || d1 == '2') && d2 != '\0') return (d1 & 0x0F) * 10 + (d2 & 0x0F);
  return d1 & 0x0F;
}

QByteArray nameField(const QByteArray& text) {
  QByteArray name;
  for (qsizetype i = 5; name.size() < MaxNameBytes; ++i) {
    const char c = byteAt(text, i);
    if (c == '\0') break;
    name.append(c);
  }
  return name;
}

QByteArray nameMessage(const QByteArray& userName) { return "Name " + userName; }

QByteArray chatMessage(const QByteArray& userName, const QByteArray& typed) {
  return "Message: " + userName + sjis(" さんから") + "\n" + typed;
}

QByteArray errorText(int kind) {
  switch (kind) {
    case ErrorSend: return sjis("送信エラー");
    case ErrorReceive: return sjis("受信エラー");
    case ErrorConnect: return sjis("接続エラー");
    case ErrorDisconnect: return sjis("切断エラー");
    default: return sjis("回線エラー");
  }
}

std::optional<int> errorKindFor(int systemError, SocketActivity activity) {
  if (systemError == 0) return std::nullopt;
  switch (activity) {
    case SocketActivity::Connecting: return ErrorConnect;
    case SocketActivity::Sending: return ErrorSend;
    case SocketActivity::Other: break;
  }
  // On an established connection: a reset, a network that went away or a
  // peer that stopped answering ends it; anything else failed the reading.
  switch (systemError) {
    case ECONNRESET:
    case EPIPE:
    case ETIMEDOUT:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case EHOSTUNREACH:
    case ECONNABORTED: return ErrorDisconnect;
    default: return ErrorReceive;
  }
}

std::optional<Ipv4> parseIPv4(const QByteArray& text) { return Ipv4::parse(text); }

bool isNumericAddress(const QByteArray& text) {
  for (char c : text)
    if (c != '.' && (c < '0' || c > '9')) return false;
  return true;
}

namespace {
// An address as typed, shortened so a long one does not fill the box.
QByteArray shown(const QByteArray& address) {
  if (address.size() <= 40) return address;
  return address.left(40) + "...";
}
}  // namespace

QByteArray activationErrorText(ActivationFailure failure, int32_t port, const QByteArray& address) {
  const QByteArray p = QByteArray::number(port);
  const QByteArray where = sjis("「設定」→「入力」");
  switch (failure) {
    case ActivationFailure::PortOutOfRange:
      return sjis("ポート番号 ") + p + sjis(" は使えません。\n") + where +
             sjis("で 1 から 65535 までのポート番号を設定して下さい");
    case ActivationFailure::PortInUse:
      return sjis("ポート ") + p + sjis(" は他のプログラムが使用中のため、親になれません。\n") +
             where + sjis("で別のポート番号を設定するか、そのプログラムを終了して下さい");
    case ActivationFailure::PortNeedsAdmin:
      return sjis("ポート ") + p +
             sjis(" を開く権限がないため、親になれません。1024 より小さいポート番号を使うには"
                  "管理者の権限が必要です。\n") +
             where + sjis("で 1024 以上のポート番号を設定して下さい（相手も同じ番号にします）");
    case ActivationFailure::ListenFailed:
      return sjis("ポート ") + p + sjis(" で待ち受けを始められず、親になれません。\n") + where +
             sjis("で別のポート番号を設定して下さい");
    case ActivationFailure::AddressEmpty:
      return sjis("接続先のアドレスが設定されていないため、子になれません。\n") + where +
             sjis("で親のアドレスを 127.0.0.1 のような形で設定して下さい");
    case ActivationFailure::AddressMalformed:
      return sjis("接続先のアドレス「") + shown(address) +
             sjis("」は IPv4 アドレスではないため、子になれません。\n") + where +
             sjis("で親のアドレスを 127.0.0.1 のような数字 4 つの形か、コンピュータの名前で設定して下さい");
  }
  return sjis("回線エラー");
}

QByteArray hostNotFoundText(const QByteArray& name) {
  return sjis("接続先「") + shown(name) + sjis("」が見つからないため、接続できません。\n") +
         sjis("「設定」→「入力」で親のコンピュータの名前かアドレスを確かめて下さい");
}

ActivationFailure listenFailure(int systemError, int32_t port) {
  if (systemError == EADDRINUSE) return ActivationFailure::PortInUse;
  if ((systemError == EACCES || systemError == EPERM) && port < 1024)
    return ActivationFailure::PortNeedsAdmin;
  return ActivationFailure::ListenFailed;
}

}  // namespace protocol
