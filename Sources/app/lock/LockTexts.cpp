#include "LockTexts.h"

#include "Translations.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace {

QString translated(std::string_view english) {
    return QCoreApplication::translate("LockMode", std::string(english).c_str());
}

// Plural forms take an int; a count past that shows as the largest one.
int countOf(long long n) {
    return int(std::clamp<long long>(n, 0, std::numeric_limits<int>::max()));
}

// The English plural forms are a translation too: every application object gets them, so
// that "1 key press caught" reads right in every process that shows these texts.
void installEnglishPlurals() { Translations::installSourceLanguage(); }
Q_COREAPP_STARTUP_FUNCTION(installEnglishPlurals)

} // namespace

namespace LockTexts {

QString title(LockMode mode) {
    return translated(mode.title());
}
QString headline(LockMode mode) {
    return translated(mode.headline());
}
QString unlockHint(LockMode mode) {
    return translated(mode.unlockHint());
}

QString countdown(const LockSession& session, double now) {
    return QCoreApplication::translate("LockSession", "Unlocks by itself in %1")
        .arg(QString::fromStdString(LockSession::clock(session.secondsLeft(now))));
}

QString length(long long seconds) {
    // Counted before the call: lupdate 6.4 hangs on a division among translate()'s arguments.
    const int minutes = countOf(seconds / 60);
    if (seconds % 60 == 0)
        return QCoreApplication::translate("LockSession", "%n minutes", nullptr, minutes);
    return QCoreApplication::translate("LockSession", "%n seconds", nullptr, countOf(seconds));
}

QString keysCaught(long long count) {
    return QCoreApplication::translate("LockCard", "%n key presses caught", nullptr,
                                       countOf(count));
}

} // namespace LockTexts
