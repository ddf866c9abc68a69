/*
 * Checks how a tidymote URL is read in two steps, first into a list of words and then into a
 * command, and how such a list is quoted for the log. A table feeds one test that runs both steps
 * on the same URL, so a row pins the intermediate words as well as the final kind and mode. A
 * rejected URL yields no list at all, and the second step is then not run. A separate test pins
 * the length limit from the accepted side, and a second table covers the quoting.
 */
#include "UrlCommand.h"

#include <QtTest>

using UrlCommand::Command;

namespace {

// -1 stands for "the opening mode".
int modeColumn(const Command& command) {
    // The inner cast yields the plain enum value, which then becomes an int, so the optional mode
    // fits the table's int column.
    return command.mode ? static_cast<int>(static_cast<LockMode::Value>(*command.mode)) : -1;
}

QString repeated(const QString& text, int times) {
    QString out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

} // namespace

class TestUrlCommand : public QObject {
    Q_OBJECT

private slots:
    // One table for the word list and the grammar: what each URL reduces to, and what
    // it then asks for.
    void url_givesWordsAndCommand_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");

        const int none = Command::none, lock = Command::lock, settings = Command::settings;
        const int opening = -1, keyboard = LockMode::keyboard,
                  both = LockMode::keyboardAndTrackpad, screen = LockMode::screen;
        // The values must be streamed in the order the columns were added, since QtTest matches
        // them by position and type.
        auto row = [](const char* name, const QString& url, bool ours, const QStringList& words,
                      int kind, int mode) {
            QTest::newRow(name) << url << ours << words << kind << mode;
        };

        row("lock", "tidymote://lock", true, {"lock"}, lock, opening);
        row("lock/keyboard", "tidymote://lock/keyboard", true, {"lock", "keyboard"}, lock, keyboard);
        // The short word trackpad selects the combined mode: no row expects a trackpad-only lock.
        row("lock/trackpad", "tidymote://lock/trackpad", true, {"lock", "trackpad"}, lock, both);
        row("lock/keyboardandtrackpad", "tidymote://lock/keyboardandtrackpad", true,
            {"lock", "keyboardandtrackpad"}, lock, both);
        row("lock/screen", "tidymote://lock/screen", true, {"lock", "screen"}, lock, screen);
        row("any letter case in host and path", "tidymote://Lock/Screen", true,
            {"lock", "screen"}, lock, screen);
        row("raw value spelling is lowered too", "tidymote://lock/keyboardAndTrackpad", true,
            {"lock", "keyboardandtrackpad"}, lock, both);
        row("unknown mode gives the opening mode", "tidymote://lock/mouse", true,
            {"lock", "mouse"}, lock, opening);
        row("third word ignored", "tidymote://lock/trackpad/screen", true,
            {"lock", "trackpad", "screen"}, lock, both);
        row("trailing slash", "tidymote://lock/screen/", true, {"lock", "screen"}, lock, screen);
        row("doubled slashes", "tidymote://lock//screen", true, {"lock", "screen"}, lock, screen);
        row("settings", "tidymote://settings", true, {"settings"}, settings, opening);
        row("settings ignores its second word", "tidymote://settings/keyboard", true,
            {"settings", "keyboard"}, settings, opening);
        // Without the two slashes the URL has no host, so lock is part of the path. The host's
        // place is still kept as an empty first word, which matches no command.
        row("no host: empty first word", "tidymote:lock", true, {"", "lock"}, none, opening);
        row("no host, rooted path", "tidymote:/lock/screen", true, {"", "lock", "screen"}, none,
            opening);
        row("scheme only", "tidymote:", true, {""}, none, opening);
        row("unknown command", "tidymote://unlock", true, {"unlock"}, none, opening);
        row("query and fragment are not words", "tidymote://lock/screen?x=1#y", true,
            {"lock", "screen"}, lock, screen);
        row("encoded word", "tidymote://lock/%73creen", true, {"lock", "screen"}, lock, screen);
        // The path has to be split before it is decoded: %2F then becomes a slash inside one word,
        // screen/keyboard, which is no known mode, so the opening mode applies.
        row("encoded slash stays in its word", "tidymote://lock/screen%2Fkeyboard", true,
            {"lock", "screen/keyboard"}, lock, opening);
        // Here the word is nothing but a slash and is dropped, so screen moves up to second place
        // and sets the mode.
        row("a lone encoded slash is left out", "tidymote://lock/%2F/screen", true,
            {"lock", "screen"}, lock, screen);
        // The NUL is joined on as a QChar to keep it visibly apart from the text around it.
        row("encoded NUL and newline stay in the word", "tidymote://lock/a%00b%0Ac", true,
            {"lock", QStringLiteral("a") + QChar(0) + QStringLiteral("b\nc")}, lock, opening);

