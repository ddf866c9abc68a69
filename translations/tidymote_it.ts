<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>AppDelegate</name>
    <message>
        <source>GNOME can&apos;t lock the keyboard alone</source>
        <translation>GNOME non può bloccare solo la tastiera</translation>
    </message>
    <message>
        <source>Lock Keyboard and Trackpad</source>
        <translation>Blocca tastiera e touchpad</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>GNOME asks once whether Tidymote may block keys and shortcuts. Allow it in the dialog, or turn it on in Settings &gt; Apps &gt; Tidymote, and Tidymote will lock as soon as you do.</source>
        <translation>GNOME chiede una volta se Tidymote può bloccare tasti e scorciatoie. Consentilo nella finestra di dialogo, o attivalo in Impostazioni &gt; Applicazioni &gt; Tidymote, e Tidymote bloccherà subito.</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t let apps block keys and clicks. Log in to an X11 session, KDE Plasma or sway, and Tidymote will lock there.</source>
        <translation>Questo desktop non consente alle app di bloccare tasti e clic. Accedi a una sessione X11, KDE Plasma o sway, e Tidymote bloccherà lì.</translation>
    </message>
    <message>
        <source>Linux only lets an app block keys and clicks in an X11 session. Choose an X11 (Xorg) session when you log in, and Tidymote will lock there.</source>
        <translation>Linux consente a un&apos;app di bloccare tasti e clic solo in una sessione X11. Scegli una sessione X11 (Xorg) all&apos;accesso, e Tidymote bloccherà lì.</translation>
    </message>
    <message>
        <source>Tidymote needs input access</source>
        <translation>Tidymote ha bisogno dell&apos;accesso all&apos;input</translation>
    </message>
    <message>
        <source>Locked. Use the card on screen to unlock.</source>
        <translation>Bloccato. Usa la scheda sullo schermo per sbloccare.</translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation>Aggiorna a %1…</translation>
    </message>
    <message>
        <source>Allow Input Access…</source>
        <translation>Consenti l&apos;accesso all&apos;input…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Impostazioni…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Cerca aggiornamenti…</translation>
    </message>
    <message>
        <source>Quit Tidymote</source>
        <translation>Esci da Tidymote</translation>
    </message>
    <message>
        <source>Without its GNOME Shell extension, Tidymote can lock the keyboard only together with the trackpad and mouse. Unlock stays on screen for you to press and hold.</source>
        <translation>Senza la sua estensione di GNOME Shell, Tidymote può bloccare la tastiera solo insieme al touchpad e al mouse. Sblocca resta sullo schermo: tienilo premuto.</translation>
    </message>
    <message>
        <source>Show &amp;How</source>
        <translation>&amp;Mostra come</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Locks the keyboard, the keyboard and pointer, or the whole screen for a few minutes, so you can wipe them clean.</source>
        <translation>Blocca la tastiera, la tastiera e il puntatore, o l&apos;intero schermo per qualche minuto, così puoi pulirli.</translation>
    </message>
    <message>
        <source>A tidymote: link to open, such as tidymote://lock/screen.</source>
        <translation>Un link tidymote: da aprire, come tidymote://lock/screen.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Mostra questo aiuto ed esci.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Mostra la versione ed esci.</translation>
    </message>
    <message>
        <source>Start without the opening lock.</source>
        <translation>Avvia senza il blocco all&apos;apertura.</translation>
    </message>
