#pragma once

#include <QPushButton>
#include <QtTest>

// Push buttons as roomy as the system's own: every push button shown in `window` is at
// least 28 pixels tall and keeps at least 12 pixels either side of its words.
inline void verifyRoomyButtons(const QWidget* window) {
    int shown = 0;
    for (const QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(window))
            continue;
        ++shown;
        // As shown: a mnemonic's & marks the letter, and && shows one.
        QString shownText = button->text();
        shownText.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'))
            .replace(QLatin1Char('\x01'), QLatin1Char('&'));
        const int words = button->fontMetrics().horizontalAdvance(shownText);
        const QString what = QStringLiteral("\"%1\": %2x%3, words %4 wide")
                                 .arg(button->text())
                                 .arg(button->width())
                                 .arg(button->height())
                                 .arg(words);
        QVERIFY2(button->height() >= 28, qPrintable(what));
        QVERIFY2((button->width() - words) / 2 >= 12, qPrintable(what));
    }
    QVERIFY2(shown > 0, "no button shown");
}
