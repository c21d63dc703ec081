/*
 * Each notice is a Japanese source string passed through Qt's translator under the "notices"
 * context and then turned into bytes. Texts without a placeholder go through text(). Texts that
 * carry a name, an address or a port fill %1 through codec::fill with byte arguments. waiting() is
 * the exception: it fills its port with QString::arg before conversion. activationError picks the
 * text for each failure and falls back to the line-error text.
 */
#include "app/notices.h"

#include <QCoreApplication>

#include "base/codec.h"

namespace notices {
namespace {

// The texts are written in Japanese and go through Qt's translator: with no
// translation installed they are the Japanese bytes as written here.
class Notices {
  // The macro gives Notices a static tr() whose context is "notices". Translation files must
  // therefore list these strings under that context.
  Q_DECLARE_TR_FUNCTIONS(notices)
};

// Converts a text that has already been translated into the bytes the window uses, via
// codec::toSjis.
QByteArray text(const QString& translated) { return codec::toSjis(translated); }

}  // namespace

QByteArray confirm() { return text(Notices::tr("確　認")); }
QByteArray confirmPlain() { return text(Notices::tr("確認")); }

QByteArray started() { return text(Notices::tr("開始")); }
QByteArray yourTurn(const QByteArray& name) { return codec::fill(Notices::tr("%1さんの番です。"), {name}); }
// An empty name selects the generic text. Any other name reuses yourTurn's format, so both turns
// read alike.
QByteArray opponentsTurn(const QByteArray& name) {
  if (name.isEmpty()) return text(Notices::tr("相手の番です。"));
  return yourTurn(name);
}
// The port is filled in as a QString before conversion, for example 8000 as "8000".
QByteArray waiting(int port) { return text(Notices::tr("待受ポート %1").arg(port)); }
QByteArray winner(const QByteArray& name) { return codec::fill(Notices::tr("%1さんの勝ち"), {name}); }
QByteArray winnerSpaced(const QByteArray& name) { return codec::fill(Notices::tr("%1 さんの勝ち"), {name}); }
QByteArray drawStatus() { return text(Notices::tr("引き分け")); }
QByteArray drawBox() { return text(Notices::tr("　引き分け　")); }
QByteArray notYourTurn() { return text(Notices::tr("　あなたの手番ではありません。　")); }
QByteArray cellUsed() { return text(Notices::tr("　すでに使用済み　別の場所を選択して下さい。　")); }
QByteArray nameRequired() { return text(Notices::tr("　名前の入力をして下さい。　")); }
QByteArray notConnected() { return text(Notices::tr("接続されてません")); }
QByteArray connectedWith(const QByteArray& name) { return codec::fill(Notices::tr("%1さんと接続"), {name}); }

QByteArray opponentLeft(const QByteArray& name) {
  return codec::fill(Notices::tr("対戦の途中で%1さんとの接続が切れました"), {name});
}

QByteArray linkConnected() { return text(Notices::tr("接続")); }
QByteArray linkClosed() { return text(Notices::tr("切断")); }
QByteArray linkLookingUp() { return text(Notices::tr("検索中")); }

QByteArray lineError() { return text(Notices::tr("回線エラー")); }

// The two kinds without a text of their own, General and Accept, break out of the switch and get
// lineError().
QByteArray errorText(protocol::ErrorKind kind) {
  using protocol::ErrorKind;
  switch (kind) {
    case ErrorKind::Send: return text(Notices::tr("送信エラー"));
    case ErrorKind::Receive: return text(Notices::tr("受信エラー"));
    case ErrorKind::Connect: return text(Notices::tr("接続エラー"));
    case ErrorKind::Disconnect: return text(Notices::tr("切断エラー"));
    case ErrorKind::General:
    case ErrorKind::Accept: break;
  }
  // Also reached for any value that is not one of the listed enumerators.
  return lineError();
}

QByteArray connectErrorHint() {
  return text(Notices::tr("親が待ち受けているか、アドレスとポート番号が親と同じか確かめて下さい"));
}

namespace {
// An address as typed, shortened so a long one does not fill the box.
QByteArray shown(const QByteArray& address) {
  // For example, a 50-byte address becomes its first 40 bytes plus "...", which is 43 bytes in
  // all. An address of 40 bytes or fewer passes unchanged.
  if (address.size() <= 40) return address;
  return address.left(40) + "...";
}
}  // namespace

QByteArray activationError(protocol::ActivationFailure failure, int32_t port,
                           const QByteArray& address) {
  using protocol::ActivationFailure;
  // The port as decimal bytes, for example 70000 as "70000", ready to fill %1 in the port texts.
  const QByteArray p = QByteArray::number(port);
  switch (failure) {
    case ActivationFailure::PortOutOfRange:
      return codec::fill(Notices::tr("ポート番号 %1 は使えません。\n"
                                     "「設定」→「入力」で 1 から 65535 までのポート番号を設定して下さい"),
                         {p});
    case ActivationFailure::PortInUse:
      return codec::fill(Notices::tr("ポート %1 は他のプログラムが使用中のため、親になれません。\n"
                                     "「設定」→「入力」で別のポート番号を設定するか、"
                                     "そのプログラムを終了して下さい"),
                         {p});
    case ActivationFailure::PortNeedsAdmin:
      return codec::fill(Notices::tr("ポート %1 を開く権限がないため、親になれません。"
                                     "1024 より小さいポート番号を使うには管理者の権限が必要です。\n"
                                     "「設定」→「入力」で 1024 以上のポート番号を設定して下さい"
                                     "（相手も同じ番号にします）"),
                         {p});
    case ActivationFailure::ListenFailed:
      return codec::fill(Notices::tr("ポート %1 で待ち受けを始められず、親になれません。\n"
                                     "「設定」→「入力」で別のポート番号を設定して下さい"),
                         {p});
    // This text has no placeholder, so neither the port nor the address appears in it.
    case ActivationFailure::AddressEmpty:
      return text(Notices::tr("接続先のアドレスが設定されていないため、子になれません。\n"
                              "「設定」→「入力」で親のアドレスを 127.0.0.1 のような形で設定して下さい"));
    // The address goes through shown(), so a long entry is cut to 40 bytes before it fills %1.
    case ActivationFailure::AddressMalformed:
      return codec::fill(Notices::tr("接続先のアドレス「%1」は IPv4 アドレスではないため、"
                                     "子になれません。\n"
                                     "「設定」→「入力」で親のアドレスを 127.0.0.1 のような"
                                     "数字 4 つの形か、コンピュータの名前で設定して下さい"),
                         {shown(address)});
  }
  // Reached only if failure is none of the six handled enumerators.
  return lineError();
}

// Uses the same 40-byte shortening as a malformed address.
QByteArray hostNotFound(const QByteArray& name) {
  return codec::fill(Notices::tr("接続先「%1」が見つからないため、接続できません。\n"
                                 "「設定」→「入力」で親のコンピュータの名前かアドレスを"
                                 "確かめて下さい"),
                     {shown(name)});
}

QByteArray acceptPaused() {
  return text(Notices::tr("新しい接続を受け付けられません（同時に開ける接続の数が上限に達しました）。"
                          "接続が閉じられると、受け付けを再開します"));
}

// The caption and prompt passed to MessageBoxes::inputBox for a chat line.
QByteArray chatCaption() { return text(Notices::tr("入力")); }
QByteArray chatPrompt() { return text(Notices::tr("メッセージの入力")); }

}  // namespace notices
