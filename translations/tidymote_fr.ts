<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AppDelegate</name>
    <message>
        <source>GNOME can&apos;t lock the keyboard alone</source>
        <translation>GNOME ne peut pas verrouiller le clavier seul</translation>
    </message>
    <message>
        <source>Lock Keyboard and Trackpad</source>
        <translation>Verrouiller clavier et pavé tactile</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>GNOME asks once whether Tidymote may block keys and shortcuts. Allow it in the dialog, or turn it on in Settings &gt; Apps &gt; Tidymote, and Tidymote will lock as soon as you do.</source>
        <translation>GNOME demande une fois si Tidymote peut bloquer les touches et les raccourcis. Autorisez-le dans la fenêtre de dialogue, ou activez-le dans Paramètres &gt; Applications &gt; Tidymote, et Tidymote verrouillera aussitôt.</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t let apps block keys and clicks. Log in to an X11 session, KDE Plasma or sway, and Tidymote will lock there.</source>
        <translation>Cet environnement de bureau ne permet pas aux applications de bloquer les touches et les clics. Ouvrez une session X11, KDE Plasma ou sway, et Tidymote y verrouillera.</translation>
    </message>
    <message>
        <source>Linux only lets an app block keys and clicks in an X11 session. Choose an X11 (Xorg) session when you log in, and Tidymote will lock there.</source>
        <translation>Linux ne permet à une application de bloquer les touches et les clics que dans une session X11. Choisissez une session X11 (Xorg) à la connexion, et Tidymote y verrouillera.</translation>
    </message>
    <message>
        <source>Tidymote needs input access</source>
        <translation>Tidymote a besoin de l’accès aux entrées</translation>
    </message>
    <message>
        <source>Locked. Use the card on screen to unlock.</source>
        <translation>Verrouillé. Utilisez la carte à l’écran pour déverrouiller.</translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation>Mettre à jour vers %1…</translation>
    </message>
    <message>
        <source>Allow Input Access…</source>
        <translation>Autoriser l’accès aux entrées…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Paramètres…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Rechercher des mises à jour…</translation>
    </message>
    <message>
        <source>Quit Tidymote</source>
        <translation>Quitter Tidymote</translation>
    </message>
    <message>
        <source>Without its GNOME Shell extension, Tidymote can lock the keyboard only together with the trackpad and mouse. Unlock stays on screen for you to press and hold.</source>
        <translation>Sans son extension GNOME Shell, Tidymote ne peut verrouiller le clavier qu’avec le pavé tactile et la souris. Déverrouiller reste à l’écran&#xa0;: maintenez-le enfoncé.</translation>
    </message>
    <message>
        <source>Show &amp;How</source>
        <translation>&amp;Voir comment</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Locks the keyboard, the keyboard and pointer, or the whole screen for a few minutes, so you can wipe them clean.</source>
        <translation>Verrouille le clavier, le clavier et le pointeur, ou tout l’écran pendant quelques minutes, le temps de les essuyer.</translation>
    </message>
    <message>
        <source>A tidymote: link to open, such as tidymote://lock/screen.</source>
        <translation>Un lien tidymote: à ouvrir, par exemple tidymote://lock/screen.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Afficher cette aide et quitter.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Afficher la version et quitter.</translation>
    </message>
    <message>
        <source>Start without the opening lock.</source>
        <translation>Démarrer sans le verrouillage d’ouverture.</translation>
    </message>
