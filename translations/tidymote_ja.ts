<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>AppDelegate</name>
    <message>
        <source>GNOME can&apos;t lock the keyboard alone</source>
        <translation>GNOME ではキーボードだけをロックできません</translation>
    </message>
    <message>
        <source>Lock Keyboard and Trackpad</source>
        <translation>キーボードとタッチパッドをロック</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>GNOME asks once whether Tidymote may block keys and shortcuts. Allow it in the dialog, or turn it on in Settings &gt; Apps &gt; Tidymote, and Tidymote will lock as soon as you do.</source>
        <translation>GNOME は Tidymote がキーとショートカットをブロックしてよいか一度だけ確認します。ダイアログで許可するか、「設定 &gt; アプリケーション &gt; Tidymote」でオンにすると、すぐにロックします。</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t let apps block keys and clicks. Log in to an X11 session, KDE Plasma or sway, and Tidymote will lock there.</source>
        <translation>このデスクトップでは、アプリがキーやクリックをブロックできません。X11 セッション、KDE Plasma、sway のいずれかにログインすると、そこでロックできます。</translation>
    </message>
    <message>
        <source>Linux only lets an app block keys and clicks in an X11 session. Choose an X11 (Xorg) session when you log in, and Tidymote will lock there.</source>
        <translation>Linux では、アプリがキーやクリックをブロックできるのは X11 セッションだけです。ログイン時に X11 (Xorg) セッションを選ぶと、そこでロックできます。</translation>
    </message>
    <message>
        <source>Tidymote needs input access</source>
        <translation>Tidymote には入力へのアクセスが必要です</translation>
    </message>
    <message>
        <source>Locked. Use the card on screen to unlock.</source>
        <translation>ロック中です。画面上のカードでロックを解除してください。</translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation>%1 にアップデート…</translation>
    </message>
    <message>
        <source>Allow Input Access…</source>
        <translation>入力へのアクセスを許可…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>設定…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>アップデートを確認…</translation>
    </message>
    <message>
        <source>Quit Tidymote</source>
        <translation>Tidymote を終了</translation>
    </message>
    <message>
        <source>Without its GNOME Shell extension, Tidymote can lock the keyboard only together with the trackpad and mouse. Unlock stays on screen for you to press and hold.</source>
        <translation>専用の GNOME Shell 拡張機能がない場合、Tidymote はキーボードをタッチパッドやマウスと一緒にしかロックできません。「ロック解除」は画面に表示されたままなので、長押ししてください。</translation>
    </message>
    <message>
        <source>Show &amp;How</source>
        <translation>方法を見る(&amp;H)</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Locks the keyboard, the keyboard and pointer, or the whole screen for a few minutes, so you can wipe them clean.</source>
        <translation>キーボード、キーボードとポインター、または画面全体を数分間ロックし、その間に拭き掃除ができるようにします。</translation>
    </message>
    <message>
        <source>A tidymote: link to open, such as tidymote://lock/screen.</source>
        <translation>開く tidymote: リンク（例: tidymote://lock/screen）。</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>このヘルプを表示して終了します。</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>バージョンを表示して終了します。</translation>
    </message>
    <message>
        <source>Start without the opening lock.</source>
        <translation>開いたときのロックをせずに起動します。</translation>
    </message>
