<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AppDelegate</name>
    <message>
        <source>GNOME can&apos;t lock the keyboard alone</source>
        <translation>GNOME kann die Tastatur nicht allein sperren</translation>
    </message>
    <message>
        <source>Lock Keyboard and Trackpad</source>
        <translation>Tastatur und Touchpad sperren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>GNOME asks once whether Tidymote may block keys and shortcuts. Allow it in the dialog, or turn it on in Settings &gt; Apps &gt; Tidymote, and Tidymote will lock as soon as you do.</source>
        <translation>GNOME fragt einmal, ob Tidymote Tasten und Tastenkürzel blockieren darf. Erlauben Sie es im Dialog oder schalten Sie es unter Einstellungen &gt; Anwendungen &gt; Tidymote ein, und Tidymote sperrt sofort.</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t let apps block keys and clicks. Log in to an X11 session, KDE Plasma or sway, and Tidymote will lock there.</source>
        <translation>Diese Arbeitsumgebung lässt Apps keine Tasten und Klicks blockieren. Melden Sie sich in einer X11-Sitzung, in KDE Plasma oder in sway an, und Tidymote sperrt dort.</translation>
    </message>
    <message>
        <source>Linux only lets an app block keys and clicks in an X11 session. Choose an X11 (Xorg) session when you log in, and Tidymote will lock there.</source>
        <translation>Linux lässt eine App Tasten und Klicks nur in einer X11-Sitzung blockieren. Wählen Sie bei der Anmeldung eine X11-Sitzung (Xorg), und Tidymote sperrt dort.</translation>
    </message>
    <message>
        <source>Tidymote needs input access</source>
        <translation>Tidymote benötigt Eingabezugriff</translation>
    </message>
    <message>
        <source>Locked. Use the card on screen to unlock.</source>
        <translation>Gesperrt. Entsperren Sie über die Karte auf dem Bildschirm.</translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation>Auf %1 aktualisieren…</translation>
    </message>
    <message>
        <source>Allow Input Access…</source>
        <translation>Eingabezugriff erlauben…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Einstellungen…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Updates suchen…</translation>
    </message>
    <message>
        <source>Quit Tidymote</source>
        <translation>Tidymote beenden</translation>
    </message>
    <message>
        <source>Without its GNOME Shell extension, Tidymote can lock the keyboard only together with the trackpad and mouse. Unlock stays on screen for you to press and hold.</source>
        <translation>Ohne seine GNOME-Shell-Erweiterung kann Tidymote die Tastatur nur zusammen mit Touchpad und Maus sperren. „Entsperren“ bleibt dabei auf dem Bildschirm, zum Gedrückthalten.</translation>
    </message>
    <message>
        <source>Show &amp;How</source>
        <translation>&amp;Anleitung zeigen</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Locks the keyboard, the keyboard and pointer, or the whole screen for a few minutes, so you can wipe them clean.</source>
        <translation>Sperrt die Tastatur, Tastatur und Zeiger oder den ganzen Bildschirm für ein paar Minuten, damit Sie sie abwischen können.</translation>
    </message>
    <message>
        <source>A tidymote: link to open, such as tidymote://lock/screen.</source>
        <translation>Ein tidymote:-Link zum Öffnen, etwa tidymote://lock/screen.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe zeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version zeigen und beenden.</translation>
    </message>
    <message>
        <source>Start without the opening lock.</source>
        <translation>Starten, ohne beim Öffnen zu sperren.</translation>
    </message>
