<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AppDelegate</name>
    <message>
        <source>GNOME can&apos;t lock the keyboard alone</source>
        <translation>GNOME 无法单独锁定键盘</translation>
    </message>
    <message>
        <source>Lock Keyboard and Trackpad</source>
        <translation>锁定键盘和触控板</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>GNOME asks once whether Tidymote may block keys and shortcuts. Allow it in the dialog, or turn it on in Settings &gt; Apps &gt; Tidymote, and Tidymote will lock as soon as you do.</source>
        <translation>GNOME 会询问一次是否允许 Tidymote 屏蔽按键和快捷键。在对话框中允许，或在“设置 &gt; 应用程序 &gt; Tidymote”中开启，Tidymote 随即就会锁定。</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t let apps block keys and clicks. Log in to an X11 session, KDE Plasma or sway, and Tidymote will lock there.</source>
        <translation>此桌面不允许应用屏蔽按键和点击。请登录 X11 会话、KDE Plasma 或 sway，Tidymote 就能在那里锁定。</translation>
    </message>
    <message>
        <source>Linux only lets an app block keys and clicks in an X11 session. Choose an X11 (Xorg) session when you log in, and Tidymote will lock there.</source>
        <translation>Linux 只允许应用在 X11 会话中屏蔽按键和点击。请在登录时选择 X11 (Xorg) 会话，Tidymote 就能在那里锁定。</translation>
    </message>
    <message>
        <source>Tidymote needs input access</source>
        <translation>Tidymote 需要输入访问权限</translation>
    </message>
    <message>
        <source>Locked. Use the card on screen to unlock.</source>
        <translation>已锁定。请使用屏幕上的卡片解锁。</translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation>更新到 %1…</translation>
    </message>
    <message>
        <source>Allow Input Access…</source>
        <translation>允许输入访问…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>设置…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>检查更新…</translation>
    </message>
    <message>
        <source>Quit Tidymote</source>
        <translation>退出 Tidymote</translation>
    </message>
    <message>
        <source>Without its GNOME Shell extension, Tidymote can lock the keyboard only together with the trackpad and mouse. Unlock stays on screen for you to press and hold.</source>
        <translation>没有其自带的 GNOME Shell 扩展时，Tidymote 只能将键盘与触控板和鼠标一起锁定。“解锁”按钮会留在屏幕上，长按即可解锁。</translation>
    </message>
    <message>
        <source>Show &amp;How</source>
        <translation>查看方法(&amp;H)</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Locks the keyboard, the keyboard and pointer, or the whole screen for a few minutes, so you can wipe them clean.</source>
        <translation>将键盘、键盘和指针或整个屏幕锁定几分钟，方便您擦拭清洁。</translation>
    </message>
    <message>
        <source>A tidymote: link to open, such as tidymote://lock/screen.</source>
        <translation>要打开的 tidymote: 链接，例如 tidymote://lock/screen。</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>显示此帮助并退出。</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>显示版本并退出。</translation>
    </message>
    <message>
        <source>Start without the opening lock.</source>
        <translation>启动但不执行打开时的锁定。</translation>
    </message>
