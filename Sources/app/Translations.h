#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The app's texts in the user's language: its own translation and Qt's (the standard
// buttons of dialogs, the command line's headings), chosen by the system locale, which
// follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG. Without a translation for any of the
// user's languages, the texts stay English.
namespace Translations {

// Where the app's translations are looked for, in this order: share/tidymote/translations
// of the prefix the binary runs from; translations/ beside the binary, where a build tree
// keeps them; the desktop's data folders.
QStringList folders();

// Installs the app's translation for the first of `locale`'s languages that one of
// `folders` has, and Qt's own for the same language where Qt's translations are installed.
// Replaces what an earlier call installed. Answers the language of the app's translation
// ("de", "pt_BR"), empty when none was found.
QString install(const QLocale& locale = QLocale::system(),
                const QStringList& folders = Translations::folders());

// The language the app speaks, as install() answered it last ("de", "pt_BR"); empty
// while its texts are English.
QString language();

// Takes out what install() put in: the texts are English again.
void uninstall();

// The English plural forms ("1 key press caught"), built into the app and installed with
// every application object, below any other translation.
void installSourceLanguage();

} // namespace Translations
