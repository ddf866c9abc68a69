/*
 * Checks the command line from two sides. Some tests start the built program as a child process
 * through runWithoutDisplay and judge the returned Run by exit status, output and error text;
 * accepted_givesUrlsAndNoLock instead builds a CommandLine in this process and asks it what the
 * arguments meant. Table-driven tests take their rows from the _data function of the same name.
 * The manual page test ties the two texts together by looking up the options printed by --help in
 * the page.
 */
#include "CommandLine.h"

#include <QtTest>

// The command line as people type it: the real binary run without any display, so help,
// version and mistakes must answer before the app reaches for X11.
class TestCommandLine : public QObject {
    Q_OBJECT

    struct Run {
        // Stays -1 when the program fails to start, runs too long or crashes. No row expects -1,
        // so those cases fail the status comparison rather than pass by accident.
        int status = -1;
        QByteArray out;
        QByteArray errors;
    };

    // In English unless `language` names another (as LANGUAGE does), whatever this
    // machine's own locale.
    static Run runWithoutDisplay(const QStringList& arguments, const QString& language = {}) {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With either variable left in place, a run on a desktop could find a display, and the
        // rows that expect "no display" would fail.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        // These take precedence over LANG, so one inherited from the tester's session would change
        // the language of the output.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(name));
        // Names no language but keeps UTF-8, the encoding in which help_speaksTheUsersLanguage
        // decodes the output.
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        if (!language.isEmpty())
            env.insert(QStringLiteral("LANGUAGE"), language);
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(TIDYMOTE_BINARY), arguments);
        Run run;
        if (!app.waitForFinished(10'000)) {
            // Waiting again after the kill lets the process end before QProcess is destroyed. The
            // Run returned here has status -1 and empty texts.
            app.kill();
            app.waitForFinished();
            return run;
        }
        // An exit code means something only after a normal exit, so a crash is mapped to -1.
        run.status = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
        run.out = app.readAllStandardOutput();
        run.errors = app.readAllStandardError();
        return run;
    }

private slots:
    // The out and firstErrorLine columns hold beginnings, not whole texts. An empty value is
    // stricter: that stream must then be empty.
    void arguments_answerWithoutDisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("firstErrorLine");

