#include "PermissionModel.h"

#include "AppResources.h"
#include "Log.h"
#include "TrustCheck.h"
#include "AppIdentity.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The help page in `language` ("pt_BR": input-access.pt_BR.html), the English one for none.
QString helpFile(const QString& language) {
    return language.isEmpty() ? QStringLiteral("input-access.html")
                              : QStringLiteral("input-access.%1.html").arg(language);
}

// The pages to try, best first: in the language the app speaks, exactly ("pt_BR"), then
// the language alone ("pt"), then English, which every build has.
QStringList helpFiles() {
    const QString language = Translations::language();
    QStringList files{helpFile(language), helpFile(language.section(QLatin1Char('_'), 0, 0)),
                      helpFile({})};
    files.removeDuplicates();
    return files;
}

// An installed copy sits in share/tidymote/ of the prefix the binary runs from, or in
// any of the desktop's data folders.
QString installedPage(const QString& file) {
    QStringList folders{QCoreApplication::applicationDirPath()
                        + QStringLiteral("/../share/tidymote")};
    folders += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                         QStringLiteral("tidymote"),
                                         QStandardPaths::LocateDirectory);
    for (const QString& folder : folders) {
        const QFileInfo page(QDir(folder).filePath(file));
        if (page.isFile() && page.isReadable())
            return page.canonicalFilePath();
    }
    return {};
}

// A browser cannot read the app's built-in resources, so an uninstalled build writes its
// page out where the user (and so the browser) can read it. Rewritten only when it
// differs, atomically, so a browser never opens a half-written page.
QString extractedPage(const QString& file) {
    AppResources::registerOnce();
    QFile builtIn(QStringLiteral(":/app/help/") + file);
    if (!builtIn.open(QIODevice::ReadOnly))
        return {};
    const QByteArray page = builtIn.readAll();

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder + QStringLiteral("/help")))
        return {};
    const QString path = folder + QStringLiteral("/help/") + file;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == page)
        return path;
    existing.close();

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(page) != page.size() || !out.commit())
        return {};
    return path;
}

// The app's page in GNOME's settings goes by the id of its desktop file.
const QString desktopFileId = QString::fromLatin1(AppIdentity::desktopFileId);

} // namespace

PermissionModel::PermissionModel(QObject* parent)
    : PermissionModel(isInputBlockingTrusted, parent) {}

PermissionModel::PermissionModel(TrustCheck isTrusted, QObject* parent, ExtensionCheck extension)
    : QObject(parent),
      isTrusted_(std::move(isTrusted)),
      extension_(std::move(extension)),
      granted_(isTrusted_()),
      shellExtension_(extension_ ? extension_() : ShellExtensionState::notApplicable) {
    // The user may have switched session settings while away; look again on return.
    // `this` as context: the connection ends with the model.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        refresh();
                });
    }
}

void PermissionModel::refresh() {
    const ShellExtensionState extension = extension_ ? extension_() : ShellExtensionState::notApplicable;
    if (extension != shellExtension_) {
        shellExtension_ = extension;
        emit shellExtensionChanged();
    }
    const bool now = isTrusted_();
    if (now == granted_)
        return;
    granted_ = now;
    Log::debug([now] { return std::string("input access ") + (now ? "granted" : "missing"); });
    emit grantedChanged(granted_);
}

QString PermissionModel::shellExtensionText(ShellExtensionState state) {
    switch (state) {
    case ShellExtensionState::notApplicable: break;
    case ShellExtensionState::enabled:
        return tr("Tidymote's GNOME Shell extension is on: the keyboard locks alone.");
    case ShellExtensionState::disabled:
        return tr("Tidymote's GNOME Shell extension is off: the keyboard locks only with the trackpad.");
    case ShellExtensionState::missing:
        return tr("GNOME Shell has not loaded Tidymote's extension: the keyboard locks only with the "
                  "trackpad.");
    }
    return {};
}

QString PermissionModel::shellExtensionActionTitle() { return tr("Show How"); }

void PermissionModel::openKeyboardAloneHelp() {
    QUrl page = settingsURL();
    if (page.isEmpty()) {
        Log::debug([] { return std::string("keyboard alone help: no readable page"); });
        return;
    }
    page.setFragment(QStringLiteral("gnome-extension"));
    Log::debug([&] { return "keyboard alone help: " + page.toString().toStdString(); });
    if (!QDesktopServices::openUrl(page))
        Log::debug([&] { return "keyboard alone help: cannot open " + page.toString().toStdString(); });
}

QUrl PermissionModel::settingsURL() {
    // The user's language, built in, comes before English installed: an installed copy
    // can be another version's, from before its page was translated.
    for (const QString& file : helpFiles()) {
        QString path = installedPage(file);
        if (path.isEmpty())
            path = extractedPage(file);
        if (!path.isEmpty())
            return QUrl::fromLocalFile(path);
    }
    return {};
}

QString PermissionModel::settingsApp() {
    // Only GNOME keeps the permission in a settings app: its page for the app.
    if (sessionKind() != SessionKind::gnome)
        return {};
    return QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
}

bool PermissionModel::opensSettingsApp() { return !settingsApp().isEmpty(); }

QString PermissionModel::settingsActionTitle() { return settingsActionTitle(opensSettingsApp()); }

QString PermissionModel::settingsActionTitle(bool opensSettingsApp) {
    return opensSettingsApp ? tr("Open System Settings") : tr("Show How");
}

void PermissionModel::openSystemSettings() {
    const QString app = settingsApp();
    if (!app.isEmpty()
        && QProcess::startDetached(app, {QStringLiteral("applications"), desktopFileId}))
        return;
    const QUrl page = settingsURL();
    if (page.isEmpty()) {
        Log::debug([] { return std::string("input access help: no readable page"); });
        return;
    }
    if (!QDesktopServices::openUrl(page))
        Log::debug([&] { return "input access help: cannot open " + page.toString().toStdString(); });
}