</context>
<context>
    <name>FeedFetcher</name>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>アップデート情報が %1 KiB を超えています。</translation>
    </message>
    <message>
        <source>The update server answered with an error (HTTP %1).</source>
        <translation>アップデートサーバーがエラーを返しました (HTTP %1)。</translation>
    </message>
    <message>
        <source>The update server could not be reached: %1.</source>
        <translation>アップデートサーバーに接続できませんでした: %1。</translation>
    </message>
    <message>
        <source>The update server gave an unexpected answer (HTTP %1).</source>
        <translation>アップデートサーバーから予期しない応答がありました (HTTP %1)。</translation>
    </message>
    <message>
        <source>The update check stopped unexpectedly.</source>
        <translation>アップデートの確認が予期せず止まりました。</translation>
    </message>
    <message>
        <source>The update check could not be started.</source>
        <translation>アップデートの確認を開始できませんでした。</translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n 秒</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n milliseconds</source>
        <translation>
            <numerusform>%n ミリ秒</numerusform>
        </translation>
    </message>
    <message>
        <source>The update server did not answer within %1.</source>
        <translation>アップデートサーバーが %1 以内に応答しませんでした。</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Opening Tidymote</source>
        <translation>Tidymote を開いたとき</translation>
    </message>
    <message>
        <source>What happens when you open Tidymote from your apps menu or launcher. The tray icon offers every kind of lock whatever this is set to.</source>
        <translation>アプリメニューやランチャーから Tidymote を開いたときの動作です。この設定にかかわらず、トレイアイコンからはすべての種類のロックを選べます。</translation>
    </message>
    <message>
        <source>Unlock by itself after</source>
        <translation>自動でロック解除するまで</translation>
    </message>
    <message>
        <source>Every lock ends by itself after this long, so you are never stuck. Add a minute on the lock card if you need longer.</source>
        <translation>どのロックもこの時間が過ぎると自動で終わるので、操作できなくなることはありません。もっと時間が必要なら、ロックカードで 1 分延長できます。</translation>
    </message>
    <message>
        <source>Input access</source>
        <translation>入力へのアクセス</translation>
    </message>
    <message>
        <source>Tidymote blocks keys and clicks only while a lock runs, through your desktop&apos;s own controls. It uses this access for nothing else and never records what you type.</source>
        <translation>Tidymote がキーやクリックをブロックするのはロック中だけで、デスクトップ自身の仕組みを使います。このアクセスをほかの目的には使わず、入力した内容を記録することもありません。</translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation>許可済み</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>アップデートを自動で確認</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>バージョン %1</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>アップデートを確認…</translation>
    </message>
    <message>
        <source>GNOME Shell extension</source>
        <translation>GNOME Shell 拡張機能</translation>
    </message>
    <message>
        <source>On GNOME, Tidymote locks the keyboard alone through a GNOME Shell extension of its own, which leaves the trackpad and mouse free for your other apps. Without it, the keyboard locks only together with the trackpad.</source>
        <translation>GNOME では、Tidymote は専用の GNOME Shell 拡張機能を通じてキーボードだけをロックし、タッチパッドとマウスはほかのアプリで使えるままにします。拡張機能がない場合、キーボードはタッチパッドと一緒にしかロックされません。</translation>
    </message>
    <message>
        <source>On</source>
        <translation>オン</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>オフ</translation>
    </message>
    <message>
        <source>Not loaded</source>
        <translation>未読み込み</translation>
    </message>
    <message>
        <source>Tidymote couldn&apos;t save this setting</source>
        <translation>Tidymote はこの設定を保存できませんでした</translation>
    </message>
    <message>
        <source>%1. The setting stays as it was.</source>
        <translation>%1。設定は元のままです。</translation>
    </message>
</context>
<context>
    <name>InfoButton</name>
    <message>
        <source>More about this setting</source>
        <translation>この設定について</translation>
    </message>
</context>
<context>
    <name>LockCard</name>
    <message>
        <source>Unlock</source>
        <translation>ロック解除</translation>
    </message>
    <message>
        <source>Add a minute</source>
        <translation>1 分延長</translation>
    </message>
    <message>
        <source>Hold to unlock</source>
        <translation>長押しでロック解除</translation>
    </message>
    <message numerus="yes">
        <source>%n key presses caught</source>
        <translation>
            <numerusform>%n 回のキー入力を遮断</numerusform>
        </translation>
    </message>
    <message>
        <source>%1. %2</source>
        <translation>%1。%2</translation>
    </message>
