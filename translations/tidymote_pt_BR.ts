<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>AppDelegate</name>
    <message>
        <source>GNOME can&apos;t lock the keyboard alone</source>
        <translation>O GNOME não consegue bloquear só o teclado</translation>
    </message>
    <message>
        <source>Lock Keyboard and Trackpad</source>
        <translation>Bloquear teclado e touchpad</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>GNOME asks once whether Tidymote may block keys and shortcuts. Allow it in the dialog, or turn it on in Settings &gt; Apps &gt; Tidymote, and Tidymote will lock as soon as you do.</source>
        <translation>O GNOME pergunta uma vez se o Tidymote pode bloquear teclas e atalhos. Permita no diálogo, ou ative em Configurações &gt; Aplicativos &gt; Tidymote, e o Tidymote bloqueará assim que você fizer isso.</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t let apps block keys and clicks. Log in to an X11 session, KDE Plasma or sway, and Tidymote will lock there.</source>
        <translation>Este ambiente não deixa aplicativos bloquearem teclas e cliques. Entre em uma sessão X11, KDE Plasma ou sway, e o Tidymote bloqueará lá.</translation>
    </message>
    <message>
        <source>Linux only lets an app block keys and clicks in an X11 session. Choose an X11 (Xorg) session when you log in, and Tidymote will lock there.</source>
        <translation>O Linux só deixa um aplicativo bloquear teclas e cliques em uma sessão X11. Escolha uma sessão X11 (Xorg) ao entrar, e o Tidymote bloqueará lá.</translation>
    </message>
    <message>
        <source>Tidymote needs input access</source>
        <translation>O Tidymote precisa de acesso à entrada</translation>
    </message>
    <message>
        <source>Locked. Use the card on screen to unlock.</source>
        <translation>Bloqueado. Use o cartão na tela para desbloquear.</translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation>Atualizar para %1…</translation>
    </message>
    <message>
        <source>Allow Input Access…</source>
        <translation>Permitir acesso à entrada…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Configurações…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Procurar atualizações…</translation>
    </message>
    <message>
        <source>Quit Tidymote</source>
        <translation>Sair do Tidymote</translation>
    </message>
    <message>
        <source>Without its GNOME Shell extension, Tidymote can lock the keyboard only together with the trackpad and mouse. Unlock stays on screen for you to press and hold.</source>
        <translation>Sem a sua extensão do GNOME Shell, o Tidymote só consegue bloquear o teclado junto com o touchpad e o mouse. Desbloquear continua na tela para você manter pressionado.</translation>
    </message>
    <message>
        <source>Show &amp;How</source>
        <translation>&amp;Mostrar como</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Locks the keyboard, the keyboard and pointer, or the whole screen for a few minutes, so you can wipe them clean.</source>
        <translation>Bloqueia o teclado, o teclado e o ponteiro, ou a tela inteira por alguns minutos, para que você possa limpá-los.</translation>
    </message>
    <message>
        <source>A tidymote: link to open, such as tidymote://lock/screen.</source>
        <translation>Um link tidymote: para abrir, como tidymote://lock/screen.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Mostrar esta ajuda e sair.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Mostrar a versão e sair.</translation>
    </message>
    <message>
        <source>Start without the opening lock.</source>
        <translation>Iniciar sem o bloqueio de abertura.</translation>
    </message>
