<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AppDelegate</name>
    <message>
        <source>GNOME can&apos;t lock the keyboard alone</source>
        <translation>GNOME no puede bloquear solo el teclado</translation>
    </message>
    <message>
        <source>Lock Keyboard and Trackpad</source>
        <translation>Bloquear teclado y panel táctil</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>GNOME asks once whether Tidymote may block keys and shortcuts. Allow it in the dialog, or turn it on in Settings &gt; Apps &gt; Tidymote, and Tidymote will lock as soon as you do.</source>
        <translation>GNOME pregunta una vez si Tidymote puede bloquear teclas y atajos. Permítalo en el diálogo, o actívelo en Configuración &gt; Aplicaciones &gt; Tidymote, y Tidymote bloqueará en cuanto lo haga.</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t let apps block keys and clicks. Log in to an X11 session, KDE Plasma or sway, and Tidymote will lock there.</source>
        <translation>Este escritorio no deja que las aplicaciones bloqueen teclas y clics. Inicie una sesión X11, KDE Plasma o sway, y Tidymote bloqueará allí.</translation>
    </message>
    <message>
        <source>Linux only lets an app block keys and clicks in an X11 session. Choose an X11 (Xorg) session when you log in, and Tidymote will lock there.</source>
        <translation>Linux solo deja que una aplicación bloquee teclas y clics en una sesión X11. Elija una sesión X11 (Xorg) al iniciar sesión, y Tidymote bloqueará allí.</translation>
    </message>
    <message>
        <source>Tidymote needs input access</source>
        <translation>Tidymote necesita acceso a la entrada</translation>
    </message>
    <message>
        <source>Locked. Use the card on screen to unlock.</source>
        <translation>Bloqueado. Use la tarjeta en pantalla para desbloquear.</translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation>Actualizar a %1…</translation>
    </message>
    <message>
        <source>Allow Input Access…</source>
        <translation>Permitir el acceso a la entrada…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Ajustes…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Buscar actualizaciones…</translation>
    </message>
    <message>
        <source>Quit Tidymote</source>
        <translation>Salir de Tidymote</translation>
    </message>
    <message>
        <source>Without its GNOME Shell extension, Tidymote can lock the keyboard only together with the trackpad and mouse. Unlock stays on screen for you to press and hold.</source>
        <translation>Sin su extensión de GNOME Shell, Tidymote solo puede bloquear el teclado junto con el panel táctil y el ratón. Desbloquear sigue en pantalla para que lo mantenga pulsado.</translation>
    </message>
    <message>
        <source>Show &amp;How</source>
        <translation>&amp;Ver cómo</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Locks the keyboard, the keyboard and pointer, or the whole screen for a few minutes, so you can wipe them clean.</source>
        <translation>Bloquea el teclado, el teclado y el puntero, o toda la pantalla durante unos minutos para que pueda limpiarlos.</translation>
    </message>
    <message>
        <source>A tidymote: link to open, such as tidymote://lock/screen.</source>
        <translation>Un enlace tidymote: que abrir, como tidymote://lock/screen.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Mostrar esta ayuda y salir.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Mostrar la versión y salir.</translation>
    </message>
    <message>
        <source>Start without the opening lock.</source>
        <translation>Iniciar sin el bloqueo de apertura.</translation>
    </message>
