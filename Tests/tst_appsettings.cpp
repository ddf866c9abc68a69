/*
 * Checks how stored preferences are read, checked and written, at two levels. Most cases open a
 * UserDefaults on their own throwaway file, while the others go through the one shared AppSettings
 * handle, whose file is steered into the same temporary folder. Qt Test runs the slots in the
 * order they are declared, and the shared file carries its contents from one case to the next. The
 * case that expects nothing stored therefore has to stay ahead of those that write through the
 * shared handle.
 */
#include "AppSettings.h"

#include <QtTest>

// The stored preferences, read through the same code the app uses, from small fixture
// files written byte for byte.
class TestAppSettings : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    // Runs on across data rows, because one test object serves the whole run; the first fixture is
    // case1.conf.
    int files_ = 0;

    // A fresh file for each case: the settings layer recognises a changed file by its
    // size and time, which two fixtures written in the same instant could share.
    QString fixture(const QByteArray& bytes) {
        const QString path = config_.filePath(QStringLiteral("case%1.conf").arg(++files_));
        QFile file(path);
        // QVERIFY returns without a value when it fails, so it cannot be used in a function that
        // returns a QString; a failed or short write ends the whole run instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture %s", qPrintable(path));
        // The file closes as it goes out of scope, so the bytes are flushed before the caller
        // opens the path.
        return path;
    }

    // The marker keeps a file that cannot be opened apart from an empty one, which a plain empty
    // result would not.
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        // This has to come before the first AppSettings call, so that the shared handle resolves
        // to the temporary folder and not to the real preferences of whoever runs the test.
        qputenv("XDG_CONFIG_HOME", config_.filePath(QStringLiteral("xdg")).toUtf8());
        AppSettings::registerDefaults();
    }

    void sharedHandle_livesUnderTheUsersConfigFolder() {
        QCOMPARE(AppSettings::defaults().fileName(),
                 config_.filePath(QStringLiteral("xdg/Tidymote/Tidymote.conf")));
    }

    void nothingStored_readsTheFallbacksAndWritesNothing() {
        QCOMPARE(AppSettings::openMode(), LockMode::keyboard);
        QCOMPARE(AppSettings::lockLength(), 120);
        QCOMPARE(AppSettings::defaults().boolean(AppSettings::Key::welcomeShown), false);
        // No fallback shows up for this key, so its absence reads as nullopt, not as empty text.
        QCOMPARE(AppSettings::defaults().string(AppSettings::Key::updateFeedURL), std::nullopt);
        // Registered fallbacks must stay in memory: neither registering nor reading them may
        // create the file.
        QVERIFY(!QFile::exists(AppSettings::defaults().fileName()));
    }

    void storedFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("length");
        const int keyboard = LockMode::keyboard;
        QTest::newRow("valid pointer mode and 600")
            << QByteArray("[General]\nlock.openMode=keyboardAndTrackpad\nlock.length=600\n")
            << int(LockMode::keyboardAndTrackpad) << 600;
        QTest::newRow("screen and 60") << QByteArray("[General]\nlock.openMode=screen\nlock.length=60\n")
                                       << int(LockMode::screen) << 60;
        // The two values fail for different reasons: the mode must match in case, and 90 is a
        // proper whole number but not one of the offered lengths.
        QTest::newRow("capitalised mode, length 90")
            << QByteArray("[General]\nlock.openMode=KEYBOARD\nlock.length=90\n") << keyboard << 120;
        QTest::newRow("url word as mode, length 0")
            << QByteArray("[General]\nlock.openMode=trackpad\nlock.length=0\n") << keyboard << 120;
        QTest::newRow("length -5") << QByteArray("[General]\nlock.length=-5\n") << keyboard << 120;
        QTest::newRow("length 900") << QByteArray("[General]\nlock.length=900\n") << keyboard << 120;
        QTest::newRow("length abc") << QByteArray("[General]\nlock.length=abc\n") << keyboard << 120;
        QTest::newRow("length 1e99") << QByteArray("[General]\nlock.length=1e99\n") << keyboard << 120;
        QTest::newRow("length 120.5") << QByteArray("[General]\nlock.length=120.5\n") << keyboard
                                      << 120;
        QTest::newRow("length 180.0 is not whole text")
            << QByteArray("[General]\nlock.length=180.0\n") << keyboard << 120;
        // The INI format reads an unquoted comma as a list separator. The first items, screen and
        // 60, are valid alone, so this row fails if a list is cut down to its first item.
        QTest::newRow("a list where a word belongs")
            << QByteArray("[General]\nlock.openMode=screen, keyboard\nlock.length=60, 120\n")
            << keyboard << 120;
        QTest::newRow("unknown keys only") << QByteArray("[General]\nfoo=bar\n[x]\ny=1\n")
                                           << keyboard << 120;
        // The explicit length is needed because the first byte is NUL; without it the array would
        // end there and repeat the empty row below.
        QTest::newRow("garbage bytes")
            << QByteArray("\x00\xff\xfe[[[=\n\x01lock.length\x00=\xc3\x28\n=\n[", 26) << keyboard
            << 120;
        QTest::newRow("empty file") << QByteArray() << keyboard << 120;
    }
    void storedFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, mode);
        QFETCH(int, length);
        const QString path = fixture(bytes);
        UserDefaults store(path);
        // Rows that leave out lock.openMode rely on this fallback to read as keyboard.
        store.registerDefaults({{AppSettings::Key::openMode, QStringLiteral("keyboard")},
                                {AppSettings::Key::lockLength, 120}});

        const std::optional<QString> stored = store.string(AppSettings::Key::openMode);
        const LockMode read =
            LockMode::fromStored(stored ? std::optional(stored->toStdString()) : std::nullopt);
        QCOMPARE(int(read), mode);
        const long long storedLength = store.integer(AppSettings::Key::lockLength);
        // Membership is checked on the long long, and only a listed value is narrowed to int. For
        // example, 900 reads as 900, is not found, and gives defaultLength, 120.
        const bool valid = std::find(LockSession::lengthChoices.begin(),
                                     LockSession::lengthChoices.end(),
                                     storedLength) != LockSession::lengthChoices.end();
        QCOMPARE(valid ? int(storedLength) : LockSession::defaultLength, length);
        // Reading must not rewrite the file, however damaged it is.
        QCOMPARE(contents(path), bytes);
    }

    void integerRead_takesWholeNumbersOnly_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<long long>("expected");
        QTest::newRow("whole") << QByteArray("300") << 300LL;
        QTest::newRow("negative") << QByteArray("-5") << -5LL;
        QTest::newRow("fraction") << QByteArray("120.5") << 0LL;
        QTest::newRow("exponent") << QByteArray("1e99") << 0LL;
        QTest::newRow("word") << QByteArray("abc") << 0LL;
        // Twenty digits exceed the largest long long, which has nineteen; the result must be 0,
        // not a wrapped or clamped number.
        QTest::newRow("too large") << QByteArray("99999999999999999999") << 0LL;
    }
    void integerRead_takesWholeNumbersOnly() {
        QFETCH(QByteArray, value);
        QFETCH(long long, expected);
        UserDefaults store(fixture("[General]\nn=" + value + "\n"));
        // No row expects 7, so the test tells a bad stored value, which reads as 0, from a missing
        // one, which would take the fallback.
        store.registerDefaults({{QStringLiteral("n"), 7}});
        QCOMPARE(store.integer(QStringLiteral("n")), expected);
        QCOMPARE(store.integer(QStringLiteral("absent")), 0LL);
    }

    void unreadableFile_readsTheFallbacks() {
        // A folder where the file should be cannot be read, even by root.
        const QString path = config_.filePath(QStringLiteral("folder.conf"));
        QVERIFY(QDir().mkpath(path));
        UserDefaults store(path);
        // Only the length gets a fallback, so the other two reads show the bare results: nullopt
        // for text and false for a flag.
        store.registerDefaults({{AppSettings::Key::lockLength, 120}});
        QCOMPARE(store.integer(AppSettings::Key::lockLength), 120LL);
        QCOMPARE(store.string(AppSettings::Key::openMode), std::nullopt);
        QCOMPARE(store.boolean(AppSettings::Key::welcomeShown), false);
    }

    void fileThatIsNotSettings_isKeptAsideBeforeTheFirstWrite_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("unreadable");
        QByteArray noise(4096, Qt::Uninitialized);
        // A fixed formula gives the same noise on every run: the values start 13, 151, 38 and stay
        // within 0 to 250.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        QTest::newRow("binary noise") << noise << true;
        QTest::newRow("lines without a value") << QByteArray("[General]\nthis is a letter\nnot settings\n")
                                               << true;
        // The second line would be a good setting by itself, but the broken header makes the whole
        // file count as unreadable.
        QTest::newRow("a section never closed") << QByteArray("[General\nlock.length=60\n") << true;
        QTest::newRow("settings") << QByteArray("[General]\nlock.length=60\n") << false;
    }
    void fileThatIsNotSettings_isKeptAsideBeforeTheFirstWrite() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, unreadable);
        const QString path = fixture(bytes);
        const QString keptAs = path + QStringLiteral(".unreadable");
        UserDefaults store(path);
        // A list, not a flag, so that a second report would show.
        QStringList kept;
        store.onUnreadableKept = [&kept](const QString& where) { kept.append(where); };
        // Reading leaves the file alone.
        QCOMPARE(store.integer(QStringLiteral("n")), 0LL);
        QCOMPARE(contents(path), bytes);

        store.setBool(AppSettings::Key::welcomeShown, true);
        store.setInteger(QStringLiteral("n"), 5);
        // Two writes give at most one report: the first moves the old file aside, and the second
        // finds proper settings.
        QCOMPARE(kept, unreadable ? QStringList{keptAs} : QStringList());
        QCOMPARE(QFile::exists(keptAs), unreadable);
        if (unreadable)
            QCOMPARE(contents(keptAs), bytes);

        // What is stored now is settings, holding what was written (and, for a readable
        // file, what it held before), and nothing made of the bytes moved away.
        QSettings written(path, QSettings::IniFormat);
        QCOMPARE(written.status(), QSettings::NoError);
        // Sorting makes the comparison independent of the order in which QSettings returns the
        // keys; the expected lists are in sorted order.
        QStringList keys = written.allKeys();
        keys.sort();
        QCOMPARE(keys, unreadable ? QStringList({QStringLiteral("n"), AppSettings::Key::welcomeShown})
                                  : QStringList({AppSettings::Key::lockLength, QStringLiteral("n"),
                                                 AppSettings::Key::welcomeShown}));
        // Fresh objects are used so that the values come from the disk, not from what the writing
        // store may remember.
        QCOMPARE(UserDefaults(path).integer(QStringLiteral("n")), 5LL);
        QVERIFY(UserDefaults(path).boolean(AppSettings::Key::welcomeShown));
        // Three short entries fit well below 100 bytes, while the noise fixture alone has 4096.
        QVERIFY2(contents(path).size() < 100, contents(path).constData());
    }

    void writes_applyAtTheNextReadAndKeepTheFallbacksOffDisk() {
        UserDefaults& store = AppSettings::defaults();
        // Neither 300 nor 60 is the fallback of 120, so a lost write cannot pass unnoticed.
        store.setInteger(AppSettings::Key::lockLength, 300);
        QCOMPARE(AppSettings::lockLength(), 300);
        store.setInteger(AppSettings::Key::lockLength, 60);
        QCOMPARE(AppSettings::lockLength(), 60);
        store.setString(AppSettings::Key::openMode, QStringLiteral("screen"));
        QCOMPARE(AppSettings::openMode(), LockMode::screen);
        store.setBool(AppSettings::Key::welcomeShown, true);
        QCOMPARE(store.boolean(AppSettings::Key::welcomeShown), true);

        store.remove(AppSettings::Key::openMode);
        QCOMPARE(AppSettings::openMode(), LockMode::keyboard);
        const QByteArray onDisk = contents(store.fileName());
        // After the removal the mode reads as keyboard again, but that value must come from the
        // fallback and not from a line in the file.
        QVERIFY2(!onDisk.contains("openMode"), onDisk.constData());
        QVERIFY2(onDisk.contains("lock.length=60"), onDisk.constData());
    }

    void changeByAnotherProcess_isSeenAtTheNextRead() {
        UserDefaults& store = AppSettings::defaults();
        store.setString(AppSettings::Key::updateFeedURL, QStringLiteral("http://127.0.0.1:1/a"));
        QTest::qWait(20); // a later modification time than the write above
        UserDefaults other(store.fileName());
        // The longer address also changes the size of the file, the other sign by which a change
        // is recognised.
        other.setString(AppSettings::Key::updateFeedURL, QStringLiteral("http://127.0.0.1:2/longer"));
        QCOMPARE(store.string(AppSettings::Key::updateFeedURL),
                 std::optional(QStringLiteral("http://127.0.0.1:2/longer")));
    }
};

// The guiless main creates only a QCoreApplication, so these cases run without a display.
QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
