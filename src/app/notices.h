#pragma once
// The window's texts for what the game and the link report: status panel
// texts, box texts and captions, the reasons a role could not be taken up.
// All CP932 bytes.
#include <QByteArray>

#include <cstdint>

#include "link/protocol.h"

namespace notices {

// The box captions: most boxes have a full-width space in theirs; the
// send-failure box and a few others have none.
QByteArray confirm();
QByteArray confirmPlain();

QByteArray started();                               // 開始
QByteArray yourTurn(const QByteArray& name);        // …さんの番です。
// The opponent's turn, as the own turn is shown; without a name, 相手の番です。
QByteArray opponentsTurn(const QByteArray& name);
// The listening parent with no child: the port it waits on.
QByteArray waiting(int port);
QByteArray winner(const QByteArray& name);          // …さんの勝ち
QByteArray winnerSpaced(const QByteArray& name);    // … さんの勝ち (status panel)
QByteArray drawStatus();                            // 引き分け
QByteArray drawBox();                               // 　引き分け　
QByteArray notYourTurn();
QByteArray cellUsed();
QByteArray nameRequired();
QByteArray notConnected();                          // 接続されてません
QByteArray connectedWith(const QByteArray& name);  // …さんと接続
// The other side's connection ended in the middle of a game.
QByteArray opponentLeft(const QByteArray& name);

// Status panel 1.
QByteArray linkConnected();  // 接続
QByteArray linkClosed();     // 切断
QByteArray linkLookingUp();  // 検索中

QByteArray lineError();  // 回線エラー
// The box for a connection's error of a kind.
QByteArray errorText(protocol::ErrorKind kind);
// The line after a refused connection's error text: what to check.
QByteArray connectErrorHint();
// Why a role could not be taken up, and what to do about it.
QByteArray activationError(protocol::ActivationFailure failure, int32_t port,
                           const QByteArray& address = QByteArray());
// A computer's name the resolver does not know.
QByteArray hostNotFound(const QByteArray& name);
// The parent has no descriptor left for a new connection.
QByteArray acceptPaused();

// The chat command's input box.
QByteArray chatCaption();
QByteArray chatPrompt();

}  // namespace notices