</context>
<context>
    <name>FeedFetcher</name>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>更新信息超过了 %1 KiB。</translation>
    </message>
    <message>
        <source>The update server answered with an error (HTTP %1).</source>
        <translation>更新服务器返回了错误 (HTTP %1)。</translation>
    </message>
    <message>
        <source>The update server could not be reached: %1.</source>
        <translation>无法连接更新服务器：%1。</translation>
    </message>
    <message>
        <source>The update server gave an unexpected answer (HTTP %1).</source>
        <translation>更新服务器返回了意外的响应 (HTTP %1)。</translation>
    </message>
    <message>
        <source>The update check stopped unexpectedly.</source>
        <translation>检查更新意外中止。</translation>
    </message>
    <message>
        <source>The update check could not be started.</source>
        <translation>无法开始检查更新。</translation>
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
            <numerusform>%n 毫秒</numerusform>
        </translation>
    </message>
    <message>
        <source>The update server did not answer within %1.</source>
        <translation>更新服务器在 %1 内没有响应。</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Opening Tidymote</source>
        <translation>打开 Tidymote 时</translation>
    </message>
    <message>
        <source>What happens when you open Tidymote from your apps menu or launcher. The tray icon offers every kind of lock whatever this is set to.</source>
        <translation>从应用菜单或启动器打开 Tidymote 时的操作。无论这里如何设置，托盘图标都提供所有类型的锁定。</translation>
    </message>
    <message>
        <source>Unlock by itself after</source>
        <translation>自动解锁时间</translation>
    </message>
    <message>
        <source>Every lock ends by itself after this long, so you are never stuck. Add a minute on the lock card if you need longer.</source>
        <translation>每次锁定都会在这段时间后自动结束，您不会被困住。如需更长时间，可在锁定卡片上加一分钟。</translation>
    </message>
    <message>
        <source>Input access</source>
        <translation>输入访问</translation>
    </message>
    <message>
        <source>Tidymote blocks keys and clicks only while a lock runs, through your desktop&apos;s own controls. It uses this access for nothing else and never records what you type.</source>
        <translation>Tidymote 只在锁定期间通过桌面自身的机制屏蔽按键和点击。它不会将此权限用于其他用途，也从不记录您输入的内容。</translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation>已允许</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>自动检查更新</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>检查更新…</translation>
    </message>
    <message>
        <source>GNOME Shell extension</source>
        <translation>GNOME Shell 扩展</translation>
    </message>
    <message>
        <source>On GNOME, Tidymote locks the keyboard alone through a GNOME Shell extension of its own, which leaves the trackpad and mouse free for your other apps. Without it, the keyboard locks only together with the trackpad.</source>
        <translation>在 GNOME 上，Tidymote 通过其自带的 GNOME Shell 扩展单独锁定键盘，触控板和鼠标仍可供其他应用使用。没有该扩展时，键盘只能与触控板一起锁定。</translation>
    </message>
    <message>
        <source>On</source>
        <translation>已开启</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>已关闭</translation>
    </message>
    <message>
        <source>Not loaded</source>
        <translation>未加载</translation>
    </message>
    <message>
        <source>Tidymote couldn&apos;t save this setting</source>
        <translation>Tidymote 无法保存此设置</translation>
    </message>
    <message>
        <source>%1. The setting stays as it was.</source>
        <translation>%1。此设置保持不变。</translation>
    </message>
</context>
<context>
    <name>InfoButton</name>
    <message>
        <source>More about this setting</source>
        <translation>关于此设置</translation>
    </message>
</context>
<context>
    <name>LockCard</name>
    <message>
        <source>Unlock</source>
        <translation>解锁</translation>
    </message>
    <message>
        <source>Add a minute</source>
        <translation>加一分钟</translation>
    </message>
    <message>
        <source>Hold to unlock</source>
        <translation>长按解锁</translation>
    </message>
    <message numerus="yes">
        <source>%n key presses caught</source>
        <translation>
            <numerusform>已拦截 %n 次按键</numerusform>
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
        <translation>另一个应用正占用键盘。请关闭它的菜单或对话框，然后重试。</translation>
    </message>
    <message>
        <source>Another app is holding the trackpad and mouse. Close its menu, then try again.</source>
        <translation>另一个应用正占用触控板和鼠标。请关闭它的菜单，然后重试。</translation>
    </message>
    <message>
        <source>This desktop can lock the keyboard only together with the trackpad.</source>
        <translation>此桌面只能将键盘与触控板一起锁定。</translation>
    </message>
    <message>
        <source>Your desktop did not let Tidymote hold the keyboard.</source>
        <translation>您的桌面没有让 Tidymote 占用键盘。</translation>
    </message>
    <message>
        <source>Another app holds the keyboard: nothing changed.</source>
        <translation>另一个应用正占用键盘：未作任何更改。</translation>
    </message>
    <message>
        <source>Another app holds the trackpad: it stays free.</source>
        <translation>另一个应用正占用触控板：触控板保持可用。</translation>
    </message>
    <message>
        <source>This desktop can&apos;t lock the keyboard alone.</source>
        <translation>此桌面无法单独锁定键盘。</translation>
    </message>
    <message>
        <source>That lock can&apos;t start here: nothing changed.</source>
        <translation>此处无法开始该锁定：未作任何更改。</translation>
    </message>
    <message>
        <source>Keys are no longer blocked</source>
        <translation>按键已不再被屏蔽</translation>
    </message>
    <message>
        <source>Your desktop took the keyboard back, so the lock has ended.</source>
        <translation>桌面收回了键盘，因此锁定已结束。</translation>
    </message>
    <message>
        <source>Nothing is locked</source>
        <translation>没有锁定任何内容</translation>
    </message>