</context>
<context>
    <name>FeedFetcher</name>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>La información de actualización ocupa más de %1 KiB.</translation>
    </message>
    <message>
        <source>The update server answered with an error (HTTP %1).</source>
        <translation>El servidor de actualizaciones respondió con un error (HTTP %1).</translation>
    </message>
    <message>
        <source>The update server could not be reached: %1.</source>
        <translation>No se pudo contactar con el servidor de actualizaciones: %1.</translation>
    </message>
    <message>
        <source>The update server gave an unexpected answer (HTTP %1).</source>
        <translation>El servidor de actualizaciones dio una respuesta inesperada (HTTP %1).</translation>
    </message>
    <message>
        <source>The update check stopped unexpectedly.</source>
        <translation>La búsqueda de actualizaciones se detuvo inesperadamente.</translation>
    </message>
    <message>
        <source>The update check could not be started.</source>
        <translation>No se pudo iniciar la búsqueda de actualizaciones.</translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n segundo</numerusform>
            <numerusform>%n segundos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n milliseconds</source>
        <translation>
            <numerusform>%n milisegundo</numerusform>
            <numerusform>%n milisegundos</numerusform>
        </translation>
    </message>
    <message>
        <source>The update server did not answer within %1.</source>
        <translation>El servidor de actualizaciones no respondió en %1.</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Opening Tidymote</source>
        <translation>Al abrir Tidymote</translation>
    </message>
    <message>
        <source>What happens when you open Tidymote from your apps menu or launcher. The tray icon offers every kind of lock whatever this is set to.</source>
        <translation>Lo que ocurre al abrir Tidymote desde el menú de aplicaciones o un lanzador. El icono de la bandeja del sistema ofrece todos los bloqueos, sea cual sea este ajuste.</translation>
    </message>
    <message>
        <source>Unlock by itself after</source>
        <translation>Desbloquear solo tras</translation>
    </message>
    <message>
        <source>Every lock ends by itself after this long, so you are never stuck. Add a minute on the lock card if you need longer.</source>
        <translation>Cada bloqueo termina solo tras este tiempo, así que nunca se queda atascado. Si necesita más, añada un minuto en la tarjeta del bloqueo.</translation>
    </message>
    <message>
        <source>Input access</source>
        <translation>Acceso a la entrada</translation>
    </message>
    <message>
        <source>Tidymote blocks keys and clicks only while a lock runs, through your desktop&apos;s own controls. It uses this access for nothing else and never records what you type.</source>
        <translation>Tidymote solo bloquea teclas y clics mientras dura un bloqueo, con los medios de su escritorio. No usa este acceso para nada más y nunca registra lo que escribe.</translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation>Permitido</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Buscar actualizaciones automáticamente</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versión %1</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Buscar actualizaciones…</translation>
    </message>
    <message>
        <source>GNOME Shell extension</source>
        <translation>Extensión de GNOME Shell</translation>
    </message>
    <message>
        <source>On GNOME, Tidymote locks the keyboard alone through a GNOME Shell extension of its own, which leaves the trackpad and mouse free for your other apps. Without it, the keyboard locks only together with the trackpad.</source>
        <translation>En GNOME, Tidymote bloquea solo el teclado mediante una extensión de GNOME Shell propia, que deja el panel táctil y el ratón libres para sus otras aplicaciones. Sin ella, el teclado solo se bloquea junto con el panel táctil.</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Activada</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Desactivada</translation>
    </message>
    <message>
        <source>Not loaded</source>
        <translation>No cargada</translation>
    </message>
    <message>
        <source>Tidymote couldn&apos;t save this setting</source>
        <translation>Tidymote no pudo guardar este ajuste</translation>
    </message>
    <message>
        <source>%1. The setting stays as it was.</source>
        <translation>%1. El ajuste se queda como estaba.</translation>
    </message>
</context>
<context>
    <name>InfoButton</name>
    <message>
        <source>More about this setting</source>
        <translation>Más sobre este ajuste</translation>
    </message>
</context>
<context>
    <name>LockCard</name>
    <message>
        <source>Unlock</source>
        <translation>Desbloquear</translation>
    </message>
    <message>
        <source>Add a minute</source>
        <translation>Un minuto más</translation>
    </message>
    <message>
        <source>Hold to unlock</source>
        <translation>Mantener para desbloquear</translation>
    </message>
    <message numerus="yes">
        <source>%n key presses caught</source>
        <translation>
            <numerusform>%n pulsación interceptada</numerusform>
            <numerusform>%n pulsaciones interceptadas</numerusform>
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
        <translation>Otra aplicación retiene el teclado. Cierre su menú o diálogo e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Another app is holding the trackpad and mouse. Close its menu, then try again.</source>
        <translation>Otra aplicación retiene el panel táctil y el ratón. Cierre su menú e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>This desktop can lock the keyboard only together with the trackpad.</source>
        <translation>Este escritorio solo puede bloquear el teclado junto con el panel táctil.</translation>
    </message>
    <message>
        <source>Your desktop did not let Tidymote hold the keyboard.</source>
        <translation>Su escritorio no dejó que Tidymote retuviera el teclado.</translation>
    </message>
    <message>
        <source>Another app holds the keyboard: nothing changed.</source>
        <translation>Otra aplicación retiene el teclado: no ha cambiado nada.</translation>
    </message>
    <message>
        <source>Another app holds the trackpad: it stays free.</source>
        <translation>Otra aplicación retiene el panel táctil: sigue libre.</translation>
    </message>
    <message>
        <source>This desktop can&apos;t lock the keyboard alone.</source>
        <translation>Este escritorio no puede bloquear solo el teclado.</translation>
    </message>
    <message>
        <source>That lock can&apos;t start here: nothing changed.</source>
        <translation>Ese bloqueo no puede empezar aquí: no ha cambiado nada.</translation>
    </message>
    <message>
        <source>Keys are no longer blocked</source>
        <translation>Las teclas ya no están bloqueadas</translation>
    </message>
    <message>
        <source>Your desktop took the keyboard back, so the lock has ended.</source>
        <translation>Su escritorio recuperó el teclado, así que el bloqueo ha terminado.</translation>
    </message>
    <message>
        <source>Nothing is locked</source>
        <translation>No hay nada bloqueado</translation>
    </message>