</context>
<context>
    <name>FeedFetcher</name>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>Die Update-Informationen sind größer als %1 KiB.</translation>
    </message>
    <message>
        <source>The update server answered with an error (HTTP %1).</source>
        <translation>Der Update-Server hat mit einem Fehler geantwortet (HTTP %1).</translation>
    </message>
    <message>
        <source>The update server could not be reached: %1.</source>
        <translation>Der Update-Server war nicht erreichbar: %1.</translation>
    </message>
    <message>
        <source>The update server gave an unexpected answer (HTTP %1).</source>
        <translation>Der Update-Server hat unerwartet geantwortet (HTTP %1).</translation>
    </message>
    <message>
        <source>The update check stopped unexpectedly.</source>
        <translation>Die Suche nach Updates wurde unerwartet beendet.</translation>
    </message>
    <message>
        <source>The update check could not be started.</source>
        <translation>Die Suche nach Updates konnte nicht gestartet werden.</translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n Sekunde</numerusform>
            <numerusform>%n Sekunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n milliseconds</source>
        <translation>
            <numerusform>%n Millisekunde</numerusform>
            <numerusform>%n Millisekunden</numerusform>
        </translation>
    </message>
    <message>
        <source>The update server did not answer within %1.</source>
        <translation>Der Update-Server hat nicht innerhalb von %1 geantwortet.</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Opening Tidymote</source>
        <translation>Beim Öffnen von Tidymote</translation>
    </message>
    <message>
        <source>What happens when you open Tidymote from your apps menu or launcher. The tray icon offers every kind of lock whatever this is set to.</source>
        <translation>Was geschieht, wenn Sie Tidymote aus dem Anwendungsmenü oder einem Starter öffnen. Das Symbol im Systemabschnitt bietet jede Art von Sperre an, ganz gleich, was hier eingestellt ist.</translation>
    </message>
    <message>
        <source>Unlock by itself after</source>
        <translation>Von selbst entsperren nach</translation>
    </message>
    <message>
        <source>Every lock ends by itself after this long, so you are never stuck. Add a minute on the lock card if you need longer.</source>
        <translation>Jede Sperre endet nach dieser Zeit von selbst, Sie sitzen also nie fest. Brauchen Sie länger, wählen Sie auf der Sperrkarte „Eine Minute mehr“.</translation>
    </message>
    <message>
        <source>Input access</source>
        <translation>Eingabezugriff</translation>
    </message>
    <message>
        <source>Tidymote blocks keys and clicks only while a lock runs, through your desktop&apos;s own controls. It uses this access for nothing else and never records what you type.</source>
        <translation>Tidymote blockiert Tasten und Klicks nur, solange eine Sperre läuft, und zwar mit den Mitteln Ihrer Arbeitsumgebung. Es nutzt diesen Zugriff für nichts anderes und zeichnet nie auf, was Sie tippen.</translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation>Erlaubt</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Automatisch nach Updates suchen</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Updates suchen…</translation>
    </message>
    <message>
        <source>GNOME Shell extension</source>
        <translation>GNOME-Shell-Erweiterung</translation>
    </message>
    <message>
        <source>On GNOME, Tidymote locks the keyboard alone through a GNOME Shell extension of its own, which leaves the trackpad and mouse free for your other apps. Without it, the keyboard locks only together with the trackpad.</source>
        <translation>Unter GNOME sperrt Tidymote die Tastatur allein über eine eigene GNOME-Shell-Erweiterung; Touchpad und Maus bleiben dabei für Ihre anderen Apps frei. Ohne sie wird die Tastatur nur zusammen mit dem Touchpad gesperrt.</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Not loaded</source>
        <translation>Nicht geladen</translation>
    </message>
    <message>
        <source>Tidymote couldn&apos;t save this setting</source>
        <translation>Tidymote konnte diese Einstellung nicht speichern</translation>
    </message>
    <message>
        <source>%1. The setting stays as it was.</source>
        <translation>%1. Die Einstellung bleibt, wie sie war.</translation>
    </message>
</context>
<context>
    <name>InfoButton</name>
    <message>
        <source>More about this setting</source>
        <translation>Mehr zu dieser Einstellung</translation>
    </message>
</context>
<context>
    <name>LockCard</name>
    <message>
        <source>Unlock</source>
        <translation>Entsperren</translation>
    </message>
    <message>
        <source>Add a minute</source>
        <translation>Eine Minute mehr</translation>
    </message>
    <message>
        <source>Hold to unlock</source>
        <translation>Zum Entsperren halten</translation>
    </message>
    <message numerus="yes">
        <source>%n key presses caught</source>
        <translation>
            <numerusform>%n Tastendruck abgefangen</numerusform>
            <numerusform>%n Tastendrücke abgefangen</numerusform>
        </translation>
    </message>
    <message>
        <source>%1. %2</source>
        <translation>%1. %2</translation>
    </message>