</context>
<context>
    <name>FeedFetcher</name>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>Les informations de mise à jour dépassent %1 Kio.</translation>
    </message>
    <message>
        <source>The update server answered with an error (HTTP %1).</source>
        <translation>Le serveur de mises à jour a répondu par une erreur (HTTP %1).</translation>
    </message>
    <message>
        <source>The update server could not be reached: %1.</source>
        <translation>Le serveur de mises à jour est injoignable&#xa0;: %1.</translation>
    </message>
    <message>
        <source>The update server gave an unexpected answer (HTTP %1).</source>
        <translation>Le serveur de mises à jour a donné une réponse inattendue (HTTP %1).</translation>
    </message>
    <message>
        <source>The update check stopped unexpectedly.</source>
        <translation>La recherche de mises à jour s’est arrêtée de façon inattendue.</translation>
    </message>
    <message>
        <source>The update check could not be started.</source>
        <translation>La recherche de mises à jour n’a pas pu démarrer.</translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n seconde</numerusform>
            <numerusform>%n secondes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n milliseconds</source>
        <translation>
            <numerusform>%n milliseconde</numerusform>
            <numerusform>%n millisecondes</numerusform>
        </translation>
    </message>
    <message>
        <source>The update server did not answer within %1.</source>
        <translation>Le serveur de mises à jour n’a pas répondu en %1.</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Opening Tidymote</source>
        <translation>À l’ouverture de Tidymote</translation>
    </message>
    <message>
        <source>What happens when you open Tidymote from your apps menu or launcher. The tray icon offers every kind of lock whatever this is set to.</source>
        <translation>Ce qui se passe quand vous ouvrez Tidymote depuis le menu des applications ou un lanceur. L’icône de la zone de notification propose tous les verrouillages, quel que soit ce réglage.</translation>
    </message>
    <message>
        <source>Unlock by itself after</source>
        <translation>Se déverrouiller après</translation>
    </message>
    <message>
        <source>Every lock ends by itself after this long, so you are never stuck. Add a minute on the lock card if you need longer.</source>
        <translation>Chaque verrouillage prend fin de lui-même après ce délai&#xa0;: vous n’êtes jamais bloqué. Ajoutez une minute sur la carte de verrouillage s’il vous faut plus de temps.</translation>
    </message>
    <message>
        <source>Input access</source>
        <translation>Accès aux entrées</translation>
    </message>
    <message>
        <source>Tidymote blocks keys and clicks only while a lock runs, through your desktop&apos;s own controls. It uses this access for nothing else and never records what you type.</source>
        <translation>Tidymote ne bloque les touches et les clics que pendant un verrouillage, avec les moyens de votre environnement de bureau. Il n’utilise cet accès pour rien d’autre et n’enregistre jamais ce que vous tapez.</translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation>Autorisé</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Rechercher automatiquement les mises à jour</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Rechercher des mises à jour…</translation>
    </message>
    <message>
        <source>GNOME Shell extension</source>
        <translation>Extension GNOME Shell</translation>
    </message>
    <message>
        <source>On GNOME, Tidymote locks the keyboard alone through a GNOME Shell extension of its own, which leaves the trackpad and mouse free for your other apps. Without it, the keyboard locks only together with the trackpad.</source>
        <translation>Sous GNOME, Tidymote verrouille le clavier seul grâce à sa propre extension GNOME Shell, qui laisse le pavé tactile et la souris libres pour vos autres applications. Sans elle, le clavier ne se verrouille qu’avec le pavé tactile.</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Activée</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Désactivée</translation>
    </message>
    <message>
        <source>Not loaded</source>
        <translation>Non chargée</translation>
    </message>
    <message>
        <source>Tidymote couldn&apos;t save this setting</source>
        <translation>Tidymote n’a pas pu enregistrer ce réglage</translation>
    </message>
    <message>
        <source>%1. The setting stays as it was.</source>
        <translation>%1. Le réglage reste tel qu’il était.</translation>
    </message>
</context>
<context>
    <name>InfoButton</name>
    <message>
        <source>More about this setting</source>
        <translation>En savoir plus sur ce réglage</translation>
    </message>
</context>
<context>
    <name>LockCard</name>
    <message>
        <source>Unlock</source>
        <translation>Déverrouiller</translation>
    </message>
    <message>
        <source>Add a minute</source>
        <translation>Une minute de plus</translation>
    </message>
    <message>
        <source>Hold to unlock</source>
        <translation>Maintenir pour déverrouiller</translation>
    </message>
    <message numerus="yes">
        <source>%n key presses caught</source>
        <translation>
            <numerusform>%n touche interceptée</numerusform>
            <numerusform>%n touches interceptées</numerusform>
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
        <translation>Une autre application retient le clavier. Fermez son menu ou sa fenêtre de dialogue, puis réessayez.</translation>
    </message>
    <message>
        <source>Another app is holding the trackpad and mouse. Close its menu, then try again.</source>
        <translation>Une autre application retient le pavé tactile et la souris. Fermez son menu, puis réessayez.</translation>
    </message>
    <message>
        <source>This desktop can lock the keyboard only together with the trackpad.</source>
        <translation>Cet environnement de bureau ne peut verrouiller le clavier qu’avec le pavé tactile.</translation>
    </message>
    <message>
        <source>Your desktop did not let Tidymote hold the keyboard.</source>
        <translation>Votre environnement de bureau n’a pas laissé le clavier à Tidymote.</translation>
    </message>
    <message>
        <source>Another app holds the keyboard: nothing changed.</source>
        <translation>Une autre application retient le clavier&#xa0;: rien n’a changé.</translation>
    </message>
    <message>
        <source>Another app holds the trackpad: it stays free.</source>
        <translation>Une autre application retient le pavé tactile&#xa0;: il reste libre.</translation>
    </message>
    <message>
        <source>This desktop can&apos;t lock the keyboard alone.</source>
        <translation>Cet environnement de bureau ne peut pas verrouiller le clavier seul.</translation>
    </message>
    <message>
        <source>That lock can&apos;t start here: nothing changed.</source>
        <translation>Ce verrouillage est impossible ici&#xa0;: rien n’a changé.</translation>
    </message>
    <message>
        <source>Keys are no longer blocked</source>
        <translation>Les touches ne sont plus bloquées</translation>
    </message>
    <message>
        <source>Your desktop took the keyboard back, so the lock has ended.</source>
        <translation>Votre environnement de bureau a repris le clavier, le verrouillage est donc terminé.</translation>
    </message>
    <message>
        <source>Nothing is locked</source>
        <translation>Rien n’est verrouillé</translation>
    </message>
