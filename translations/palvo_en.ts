<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>FindParentDialog</name>
    <message>
        <source>親を探す</source>
        <translation>Find a Parent</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>コンピュータ</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>ポート</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>接続(&amp;C)</source>
        <translation>&amp;Connect</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>LAN の親を探しています…</source>
        <translation>Looking for parents on the LAN...</translation>
    </message>
    <message>
        <source>LAN に親はまだ見つかりません。親が 親になる を選ぶと、ここに出ます。</source>
        <translation>No parent found on the LAN yet. A parent shows here once its player chooses Be Parent.</translation>
    </message>
    <message>
        <source>親を選んで 接続 を押してください（ダブルクリックでも接続します）。</source>
        <translation>Choose a parent and press Connect (or double-click it).</translation>
    </message>
    <message>
        <source>D-Bus のシステムバスがありません</source>
        <translation>there is no D-Bus system bus</translation>
    </message>
    <message>
        <source>Avahi が動いていません</source>
        <translation>the Avahi daemon is not running</translation>
    </message>
    <message>
        <source>Avahi が止まりました</source>
        <translation>the Avahi daemon stopped</translation>
    </message>
    <message>
        <source>Avahi が探せませんでした</source>
        <translation>Avahi could not search</translation>
    </message>
    <message>
        <source>この計算機では LAN の親を探せません（%1）。
アドレスで接続してください: 親の側で 通信 → 接続先を表示 を選ぶと、アドレスとポートが出ます。それを 設定 → 入力 に入れて、子になる を選びます。</source>
        <translation>Parents on the LAN cannot be found from this computer (%1).
Connect by address instead: on the parent&apos;s side, Connection &gt; Show Where to Connect gives its addresses and port. Enter them in Settings &gt; Edit, then choose Be Child.</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>%1 に書き込めません</source>
        <translation>%1 cannot be written</translation>
    </message>
</context>
<context>
    <name>InviteDialog</name>
    <message>
        <source>ブラウザで招待</source>
        <translation>Invite a Browser Guest</translation>
    </message>
    <message>
        <source>ゲストのブラウザでこのアドレスを開いてください。
スマートフォンはQRコードを読み取ってください。</source>
        <translation>Open this address in the guest&apos;s web browser.