</context>
<context>
    <name>LockController</name>
    <message>
        <source>Another app is holding the keyboard. Close its menu or dialog, then try again.</source>
        <translation>Eine andere App hält die Tastatur. Schließen Sie deren Menü oder Dialog und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Another app is holding the trackpad and mouse. Close its menu, then try again.</source>
        <translation>Eine andere App hält Touchpad und Maus. Schließen Sie deren Menü und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>This desktop can lock the keyboard only together with the trackpad.</source>
        <translation>Diese Arbeitsumgebung kann die Tastatur nur zusammen mit dem Touchpad sperren.</translation>
    </message>
    <message>
        <source>Your desktop did not let Tidymote hold the keyboard.</source>
        <translation>Ihre Arbeitsumgebung hat Tidymote die Tastatur nicht überlassen.</translation>
    </message>
    <message>
        <source>Another app holds the keyboard: nothing changed.</source>
        <translation>Eine andere App hält die Tastatur: nichts geändert.</translation>
    </message>
    <message>
        <source>Another app holds the trackpad: it stays free.</source>
        <translation>Eine andere App hält das Touchpad: Es bleibt frei.</translation>
    </message>
    <message>
        <source>This desktop can&apos;t lock the keyboard alone.</source>
        <translation>Diese Arbeitsumgebung kann die Tastatur nicht allein sperren.</translation>
    </message>
    <message>
        <source>That lock can&apos;t start here: nothing changed.</source>
        <translation>Diese Sperre ist hier nicht möglich: nichts geändert.</translation>
    </message>
    <message>
        <source>Keys are no longer blocked</source>
        <translation>Tasten sind nicht mehr blockiert</translation>
    </message>
    <message>
        <source>Your desktop took the keyboard back, so the lock has ended.</source>
        <translation>Ihre Arbeitsumgebung hat die Tastatur zurückgenommen, darum ist die Sperre beendet.</translation>
    </message>
    <message>
        <source>Nothing is locked</source>
        <translation>Nichts ist gesperrt</translation>
    </message>
</context>
<context>
    <name>LockMode</name>
    <message>
        <source>Lock keyboard</source>
        <translation>Tastatur sperren</translation>
    </message>
    <message>
        <source>Keyboard locked</source>
        <translation>Tastatur gesperrt</translation>
    </message>
    <message>
        <source>Click Unlock when you&apos;re done.</source>
        <translation>Klicken Sie auf „Entsperren“, wenn Sie fertig sind.</translation>
    </message>
    <message>
        <source>Lock keyboard and trackpad</source>
        <translation>Tastatur und Touchpad sperren</translation>
    </message>
    <message>
        <source>Keyboard and trackpad locked</source>
        <translation>Tastatur und Touchpad gesperrt</translation>
    </message>
    <message>
        <source>Press and hold Unlock to finish early.</source>
        <translation>Halten Sie „Entsperren“ gedrückt, um früher aufzuhören.</translation>
    </message>
    <message>
        <source>Clean screen</source>
        <translation>Bildschirm reinigen</translation>
    </message>
    <message>
        <source>Screen cleaning</source>
        <translation>Bildschirmreinigung</translation>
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
        <translation>Entsperrt sich von selbst in %1</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n Sekunde</numerusform>
            <numerusform>%n Sekunden</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>Main</source>
        <translation>Hauptmenü</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>%1 beenden</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fenster schließen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
</context>
<context>
    <name>PermissionModel</name>
    <message>
        <source>Open System Settings</source>
        <translation>Systemeinstellungen öffnen</translation>
    </message>
    <message>
        <source>Show How</source>
        <translation>Anleitung zeigen</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is on: the keyboard locks alone.</source>
        <translation>Die GNOME-Shell-Erweiterung von Tidymote ist eingeschaltet: Die Tastatur wird allein gesperrt.</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is off: the keyboard locks only with the trackpad.</source>
        <translation>Die GNOME-Shell-Erweiterung von Tidymote ist ausgeschaltet: Die Tastatur wird nur zusammen mit dem Touchpad gesperrt.</translation>
    </message>
    <message>
        <source>GNOME Shell has not loaded Tidymote&apos;s extension: the keyboard locks only with the trackpad.</source>
        <translation>GNOME Shell hat die Erweiterung von Tidymote nicht geladen: Die Tastatur wird nur zusammen mit dem Touchpad gesperrt.</translation>
    </message>
</context>
<context>
    <name>SettingsTabs</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
</context>
<context>
    <name>StandardUpdaterDialogs</name>
    <message>
        <source>Software Update</source>
        <translation>Softwareaktualisierung</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Suche nach Updates…</translation>
    </message>
    <message>
        <source>Looking for a newer version of %1.</source>
        <translation>Es wird nach einer neueren Version von %1 gesucht.</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>Alles ist aktuell</translation>
    </message>
    <message>
        <source>%1 %2 is currently the newest version available.</source>
        <translation>%1 %2 ist die neueste verfügbare Version.</translation>
    </message>
    <message>
        <source>%1 %2 is available; you have %3. Would you like to open its download page?</source>
        <translation>%1 %2 ist verfügbar, Sie haben %3. Möchten Sie die Download-Seite öffnen?</translation>
    </message>
    <message>
        <source>A new version of %1 is available</source>
        <translation>Eine neue Version von %1 ist verfügbar</translation>
    </message>
    <message>
        <source>Download…</source>
        <translation>Herunterladen…</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Diese Version überspringen</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Später erinnern</translation>
    </message>
    <message>
        <source>%1 could not check for updates</source>
        <translation>%1 konnte nicht nach Updates suchen</translation>
    </message>