</context>
<context>
    <name>FeedFetcher</name>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>Le informazioni di aggiornamento superano %1 KiB.</translation>
    </message>
    <message>
        <source>The update server answered with an error (HTTP %1).</source>
        <translation>Il server degli aggiornamenti ha risposto con un errore (HTTP %1).</translation>
    </message>
    <message>
        <source>The update server could not be reached: %1.</source>
        <translation>Impossibile raggiungere il server degli aggiornamenti: %1.</translation>
    </message>
    <message>
        <source>The update server gave an unexpected answer (HTTP %1).</source>
        <translation>Il server degli aggiornamenti ha dato una risposta inattesa (HTTP %1).</translation>
    </message>
    <message>
        <source>The update check stopped unexpectedly.</source>
        <translation>La ricerca degli aggiornamenti si è interrotta inaspettatamente.</translation>
    </message>
    <message>
        <source>The update check could not be started.</source>
        <translation>Impossibile avviare la ricerca degli aggiornamenti.</translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n secondo</numerusform>
            <numerusform>%n secondi</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n milliseconds</source>
        <translation>
            <numerusform>%n millisecondo</numerusform>
            <numerusform>%n millisecondi</numerusform>
        </translation>
    </message>
    <message>
        <source>The update server did not answer within %1.</source>
        <translation>Il server degli aggiornamenti non ha risposto entro %1.</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Opening Tidymote</source>
        <translation>All&apos;apertura di Tidymote</translation>
    </message>
    <message>
        <source>What happens when you open Tidymote from your apps menu or launcher. The tray icon offers every kind of lock whatever this is set to.</source>
        <translation>Cosa succede quando apri Tidymote dal menu delle applicazioni o da un lanciatore. L&apos;icona nel vassoio di sistema offre ogni tipo di blocco, qualunque sia questa impostazione.</translation>
    </message>
    <message>
        <source>Unlock by itself after</source>
        <translation>Sblocca da solo dopo</translation>
    </message>
    <message>
        <source>Every lock ends by itself after this long, so you are never stuck. Add a minute on the lock card if you need longer.</source>
        <translation>Ogni blocco finisce da solo dopo questo tempo, così non resti mai bloccato. Se ti serve più tempo, aggiungi un minuto dalla scheda del blocco.</translation>
    </message>
    <message>
        <source>Input access</source>
        <translation>Accesso all&apos;input</translation>
    </message>
    <message>
        <source>Tidymote blocks keys and clicks only while a lock runs, through your desktop&apos;s own controls. It uses this access for nothing else and never records what you type.</source>
        <translation>Tidymote blocca tasti e clic solo mentre un blocco è attivo, con i mezzi del tuo desktop. Non usa questo accesso per nient&apos;altro e non registra mai ciò che digiti.</translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation>Consentito</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Cerca aggiornamenti automaticamente</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versione %1</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Cerca aggiornamenti…</translation>
    </message>
    <message>
        <source>GNOME Shell extension</source>
        <translation>Estensione di GNOME Shell</translation>
    </message>
    <message>
        <source>On GNOME, Tidymote locks the keyboard alone through a GNOME Shell extension of its own, which leaves the trackpad and mouse free for your other apps. Without it, the keyboard locks only together with the trackpad.</source>
        <translation>Su GNOME, Tidymote blocca la sola tastiera tramite una sua estensione di GNOME Shell, che lascia touchpad e mouse liberi per le altre app. Senza di essa, la tastiera si blocca solo insieme al touchpad.</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Attiva</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Disattivata</translation>
    </message>
    <message>
        <source>Not loaded</source>
        <translation>Non caricata</translation>
    </message>
    <message>
        <source>Tidymote couldn&apos;t save this setting</source>
        <translation>Tidymote non è riuscito a salvare questa impostazione</translation>
    </message>
    <message>
        <source>%1. The setting stays as it was.</source>
        <translation>%1. L’impostazione resta com’era.</translation>
    </message>
</context>
<context>
    <name>InfoButton</name>
    <message>
        <source>More about this setting</source>
        <translation>Altro su questa impostazione</translation>
    </message>
</context>
<context>
    <name>LockCard</name>
    <message>
        <source>Unlock</source>
        <translation>Sblocca</translation>
    </message>
    <message>
        <source>Add a minute</source>
        <translation>Un minuto in più</translation>
    </message>
    <message>
        <source>Hold to unlock</source>
        <translation>Tieni premuto per sbloccare</translation>
    </message>
    <message numerus="yes">
        <source>%n key presses caught</source>
        <translation>
            <numerusform>%n pressione di tasto intercettata</numerusform>
            <numerusform>%n pressioni di tasti intercettate</numerusform>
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
        <translation>Un&apos;altra app sta usando la tastiera. Chiudi il suo menu o la sua finestra di dialogo e riprova.</translation>
    </message>
    <message>
        <source>Another app is holding the trackpad and mouse. Close its menu, then try again.</source>
        <translation>Un&apos;altra app sta usando touchpad e mouse. Chiudi il suo menu e riprova.</translation>
    </message>
    <message>
        <source>This desktop can lock the keyboard only together with the trackpad.</source>
        <translation>Questo desktop può bloccare la tastiera solo insieme al touchpad.</translation>
    </message>
    <message>
        <source>Your desktop did not let Tidymote hold the keyboard.</source>
        <translation>Il tuo desktop non ha lasciato la tastiera a Tidymote.</translation>
    </message>
    <message>
        <source>Another app holds the keyboard: nothing changed.</source>
        <translation>Un&apos;altra app sta usando la tastiera: non è cambiato nulla.</translation>
    </message>
    <message>
        <source>Another app holds the trackpad: it stays free.</source>
        <translation>Un&apos;altra app sta usando il touchpad: resta libero.</translation>
    </message>
    <message>
        <source>This desktop can&apos;t lock the keyboard alone.</source>
        <translation>Questo desktop non può bloccare solo la tastiera.</translation>
    </message>
    <message>
        <source>That lock can&apos;t start here: nothing changed.</source>
        <translation>Quel blocco non può partire qui: non è cambiato nulla.</translation>
    </message>
    <message>
        <source>Keys are no longer blocked</source>
        <translation>I tasti non sono più bloccati</translation>
    </message>
    <message>
        <source>Your desktop took the keyboard back, so the lock has ended.</source>
        <translation>Il tuo desktop ha ripreso la tastiera, quindi il blocco è terminato.</translation>
    </message>
    <message>
        <source>Nothing is locked</source>
        <translation>Niente è bloccato</translation>
    </message>