</context>
<context>
    <name>FeedFetcher</name>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>As informações de atualização passam de %1 KiB.</translation>
    </message>
    <message>
        <source>The update server answered with an error (HTTP %1).</source>
        <translation>O servidor de atualizações respondeu com um erro (HTTP %1).</translation>
    </message>
    <message>
        <source>The update server could not be reached: %1.</source>
        <translation>Não foi possível alcançar o servidor de atualizações: %1.</translation>
    </message>
    <message>
        <source>The update server gave an unexpected answer (HTTP %1).</source>
        <translation>O servidor de atualizações deu uma resposta inesperada (HTTP %1).</translation>
    </message>
    <message>
        <source>The update check stopped unexpectedly.</source>
        <translation>A busca por atualizações parou inesperadamente.</translation>
    </message>
    <message>
        <source>The update check could not be started.</source>
        <translation>Não foi possível iniciar a busca por atualizações.</translation>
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
            <numerusform>%n milissegundo</numerusform>
            <numerusform>%n milissegundos</numerusform>
        </translation>
    </message>
    <message>
        <source>The update server did not answer within %1.</source>
        <translation>O servidor de atualizações não respondeu em %1.</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Opening Tidymote</source>
        <translation>Ao abrir o Tidymote</translation>
    </message>
    <message>
        <source>What happens when you open Tidymote from your apps menu or launcher. The tray icon offers every kind of lock whatever this is set to.</source>
        <translation>O que acontece quando você abre o Tidymote pelo menu de aplicativos ou por um lançador. O ícone na bandeja do sistema oferece todos os tipos de bloqueio, seja qual for esta opção.</translation>
    </message>
    <message>
        <source>Unlock by itself after</source>
        <translation>Desbloquear sozinho após</translation>
    </message>
    <message>
        <source>Every lock ends by itself after this long, so you are never stuck. Add a minute on the lock card if you need longer.</source>
        <translation>Todo bloqueio termina sozinho depois desse tempo, então você nunca fica preso. Se precisar de mais, adicione um minuto no cartão do bloqueio.</translation>
    </message>
    <message>
        <source>Input access</source>
        <translation>Acesso à entrada</translation>
    </message>
    <message>
        <source>Tidymote blocks keys and clicks only while a lock runs, through your desktop&apos;s own controls. It uses this access for nothing else and never records what you type.</source>
        <translation>O Tidymote só bloqueia teclas e cliques enquanto um bloqueio está ativo, pelos meios do seu ambiente. Ele não usa esse acesso para mais nada e nunca grava o que você digita.</translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation>Permitido</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Procurar atualizações automaticamente</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versão %1</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Procurar atualizações…</translation>
    </message>
    <message>
        <source>GNOME Shell extension</source>
        <translation>Extensão do GNOME Shell</translation>
    </message>
    <message>
        <source>On GNOME, Tidymote locks the keyboard alone through a GNOME Shell extension of its own, which leaves the trackpad and mouse free for your other apps. Without it, the keyboard locks only together with the trackpad.</source>
        <translation>No GNOME, o Tidymote bloqueia só o teclado por meio de uma extensão própria do GNOME Shell, que deixa o touchpad e o mouse livres para os seus outros aplicativos. Sem ela, o teclado só é bloqueado junto com o touchpad.</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ativada</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Desativada</translation>
    </message>
    <message>
        <source>Not loaded</source>
        <translation>Não carregada</translation>
    </message>
    <message>
        <source>Tidymote couldn&apos;t save this setting</source>
        <translation>O Tidymote não conseguiu salvar esta configuração</translation>
    </message>
    <message>
        <source>%1. The setting stays as it was.</source>
        <translation>%1. A configuração continua como estava.</translation>
    </message>