</context>
<context>
    <name>StepBadge</name>
    <message>
        <source>Step %1, done</source>
        <translation>Schritt %1, erledigt</translation>
    </message>
    <message>
        <source>Step %1</source>
        <translation>Schritt %1</translation>
    </message>
</context>
<context>
    <name>UpdateFeed</name>
    <message>
        <source>The update information could not be read: %1.</source>
        <translation>Die Update-Informationen ließen sich nicht lesen: %1.</translation>
    </message>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>Die Update-Informationen sind größer als %1 KiB.</translation>
    </message>
    <message>
        <source>it is not valid JSON (%1 at byte %2)</source>
        <translation>sie sind kein gültiges JSON (%1 bei Byte %2)</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>sie sind kein JSON-Objekt</translation>
    </message>
    <message>
        <source>the version %1 is not a version number</source>
        <translation>die Version %1 ist keine Versionsnummer</translation>
    </message>
    <message>
        <source>it names no version</source>
        <translation>sie nennen keine Version</translation>
    </message>
    <message>
        <source>it names no valid build number</source>
        <translation>sie nennen keine gültige Build-Nummer</translation>
    </message>
    <message>
        <source>it names no release page</source>
        <translation>sie nennen keine Release-Seite</translation>
    </message>
    <message>
        <source>The release page %1 is not a secure (HTTPS) address, so Tidymote will not open it.</source>
        <translation>Die Release-Seite %1 ist keine sichere (HTTPS-)Adresse, darum öffnet Tidymote sie nicht.</translation>
    </message>
    <message>
        <source>its notes are not text</source>
        <translation>ihre Hinweise sind kein Text</translation>
    </message>
    <message>
        <source>The update feed address %1 is not a valid web address.</source>
        <translation>Die Update-Adresse %1 ist keine gültige Webadresse.</translation>
    </message>
    <message>
        <source>The update feed address %1 is not secure: Tidymote checks for updates over HTTPS only.</source>
        <translation>Die Update-Adresse %1 ist nicht sicher: Tidymote sucht nur über HTTPS nach Updates.</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>No update feed address is configured.</source>
        <translation>Es ist keine Update-Adresse eingestellt.</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>Welcome to Tidymote</source>
        <translation>Willkommen bei Tidymote</translation>
    </message>
    <message>
        <source>Lock the keyboard, the trackpad or the whole screen while you wipe them, then unlock with a click or a press and hold.</source>
        <translation>Sperren Sie Tastatur, Touchpad oder den ganzen Bildschirm, während Sie sie abwischen, und entsperren Sie danach mit einem Klick oder durch Gedrückthalten.</translation>
    </message>
    <message>
        <source>Allow input access</source>
        <translation>Eingabezugriff erlauben</translation>
    </message>
    <message>
        <source>Your desktop decides whether an app may block keys and clicks. Tidymote never records what you type.</source>
        <translation>Ihre Arbeitsumgebung entscheidet, ob eine App Tasten und Klicks blockieren darf. Tidymote zeichnet nie auf, was Sie tippen.</translation>
    </message>
    <message>
        <source>Try a lock</source>
        <translation>Eine Sperre ausprobieren</translation>
    </message>
    <message>
        <source>Each lock ends by itself after a couple of minutes, so you are never stuck.</source>
        <translation>Jede Sperre endet nach ein paar Minuten von selbst, Sie sitzen also nie fest.</translation>
    </message>
    <message>
        <source>Tidymote lives in the system tray. Click its keyboard icon any time for every kind of lock and for Settings.</source>
        <translation>Tidymote wohnt im Systemabschnitt der Kontrollleiste. Ein Klick auf sein Tastatursymbol bietet jederzeit jede Art von Sperre und die Einstellungen.</translation>
    </message>
    <message>
        <source>This desktop has no system tray: right-click Tidymote in your apps overview for every kind of lock and for Settings, or open tidymote://settings.</source>
        <translation>Diese Arbeitsumgebung hat keinen Systemabschnitt: Ein Rechtsklick auf Tidymote in der Anwendungsübersicht bietet jede Art von Sperre und die Einstellungen, oder öffnen Sie tidymote://settings.</translation>
    </message>
</context>
</TS>