On a phone, scan the QR code.</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>QtMessageBoxes</name>
    <message>
        <source>名前、アドレス、ポート番号の変更が保存されていません。</source>
        <translation>Your changes to the name, address or port have not been saved.</translation>
    </message>
    <message>
        <source>終了する前に保存しますか?</source>
        <translation>Save them before quitting?</translation>
    </message>
    <message>
        <source>保存する(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>保存しない(&amp;N)</source>
        <translation>Do&amp;n&apos;t Save</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>RulesWindow</name>
    <message>
        <source>遊び方</source>
        <translation>How to Play</translation>
    </message>
    <message>
        <source>自分が選んだ数字</source>
        <translation>Your picks</translation>
    </message>
    <message>
        <source>相手が選んだ数字</source>
        <translation>Your opponent&apos;s picks</translation>
    </message>
    <message>
        <source>そろった列（勝ち）</source>
        <translation>A full line (a win)</translation>
    </message>
    <message>
        <source>二人がそれぞれ、1 から 25 の数字を 5×5 に並べたカードを持ちます。</source>
        <translation>Each player has a card of the numbers 1 to 25 in five rows of five.</translation>
    </message>
    <message>
        <source>自分の番に、自分のカードの白い数字をダブルクリックして選びます（矢印キーで枠を動かし、Enter でも選べます）。選んだ数字は、自分のカードでは赤に、相手のカードでは青になります。</source>
        <translation>On your turn, double-click a white number on your card (or move the frame with the arrow keys and press Enter). The number you pick turns red on your card and blue on your opponent&apos;s.</translation>
    </message>
    <message>
        <source>赤は自分のカードの列をふさぎ、青は列を埋めます。自分のカードの縦・横・斜めのどれか一列が青でそろうと、&lt;b&gt;自分の勝ち&lt;/b&gt;です。自分で選んだ数字は相手を助けます。</source>
        <translation>Red blocks lines of your card; blue fills them. When a row, a column or a diagonal of your card is all blue, &lt;b&gt;you win&lt;/b&gt;: each number you pick helps your opponent.</translation>
    </message>
    <message>
        <source>自分のカードに、青が 4 つで残り 1 つの列ができると、相手に「Palvo !!」と伝わります。あと 1 つで勝ちという合図です。</source>
        <translation>When a line of your card has four blue numbers and one white, your opponent is told &quot;Palvo !!&quot;: you need one more.</translation>
    </message>
    <message>
        <source>子（子になる(先行)）が各ゲームを 開始 で始め、先に選びます。親（親になる(後攻)）は後に選びます。</source>
        <translation>The child (the player who connects) starts each game and picks first; the parent (the player who listens) picks second.</translation>
    </message>
    <message>
        <source>25 の数字をすべて選んでも一列がそろわなければ、引き分けです。</source>
        <translation>When all 25 numbers are picked without a full line, the game is drawn.</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TAboutForm</name>
    <message>
        <source>Palvo はフリーソフトウェアです。GNU 一般公衆利用許諾書（GPL）バージョン 3 以降のもとで、改変・再配布できます。無保証です。</source>
        <translation>Palvo is free software: you may change and share it under the GNU General Public License, version 3 or later. There is no warranty.</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About Palvo</translation>
    </message>
    <message>
        <source>LAN上の二人で遊ぶ数字カードゲーム</source>
        <translation>A number-card game for two on a LAN</translation>
    </message>
    <message>
        <source>&#x3000;LAN対応 対戦型</source>
        <translation> Two players over a LAN</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>遊び方(&amp;R)</source>
        <translation>How to &amp;Play</translation>
    </message>
    <message>
        <source>設定を保存しました</source>
        <translation>Settings saved</translation>
    </message>
    <message>
        <source>ブラウザで招待(&amp;B)</source>
        <translation>Invite a &amp;Browser Guest</translation>
    </message>
    <message>
        <source>palvo-web が見つからないため、ブラウザで招待できません。
palvo と同じフォルダーか PATH に palvo-web を入れて下さい。
親として子の接続を待ち続けます。</source>
        <translation>palvo-web was not found, so no browser guest can be invited.
Put palvo-web in the folder of palvo or on the PATH.
The window stays the parent and still waits for a child.</translation>
    </message>
    <message>
        <source>palvo-web が動かないため、ブラウザで招待できません。
親として子の接続を待ち続けます。</source>
        <translation>palvo-web did not run, so no browser guest can be invited.
The window stays the parent and still waits for a child.</translation>
    </message>
    <message>
        <source>操作(&amp;O)</source>
        <translation>&amp;Game</translation>
    </message>
    <message>
        <source>開始(&amp;S)</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>通信(&amp;C)</source>
        <translation>&amp;Connection</translation>
    </message>
    <message>
        <source>親になる(後攻)(&amp;S)</source>
        <translation>Be &amp;Parent (moves second)</translation>
    </message>
    <message>
        <source>子になる(先行)(&amp;C)</source>
        <translation>Be &amp;Child (moves first)</translation>
    </message>
    <message>
        <source>コンピュータと対戦(&amp;P)</source>
        <translation>Play the Comp&amp;uter</translation>
    </message>
    <message>
        <source>メッセージ(&amp;M)</source>
        <translation>&amp;Message</translation>
    </message>
    <message>
        <source>接続先を表示(&amp;W)</source>
        <translation>Show &amp;Where to Connect</translation>
    </message>
    <message>
        <source>親を探す(&amp;F)</source>
        <translation>&amp;Find a Parent</translation>
    </message>
    <message>
        <source>設定(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>読み込み(&amp;R)</source>
        <translation>&amp;Reload</translation>
    </message>
    <message>
        <source>入力(&amp;I)...</source>
        <translation>&amp;Edit...</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>表示大(&amp;L)</source>
        <translation>&amp;Large Display</translation>
    </message>
    <message>
        <source>コンピュータの強さ(&amp;L)</source>
        <translation>Computer &amp;Level</translation>
    </message>
    <message>
        <source>かんたん(&amp;E)</source>
        <translation>&amp;Easy</translation>
    </message>
    <message>
        <source>ふつう(&amp;N)</source>
        <translation>&amp;Normal</translation>
    </message>
    <message>
        <source>自分</source>
        <translation>You</translation>
    </message>
    <message>
        <source>相手</source>
        <translation>Opponent</translation>
    </message>
    <message>
        <source>自分の勝ち数</source>
        <translation>Games you have won</translation>
    </message>
    <message>
        <source>相手の勝ち数</source>
        <translation>Games your opponent has won</translation>
    </message>
    <message>
        <source>切断(&amp;D)</source>
        <translation>&amp;Disconnect</translation>
    </message>
</context>
<context>
    <name>TSetupForm</name>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>名&#x3000;&#x3000;前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>アドレス</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>ﾎﾟｰﾄ番号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>名前に使えない文字が含まれています</source>
        <translation>The name holds a character that cannot be used</translation>
    </message>
    <message>
        <source>アドレスに使えない文字が含まれています</source>
        <translation>The address holds a character that cannot be used</translation>
    </message>
    <message>
        <source>&apos;%1&apos; は整数ではありません</source>
        <translation>&apos;%1&apos; is not a whole number</translation>
    </message>
</context>
<context>
    <name>WhereToConnect</name>
    <message>
        <source>    (見つかりません)
</source>
        <translation>    (none found)
</translation>
    </message>
    <message>
        <source>子の側では 設定 → 入力 で、
次のアドレスのどれかとポートを
入力してください。

アドレス:
%1
ポート: %2</source>
        <translation>On the child&apos;s side, enter one of
these addresses and the port
in Settings &gt; Edit.

Addresses:
%1
Port: %2</translation>
    </message>
    <message>
        <source>接続先</source>
        <translation>Where to Connect</translation>
    </message>
</context>
<context>
    <name>notices</name>
    <message>
        <source>確&#x3000;認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>%1さんの番です。</source>
        <translation>%1&apos;s turn.</translation>
    </message>
    <message>
        <source>%1さんの勝ち</source>
        <translation>%1 wins</translation>
    </message>
    <message>
        <source>%1 さんの勝ち</source>
        <translation>%1 wins</translation>
    </message>
    <message>
        <source>引き分け</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>&#x3000;引き分け&#x3000;</source>
        <translation>A draw</translation>
    </message>
    <message>
        <source>&#x3000;あなたの手番ではありません。&#x3000;</source>
        <translation>It is not your turn.</translation>
    </message>
    <message>
        <source>&#x3000;すでに使用済み&#x3000;別の場所を選択して下さい。&#x3000;</source>
        <translation>That number is already used. Choose another one.</translation>
    </message>
    <message>
        <source>&#x3000;名前の入力をして下さい。&#x3000;</source>
        <translation>Please enter your name.</translation>
    </message>
    <message>
        <source>接続されてません</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>%1さんと接続</source>
        <translation>Connected with %1</translation>
    </message>
    <message>
        <source>接続</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>切断</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>検索中</source>
        <translation>Finding</translation>
    </message>
    <message>
        <source>回線エラー</source>
        <translation>Line error</translation>
    </message>
    <message>
        <source>送信エラー</source>
        <translation>Send error</translation>
    </message>
    <message>
        <source>受信エラー</source>
        <translation>Receive error</translation>
    </message>
    <message>
        <source>接続エラー</source>
        <translation>Connection error</translation>
    </message>
    <message>
        <source>切断エラー</source>
        <translation>Disconnection error</translation>
    </message>
    <message>
        <source>ポート番号 %1 は使えません。
「設定」→「入力」で 1 から 65535 までのポート番号を設定して下さい</source>
        <translation>Port number %1 cannot be used.
Set a port number from 1 to 65535 in Settings &gt; Edit</translation>
    </message>
    <message>
        <source>ポート %1 は他のプログラムが使用中のため、親になれません。
「設定」→「入力」で別のポート番号を設定するか、そのプログラムを終了して下さい</source>
        <translation>Port %1 is in use by another program, so Palvo cannot be the parent.
Set another port number in Settings &gt; Edit, or quit that program</translation>
    </message>
    <message>
        <source>ポート %1 を開く権限がないため、親になれません。1024 より小さいポート番号を使うには管理者の権限が必要です。
「設定」→「入力」で 1024 以上のポート番号を設定して下さい（相手も同じ番号にします）</source>
        <translation>Palvo may not open port %1, so it cannot be the parent. Port numbers below 1024 need administrator rights.
Set a port number of 1024 or above in Settings &gt; Edit (the opponent sets the same one)</translation>
    </message>
    <message>
        <source>ポート %1 で待ち受けを始められず、親になれません。
「設定」→「入力」で別のポート番号を設定して下さい</source>
        <translation>Palvo could not start listening on port %1, so it cannot be the parent.
Set another port number in Settings &gt; Edit</translation>
    </message>
    <message>
        <source>接続先のアドレスが設定されていないため、子になれません。
「設定」→「入力」で親のアドレスを 127.0.0.1 のような形で設定して下さい</source>
        <translation>No address to connect to is set, so Palvo cannot be the child.
Set the parent&apos;s address in Settings &gt; Edit, in a form such as 127.0.0.1</translation>
    </message>
    <message>
        <source>接続先のアドレス「%1」は IPv4 アドレスではないため、子になれません。
「設定」→「入力」で親のアドレスを 127.0.0.1 のような数字 4 つの形か、コンピュータの名前で設定して下さい</source>
        <translation>The address &quot;%1&quot; is not an IPv4 address, so Palvo cannot be the child.
Set the parent&apos;s address in Settings &gt; Edit as four numbers such as 127.0.0.1, or as the computer&apos;s name</translation>
    </message>
    <message>
        <source>接続先「%1」が見つからないため、接続できません。
「設定」→「入力」で親のコンピュータの名前かアドレスを確かめて下さい</source>
        <translation>&quot;%1&quot; cannot be found, so Palvo cannot connect.
Check the parent computer&apos;s name or address in Settings &gt; Edit</translation>
    </message>
    <message>
        <source>新しい接続を受け付けられません（同時に開ける接続の数が上限に達しました）。接続が閉じられると、受け付けを再開します</source>
        <translation>No new connection can be accepted (as many connections are open as the system allows). Palvo accepts again once a connection closes</translation>
    </message>
    <message>
        <source>入力</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>メッセージの入力</source>
        <translation>Type a message</translation>
    </message>
    <message>
        <source>相手の番です。</source>
        <translation>Your opponent&apos;s turn.</translation>
    </message>
    <message>
        <source>待受ポート %1</source>
        <translation>Waiting: %1</translation>
    </message>
    <message>
        <source>対戦の途中で%1さんとの接続が切れました</source>
        <translation>%1 left in the middle of the game.</translation>
    </message>
    <message>
        <source>親が待ち受けているか、アドレスとポート番号が親と同じか確かめて下さい</source>
        <translation>Check that the parent is waiting, and that you use its address and port.</translation>
    </message>
</context>
</TS>