</context>
<context>
    <name>LockController</name>
    <message>
        <source>Another app is holding the keyboard. Close its menu or dialog, then try again.</source>
        <translation>別のアプリがキーボードを使用中です。そのアプリのメニューやダイアログを閉じてから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Another app is holding the trackpad and mouse. Close its menu, then try again.</source>
        <translation>別のアプリがタッチパッドとマウスを使用中です。そのアプリのメニューを閉じてから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>This desktop can lock the keyboard only together with the trackpad.</source>
        <translation>このデスクトップでは、キーボードはタッチパッドと一緒にしかロックできません。</translation>
    </message>
    <message>
        <source>Your desktop did not let Tidymote hold the keyboard.</source>
        <translation>デスクトップが Tidymote にキーボードを渡しませんでした。</translation>
    </message>
    <message>
        <source>Another app holds the keyboard: nothing changed.</source>
        <translation>キーボードは別のアプリが使用中です。</translation>
    </message>
    <message>
        <source>Another app holds the trackpad: it stays free.</source>
        <translation>タッチパッドは別のアプリが使用中です。</translation>
    </message>
    <message>
        <source>This desktop can&apos;t lock the keyboard alone.</source>
        <translation>このデスクトップではキーボードだけをロックできません。</translation>
    </message>
    <message>
        <source>That lock can&apos;t start here: nothing changed.</source>
        <translation>ここではそのロックを開始できません。変更はありません。</translation>
    </message>
    <message>
        <source>Keys are no longer blocked</source>
        <translation>キーのブロックが解除されました</translation>
    </message>
    <message>
        <source>Your desktop took the keyboard back, so the lock has ended.</source>
        <translation>デスクトップがキーボードを取り戻したため、ロックは終了しました。</translation>
    </message>
    <message>
        <source>Nothing is locked</source>
        <translation>何もロックされていません</translation>
    </message>
</context>
<context>
    <name>LockMode</name>
    <message>
        <source>Lock keyboard</source>
        <translation>キーボードをロック</translation>
    </message>
    <message>
        <source>Keyboard locked</source>
        <translation>キーボードをロック中</translation>
    </message>
    <message>
        <source>Click Unlock when you&apos;re done.</source>
        <translation>終わったら「ロック解除」をクリックしてください。</translation>
    </message>
    <message>
        <source>Lock keyboard and trackpad</source>
        <translation>キーボードとタッチパッドをロック</translation>
    </message>
    <message>
        <source>Keyboard and trackpad locked</source>
        <translation>キーボードとタッチパッドをロック中</translation>
    </message>
    <message>
        <source>Press and hold Unlock to finish early.</source>
        <translation>早めに終えるには「ロック解除」を長押ししてください。</translation>
    </message>
    <message>
        <source>Clean screen</source>
        <translation>画面を掃除</translation>
    </message>
    <message>
        <source>Screen cleaning</source>
        <translation>画面を掃除中</translation>
    </message>
</context>
<context>
    <name>LockNotice</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Tidymote: %1</source>
        <translation>Tidymote: %1</translation>
    </message>
</context>
<context>
    <name>LockSession</name>
    <message>
        <source>Unlocks by itself in %1</source>
        <translation>あと %1 で自動的にロック解除</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation>
            <numerusform>%n 分</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n 秒</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>Main</source>
        <translation>メイン</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>%1 を終了</translation>
    </message>
    <message>
        <source>File</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>ウィンドウを閉じる</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>やり直す</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>切り取り</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>貼り付け</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべて選択</translation>
    </message>
</context>
<context>
    <name>PermissionModel</name>
    <message>
        <source>Open System Settings</source>
        <translation>設定を開く</translation>
    </message>
    <message>
        <source>Show How</source>
        <translation>方法を見る</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is on: the keyboard locks alone.</source>
        <translation>Tidymote の GNOME Shell 拡張機能はオンです。キーボードだけをロックできます。</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is off: the keyboard locks only with the trackpad.</source>
        <translation>Tidymote の GNOME Shell 拡張機能はオフです。キーボードはタッチパッドと一緒にしかロックできません。</translation>
    </message>
    <message>
        <source>GNOME Shell has not loaded Tidymote&apos;s extension: the keyboard locks only with the trackpad.</source>
        <translation>GNOME Shell は Tidymote の拡張機能を読み込んでいません。キーボードはタッチパッドと一緒にしかロックできません。</translation>
    </message>
</context>
<context>
    <name>SettingsTabs</name>
    <message>
        <source>General</source>
        <translation>一般</translation>
    </message>
</context>
<context>
    <name>StandardUpdaterDialogs</name>
    <message>
        <source>Software Update</source>
        <translation>ソフトウェアアップデート</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>アップデートを確認しています…</translation>
    </message>
    <message>
        <source>Looking for a newer version of %1.</source>
        <translation>%1 の新しいバージョンを探しています。</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>最新の状態です</translation>
    </message>
    <message>
        <source>%1 %2 is currently the newest version available.</source>
        <translation>%1 %2 が現在入手できる最新バージョンです。</translation>
    </message>
    <message>
        <source>%1 %2 is available; you have %3. Would you like to open its download page?</source>
        <translation>%1 %2 が利用可能です (現在のバージョンは %3)。ダウンロードページを開きますか?</translation>
    </message>
    <message>
        <source>A new version of %1 is available</source>
        <translation>%1 の新しいバージョンがあります</translation>
    </message>
    <message>
        <source>Download…</source>
        <translation>ダウンロード…</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>このバージョンをスキップ</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>後で通知</translation>
    </message>
    <message>
        <source>%1 could not check for updates</source>
        <translation>%1 はアップデートを確認できませんでした</translation>
    </message>