        // Not ours: dropped before anything is read.
        row("scheme in capitals", "TIDYMOTE://lock/screen", false, {}, none, opening);
        // Unlike the host and path, the scheme is matched with its letter case.
        row("scheme in mixed case", "Tidymote://lock", false, {}, none, opening);
        row("other scheme", "https://lock/screen", false, {}, none, opening);
        row("scheme as prefix of another", "tidymotex://lock", false, {}, none, opening);
        row("empty", "", false, {}, none, opening);
        row("blank", "   ", false, {}, none, opening);
        row("leading blank", " tidymote://lock", false, {}, none, opening);
        row("no scheme", "//lock/screen", false, {}, none, opening);
        row("broken percent-encoding", "tidymote://lock/%zz", false, {}, none, opening);
        row("truncated percent-encoding", "tidymote://lock/screen%4", false, {}, none, opening);
        row("space in host", "tidymote://lo ck/screen", false, {}, none, opening);
        row("binary bytes", QString::fromLatin1("tidymote://\x01\x02\xff/lock"), false, {}, none,
            opening);
        // 16 characters of prefix and 100,000 times the 7 of "screen/" make 700,016.
        row("enormous", "tidymote://lock/" + repeated("screen/", 100'000), false, {}, none,
            opening);
        // The prefix is 23 characters long, so the whole URL exceeds the limit by 23.
        row("just over the limit",
            "tidymote://lock/screen/" + QString(UrlCommand::maximumLength, QLatin1Char('a')),
            false, {}, none, opening);
    }
    void url_givesWordsAndCommand() {
        QFETCH(QString, url);
        QFETCH(bool, ours);
        QFETCH(QStringList, words);
        QFETCH(int, kind);
        QFETCH(int, mode);

        const std::optional<QStringList> found = UrlCommand::words(url);
        QCOMPARE(found.has_value(), ours);
        // A rejected URL has no list to dereference, so the remaining columns are only fillers in
        // those rows.
        if (!ours)
            return;
        QCOMPARE(*found, words);
        const Command command = UrlCommand::command(*found);
        QCOMPARE(static_cast<int>(command.kind), kind);
        QCOMPARE(modeColumn(command), mode);
    }

    void longestAcceptedUrl_isStillRead() {
        QString url = QStringLiteral("tidymote://lock/screen/");
        // Pads the 23-character prefix to exactly maximumLength, which shows that the limit itself
        // is still accepted. The padding forms a third word, which the command ignores.
        url += QString(UrlCommand::maximumLength - url.size(), QLatin1Char('a'));
        const std::optional<QStringList> found = UrlCommand::words(url);
        QVERIFY(found);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(UrlCommand::command(*found), (Command{Command::lock, LockMode::screen}));
    }

    void quotedList_escapesWhatCouldForgeALine_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << QStringList{"lock", "screen"}
                               << QStringLiteral("[\"lock\", \"screen\"]");
        QTest::newRow("empty word") << QStringList{"", "lock"} << QStringLiteral("[\"\", \"lock\"]");
        QTest::newRow("no words") << QStringList{} << QStringLiteral("[]");
        // The newline must come out as a backslash and an n, or the rest of the word would start a
        // log line of its own.
        QTest::newRow("forged line")
            << QStringList{"lock\n[12:00:00.000] lock finished: held unlock"}
            << QStringLiteral("[\"lock\\n[12:00:00.000] lock finished: held unlock\"]");
        // Unescaped, this single word would read as two, because it contains the same quote, comma
        // and quote that separate entries.
        QTest::newRow("quote and backslash") << QStringList{"a\", \"b\\"}
                                             << QStringLiteral("[\"a\\\", \\\"b\\\\\"]");
        QTest::newRow("NUL, escape, DEL") << QStringList{QString::fromLatin1("a\0b\x1b[2J\x7f", 8)}
                                          << QStringLiteral("[\"a\\u{0}b\\u{1b}[2J\\u{7f}\"]");
        QTest::newRow("carriage return and tab") << QStringList{"a\rb\tc"}
                                                 << QStringLiteral("[\"a\\rb\\tc\"]");
        // The last character, U+202E, is the right-to-left override, which could make a logged
        // line display in a misleading order.
        QTest::newRow("C1 control and line separator")
            << QStringList{QString(QChar(0x85)) + QChar(0x2028) + QChar(0x202e)}
            << QStringLiteral("[\"\\u{85}\\u{2028}\\u{202e}\"]");
        // The emoji is a surrogate pair in UTF-16, so both halves must pass through together and
        // unescaped.
        QTest::newRow("letters of any script stay") << QStringList{QStringLiteral("écran😀")}
                                                    << QStringLiteral("[\"écran😀\"]");
    }
    void quotedList_escapesWhatCouldForgeALine() {
        QFETCH(QStringList, words);
        QFETCH(QString, logged);
        QCOMPARE(UrlCommand::quotedList(words), logged);
    }
};

QTEST_APPLESS_MAIN(TestUrlCommand)
#include "tst_urlcommand.moc"