</context>
<context>
    <name>LockMode</name>
    <message>
        <source>Lock keyboard</source>
        <translation>Blocca tastiera</translation>
    </message>
    <message>
        <source>Keyboard locked</source>
        <translation>Tastiera bloccata</translation>
    </message>
    <message>
        <source>Click Unlock when you&apos;re done.</source>
        <translation>Fai clic su Sblocca quando hai finito.</translation>
    </message>
    <message>
        <source>Lock keyboard and trackpad</source>
        <translation>Blocca tastiera e touchpad</translation>
    </message>
    <message>
        <source>Keyboard and trackpad locked</source>
        <translation>Tastiera e touchpad bloccati</translation>
    </message>
    <message>
        <source>Press and hold Unlock to finish early.</source>
        <translation>Tieni premuto Sblocca per finire prima.</translation>
    </message>
    <message>
        <source>Clean screen</source>
        <translation>Pulisci schermo</translation>
    </message>
    <message>
        <source>Screen cleaning</source>
        <translation>Pulizia dello schermo</translation>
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
        <translation>Si sblocca da solo tra %1</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation>
            <numerusform>%n minuto</numerusform>
            <numerusform>%n minuti</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n secondo</numerusform>
            <numerusform>%n secondi</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>Main</source>
        <translation>Principale</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Esci da %1</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Chiudi finestra</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Ripeti</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Taglia</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Incolla</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleziona tutto</translation>
    </message>
</context>
<context>
    <name>PermissionModel</name>
    <message>
        <source>Open System Settings</source>
        <translation>Apri Impostazioni</translation>
    </message>
    <message>
        <source>Show How</source>
        <translation>Mostra come</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is on: the keyboard locks alone.</source>
        <translation>L’estensione di GNOME Shell di Tidymote è attiva: la tastiera si blocca da sola.</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is off: the keyboard locks only with the trackpad.</source>
        <translation>L’estensione di GNOME Shell di Tidymote è disattivata: la tastiera si blocca solo insieme al touchpad.</translation>
    </message>
    <message>
        <source>GNOME Shell has not loaded Tidymote&apos;s extension: the keyboard locks only with the trackpad.</source>
        <translation>GNOME Shell non ha caricato l’estensione di Tidymote: la tastiera si blocca solo insieme al touchpad.</translation>
    </message>
</context>
<context>
    <name>SettingsTabs</name>
    <message>
        <source>General</source>
        <translation>Generale</translation>
    </message>
</context>
<context>
    <name>StandardUpdaterDialogs</name>
    <message>
        <source>Software Update</source>
        <translation>Aggiornamento software</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Ricerca degli aggiornamenti…</translation>
    </message>
    <message>
        <source>Looking for a newer version of %1.</source>
        <translation>Ricerca di una versione più recente di %1.</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>Sei aggiornato</translation>
    </message>
    <message>
        <source>%1 %2 is currently the newest version available.</source>
        <translation>%1 %2 è la versione più recente disponibile.</translation>
    </message>
    <message>
        <source>%1 %2 is available; you have %3. Would you like to open its download page?</source>
        <translation>%1 %2 è disponibile; hai la %3. Vuoi aprire la pagina di download?</translation>
    </message>
    <message>
        <source>A new version of %1 is available</source>
        <translation>È disponibile una nuova versione di %1</translation>
    </message>
    <message>
        <source>Download…</source>
        <translation>Scarica…</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Salta questa versione</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Ricordamelo più tardi</translation>
    </message>
    <message>
        <source>%1 could not check for updates</source>
        <translation>%1 non è riuscito a cercare aggiornamenti</translation>
    </message>