</context>
<context>
    <name>InfoButton</name>
    <message>
        <source>More about this setting</source>
        <translation>Mais sobre esta opção</translation>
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
        <translation>Mais um minuto</translation>
    </message>
    <message>
        <source>Hold to unlock</source>
        <translation>Segure para desbloquear</translation>
    </message>
    <message numerus="yes">
        <source>%n key presses caught</source>
        <translation>
            <numerusform>%n tecla interceptada</numerusform>
            <numerusform>%n teclas interceptadas</numerusform>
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
        <translation>Outro aplicativo está segurando o teclado. Feche o menu ou diálogo dele e tente de novo.</translation>
    </message>
    <message>
        <source>Another app is holding the trackpad and mouse. Close its menu, then try again.</source>
        <translation>Outro aplicativo está segurando o touchpad e o mouse. Feche o menu dele e tente de novo.</translation>
    </message>
    <message>
        <source>This desktop can lock the keyboard only together with the trackpad.</source>
        <translation>Este ambiente só consegue bloquear o teclado junto com o touchpad.</translation>
    </message>
    <message>
        <source>Your desktop did not let Tidymote hold the keyboard.</source>
        <translation>Seu ambiente não deixou o Tidymote segurar o teclado.</translation>
    </message>
    <message>
        <source>Another app holds the keyboard: nothing changed.</source>
        <translation>Outro aplicativo segura o teclado: nada mudou.</translation>
    </message>
    <message>
        <source>Another app holds the trackpad: it stays free.</source>
        <translation>Outro aplicativo segura o touchpad: ele continua livre.</translation>
    </message>
    <message>
        <source>This desktop can&apos;t lock the keyboard alone.</source>
        <translation>Este ambiente não consegue bloquear só o teclado.</translation>
    </message>
    <message>
        <source>That lock can&apos;t start here: nothing changed.</source>
        <translation>Esse bloqueio não pode começar aqui: nada mudou.</translation>
    </message>
    <message>
        <source>Keys are no longer blocked</source>
        <translation>As teclas não estão mais bloqueadas</translation>
    </message>
    <message>
        <source>Your desktop took the keyboard back, so the lock has ended.</source>
        <translation>Seu ambiente retomou o teclado, então o bloqueio terminou.</translation>
    </message>
    <message>
        <source>Nothing is locked</source>
        <translation>Nada está bloqueado</translation>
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
        <translation>Clique em Desbloquear quando terminar.</translation>
    </message>
    <message>
        <source>Lock keyboard and trackpad</source>
        <translation>Bloquear teclado e touchpad</translation>
    </message>
    <message>
        <source>Keyboard and trackpad locked</source>
        <translation>Teclado e touchpad bloqueados</translation>
    </message>
    <message>
        <source>Press and hold Unlock to finish early.</source>
        <translation>Mantenha Desbloquear pressionado para terminar antes.</translation>
    </message>
    <message>
        <source>Clean screen</source>
        <translation>Limpar tela</translation>
    </message>
    <message>
        <source>Screen cleaning</source>
        <translation>Limpeza da tela</translation>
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
        <translation>Desbloqueia sozinho em %1</translation>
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
        <translation>Sair do %1</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Arquivo</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fechar janela</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Desfazer</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Refazer</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Recortar</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Colar</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Selecionar tudo</translation>
    </message>
</context>
<context>
    <name>PermissionModel</name>
    <message>
        <source>Open System Settings</source>
        <translation>Abrir Configurações</translation>
    </message>
    <message>
        <source>Show How</source>
        <translation>Mostrar como</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is on: the keyboard locks alone.</source>
        <translation>A extensão do GNOME Shell do Tidymote está ativada: o teclado é bloqueado sozinho.</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is off: the keyboard locks only with the trackpad.</source>
        <translation>A extensão do GNOME Shell do Tidymote está desativada: o teclado só é bloqueado junto com o touchpad.</translation>
    </message>
    <message>
        <source>GNOME Shell has not loaded Tidymote&apos;s extension: the keyboard locks only with the trackpad.</source>
        <translation>O GNOME Shell não carregou a extensão do Tidymote: o teclado só é bloqueado junto com o touchpad.</translation>
    </message>
</context>
<context>
    <name>SettingsTabs</name>
    <message>
        <source>General</source>
        <translation>Geral</translation>
    </message>
</context>
<context>
    <name>StandardUpdaterDialogs</name>
    <message>
        <source>Software Update</source>
        <translation>Atualização de software</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Procurando atualizações…</translation>
    </message>
    <message>
        <source>Looking for a newer version of %1.</source>
        <translation>Procurando uma versão mais nova do %1.</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>Você está atualizado</translation>
    </message>
    <message>
        <source>%1 %2 is currently the newest version available.</source>
        <translation>%1 %2 é a versão mais nova disponível.</translation>
    </message>
    <message>
        <source>%1 %2 is available; you have %3. Would you like to open its download page?</source>
        <translation>%1 %2 está disponível; você tem a %3. Deseja abrir a página de download?</translation>
    </message>
    <message>
        <source>A new version of %1 is available</source>
        <translation>Há uma nova versão do %1</translation>
    </message>
    <message>
        <source>Download…</source>
        <translation>Baixar…</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Pular esta versão</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Lembrar mais tarde</translation>
    </message>
    <message>
        <source>%1 could not check for updates</source>
        <translation>O %1 não conseguiu procurar atualizações</translation>
    </message>