</context>
<context>
    <name>LockMode</name>
    <message>
        <source>Lock keyboard</source>
        <translation>锁定键盘</translation>
    </message>
    <message>
        <source>Keyboard locked</source>
        <translation>键盘已锁定</translation>
    </message>
    <message>
        <source>Click Unlock when you&apos;re done.</source>
        <translation>完成后请点击“解锁”。</translation>
    </message>
    <message>
        <source>Lock keyboard and trackpad</source>
        <translation>锁定键盘和触控板</translation>
    </message>
    <message>
        <source>Keyboard and trackpad locked</source>
        <translation>键盘和触控板已锁定</translation>
    </message>
    <message>
        <source>Press and hold Unlock to finish early.</source>
        <translation>长按“解锁”可提前结束。</translation>
    </message>
    <message>
        <source>Clean screen</source>
        <translation>清洁屏幕</translation>
    </message>
    <message>
        <source>Screen cleaning</source>
        <translation>正在清洁屏幕</translation>
    </message>
</context>
<context>
    <name>LockNotice</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Tidymote: %1</source>
        <translation>Tidymote：%1</translation>
    </message>
</context>
<context>
    <name>LockSession</name>
    <message>
        <source>Unlocks by itself in %1</source>
        <translation>%1 后自动解锁</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation>
            <numerusform>%n 分钟</numerusform>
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
        <translation>主菜单</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>退出 %1</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>关闭窗口</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
</context>
<context>
    <name>PermissionModel</name>
    <message>
        <source>Open System Settings</source>
        <translation>打开设置</translation>
    </message>
    <message>
        <source>Show How</source>
        <translation>查看方法</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is on: the keyboard locks alone.</source>
        <translation>Tidymote 的 GNOME Shell 扩展已开启：可以单独锁定键盘。</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is off: the keyboard locks only with the trackpad.</source>
        <translation>Tidymote 的 GNOME Shell 扩展已关闭：键盘只能与触控板一起锁定。</translation>
    </message>
    <message>
        <source>GNOME Shell has not loaded Tidymote&apos;s extension: the keyboard locks only with the trackpad.</source>
        <translation>GNOME Shell 尚未加载 Tidymote 的扩展：键盘只能与触控板一起锁定。</translation>
    </message>
</context>
<context>
    <name>SettingsTabs</name>
    <message>
        <source>General</source>
        <translation>通用</translation>
    </message>
</context>
<context>
    <name>StandardUpdaterDialogs</name>
    <message>
        <source>Software Update</source>
        <translation>软件更新</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>正在检查更新…</translation>
    </message>
    <message>
        <source>Looking for a newer version of %1.</source>
        <translation>正在查找 %1 的新版本。</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>已是最新版本</translation>
    </message>
    <message>
        <source>%1 %2 is currently the newest version available.</source>
        <translation>%1 %2 是目前可用的最新版本。</translation>
    </message>
    <message>
        <source>%1 %2 is available; you have %3. Would you like to open its download page?</source>
        <translation>%1 %2 现已推出，您当前的版本是 %3。要打开下载页面吗？</translation>
    </message>
    <message>
        <source>A new version of %1 is available</source>
        <translation>%1 有新版本可用</translation>
    </message>
    <message>
        <source>Download…</source>
        <translation>下载…</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>跳过此版本</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>稍后提醒</translation>
    </message>
    <message>
        <source>%1 could not check for updates</source>
        <translation>%1 无法检查更新</translation>
    </message>