</context>
<context>
    <name>LockMode</name>
    <message>
        <source>Lock keyboard</source>
        <translation>Bloquear teclado</translation>
    </message>
    <message>
        <source>Keyboard locked</source>
        <translation>Teclado bloqueado</translation>
    </message>
    <message>
        <source>Click Unlock when you&apos;re done.</source>
        <translation>Pulse Desbloquear cuando termine.</translation>
    </message>
    <message>
        <source>Lock keyboard and trackpad</source>
        <translation>Bloquear teclado y panel táctil</translation>
    </message>
    <message>
        <source>Keyboard and trackpad locked</source>
        <translation>Teclado y panel táctil bloqueados</translation>
    </message>
    <message>
        <source>Press and hold Unlock to finish early.</source>
        <translation>Mantenga pulsado Desbloquear para terminar antes.</translation>
    </message>
    <message>
        <source>Clean screen</source>
        <translation>Limpiar pantalla</translation>
    </message>
    <message>
        <source>Screen cleaning</source>
        <translation>Limpieza de pantalla</translation>
    </message>
</context>
<context>
    <name>LockNotice</name>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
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
        <translation>Se desbloquea solo en %1</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation>
            <numerusform>%n minuto</numerusform>
            <numerusform>%n minutos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n segundo</numerusform>
            <numerusform>%n segundos</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>Main</source>
        <translation>Principal</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Salir de %1</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Cerrar ventana</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rehacer</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Cortar</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Pegar</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
</context>
<context>
    <name>PermissionModel</name>
    <message>
        <source>Open System Settings</source>
        <translation>Abrir Configuración</translation>
    </message>
    <message>
        <source>Show How</source>
        <translation>Ver cómo</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is on: the keyboard locks alone.</source>
        <translation>La extensión de GNOME Shell de Tidymote está activada: el teclado se bloquea solo.</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is off: the keyboard locks only with the trackpad.</source>
        <translation>La extensión de GNOME Shell de Tidymote está desactivada: el teclado solo se bloquea junto con el panel táctil.</translation>
    </message>
    <message>
        <source>GNOME Shell has not loaded Tidymote&apos;s extension: the keyboard locks only with the trackpad.</source>
        <translation>GNOME Shell no ha cargado la extensión de Tidymote: el teclado solo se bloquea junto con el panel táctil.</translation>
    </message>
</context>
<context>
    <name>SettingsTabs</name>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
</context>
<context>
    <name>StandardUpdaterDialogs</name>
    <message>
        <source>Software Update</source>
        <translation>Actualización de software</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Buscando actualizaciones…</translation>
    </message>
    <message>
        <source>Looking for a newer version of %1.</source>
        <translation>Buscando una versión más reciente de %1.</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>Está al día</translation>
    </message>
    <message>
        <source>%1 %2 is currently the newest version available.</source>
        <translation>%1 %2 es la versión más reciente disponible.</translation>
    </message>
    <message>
        <source>%1 %2 is available; you have %3. Would you like to open its download page?</source>
        <translation>%1 %2 está disponible; tiene la %3. ¿Quiere abrir su página de descarga?</translation>
    </message>
    <message>
        <source>A new version of %1 is available</source>
        <translation>Hay una nueva versión de %1</translation>
    </message>
    <message>
        <source>Download…</source>
        <translation>Descargar…</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Omitir esta versión</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Recordármelo más tarde</translation>
    </message>
    <message>
        <source>%1 could not check for updates</source>
        <translation>%1 no pudo buscar actualizaciones</translation>
    </message>