</context>
<context>
    <name>LockMode</name>
    <message>
        <source>Lock keyboard</source>
        <translation>Verrouiller le clavier</translation>
    </message>
    <message>
        <source>Keyboard locked</source>
        <translation>Clavier verrouillé</translation>
    </message>
    <message>
        <source>Click Unlock when you&apos;re done.</source>
        <translation>Cliquez sur Déverrouiller quand vous avez fini.</translation>
    </message>
    <message>
        <source>Lock keyboard and trackpad</source>
        <translation>Verrouiller clavier et pavé tactile</translation>
    </message>
    <message>
        <source>Keyboard and trackpad locked</source>
        <translation>Clavier et pavé tactile verrouillés</translation>
    </message>
    <message>
        <source>Press and hold Unlock to finish early.</source>
        <translation>Maintenez Déverrouiller enfoncé pour finir plus tôt.</translation>
    </message>
    <message>
        <source>Clean screen</source>
        <translation>Nettoyer l’écran</translation>
    </message>
    <message>
        <source>Screen cleaning</source>
        <translation>Nettoyage de l’écran</translation>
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
        <translation>Tidymote&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>LockSession</name>
    <message>
        <source>Unlocks by itself in %1</source>
        <translation>Se déverrouille tout seul dans %1</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n seconde</numerusform>
            <numerusform>%n secondes</numerusform>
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
        <translation>Quitter %1</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fermer la fenêtre</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Édition</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Couper</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
</context>
<context>
    <name>PermissionModel</name>
    <message>
        <source>Open System Settings</source>
        <translation>Ouvrir les Paramètres</translation>
    </message>
    <message>
        <source>Show How</source>
        <translation>Voir comment</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is on: the keyboard locks alone.</source>
        <translation>L’extension GNOME Shell de Tidymote est activée&#xa0;: le clavier se verrouille seul.</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is off: the keyboard locks only with the trackpad.</source>
        <translation>L’extension GNOME Shell de Tidymote est désactivée&#xa0;: le clavier ne se verrouille qu’avec le pavé tactile.</translation>
    </message>
    <message>
        <source>GNOME Shell has not loaded Tidymote&apos;s extension: the keyboard locks only with the trackpad.</source>
        <translation>GNOME Shell n’a pas chargé l’extension de Tidymote&#xa0;: le clavier ne se verrouille qu’avec le pavé tactile.</translation>
    </message>
</context>
<context>
    <name>SettingsTabs</name>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
</context>
<context>
    <name>StandardUpdaterDialogs</name>
    <message>
        <source>Software Update</source>
        <translation>Mise à jour</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Recherche de mises à jour…</translation>
    </message>
    <message>
        <source>Looking for a newer version of %1.</source>
        <translation>Recherche d’une version plus récente de %1.</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>Vous êtes à jour</translation>
    </message>
    <message>
        <source>%1 %2 is currently the newest version available.</source>
        <translation>%1 %2 est actuellement la version la plus récente.</translation>
    </message>
    <message>
        <source>%1 %2 is available; you have %3. Would you like to open its download page?</source>
        <translation>%1 %2 est disponible&#xa0;; vous avez la version %3. Voulez-vous ouvrir sa page de téléchargement&#x202f;?</translation>
    </message>
    <message>
        <source>A new version of %1 is available</source>
        <translation>Une nouvelle version de %1 est disponible</translation>
    </message>
    <message>
        <source>Download…</source>
        <translation>Télécharger…</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Ignorer cette version</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Me le rappeler plus tard</translation>
    </message>
    <message>
        <source>%1 could not check for updates</source>
        <translation>%1 n’a pas pu rechercher de mises à jour</translation>
    </message>
