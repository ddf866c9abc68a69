/*
 * Runs the settings code on exact bytes and checks both the values read and the bytes left on
 * disk, taking its expectations either from literal rows or from QSettings given the same input.
 * Most cases put a new file in one temporary folder and open a SettingsStore or IniDocument of
 * their own on its contents. The store behind AppSettings::store() is shared instead, and what one
 * slot writes to it stays for the next, so the order of those slots matters: Qt Test runs them as
 * declared. initTestCase comes first and moves the config folder into the temporary one, which
 * keeps the user's own settings out of the run.
 */
#include "AppSettings.h"
#include "IniDocument.h"
#include "Unwritable.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// The stored preferences, read through the same code the app uses, from small fixture
// files written byte for byte.
class TestAppSettings : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    // The number last used in a file or folder name. It is raised before use and runs on through
    // the slots and their data rows, so no two cases meet the same path.
    int files_ = 0;

    // Where the settings file lies and what blocks a write to it: a link into a dotfiles folder, a
    // locked file, or a locked folder around it. Data rows carry the value as an int.
    enum Place { plain, linkedElsewhere, readOnlyFile, closedFolder };
    // How a file changes under a running store: rewritten as the same file, replaced by a new file
    // under the old name, or made where none existed.
    enum Change { inPlace, renamedOver, created };

    // Truncates and refills the existing file, so it stays the same file to links and watches. A
    // failure aborts the whole run, because a comparison against a half-made fixture would mean
    // nothing.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    // As a sync tool or a config manager changes a file: a new one renamed over it.
    static void putBehind(const QString& path, const QByteArray& bytes) {
        // The new file lies beside the old one, which keeps the rename within one file system.
        // There it replaces the name in one step, and a reader finds the old bytes or the new ones
        // but no mixture.
        const QString incoming = path + QStringLiteral(".incoming");
        // The file is closed when this returns, so the bytes are written out before the name
        // changes hands.
        writeFile(incoming, bytes);
        // QFile::rename refuses to replace an existing file, while the C function does so on POSIX
        // systems.
        if (std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(path).constData()) != 0)
            qFatal("cannot rename over %s", qPrintable(path));
    }

    // For `created` nothing exists at the path yet, and the plain write makes the file.
    static void change(Change how, const QString& path, const QByteArray& bytes) {
        if (how == renamedOver)
            putBehind(path, bytes);
        else
            writeFile(path, bytes);
    }

    // Bytes that look random but are the same in each run: 13, 151, 38 and so on. As 251 is prime
    // and does not divide 7919, a stretch of 251 bytes takes each value from 0 to 250 once, so
    // NULs, line breaks, brackets and equals signs all turn up.
    static QByteArray noise(int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        return bytes;
    }

    // Keys the settings layer lists but cannot look up: it tidies the slashes of a key
    // asked for ("a//b/" is asked as "a/b").
    static bool canBeAskedFor(const QString& key) {
        // Applied to both readers, so a key of this kind drops out of the comparison on each side
        // and cannot cause a mismatch.
        return !key.isEmpty() && !key.startsWith(u'/') && !key.endsWith(u'/')
               && !key.contains(QStringLiteral("//"));
    }

    // Every key Qt's settings layer reads from `bytes`, with its value.
    QVariantMap settingsLayerReads(const QByteArray& bytes) {
        // Needs a file because QSettings has no way to parse bytes in memory. The new name from
        // fixture() also keeps it from answering out of what it remembers of an earlier path.
        QSettings settings(fixture(bytes), QSettings::IniFormat);
        // A map sorted by key, so two readers that list the same keys in a different order still
        // compare equal.
        QVariantMap read;
        for (const QString& key : settings.allKeys()) {
            if (canBeAskedFor(key))
                read.insert(key, settings.value(key));
        }
        return read;
    }

    // The counterpart of settingsLayerReads, with the same filter and the same map type. It parses
    // the bytes directly, without a file or a SettingsStore between.
    static QVariantMap documentReads(const QByteArray& bytes) {
        const IniDocument document(bytes);
        QVariantMap read;
        for (const QString& key : document.keys()) {
            if (canBeAskedFor(key))
                read.insert(key, document.value(key));
        }
        return read;
    }

    // Used for failure messages. The debug form of a variant names its type, so the text "1" and
    // the number 1 can be told apart, and the key order lets two listings be compared line by
    // line.
    static QString described(const QVariantMap& map) {
        QString text;
        for (auto it = map.begin(); it != map.end(); ++it)
            text += it.key() + QStringLiteral(" = ") + QDebug::toString(it.value()) + u'\n';
        return text;
    }

    // A fresh file for each case: the settings layer recognises a changed file by its
    // size and time, which two fixtures written in the same instant could share.
    QString fixture(const QByteArray& bytes) {
        // The counter goes up inside the expression, so the first fixture is case1.conf.
        const QString path = config_.filePath(QStringLiteral("case%1.conf").arg(++files_));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture %s", qPrintable(path));
        return path;
    }

    // A file that cannot be opened gives a marker and not empty bytes. A case that expects an
    // empty file therefore fails when the file has gone.
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

