#include "app/notices.h"

#include "base/codec.h"

namespace notices {

QByteArray confirm() { return sjis("確　認"); }
QByteArray confirmPlain() { return sjis("確認"); }

QByteArray started() { return sjis("開始"); }
QByteArray yourTurn(const QByteArray& name) { return name + sjis("さんの番です。"); }
QByteArray winner(const QByteArray& name) { return name + sjis("さんの勝ち"); }
QByteArray winnerSpaced(const QByteArray& name) { return name + sjis(" さんの勝ち"); }
QByteArray drawStatus() { return sjis("引き分け"); }
QByteArray drawBox() { return sjis("　引き分け　"); }
QByteArray notYourTurn() { return sjis("　あなたの手番ではありません。　"); }
QByteArray cellUsed() { return sjis("　すでに使用済み　別の場所を選択して下さい。　"); }
QByteArray nameRequired() { return sjis("　名前の入力をして下さい。　"); }
QByteArray notConnected() { return sjis("接続されてません"); }
QByteArray connectedWith(const QByteArray& name) { return name + sjis("さんと接続"); }

QByteArray linkConnected() { return sjis("接続"); }
QByteArray linkClosed() { return sjis("切断"); }
QByteArray linkLookingUp() { return sjis("検索中"); }

QByteArray lineError() { return sjis("回線エラー"); }

QByteArray errorText(protocol::ErrorKind kind) {
  using protocol::ErrorKind;
  switch (kind) {
    case ErrorKind::Send: return sjis("送信エラー");
    case ErrorKind::Receive: return sjis("受信エラー");
    case ErrorKind::Connect: return sjis("接続エラー");
    case ErrorKind::Disconnect: return sjis("切断エラー");
    case ErrorKind::General:
    case ErrorKind::Accept: break;
  }
  return lineError();
}

namespace {
// An address as typed, shortened so a long one does not fill the box.
QByteArray shown(const QByteArray& address) {
  if (address.size() <= 40) return address;
  return address.left(40) + "...";
}
}  // namespace

QByteArray activationError(protocol::ActivationFailure failure, int32_t port,
                           const QByteArray& address) {
  using protocol::ActivationFailure;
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
  return lineError();
}

QByteArray hostNotFound(const QByteArray& name) {
  return sjis("接続先「") + shown(name) + sjis("」が見つからないため、接続できません。\n") +
         sjis("「設定」→「入力」で親のコンピュータの名前かアドレスを確かめて下さい");
}

QByteArray acceptPaused() {
  return sjis("新しい接続を受け付けられません（同時に開ける接続の数が上限に達しました）。"
              "接続が閉じられると、受け付けを再開します");
}

QByteArray chatCaption() { return sjis("入力"); }
QByteArray chatPrompt() { return sjis("メッセージの入力"); }

}  // namespace notices