</context>
<context>
    <name>StepBadge</name>
    <message>
        <source>Step %1, done</source>
        <translation>ステップ %1、完了</translation>
    </message>
    <message>
        <source>Step %1</source>
        <translation>ステップ %1</translation>
    </message>
</context>
<context>
    <name>UpdateFeed</name>
    <message>
        <source>The update information could not be read: %1.</source>
        <translation>アップデート情報を読み取れませんでした: %1。</translation>
    </message>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>アップデート情報が %1 KiB を超えています。</translation>
    </message>
    <message>
        <source>it is not valid JSON (%1 at byte %2)</source>
        <translation>有効な JSON ではありません (%2 バイト目で %1)</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>JSON オブジェクトではありません</translation>
    </message>
    <message>
        <source>the version %1 is not a version number</source>
        <translation>バージョン %1 はバージョン番号ではありません</translation>
    </message>
    <message>
        <source>it names no version</source>
        <translation>バージョンが記載されていません</translation>
    </message>
    <message>
        <source>it names no valid build number</source>
        <translation>有効なビルド番号が記載されていません</translation>
    </message>
    <message>
        <source>it names no release page</source>
        <translation>リリースページが記載されていません</translation>
    </message>
    <message>
        <source>The release page %1 is not a secure (HTTPS) address, so Tidymote will not open it.</source>
        <translation>リリースページ %1 は安全な (HTTPS) アドレスではないため、Tidymote は開きません。</translation>
    </message>
    <message>
        <source>its notes are not text</source>
        <translation>リリースノートがテキストではありません</translation>
    </message>
    <message>
        <source>The update feed address %1 is not a valid web address.</source>
        <translation>アップデートの取得先 %1 は有効な Web アドレスではありません。</translation>
    </message>
    <message>
        <source>The update feed address %1 is not secure: Tidymote checks for updates over HTTPS only.</source>
        <translation>アップデートの取得先 %1 は安全ではありません。Tidymote は HTTPS でのみアップデートを確認します。</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>No update feed address is configured.</source>
        <translation>アップデートの取得先が設定されていません。</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>Welcome to Tidymote</source>
        <translation>Tidymote へようこそ</translation>
    </message>
    <message>
        <source>Lock the keyboard, the trackpad or the whole screen while you wipe them, then unlock with a click or a press and hold.</source>
        <translation>拭いている間、キーボード、タッチパッド、または画面全体をロックし、終わったらクリックか長押しでロックを解除します。</translation>
    </message>
    <message>
        <source>Allow input access</source>
        <translation>入力へのアクセスを許可</translation>
    </message>
    <message>
        <source>Your desktop decides whether an app may block keys and clicks. Tidymote never records what you type.</source>
        <translation>アプリがキーやクリックをブロックしてよいかは、デスクトップが決めます。Tidymote は入力した内容を記録しません。</translation>
    </message>
    <message>
        <source>Try a lock</source>
        <translation>ロックを試す</translation>
    </message>
    <message>
        <source>Each lock ends by itself after a couple of minutes, so you are never stuck.</source>
        <translation>どのロックも数分で自動的に終わるので、操作できなくなることはありません。</translation>
    </message>
    <message>
        <source>Tidymote lives in the system tray. Click its keyboard icon any time for every kind of lock and for Settings.</source>
        <translation>Tidymote はシステムトレイにあります。キーボードのアイコンをクリックすれば、いつでもすべてのロックと設定を使えます。</translation>
    </message>
    <message>
        <source>This desktop has no system tray: right-click Tidymote in your apps overview for every kind of lock and for Settings, or open tidymote://settings.</source>
        <translation>このデスクトップにはシステムトレイがありません。アプリ一覧で Tidymote を右クリックするとすべてのロックと設定を使えます。tidymote://settings を開いても設定を表示できます。</translation>
    </message>
</context>
</TS>