private slots:
    // The variable has to be set before the first call into AppSettings, which could otherwise
    // settle on the user's real config folder.
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.filePath(QStringLiteral("xdg")).toUtf8());
        AppSettings::registerDefaults();
    }

    void sharedHandle_livesUnderTheUsersConfigFolder() {
        // The later slots that write through the shared store rely on this path lying in the
        // temporary folder.
        QCOMPARE(AppSettings::store().fileName(),
                 config_.filePath(QStringLiteral("xdg/Tidymote/Tidymote.conf")));
    }

    // Has to run before the slots that write to the shared store, since it expects no file at all.
    // Reading, and registering the fallbacks, must not create one.
    void nothingStored_readsTheFallbacksAndWritesNothing() {
        QCOMPARE(AppSettings::openMode(), LockMode::keyboard);
        QCOMPARE(AppSettings::lockLength(), 120);
        QCOMPARE(AppSettings::store().boolean(AppSettings::Key::welcomeShown), false);
        // A text key with neither a stored value nor a fallback reads as nothing, which callers
        // can tell from an empty text.
        QCOMPARE(AppSettings::store().string(AppSettings::Key::updateFeedURL), std::nullopt);
        QVERIFY(!QFile::exists(AppSettings::store().fileName()));
    }

    // Each row gives the bytes of a file and the mode and length they must lead to. Anything
    // unusable ends as keyboard and 120, whichever of the two keys is at fault.
    void storedFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("length");
        // Qt Test checks a streamed value against the type of its column, so modes are turned into
        // int here and in the rows.
        const int keyboard = LockMode::keyboard;
        QTest::newRow("valid pointer mode and 600")
            << QByteArray("[General]\nlock.openMode=keyboardAndTrackpad\nlock.length=600\n")
            << int(LockMode::keyboardAndTrackpad) << 600;
        QTest::newRow("screen and 60") << QByteArray("[General]\nlock.openMode=screen\nlock.length=60\n")
                                       << int(LockMode::screen) << 60;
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
        // The value is whole but the text is not, and the text decides.
        QTest::newRow("length 180.0 is not whole text")
            << QByteArray("[General]\nlock.length=180.0\n") << keyboard << 120;
        // An unquoted comma makes the value a list. Neither setting may quietly take the first
        // entry, which would give screen and 60.
        QTest::newRow("a list where a word belongs")
            << QByteArray("[General]\nlock.openMode=screen, keyboard\nlock.length=60, 120\n")
            << keyboard << 120;
        QTest::newRow("unknown keys only") << QByteArray("[General]\nfoo=bar\n[x]\ny=1\n")
                                           << keyboard << 120;
        // The length is passed because the data starts with a NUL, where a plain C string would
        // end and leave an empty fixture.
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
        SettingsStore store(path);
        // A fallback stands in for a missing key, not for a bad value. With no lock.length in the
        // file the read gives 120 from here, while "abc" reads as 0 and is turned down by the list
        // of choices below.
        store.setFallbacks({{AppSettings::Key::openMode, QStringLiteral("keyboard")},
                                {AppSettings::Key::lockLength, 120}});

        const std::optional<QString> stored = store.string(AppSettings::Key::openMode);
        const LockMode read =
            LockMode::fromStored(stored ? std::optional(stored->toStdString()) : std::nullopt);
        QCOMPARE(int(read), mode);
        // Kept in the wide type until it is found among the choices, so the narrowing to int below
        // only meets a known small number. A stored 90 reads as 90, is not a choice, and becomes
        // the default 120.
        const long long storedLength = store.integer(AppSettings::Key::lockLength);
        const bool valid = std::find(LockSession::lengthChoices.begin(),
                                     LockSession::lengthChoices.end(),
                                     storedLength) != LockSession::lengthChoices.end();
        QCOMPARE(valid ? int(storedLength) : LockSession::defaultLength, length);
        // Reading must not tidy or repair the file, even when it holds garbage.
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
        // Twenty nines do not fit a long long, which ends near 9.2 times ten to the eighteenth.
        // The result is 0 and not the nearest number that fits.
        QTest::newRow("too large") << QByteArray("99999999999999999999") << 0LL;
    }
    void integerRead_takesWholeNumbersOnly() {
        QFETCH(QByteArray, value);
        QFETCH(long long, expected);
        SettingsStore store(fixture("[General]\nn=" + value + "\n"));
        // The fallback of 7 differs from the 0 expected for bad text, so the rows show that a
        // stored value which is no whole number gives 0 and does not bring the fallback back.
        store.setFallbacks({{QStringLiteral("n"), 7}});
        QCOMPARE(store.integer(QStringLiteral("n")), expected);
        QCOMPARE(store.integer(QStringLiteral("absent")), 0LL);
    }

    void unreadableFile_readsTheFallbacks() {
        // A folder where the file should be cannot be read, even by root.
        const QString path = config_.filePath(QStringLiteral("folder.conf"));
        QVERIFY(QDir().mkpath(path));
        SettingsStore store(path);
        store.setFallbacks({{AppSettings::Key::lockLength, 120}});
        QCOMPARE(store.integer(AppSettings::Key::lockLength), 120LL);
        // No fallback was set for these two keys, so they read as nothing and as false.
        QCOMPARE(store.string(AppSettings::Key::openMode), std::nullopt);
        QCOMPARE(store.boolean(AppSettings::Key::welcomeShown), false);
    }

    // The flag says whether the first write must move the file away. The last row is ordinary
    // settings and shows that a readable file is edited where it is.
    void fileThatIsNotSettings_isKeptAsideBeforeTheFirstWrite_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("unreadable");
        QByteArray noise(4096, Qt::Uninitialized);
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        QTest::newRow("binary noise") << noise << true;
        QTest::newRow("lines without a value") << QByteArray("[General]\nthis is a letter\nnot settings\n")
                                               << true;
        // The line below the broken header looks like a setting, yet the file as a whole still
        // counts as unreadable.
        QTest::newRow("a section never closed") << QByteArray("[General\nlock.length=60\n") << true;
        QTest::newRow("settings") << QByteArray("[General]\nlock.length=60\n") << false;
    }
    void fileThatIsNotSettings_isKeptAsideBeforeTheFirstWrite() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, unreadable);
        const QString path = fixture(bytes);
        const QString keptAs = path + QStringLiteral(".unreadable");
        SettingsStore store(path);
        QStringList kept;
        store.onUnreadableKept = [&kept](const QString& where) { kept.append(where); };
        // Reading leaves the file alone.
        QCOMPARE(store.integer(QStringLiteral("n")), 0LL);
        QCOMPARE(contents(path), bytes);

        // Two writes, but at most one file kept: the first moves the old bytes away and starts a
        // new file, and the second finds that new file readable. Moving again would put it in
        // place of the user's original.
        store.setBool(AppSettings::Key::welcomeShown, true);
        store.setInteger(QStringLiteral("n"), 5);
        QCOMPARE(kept, unreadable ? QStringList{keptAs} : QStringList());
        QCOMPARE(QFile::exists(keptAs), unreadable);
        if (unreadable)
            QCOMPARE(contents(keptAs), bytes);

        // What is stored now is settings, holding what was written (and, for a readable
        // file, what it held before), and nothing made of the bytes moved away.
        QSettings written(path, QSettings::IniFormat);
        // QSettings acts as an independent judge here: what the store wrote must parse without a
        // format error.
        QCOMPARE(written.status(), QSettings::NoError);
        QStringList keys = written.allKeys();
        // Lists compare in order, so the keys are sorted to match the expected lists, which are
        // written in sorted order.
        keys.sort();
        QCOMPARE(keys, unreadable ? QStringList({QStringLiteral("n"), AppSettings::Key::welcomeShown})
                                  : QStringList({AppSettings::Key::lockLength, QStringLiteral("n"),
                                                 AppSettings::Key::welcomeShown}));
        // New stores on the same path have nothing in memory, so these values must come from the
        // disk.
        QCOMPARE(SettingsStore(path).integer(QStringLiteral("n")), 5LL);
        QVERIFY(SettingsStore(path).boolean(AppSettings::Key::welcomeShown));
        // A small limit that 4096 bytes of noise could not meet if they had been carried over into
        // the new file.
        QVERIFY2(contents(path).size() < 100, contents(path).constData());
    }

    void writes_applyAtTheNextReadAndKeepTheFallbacksOffDisk() {
        // Uses the shared store and leaves lock.length at 60 and the welcome flag set in its file.
        // No step asks for a flush between a write and the read after it.
        SettingsStore& store = AppSettings::store();
        store.setInteger(AppSettings::Key::lockLength, 300);
        QCOMPARE(AppSettings::lockLength(), 300);
        store.setInteger(AppSettings::Key::lockLength, 60);
        QCOMPARE(AppSettings::lockLength(), 60);
        store.setString(AppSettings::Key::openMode, QStringLiteral("screen"));
        QCOMPARE(AppSettings::openMode(), LockMode::screen);
        store.setBool(AppSettings::Key::welcomeShown, true);
        QCOMPARE(store.boolean(AppSettings::Key::welcomeShown), true);

        // Removing the key brings the fallback back into view. The bytes are checked too, because
        // a fallback written to the file would read the same now but stay fixed if the app's
        // default changed.
        store.remove(AppSettings::Key::openMode);
        QCOMPARE(AppSettings::openMode(), LockMode::keyboard);
        const QByteArray onDisk = contents(store.fileName());
        QVERIFY2(!onDisk.contains("openMode"), onDisk.constData());
        QVERIFY2(onDisk.contains("lock.length=60"), onDisk.constData());
    }

    // Files Qt's settings layer wrote, and files people edited, read as that layer reads them.
    void iniDialect_readsAsTheSettingsLayerDoes_data() {
        // Rows hold input only. The expected values come from QSettings during the run, so they
        // follow the Qt the tests are run with.
        QTest::addColumn<QByteArray>("bytes");
        // `\x41` is a hexadecimal A and `\102` an octal B. The backslash at the end of the `h`
        // line carries the value on to the next line, so `i=` becomes part of it and is not a key.
        QTest::newRow("quoted, escaped and padded values")
            << QByteArray("[General]\na=\"  padded  \"\nb=tab\\there\nc=\\x41\\102\\q\n"
                          "d=trailing   \ne=\"x\" y \nf=one, two ,\"three, four\"\ng=\\x20\n"
                          "h=last\\\ni= \\  \n");
        QTest::newRow("comments and lines that are not settings")
            << QByteArray("; mine\n[S]\nk=v ; why\n# hash=is a key\nnot a setting\n  ;indented\nj=\"a;b\"\n");
        // Keys of the General section have no prefix, while a section really called General is
        // written `%General`. So `k` is read as General/k, and `m` as plain m because the case of
        // the header does not matter.
        QTest::newRow("sections as the layer names them")
            << QByteArray("[%General]\nk=1\n[general]\nm=2\n[a%20b]\nc=3\n[x\\y]\nz=4\n[ spaced ] tail\nq=5\n");
        // `%C3%BC` stands for two characters, one for each pair of digits, while `%U00FC` is the
        // single letter. A backslash in a key separates groups, so `a\b` is a/b.
        QTest::newRow("escaped keys")
            << QByteArray("[General]\nk%C3%BC=1\nk%U00FC=2\na\\b=3\n%zz=4\n%U12=5\n  spaced key  = 6\n");
        // `U\x` in General and `x` under [U] are the same key, U/x. The order in which a section
        // is left and opened again decides which value stays.
        QTest::newRow("a key twice, and in two sections")
            << QByteArray("k=1\n[General]\nk=2\nU\\x=1\n[U]\nx=2\n[General]\nk=3\n");
        // A leading @ marks a typed value and a doubled one is a real at sign, so `@@mail` is the
        // text @mail. The last entry has too few numbers for a rectangle.
        QTest::newRow("typed values")
            << QByteArray("[General]\nr=@Rect(1 2 3 4)\ns=@Size(5 6)\np=@Point(7 8)\nb=@ByteArray(abc)\n"
                          "i=@Invalid()\nat=@@mail\nl=@a, b\nm=@@a, b\nstr=@String(x)\nodd=@Rect(1 2)\n");
        // The byte order mark must not become part of the first header. A lone carriage return
        // ends a line too, while a break inside quotes belongs to the value.
        QTest::newRow("line breaks of every kind")
            << QByteArray("\xef\xbb\xbf[General]\r\na=1\r\nb=2\rc=long\\\r\nvalue\nd=\"multi\nline\"\ne=\"open\n");
        QTest::newRow("a header never closed") << QByteArray("[General\nlock.length=60\n[S\nk=1\n");

        // Values of every type, as the layer itself writes them.
        const QString written = config_.filePath(QStringLiteral("written-by-the-layer.conf"));
        {
            // The settings object writes its file when it is destroyed, so the block has to close
            // before the bytes are read for the row.
            QSettings settings(written, QSettings::IniFormat);
            settings.setValue(QStringLiteral("rect"), QRect(1, 2, 3, 4));
            settings.setValue(QStringLiteral("when"), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
            settings.setValue(QStringLiteral("bytes"), QByteArray("\x00\x01\xfe\xff", 4));
            settings.setValue(QStringLiteral("list"), QStringList{QStringLiteral("a, b"), QStringLiteral(" c ")});
            settings.setValue(QStringLiteral("mixed"), QVariantList{1, QStringLiteral("@x"), QSize(1, 2)});
            settings.setValue(QStringLiteral("Updater/skippedVersion"), QStringLiteral("2.0 \"beta\"; \u00fc"));
            // A space in a name is stored as `%20`, and the General group used below as
            // `[%General]`, so the parser has to undo both escapes.
            settings.setValue(QStringLiteral("a b/c d"), 5);
            settings.setValue(QStringLiteral("General/x"), true);
        }
        QTest::newRow("written by the layer") << contents(written);
    }
    void iniDialect_readsAsTheSettingsLayerDoes() {
        QFETCH(QByteArray, bytes);
        const QVariantMap theirs = settingsLayerReads(bytes);
        const QVariantMap ours = documentReads(bytes);
        QVERIFY2(ours == theirs, qPrintable(QStringLiteral("ours:\n") + described(ours)
                                            + QStringLiteral("theirs:\n") + described(theirs)));
    }

    // Text made of the pieces the dialect gives meaning to, in random order.
    void iniDialect_readsRandomTextAsTheSettingsLayerDoes() {
        // Pieces can join into more than they are alone: `\x4` followed by `1` becomes a complete
        // escape, and a backslash before a line break continues the line. The equals sign and the
        // line break are listed twice to make real key lines more frequent.
        static const char* const pieces[] = {
            "[General]", "[S]", "[%General]", "[a b]", "[", "]", "k", "k2", "S\\k", "=", "=",
            " ", "\t", "\"", "\\", ";", ",", "#", "@", "x", "\xc3\xbc", "\n", "\n", "\r\n", "\r",
            "%", "%41", "%U00e9", "\\x4", "\\n", "\\0", "1", "@@", "@Rect(1 2 3 4)"};
        // A fixed seed gives the same 1500 texts in each run, so a failure can be repeated.
        QRandomGenerator random(29);
        for (int round = 0; round < 1500; ++round) {
            QByteArray bytes;
            // The upper bound is left out, so a text has 1 to 39 pieces.
            const int count = random.bounded(1, 40);
            for (int i = 0; i < count; ++i)
                bytes += pieces[random.bounded(int(std::size(pieces)))];
            const QVariantMap theirs = settingsLayerReads(bytes);
            const QVariantMap ours = documentReads(bytes);
            // Stops at the first mismatch and prints the text with its escapes, ready to be copied
            // into a row of the table above.
            if (ours != theirs)
                QFAIL(qPrintable(QStringLiteral("%1\nours:\n%2theirs:\n%3")
                                     .arg(QDebug::toString(bytes), described(ours), described(theirs))));
        }
    }

    // A key written into a new file comes out byte for byte as the settings layer writes it.
    void valuesWritten_areTheBytesTheSettingsLayerWrites_data() {
        QTest::addColumn<QString>("key");
        // The type held by the variant picks the setter in the test, so whole numbers need the LL
        // suffix: a plain int would be stored through setString.
        QTest::addColumn<QVariant>("value");
        const QString text = QStringLiteral("text");
        QTest::newRow("a word") << text << QVariant(QStringLiteral("screen"));
        QTest::newRow("spaces around") << text << QVariant(QStringLiteral(" padded "));
        QTest::newRow("separators") << text << QVariant(QStringLiteral("a;b,c=d"));
        QTest::newRow("quotes and backslashes") << text << QVariant(QStringLiteral("say \"\\hi\\\""));
        // The literal is split because a hexadecimal escape takes in the digits after it. The file
        // has the same problem, so a writer must also escape the 9 that follows the control
        // character, or it would be read as part of the code.
        QTest::newRow("control characters")
            << text << QVariant(QStringLiteral("tab\tline\nbell\a\x01" "9\x7f"));
        // The length of 3 is passed because the text would otherwise end at the NUL.
        QTest::newRow("a NUL") << text << QVariant(QString::fromLatin1("a\0" "b", 3));
        QTest::newRow("leading at signs") << text << QVariant(QStringLiteral("@Variant(x)"));
        QTest::newRow("beyond ASCII") << text << QVariant(QStringLiteral("\u00fc \u65e5\u672c \U0001F600"));
        QTest::newRow("empty") << text << QVariant(QString());
        QTest::newRow("a number") << QStringLiteral("lock.length") << QVariant(-5LL);
        QTest::newRow("a large number") << QStringLiteral("n") << QVariant(9'000'000'000'000'000LL);
        QTest::newRow("a bool") << QStringLiteral("welcome.shown") << QVariant(true);
        QTest::newRow("in a section") << QStringLiteral("Updater/lastCheckTime")
                                      << QVariant(QStringLiteral("2024-05-01T10:00:00.000Z"));
        // Only the first slash separates section from key. The section is `a b`, and the rest is
        // one key whose own slash is written as a backslash.
        QTest::newRow("odd key and section") << QStringLiteral("a b/\u00fc/\u65e5=;")
                                             << QVariant(QStringLiteral("v"));
    }
    void valuesWritten_areTheBytesTheSettingsLayerWrites() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        const QString ours = config_.filePath(QStringLiteral("ours%1.conf").arg(++files_));
        // Reads the counter without raising it, so both files of a pair have the same number.
        const QString theirs = config_.filePath(QStringLiteral("theirs%1.conf").arg(files_));
        SettingsStore store(ours);
        switch (value.typeId()) {
        case QMetaType::Bool: QVERIFY(store.setBool(key, value.toBool())); break;
        case QMetaType::LongLong: QVERIFY(store.setInteger(key, value.toLongLong())); break;
        default: QVERIFY(store.setString(key, value.toString()));
        }
        {
            // Closing the block destroys the object and flushes its file before the comparison.
            QSettings settings(theirs, QSettings::IniFormat);
            settings.setValue(key, value);
        }
        QCOMPARE(contents(ours), contents(theirs));
        // After the bytes, the reading: the store must give back the same variant, type included,
        // that QSettings gets from its own file.
        QCOMPARE(store.value(key), QSettings(theirs, QSettings::IniFormat).value(key));
    }

    // A seeded run of writes and removals on a file that holds more than the app's keys:
    // after each, the settings layer reads exactly what was written, and the lines the
    // writes did not touch are all still there.
    void edits_changeOnlyTheirOwnLines() {
        // One line of each kind a write could lose: comments, text that is no setting, and a
        // section of another program with its own spacing, quotes and note.
        const QByteArray untouched[] = {
            "; written by hand\n", "# a hash comment\n", "a line that is not a setting\n",
            "[OtherApp]\n", "geometry=@Rect(1 2 3 4)\n", "  spaced = \"kept as it is\" ; with a note\n"};
        // lock.length appears twice, so removing it has to take both lines or the earlier 300
        // would show again. The last line has no line break, and a key added after it must not run
        // on from it. Both kinds of line break are mixed.
        QByteArray start = "\xef\xbb\xbf" + untouched[0] + "[General]\r\nlock.length=300\r\n" + untouched[1]
                           + untouched[2] + "lock.length=90\n" + untouched[3] + untouched[4] + untouched[5]
                           + "[Updater]\nautomaticallyChecks=true";
        const QString path = fixture(start);
        SettingsStore store(path);
        // A model of the file's contents, which starts from what QSettings reads and is changed
        // alongside the store in each step.
        QVariantMap expected = settingsLayerReads(start);
        // `Updater` is a key and also the group of two others, so setting it must leave them alone
        // while removing it takes them along.
        const QStringList keys{QStringLiteral("lock.length"), QStringLiteral("lock.openMode"),
                               QStringLiteral("Updater/automaticallyChecks"), QStringLiteral("Updater/lastCheckTime"),
                               QStringLiteral("Updater"), QStringLiteral("New Section/x"),
                               QStringLiteral("a/b/c"), QStringLiteral("welcome.shown")};
        const QString values[] = {QStringLiteral("screen"), QStringLiteral(" x, y "), QStringLiteral("\"q\"=;"),
                                  QStringLiteral("@at"), QStringLiteral("\u00fc\n")};
        QRandomGenerator random(2929);
        for (int step = 0; step < 300; ++step) {
            const QString key = keys[random.bounded(int(keys.size()))];
            const int what = random.bounded(4);
            QString did;
            if (what == 0) {
                QVERIFY(store.remove(key));
                // keys() returns a list of its own, so entries can be removed from the map during
                // the loop.
                for (const QString& stored : expected.keys()) {
                    if (stored == key || stored.startsWith(key + u'/'))
                        expected.remove(stored);
                }
                did = QStringLiteral("remove ") + key;
            } else if (what == 1) {
                const long long number = random.bounded(-1000, 1000);
                QVERIFY(store.setInteger(key, number));
                // The file holds text without a type, so numbers and bools come back as strings.
                expected.insert(key, QString::number(number));
                did = QStringLiteral("set %1 to %2").arg(key).arg(number);
            } else if (what == 2) {
                const bool on = random.bounded(2) == 1;
                QVERIFY(store.setBool(key, on));
                expected.insert(key, on ? QStringLiteral("true") : QStringLiteral("false"));
                did = QStringLiteral("set %1 to %2").arg(key).arg(on);
            } else {
                const QString value = values[random.bounded(int(std::size(values)))];
                QVERIFY(store.setString(key, value));
                expected.insert(key, value);
                did = QStringLiteral("set %1 to %2").arg(key, value);
            }
            const QByteArray now = contents(path);
            // Parses a copy of the bytes under a new name, so QSettings cannot answer from an
            // earlier step.
            const QVariantMap read = settingsLayerReads(now);
            QVERIFY2(read == expected, qPrintable(QStringLiteral("step %1, %2:\n%3\nread:\n%4expected:\n%5")
                                                      .arg(step).arg(did, QString::fromUtf8(now),
                                                                     described(read), described(expected))));
            // Each line is looked for with its line break and exact spacing. Its position is not
            // checked here.
            for (const QByteArray& line : untouched)
                QVERIFY2(now.contains(line), qPrintable(QStringLiteral("step %1, %2: lost %3")
                                                            .arg(step).arg(did, QString::fromUtf8(line))));
        }
    }

    // One write (the update box of the open settings window) after the file changed
    // behind the app, which had read it before.
    void writesAgainstAFileChangedBehindTheApp_data() {
        // `before` is what the store has already read and `behind` is what replaces it. `after` is
        // the file once the write is done, `keptAside` the bytes moved away, if any, and `length`
        // what lock.length then reads. As `before` mostly says 120, a 300 shows that the write
        // worked on the new file.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("behind");
        QTest::addColumn<int>("place");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArray>("keptAside");
        QTest::addColumn<int>("length");
        const QByteArray read = "[General]\nlock.length=120\nlock.openMode=keyboard\n";
        const QByteArray good = "[General]\nlock.length=300\nlock.openMode=screen\n";
        // What one write adds to a file without this section: a blank line, the header and the
        // key.
        const QByteArray box = "\n[Updater]\nautomaticallyChecks=false\n";
        const QByteArray garbage = noise(4096);

        // As another program writes them, not as the settings layer would.
        const QByteArray foreign = good + "\n[Other App]\nWindow Size = 800x600\ngeometry=@Rect(1 2 3 4)\n";
        // The expected file is the other program's text with the box added at the end. A rewrite
        // through QSettings would turn `Window Size = 800x600` into `Window%20Size=800x600`.
        QTest::newRow("foreign keys") << read << foreign << int(plain) << foreign + box << QByteArray() << 300;
        const QByteArray lines = "[General]\nlock.length=300\nset by hand, do not touch\nlock.openMode=screen\n";
        QTest::newRow("lines without =") << read << lines << int(plain) << lines + box << QByteArray() << 300;
        const QByteArray notes = "; my settings\n[General]\n# five minutes\nlock.length = 300 ; was 120\n\n"
                                 "[Updater]\n  automaticallyChecks = true   ; on\nlastCheckTime=2024-05-01T10:00:00.000Z\n";
        // Only the word changes. The indent, the spaces around the equals sign and the note after
        // the value must come through as they were.
        QByteArray notesAfter = notes;
        notesAfter.replace("= true ", "= false ");
        QTest::newRow("comments, and the key in the user's spacing")
            << read << notes << int(plain) << notesAfter << QByteArray() << 300;
        // The added lines take the carriage returns the file already uses.
        QTest::newRow("line breaks of another system")
            << read << QByteArray("[General]\r\nlock.length=300\r\n") << int(plain)
            << QByteArray("[General]\r\nlock.length=300\r\n\r\n[Updater]\r\nautomaticallyChecks=false\r\n")
            << QByteArray() << 300;
        // The garbage was read but is gone by the time of the write, so nothing is kept aside. The
        // bytes on disk at that moment decide, not an earlier read.
        QTest::newRow("a good file after a garbage read")
            << garbage << good << int(plain) << good + box << QByteArray() << 300;
        // The new file starts with the section, so the blank line in front is dropped. It has no
        // lock.length, and 120 comes from the fallback.
        QTest::newRow("garbage at write time")
            << read << garbage << int(plain) << box.mid(1) << garbage << 120;
        QTest::newRow("a link to a file elsewhere")
            << read << good << int(linkedElsewhere) << good + box << QByteArray() << 300;
        // A refused write leaves the file as it was, and the values in it can still be read.
        QTest::newRow("a file nobody may change")
            << read << good << int(readOnlyFile) << good << QByteArray() << 300;
        QTest::newRow("a folder that takes no new file")
            << read << good << int(closedFolder) << good << QByteArray() << 300;
    }
    void writesAgainstAFileChangedBehindTheApp() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, behind);
        QFETCH(int, place);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, keptAside);
        QFETCH(int, length);
        // A folder for each row, so the search for leftovers at the end finds only what this row
        // made.
        const QString folder = config_.filePath(QStringLiteral("behind%1").arg(++files_));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/dotfiles")));
        const QString path = folder + QStringLiteral("/Tidymote.conf");
        // `path` is the name given to the store and `target` the file that holds the bytes. They
        // differ only when the first is a link.
        QString target = path;
        if (place == linkedElsewhere) {
            target = folder + QStringLiteral("/dotfiles/tidymote.conf");
            // The link is relative, so it has to be followed from the folder it lies in and not
            // from the working directory.
            QCOMPARE(::symlink("dotfiles/tidymote.conf", QFile::encodeName(path).constData()), 0);
        }
        writeFile(target, before);

        SettingsStore store(path);
        store.setFallbacks({{AppSettings::Key::lockLength, 120}});
        QStringList failures;
        connect(&store, &SettingsStore::writeFailed, this,
                [&failures](const QString& key, const QString& reason) { failures << key + u' ' + reason; });
        // The settings window is open: the app has read the file.
        store.integer(AppSettings::Key::lockLength);
        store.string(AppSettings::Key::openMode);

        // Replaces the target and not the path, since a rename over the path would replace the
        // link itself.
        putBehind(target, behind);
        const bool root = ::geteuid() == 0;
        if (place == linkedElsewhere) {
            // Comes after the replacement, because the renamed file brought its own mode and
            // owner. Only root may give a file to another user, so ownership is checked just for
            // root.
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
            if (root)
                QCOMPARE(::chown(QFile::encodeName(target).constData(), 4242, 4243), 0);
        }
        std::optional<Unwritable> locked;
        if (place == readOnlyFile)
            locked.emplace(target);
        else if (place == closedFolder)
            locked.emplace(folder);
        if (locked && !locked->ok())
            QSKIP("This file system cannot make a file unwritable for this user.");

        const QString box = QStringLiteral("Updater/automaticallyChecks");
        // In the two locked places the write must report failure through its return value and
        // through the signal.
        const bool expectStored = place != readOnlyFile && place != closedFolder;
        QCOMPARE(store.setBool(box, false), expectStored);
        // Ends the lock before the checks below.
        locked.reset();

        QCOMPARE(contents(target), after);
        // A null array means that no file may have been kept aside. The copy is expected beside
        // the target, which for a link is not the folder of the link.
        QCOMPARE(QFile::exists(target + QStringLiteral(".unreadable")), !keptAside.isNull());
        if (!keptAside.isNull())
            QCOMPARE(contents(target + QStringLiteral(".unreadable")), keptAside);
        QCOMPARE(store.integer(AppSettings::Key::lockLength), length);
        // After a failed write the store must not show the value as if it had been saved. No
        // fallback is set for this key, so it has to be invalid.
        QCOMPARE(store.value(box).isValid(), expectStored);
        if (expectStored) {
            QCOMPARE(failures, QStringList());
            QCOMPARE(store.boolean(box), false);
        } else {
            // One failure gives one signal, with the key first and a reason that says where the
            // file is.
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures.first().startsWith(box + u' ') && failures.first().contains(folder),
                     qPrintable(failures.first()));
        }
        if (place == linkedElsewhere) {
            // Writing by replacing a file could easily swap the link for a plain file, or give the
            // target the default mode and owner.
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(QFileInfo(path).symLinkTarget(), target);
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
            // The mask drops the file type and keeps the permission bits.
            QCOMPARE(info.st_mode & 07777, mode_t(0640));
            if (root) {
                QCOMPARE(info.st_uid, uid_t(4242));
                QCOMPARE(info.st_gid, gid_t(4243));
            }
        }
        // Nothing half-written is left behind.
        for (const QString& where : {folder, folder + QStringLiteral("/dotfiles")}) {
            // Temporary files are looked for by a leading dot, in both folders, because a write
            // through a link works beside its target. The Files filter leaves out the `.` and `..`
            // entries.
            const QStringList hidden = QDir(where).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
            QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u' ')));
        }
    }

    // A change someone else makes while the app runs is announced, and read.
    void changeBehindTheApp_isAnnouncedAndRead_data() {
        // Two changes in a row, since the first may replace the watched file or create it, and the
        // watch has to hold for the second as well.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("linked");
        QTest::newRow("edited in place, twice") << int(inPlace) << int(inPlace) << false;
        QTest::newRow("replaced by a rename, then edited") << int(renamedOver) << int(inPlace) << false;
        QTest::newRow("made where there was none, then replaced") << int(created) << int(renamedOver) << false;
        QTest::newRow("a link's target replaced, then edited") << int(renamedOver) << int(inPlace) << true;
    }
    void changeBehindTheApp_isAnnouncedAndRead() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, linked);
        const QString folder = config_.filePath(QStringLiteral("watched%1").arg(++files_));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/dotfiles")));
        const QString path = folder + QStringLiteral("/Tidymote.conf");
        QString target = path;
        if (linked) {
            target = folder + QStringLiteral("/dotfiles/tidymote.conf");
            QVERIFY(QFile::link(target, path));
        }
        // For `created` the store starts to watch a path with no file behind it.
        if (first != created)
            writeFile(target, "[General]\nlock.length=120\n");
        SettingsStore store(path);
        store.watch();
        QSignalSpy announced(&store, &SettingsStore::changedOnDisk);
        // Makes the store read the old contents first, so the later values cannot come from a
        // first read. With no file and no fallback the length is 0.
        QCOMPARE(store.integer(AppSettings::Key::lockLength), first != created ? 120 : 0);

        change(Change(first), target, "[General]\nlock.length=300\n");
        // Runs the event loop until the signal arrives or the time is up, as a change to a file is
        // reported through events.
        QTRY_COMPARE(announced.count(), 1);
        QCOMPARE(store.integer(AppSettings::Key::lockLength), 300);
        // Waits for the first announcement, so the two changes cannot merge into one. After a
        // rename the name belongs to a different file, and this change goes unnoticed if the watch
        // stayed with the old one.
        change(Change(second), target, "[General]\nlock.length=600\n");
        QTRY_COMPARE(announced.count(), 2);
        QCOMPARE(store.integer(AppSettings::Key::lockLength), 600);
    }

    // Works without watch() and without running the event loop after the second write, so the read
    // itself has to notice the change. The other store stands for another process, and its longer
    // value also changes the size of the file.
    void changeByAnotherProcess_isSeenAtTheNextRead() {
        SettingsStore& store = AppSettings::store();
        store.setString(AppSettings::Key::updateFeedURL, QStringLiteral("http://127.0.0.1:1/a"));
        QTest::qWait(20); // a later modification time than the write above
        SettingsStore other(store.fileName());
        other.setString(AppSettings::Key::updateFeedURL, QStringLiteral("http://127.0.0.1:2/longer"));
        QCOMPARE(store.string(AppSettings::Key::updateFeedURL),
                 std::optional(QStringLiteral("http://127.0.0.1:2/longer")));
    }
};

// Creates a core application without a display, which still has the event loop that the watching
// and waiting above depend on.
QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
