<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>InviteDialog</name>
    <message>
        <source>ブラウザで招待</source>
        <translation>Invite a Browser Guest</translation>
    </message>
    <message>
        <source>ゲストのブラウザでこのアドレスを開いてください。
スマートフォンはQRコードを読み取ってください。</source>
        <translation>Open this address in the guest's web browser.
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
</context>
</TS>