        const QByteArray usage = "Usage: ";
        // Adjacent string literals join at compile time. With version "1.4" and build "27" this is
        // "Tidymote 1.4 (27)" and a line end, so nothing may follow the bracket on that line.
        const QByteArray version = "Tidymote " TIDYMOTE_VERSION " (" TIDYMOTE_BUILD ")\n";
        const QByteArray noDisplay = "tidymote: no display";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QByteArray();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QByteArray();
        // The URL comes first and would be accepted alone, yet the status must be 0 and not the 1
        // of a missing display.
        QTest::newRow("help wins over a URL")
            << QStringList{"tidymote://lock", "--help"} << 0 << usage << QByteArray();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QByteArray();
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QByteArray();
        // The test compares this 2 with CommandLine::usageErrorStatus to choose its checks on the
        // error text, so the constant and these rows have to change together.
        QTest::newRow("unknown long option") << QStringList{"--bogus"} << 2 << QByteArray()
                                             << QByteArray("tidymote: Unknown option 'bogus'.");
        QTest::newRow("unknown short option")
            << QStringList{"-x", "tidymote://lock"} << 2 << QByteArray()
            << QByteArray("tidymote: Unknown option 'x'.");
        QTest::newRow("value on a flag")
            << QStringList{"--no-lock=yes"} << 2 << QByteArray()
            << QByteArray("tidymote: Unexpected value after '--no-lock'.");
        // Accepted arguments go on to start the app, which only then needs the display.
        QTest::newRow("--no-lock needs the display")
            << QStringList{"--no-lock"} << 1 << QByteArray() << noDisplay;
        QTest::newRow("a URL needs the display")
            << QStringList{"tidymote://settings"} << 1 << QByteArray() << noDisplay;
        // Status 1 rather than 2 shows that these options were not refused as unknown.
        QTest::newRow("Qt's own options need the display")
            << QStringList{"-style", "Fusion", "-reverse"} << 1 << QByteArray() << noDisplay;
    }

    void arguments_answerWithoutDisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, firstErrorLine);

        const Run run = runWithoutDisplay(arguments);
        QCOMPARE(run.status, status);
        // Every text starts with an empty prefix, so startsWith alone would accept stray output.
        // Comparing emptiness closes that gap: expected "" against "Usage: ..." gives true !=
        // false and fails.
        QVERIFY2(run.out.startsWith(out) && (out.isEmpty() == run.out.isEmpty()),
                 run.out.constData());
        if (firstErrorLine.isEmpty()) {
            QCOMPARE(run.errors, QByteArray());
            return;
        }
        const QList<QByteArray> lines = run.errors.split('\n');
        QVERIFY2(lines.first().startsWith(firstErrorLine), run.errors.constData());
        if (status == CommandLine::usageErrorStatus) {
            // One line on the mistake, then the usage.
            QVERIFY2(lines.value(1).startsWith("Usage: "), run.errors.constData());
            QVERIFY(run.errors.contains("--no-lock"));
        } else {
            // One line with its line end splits into two pieces, the text and an empty rest. Two
            // pieces therefore mean exactly one line of error, without a usage text after it.
            QCOMPARE(lines.size(), 2);
        }
    }

    void help_namesEveryOption() {
        const Run run = runWithoutDisplay({"--help"});
        for (const char* option : {"-h, --help", "-v, --version", "--no-lock", "url"})
            QVERIFY2(run.out.contains(option), option);
    }

    // The help and a mistake's line in the user's language, Qt's own words of the usage
    // included; English where there is no translation.
    void help_speaksTheUsersLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("says");

        QTest::newRow("German help") << "de" << QStringList{"--help"}
                                     << QStringList{"Aufruf: ", "Diese Hilfe zeigen und beenden.",
                                                    "Starten, ohne beim Öffnen zu sperren."};
        QTest::newRow("Brazilian Portuguese help")
            << "pt_BR" << QStringList{"--help"} << QStringList{"Mostrar a versão e sair."};
        QTest::newRow("Japanese help") << "ja" << QStringList{"-h"}
                                       << QStringList{"このヘルプを表示して終了します。"};
        // The second fragment is an option's description from the help, so this row also checks
        // that the usage printed after a mistake is translated.
        QTest::newRow("Russian mistake")
            << "ru" << QStringList{"--bogus"}
            << QStringList{"tidymote: Неизвестный параметр «bogus».", "Показать эту справку и выйти."};
        QTest::newRow("a language without a translation")
            << "sv" << QStringList{"--help"} << QStringList{"Usage: ", "Show this help and exit."};
    }

    void help_speaksTheUsersLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, says);

        const Run run = runWithoutDisplay(arguments, language);
        // Help arrives on standard output and mistakes on standard error. Joining them lets one
        // loop serve both kinds of row.
        const QString text = QString::fromUtf8(run.out + run.errors);
        for (const QString& words : says)
            QVERIFY2(text.contains(words), qPrintable(text));
    }

    void accepted_givesUrlsAndNoLock_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("noLock");
        QTest::addColumn<QStringList>("urls");
        // Whether a running instance is asked to reopen (and lock).
        QTest::addColumn<bool>("reopens");

        // The one row here that expects a reopen: a bare start. Even Qt's options alone turn it
        // off.
        QTest::newRow("nothing") << QStringList{} << false << QStringList{} << true;
        QTest::newRow("as the desktop file runs it")
            << QStringList{"tidymote://lock/screen"} << false
            << QStringList{"tidymote://lock/screen"} << false;
        QTest::newRow("as autostart runs it") << QStringList{"--no-lock"} << true << QStringList{} << false;
        QTest::newRow("both, any order") << QStringList{"tidymote://settings", "--no-lock"} << true
                                         << QStringList{"tidymote://settings"} << false;
        // The same "-x" without "--" is refused as an unknown option in the process test above.
        QTest::newRow("after --, a dash is part of an argument")
            << QStringList{"--", "-x"} << false << QStringList{"-x"} << false;
        // Left to QApplication, which reads them from the same arguments.
        QTest::newRow("Qt's options, with their values")
            << QStringList{"-style", "Fusion", "tidymote://settings", "-stylesheet=a.qss", "-reverse"} << false
            << QStringList{"tidymote://settings"} << false;
        // "Fusion" has to be consumed as the value of -style; otherwise it would turn up among the
        // URLs.
        QTest::newRow("Qt's options alone") << QStringList{"-style", "Fusion"} << false << QStringList{} << false;
        // A session manager restores the app so: no lock starts, none is asked of a running one.
        QTest::newRow("restored by the session manager")
            << QStringList{"-session", "10d3f1a6c2000172"} << true << QStringList{} << false;
    }

    void accepted_givesUrlsAndNoLock() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, noLock);
        QFETCH(QStringList, urls);
        QFETCH(bool, reopens);

        // The program's name goes first, as in an application's own argument list. The expected
        // URLs never contain it, so CommandLine has to skip it.
        const CommandLine line(QStringList{"tidymote"} + arguments);
        QCOMPARE(line.action(), CommandLine::Action::run);
        QCOMPARE(line.noLock(), noLock);
        QCOMPARE(line.urls(), urls);
        QCOMPARE(line.reopens(), reopens);
    }

    // The manual page must keep up with the options the program accepts.
    void manPage_describesEveryOption() {
        QFile page(QStringLiteral(TIDYMOTE_MANPAGE));
        QVERIFY(page.open(QIODevice::ReadOnly));
        // Roff writes a hyphen as "\-".
        const QString text =
            QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        // The leading line end ties the match to a heading at the start of a line, not to a
        // mention within the text.
        const qsizetype start = text.indexOf(QStringLiteral("\n.SH OPTIONS\n"));
        QVERIFY(start >= 0);
        // Searching from start + 1 steps past this section's own heading. With OPTIONS at 100 and
        // the next heading at 900, mid takes 800 characters from 100, so an option mentioned only
        // in another section doesn't count.
        const QString options =
            text.mid(start, text.indexOf(QStringLiteral("\n.SH "), start + 1) - start);

        const QString help = QString::fromUtf8(runWithoutDisplay({"--help"}).out);
        // An option must follow white space or the start of the text, so the hyphen inside a word
        // is not taken for one. From "-h, --help" it captures "-h" and "--help".
        static const QRegularExpression option(QStringLiteral("(?:^|\\s)(--?[a-z][a-z-]*)"));
        int seen = 0;
        for (const QRegularExpressionMatch& match : option.globalMatch(help)) {
            ++seen;
            // The closing group stops a shorter option from matching inside a longer one: "--no"
            // would not be found in "--no-lock". MultilineOption lets ^ and $ match at each line,
            // not just at the ends of the section.
            const QRegularExpression described(QStringLiteral("(?:^|\\s)")
                                                   + QRegularExpression::escape(match.captured(1))
                                                   + QStringLiteral("(?:$|[\\s\",])"),
                                               QRegularExpression::MultilineOption);
            QVERIFY2(options.contains(described), qPrintable(match.captured(1)));
        }
        // The five are -h, --help, -v, --version and --no-lock. The exact count keeps the loop
        // from passing when the pattern finds nothing, and has to grow with a new option.
        QCOMPARE(seen, 5);
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