</context>
<context>
    <name>StepBadge</name>
    <message>
        <source>Step %1, done</source>
        <translation>Passo %1, concluído</translation>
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
        <translation>Não foi possível ler as informações de atualização: %1.</translation>
    </message>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>As informações de atualização passam de %1 KiB.</translation>
    </message>
    <message>
        <source>it is not valid JSON (%1 at byte %2)</source>
        <translation>não são JSON válido (%1 no byte %2)</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>não são um objeto JSON</translation>
    </message>
    <message>
        <source>the version %1 is not a version number</source>
        <translation>a versão %1 não é um número de versão</translation>
    </message>
    <message>
        <source>it names no version</source>
        <translation>não indicam nenhuma versão</translation>
    </message>
    <message>
        <source>it names no valid build number</source>
        <translation>não indicam um número de compilação válido</translation>
    </message>
    <message>
        <source>it names no release page</source>
        <translation>não indicam nenhuma página de lançamento</translation>
    </message>
    <message>
        <source>The release page %1 is not a secure (HTTPS) address, so Tidymote will not open it.</source>
        <translation>A página de lançamento %1 não é um endereço seguro (HTTPS), então o Tidymote não vai abri-la.</translation>
    </message>
    <message>
        <source>its notes are not text</source>
        <translation>suas notas não são texto</translation>
    </message>
    <message>
        <source>The update feed address %1 is not a valid web address.</source>
        <translation>O endereço de atualizações %1 não é um endereço web válido.</translation>
    </message>
    <message>
        <source>The update feed address %1 is not secure: Tidymote checks for updates over HTTPS only.</source>
        <translation>O endereço de atualizações %1 não é seguro: o Tidymote só procura atualizações por HTTPS.</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>No update feed address is configured.</source>
        <translation>Nenhum endereço de atualizações está configurado.</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>Welcome to Tidymote</source>
        <translation>Boas-vindas ao Tidymote</translation>
    </message>
    <message>
        <source>Lock the keyboard, the trackpad or the whole screen while you wipe them, then unlock with a click or a press and hold.</source>
        <translation>Bloqueie o teclado, o touchpad ou a tela inteira enquanto os limpa e depois desbloqueie com um clique ou segurando.</translation>
    </message>
    <message>
        <source>Allow input access</source>
        <translation>Permitir acesso à entrada</translation>
    </message>
    <message>
        <source>Your desktop decides whether an app may block keys and clicks. Tidymote never records what you type.</source>
        <translation>Seu ambiente decide se um aplicativo pode bloquear teclas e cliques. O Tidymote nunca grava o que você digita.</translation>
    </message>
    <message>
        <source>Try a lock</source>
        <translation>Experimente um bloqueio</translation>
    </message>
    <message>
        <source>Each lock ends by itself after a couple of minutes, so you are never stuck.</source>
        <translation>Cada bloqueio termina sozinho depois de alguns minutos, então você nunca fica preso.</translation>
    </message>
    <message>
        <source>Tidymote lives in the system tray. Click its keyboard icon any time for every kind of lock and for Settings.</source>
        <translation>O Tidymote fica na bandeja do sistema. Clique no ícone de teclado a qualquer momento para cada tipo de bloqueio e para as configurações.</translation>
    </message>
    <message>
        <source>This desktop has no system tray: right-click Tidymote in your apps overview for every kind of lock and for Settings, or open tidymote://settings.</source>
        <translation>Este ambiente não tem bandeja do sistema: clique com o botão direito no Tidymote na visão de aplicativos para cada tipo de bloqueio e para as configurações, ou abra tidymote://settings.</translation>
    </message>
</context>
</TS>
