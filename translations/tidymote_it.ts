<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>AppDelegate</name>
    <message>
        <source>GNOME can&apos;t lock the keyboard alone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On GNOME, Tidymote can lock the keyboard only together with the trackpad and mouse. Unlock stays on screen for you to press and hold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock Keyboard and Trackpad</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GNOME asks once whether Tidymote may block keys and shortcuts. Allow it in the dialog, or turn it on in Settings &gt; Apps &gt; Tidymote, and Tidymote will lock as soon as you do.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t let apps block keys and clicks. Log in to an X11 session, KDE Plasma or sway, and Tidymote will lock there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Linux only lets an app block keys and clicks in an X11 session. Choose an X11 (Xorg) session when you log in, and Tidymote will lock there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tidymote needs input access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locked. Use the card on screen to unlock.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow Input Access…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Tidymote</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FeedFetcher</name>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update server answered with an error (HTTP %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update server could not be reached: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update server gave an unexpected answer (HTTP %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update check stopped unexpectedly.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update check could not be started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n milliseconds</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>The update server did not answer within %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Opening Tidymote</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What happens when you open Tidymote from your apps menu or launcher. The tray icon offers every kind of lock whatever this is set to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock by itself after</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every lock ends by itself after this long, so you are never stuck. Add a minute on the lock card if you need longer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tidymote blocks keys and clicks only while a lock runs, through your desktop&apos;s own controls. It uses this access for nothing else and never records what you type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InfoButton</name>
    <message>
        <source>More about this setting</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LockCard</name>
    <message>
        <source>Unlock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hold to unlock</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n key presses caught</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LockController</name>
    <message>
        <source>Another app is holding the keyboard. Close its menu or dialog, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another app is holding the trackpad and mouse. Close its menu, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop can lock the keyboard only together with the trackpad.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your desktop did not let Tidymote hold the keyboard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another app holds the keyboard: nothing changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another app holds the trackpad: it stays free.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop can&apos;t lock the keyboard alone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That lock can&apos;t start here: nothing changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keys are no longer blocked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your desktop took the keyboard back, so the lock has ended.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing is locked</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LockMode</name>
    <message>
        <source>Lock keyboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click Unlock when you&apos;re done.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock keyboard and trackpad</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard and trackpad locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press and hold Unlock to finish early.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clean screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screen cleaning</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LockNotice</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tidymote: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LockSession</name>
    <message>
        <source>Unlocks by itself in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>Main</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PermissionModel</name>
    <message>
        <source>Open System Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show How</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsTabs</name>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StandardUpdaterDialogs</name>
    <message>
        <source>Software Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking for a newer version of %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2 is currently the newest version available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2 is available; you have %3. Would you like to open its download page?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A new version of %1 is available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not check for updates</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateFeed</name>
    <message>
        <source>The update information could not be read: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not valid JSON (%1 at byte %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the version %1 is not a version number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it names no version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it names no valid build number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it names no release page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The release page %1 is not a secure (HTTPS) address, so Tidymote will not open it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its notes are not text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update feed address %1 is not a valid web address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update feed address %1 is not secure: Tidymote checks for updates over HTTPS only.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>No update feed address is configured.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>Welcome to Tidymote</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock the keyboard, the trackpad or the whole screen while you wipe them, then unlock with a click or a press and hold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow input access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your desktop decides whether an app may block keys and clicks. Tidymote never records what you type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try a lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each lock ends by itself after a couple of minutes, so you are never stuck.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tidymote lives in the system tray. Click its keyboard icon any time for every kind of lock and for Settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop has no system tray: right-click Tidymote in your apps overview for every kind of lock and for Settings, or open tidymote://settings.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