</context>
<context>
    <name>StepBadge</name>
    <message>
        <source>Step %1, done</source>
        <translation>Passo %1, fatto</translation>
    </message>
    <message>
        <source>Step %1</source>
        <translation>Passo %1</translation>
    </message>
</context>
<context>
    <name>UpdateFeed</name>
    <message>
        <source>The update information could not be read: %1.</source>
        <translation>Impossibile leggere le informazioni di aggiornamento: %1.</translation>
    </message>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>Le informazioni di aggiornamento superano %1 KiB.</translation>
    </message>
    <message>
        <source>it is not valid JSON (%1 at byte %2)</source>
        <translation>non sono JSON valido (%1 al byte %2)</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>non sono un oggetto JSON</translation>
    </message>
    <message>
        <source>the version %1 is not a version number</source>
        <translation>la versione %1 non è un numero di versione</translation>
    </message>
    <message>
        <source>it names no version</source>
        <translation>non indicano alcuna versione</translation>
    </message>
    <message>
        <source>it names no valid build number</source>
        <translation>non indicano un numero di build valido</translation>
    </message>
    <message>
        <source>it names no release page</source>
        <translation>non indicano alcuna pagina di rilascio</translation>
    </message>
    <message>
        <source>The release page %1 is not a secure (HTTPS) address, so Tidymote will not open it.</source>
        <translation>La pagina di rilascio %1 non è un indirizzo sicuro (HTTPS), quindi Tidymote non la aprirà.</translation>
    </message>
    <message>
        <source>its notes are not text</source>
        <translation>le loro note non sono testo</translation>
    </message>
    <message>
        <source>The update feed address %1 is not a valid web address.</source>
        <translation>L&apos;indirizzo degli aggiornamenti %1 non è un indirizzo web valido.</translation>
    </message>
    <message>
        <source>The update feed address %1 is not secure: Tidymote checks for updates over HTTPS only.</source>
        <translation>L&apos;indirizzo degli aggiornamenti %1 non è sicuro: Tidymote cerca aggiornamenti solo via HTTPS.</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>No update feed address is configured.</source>
        <translation>Nessun indirizzo degli aggiornamenti è configurato.</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>Welcome to Tidymote</source>
        <translation>Benvenuto in Tidymote</translation>
    </message>
    <message>
        <source>Lock the keyboard, the trackpad or the whole screen while you wipe them, then unlock with a click or a press and hold.</source>
        <translation>Blocca la tastiera, il touchpad o l&apos;intero schermo mentre li pulisci, poi sblocca con un clic o tenendo premuto.</translation>
    </message>
    <message>
        <source>Allow input access</source>
        <translation>Consenti l&apos;accesso all&apos;input</translation>
    </message>
    <message>
        <source>Your desktop decides whether an app may block keys and clicks. Tidymote never records what you type.</source>
        <translation>È il tuo desktop a decidere se un&apos;app può bloccare tasti e clic. Tidymote non registra mai ciò che digiti.</translation>
    </message>
    <message>
        <source>Try a lock</source>
        <translation>Prova un blocco</translation>
    </message>
    <message>
        <source>Each lock ends by itself after a couple of minutes, so you are never stuck.</source>
        <translation>Ogni blocco finisce da solo dopo un paio di minuti, così non resti mai bloccato.</translation>
    </message>
    <message>
        <source>Tidymote lives in the system tray. Click its keyboard icon any time for every kind of lock and for Settings.</source>
        <translation>Tidymote si trova nel vassoio di sistema. Fai clic sulla sua icona a forma di tastiera in qualsiasi momento per ogni tipo di blocco e per le impostazioni.</translation>
    </message>
    <message>
        <source>This desktop has no system tray: right-click Tidymote in your apps overview for every kind of lock and for Settings, or open tidymote://settings.</source>
        <translation>Questo desktop non ha un vassoio di sistema: fai clic destro su Tidymote nella panoramica delle applicazioni per ogni tipo di blocco e per le impostazioni, oppure apri tidymote://settings.</translation>
    </message>
</context>
</TS>
