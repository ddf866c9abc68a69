/*
 * Finds the app's compiled translation for a locale, installs it together with Qt's own texts in
 * the same language, and can take both out again. install() starts from uninstall(), then tries
 * the folders in order and stops at the first that loads. The installed pair lives in
 * function-local statics, which language() and uninstall() read later. The built-in English
 * plurals sit apart from that pair, so uninstall() leaves them in place.
 */
#include "Translations.h"

#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

#include <memory>

namespace {

const QString catalog = QStringLiteral("tidymote");

std::unique_ptr<QTranslator>& appTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator>& qtTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

void remove(std::unique_ptr<QTranslator>& translator) {
    // The application keeps a bare pointer, so the translator is taken off its list before it is
    // destroyed.
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

// The language a translation file is for: "tidymote_pt_BR.qm" is for "pt_BR".
QString languageOf(const QString& file) {
    return QFileInfo(file).completeBaseName().mid(catalog.size() + 1);
}

} // namespace

namespace Translations {

QStringList folders() {
    const QString binary = QCoreApplication::applicationDirPath();
    QStringList result{QDir::cleanPath(binary + QStringLiteral("/../share/tidymote/translations")),
                       binary + QStringLiteral("/translations")};
    result += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                        QStringLiteral("tidymote/translations"),
                                        QStandardPaths::LocateDirectory);
    // For a binary in /usr/bin the first entry cleans to /usr/share/tidymote/translations, which
    // the data folders can name again; the earlier place is kept.
    result.removeDuplicates();
    return result;
}

QString install(const QLocale& locale, const QStringList& folders) {
    uninstall();
    auto own = std::make_unique<QTranslator>();
    for (const QString& folder : folders) {
        if (own->load(locale, catalog, QStringLiteral("_"), folder))
            break;
    }
    if (own->isEmpty()) {
        Log::debug([&] {
            return "translations: none for "
                   + locale.uiLanguages().join(QLatin1Char(' ')).toStdString();
        });
        return {};
    }
    // Taken from the file that loaded, not from the locale: de_AT served by tidymote_de.qm gives
    // "de".
    const QString language = languageOf(own->filePath());
    // Qt's own texts in the language the app speaks, not merely the first one Qt has: a
    // dialog reads in one language.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        qtTranslator() = std::move(qt);
    }
    // Qt asks the translator installed last first, so the app's own texts win over Qt's.
    QCoreApplication::installTranslator(own.get());
    Log::debug([&] { return "translations: " + own->filePath().toStdString(); });
    appTranslator() = std::move(own);
    return language;
}

QString language() { return appTranslator() ? languageOf(appTranslator()->filePath()) : QString(); }

void uninstall() {
    remove(appTranslator());
    remove(qtTranslator());
}

void installSourceLanguage() {
    static QTranslator english;
    // Loads only while still empty, so repeated calls reuse the one translator.
    if (english.isEmpty() && !english.load(QStringLiteral(":/i18n/tidymote_en.qm")))
        return;
    QCoreApplication::installTranslator(&english);
}

} // namespace Translations