</context>
<context>
    <name>StepBadge</name>
    <message>
        <source>Step %1, done</source>
        <translation>第 %1 步，已完成</translation>
    </message>
    <message>
        <source>Step %1</source>
        <translation>第 %1 步</translation>
    </message>
</context>
<context>
    <name>UpdateFeed</name>
    <message>
        <source>The update information could not be read: %1.</source>
        <translation>无法读取更新信息：%1。</translation>
    </message>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>更新信息超过了 %1 KiB。</translation>
    </message>
    <message>
        <source>it is not valid JSON (%1 at byte %2)</source>
        <translation>不是有效的 JSON（第 %2 字节处 %1）</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>不是 JSON 对象</translation>
    </message>
    <message>
        <source>the version %1 is not a version number</source>
        <translation>版本 %1 不是版本号</translation>
    </message>
    <message>
        <source>it names no version</source>
        <translation>未注明版本</translation>
    </message>
    <message>
        <source>it names no valid build number</source>
        <translation>未注明有效的构建号</translation>
    </message>
    <message>
        <source>it names no release page</source>
        <translation>未注明发布页面</translation>
    </message>
    <message>
        <source>The release page %1 is not a secure (HTTPS) address, so Tidymote will not open it.</source>
        <translation>发布页面 %1 不是安全的 (HTTPS) 地址，因此 Tidymote 不会打开它。</translation>
    </message>
    <message>
        <source>its notes are not text</source>
        <translation>其说明不是文本</translation>
    </message>
    <message>
        <source>The update feed address %1 is not a valid web address.</source>
        <translation>更新源地址 %1 不是有效的网址。</translation>
    </message>
    <message>
        <source>The update feed address %1 is not secure: Tidymote checks for updates over HTTPS only.</source>
        <translation>更新源地址 %1 不安全：Tidymote 只通过 HTTPS 检查更新。</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>No update feed address is configured.</source>
        <translation>未配置更新源地址。</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>Welcome to Tidymote</source>
        <translation>欢迎使用 Tidymote</translation>
    </message>
    <message>
        <source>Lock the keyboard, the trackpad or the whole screen while you wipe them, then unlock with a click or a press and hold.</source>
        <translation>擦拭时锁定键盘、触控板或整个屏幕，完成后点击或长按即可解锁。</translation>
    </message>
    <message>
        <source>Allow input access</source>
        <translation>允许输入访问</translation>
    </message>
    <message>
        <source>Your desktop decides whether an app may block keys and clicks. Tidymote never records what you type.</source>
        <translation>是否允许应用屏蔽按键和点击，由您的桌面决定。Tidymote 从不记录您输入的内容。</translation>
    </message>
    <message>
        <source>Try a lock</source>
        <translation>试试锁定</translation>
    </message>
    <message>
        <source>Each lock ends by itself after a couple of minutes, so you are never stuck.</source>
        <translation>每次锁定都会在几分钟后自动结束，您不会被困住。</translation>
    </message>
    <message>
        <source>Tidymote lives in the system tray. Click its keyboard icon any time for every kind of lock and for Settings.</source>
        <translation>Tidymote 位于系统托盘中。随时点击其键盘图标，即可使用各种锁定和设置。</translation>
    </message>
    <message>
        <source>This desktop has no system tray: right-click Tidymote in your apps overview for every kind of lock and for Settings, or open tidymote://settings.</source>
        <translation>此桌面没有系统托盘：在应用概览中右键点击 Tidymote，即可使用各种锁定和设置，也可以打开 tidymote://settings。</translation>
    </message>
</context>
</TS>