</context>
<context>
    <name>StepBadge</name>
    <message>
        <source>Step %1, done</source>
        <translation>Paso %1, hecho</translation>
    </message>
    <message>
        <source>Step %1</source>
        <translation>Paso %1</translation>
    </message>
</context>
<context>
    <name>UpdateFeed</name>
    <message>
        <source>The update information could not be read: %1.</source>
        <translation>No se pudo leer la información de actualización: %1.</translation>
    </message>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>La información de actualización ocupa más de %1 KiB.</translation>
    </message>
    <message>
        <source>it is not valid JSON (%1 at byte %2)</source>
        <translation>no es JSON válido (%1 en el byte %2)</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>no es un objeto JSON</translation>
    </message>
    <message>
        <source>the version %1 is not a version number</source>
        <translation>la versión %1 no es un número de versión</translation>
    </message>
    <message>
        <source>it names no version</source>
        <translation>no indica ninguna versión</translation>
    </message>
    <message>
        <source>it names no valid build number</source>
        <translation>no indica ningún número de compilación válido</translation>
    </message>
    <message>
        <source>it names no release page</source>
        <translation>no indica ninguna página de publicación</translation>
    </message>
    <message>
        <source>The release page %1 is not a secure (HTTPS) address, so Tidymote will not open it.</source>
        <translation>La página de publicación %1 no es una dirección segura (HTTPS), así que Tidymote no la abrirá.</translation>
    </message>
    <message>
        <source>its notes are not text</source>
        <translation>sus notas no son texto</translation>
    </message>
    <message>
        <source>The update feed address %1 is not a valid web address.</source>
        <translation>La dirección de actualizaciones %1 no es una dirección web válida.</translation>
    </message>
    <message>
        <source>The update feed address %1 is not secure: Tidymote checks for updates over HTTPS only.</source>
        <translation>La dirección de actualizaciones %1 no es segura: Tidymote solo busca actualizaciones por HTTPS.</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>No update feed address is configured.</source>
        <translation>No hay ninguna dirección de actualizaciones configurada.</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>Welcome to Tidymote</source>
        <translation>Bienvenido a Tidymote</translation>
    </message>
    <message>
        <source>Lock the keyboard, the trackpad or the whole screen while you wipe them, then unlock with a click or a press and hold.</source>
        <translation>Bloquee el teclado, el panel táctil o toda la pantalla mientras los limpia, y desbloquee después con un clic o manteniendo pulsado.</translation>
    </message>
    <message>
        <source>Allow input access</source>
        <translation>Permitir el acceso a la entrada</translation>
    </message>
    <message>
        <source>Your desktop decides whether an app may block keys and clicks. Tidymote never records what you type.</source>
        <translation>Su escritorio decide si una aplicación puede bloquear teclas y clics. Tidymote nunca registra lo que escribe.</translation>
    </message>
    <message>
        <source>Try a lock</source>
        <translation>Pruebe un bloqueo</translation>
    </message>
    <message>
        <source>Each lock ends by itself after a couple of minutes, so you are never stuck.</source>
        <translation>Cada bloqueo termina solo tras un par de minutos, así que nunca se queda atascado.</translation>
    </message>
    <message>
        <source>Tidymote lives in the system tray. Click its keyboard icon any time for every kind of lock and for Settings.</source>
        <translation>Tidymote vive en la bandeja del sistema. Pulse su icono de teclado en cualquier momento para cada tipo de bloqueo y para los ajustes.</translation>
    </message>
    <message>
        <source>This desktop has no system tray: right-click Tidymote in your apps overview for every kind of lock and for Settings, or open tidymote://settings.</source>
        <translation>Este escritorio no tiene bandeja del sistema: haga clic derecho en Tidymote en la vista de aplicaciones para cada tipo de bloqueo y para los ajustes, o abra tidymote://settings.</translation>
    </message>
</context>
</TS>