</context>
<context>
    <name>StepBadge</name>
    <message>
        <source>Step %1, done</source>
        <translation>Étape %1, terminée</translation>
    </message>
    <message>
        <source>Step %1</source>
        <translation>Étape %1</translation>
    </message>
</context>
<context>
    <name>UpdateFeed</name>
    <message>
        <source>The update information could not be read: %1.</source>
        <translation>Les informations de mise à jour sont illisibles&#xa0;: %1.</translation>
    </message>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>Les informations de mise à jour dépassent %1 Kio.</translation>
    </message>
    <message>
        <source>it is not valid JSON (%1 at byte %2)</source>
        <translation>ce n’est pas du JSON valide (%1 à l’octet %2)</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>ce n’est pas un objet JSON</translation>
    </message>
    <message>
        <source>the version %1 is not a version number</source>
        <translation>la version %1 n’est pas un numéro de version</translation>
    </message>
    <message>
        <source>it names no version</source>
        <translation>elles n’indiquent aucune version</translation>
    </message>
    <message>
        <source>it names no valid build number</source>
        <translation>elles n’indiquent aucun numéro de build valide</translation>
    </message>
    <message>
        <source>it names no release page</source>
        <translation>elles n’indiquent aucune page de publication</translation>
    </message>
    <message>
        <source>The release page %1 is not a secure (HTTPS) address, so Tidymote will not open it.</source>
        <translation>La page de publication %1 n’est pas une adresse sécurisée (HTTPS)&#xa0;: Tidymote ne l’ouvrira pas.</translation>
    </message>
    <message>
        <source>its notes are not text</source>
        <translation>leurs notes ne sont pas du texte</translation>
    </message>
    <message>
        <source>The update feed address %1 is not a valid web address.</source>
        <translation>L’adresse de mise à jour %1 n’est pas une adresse web valide.</translation>
    </message>
    <message>
        <source>The update feed address %1 is not secure: Tidymote checks for updates over HTTPS only.</source>
        <translation>L’adresse de mise à jour %1 n’est pas sécurisée&#xa0;: Tidymote ne recherche les mises à jour qu’en HTTPS.</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>No update feed address is configured.</source>
        <translation>Aucune adresse de mise à jour n’est configurée.</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>Welcome to Tidymote</source>
        <translation>Bienvenue dans Tidymote</translation>
    </message>
    <message>
        <source>Lock the keyboard, the trackpad or the whole screen while you wipe them, then unlock with a click or a press and hold.</source>
        <translation>Verrouillez le clavier, le pavé tactile ou tout l’écran le temps de les essuyer, puis déverrouillez d’un clic ou d’un appui prolongé.</translation>
    </message>
    <message>
        <source>Allow input access</source>
        <translation>Autoriser l’accès aux entrées</translation>
    </message>
    <message>
        <source>Your desktop decides whether an app may block keys and clicks. Tidymote never records what you type.</source>
        <translation>Votre environnement de bureau décide si une application peut bloquer les touches et les clics. Tidymote n’enregistre jamais ce que vous tapez.</translation>
    </message>
    <message>
        <source>Try a lock</source>
        <translation>Essayer un verrouillage</translation>
    </message>
    <message>
        <source>Each lock ends by itself after a couple of minutes, so you are never stuck.</source>
        <translation>Chaque verrouillage prend fin de lui-même après quelques minutes&#xa0;: vous n’êtes jamais bloqué.</translation>
    </message>
    <message>
        <source>Tidymote lives in the system tray. Click its keyboard icon any time for every kind of lock and for Settings.</source>
        <translation>Tidymote se trouve dans la zone de notification. Cliquez à tout moment sur son icône de clavier pour chaque verrouillage et pour les paramètres.</translation>
    </message>
    <message>
        <source>This desktop has no system tray: right-click Tidymote in your apps overview for every kind of lock and for Settings, or open tidymote://settings.</source>
        <translation>Ce bureau n’a pas de zone de notification&#xa0;: faites un clic droit sur Tidymote dans la vue des applications pour chaque verrouillage et pour les paramètres, ou ouvrez tidymote://settings.</translation>
    </message>
</context>
</TS>
