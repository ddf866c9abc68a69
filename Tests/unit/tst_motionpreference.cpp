/*
 * Checks two readers against data built on the spot. A small builder encodes XSETTINGS values byte
 * by byte in either byte order, and the tests hand its output, whole or damaged, to
 * XSettings::integer and XSettings::string. The last test writes a real settings file into a
 * temporary folder, points XDG_CONFIG_HOME at it and asks prefersReducedMotion. Rows come from the
 * matching _data slots, so a new case usually needs only a new row.
 */
#include "MotionPreference.h"
#include "XSettings.h"

#include <QtEndian>
#include <QtTest>

// Where the desktop says it wants less motion: the XSETTINGS value published by GTK-based
// desktops (read by the one XSETTINGS reader, also tested here for its strings), and the
// settings files of KDE and GTK.
class TestMotionPreference : public QObject {
    Q_OBJECT

    // An _XSETTINGS_SETTINGS value in the given byte order, built field by field.
    class Settings {
    public:
        explicit Settings(bool bigEndian) : big_(bigEndian) {}
        Settings& integer(const QByteArray& name, qint32 value) {
            head(0, name);
            card32(quint32(value));
            ++count_;
            return *this;
        }
        // The length written is that of the text alone; the padding after it is not counted, so a
        // reader has to round up to reach the next setting.
        Settings& string(const QByteArray& name, const QByteArray& value) {
            head(1, name);
            card32(quint32(value.size()));
            padded(value);
            ++count_;
            return *this;
        }
        // A colour has no length field: its value is always four 16-bit channels, 8 bytes, which a
        // reader must step over to find what follows.
        Settings& colour(const QByteArray& name) {
            head(2, name);
            body_.append(8, '\x7f');
            ++count_;
            return *this;
        }
        // The 12-byte header is the byte-order mark, three unused bytes, a serial and the number
        // of settings. It is put together last because the count is known only once all settings
        // are added.
        QByteArray bytes() const {
            QByteArray out(1, big_ ? '\1' : '\0');
            out.append(3, '\0');
            out.append(number(7));
            out.append(number(count_));
            return out + body_;
        }

    private:
        QByteArray number(quint32 v) const {
            QByteArray b(4, '\0');
            if (big_)
                qToBigEndian(v, b.data());
            else
                qToLittleEndian(v, b.data());
            return b;
        }
        void card32(quint32 v) { body_.append(number(v)); }
        // Fills up to a multiple of 4: 13 bytes get 3 zeros. The outer % 4 turns the 4 that a
        // length of 12 would give into 0.
        void padded(const QByteArray& bytes) {
            body_.append(bytes);
            body_.append((4 - bytes.size() % 4) % 4, '\0');
        }
        void head(char type, const QByteArray& name) {
            body_.append(type);
            body_.append('\0');
            // The name's length takes 2 bytes, unlike the other numbers. The quint16 casts below
            // pick the 2-byte write; a wider type would run past this buffer.
            QByteArray length(2, '\0');
            if (big_)
                qToBigEndian(quint16(name.size()), length.data());
            else
                qToLittleEndian(quint16(name.size()), length.data());
            body_.append(length);
            padded(name);
            card32(1); // last-change serial
        }

        bool big_;
        quint32 count_ = 0;
        QByteArray body_;
    };

private slots:
    void xsettings_findsTheIntegerAmongOthers_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("expected"); // -1: not found
        const QByteArray name = "Gtk/EnableAnimations";
        for (bool big : {false, true}) {
            const char* order = big ? "big-endian" : "little-endian";
            QTest::addRow("%s, animations off after other settings", order)
                << Settings(big).string("Net/ThemeName", "Adwaita").colour("Gtk/Colour")
                       .integer("Gtk/CursorBlink", 1).integer(name, 0).bytes()
                << 0;
            QTest::addRow("%s, animations on", order) << Settings(big).integer(name, 1).bytes() << 1;
            QTest::addRow("%s, not published", order)
                << Settings(big).integer("Gtk/CursorBlink", 0).bytes() << -1;
        }
        // The integer comes last, so dropping 2 bytes leaves its name intact and only half of its
        // 4-byte value.
        const QByteArray whole = Settings(false).string("Net/ThemeName", "Adwaita").integer(name, 0).bytes();
        QTest::newRow("cut short before the value") << whole.left(whole.size() - 2) << -1;
        // Offset 36 is the first value's length: 12 bytes of header, 4 of type and name length, 16
        // of padded name, 4 of serial. It becomes 2147483647, which no longer fits a signed 32-bit
        // number once rounded up to a multiple of 4.
        QTest::newRow("a string longer than the data")
            << Settings(false).string("Net/ThemeName", "Adwaita").integer("Gtk/EnableAnimations", 0).bytes().replace(36, 4, QByteArray("\xff\xff\xff\x7f", 4))
            << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void xsettings_findsTheIntegerAmongOthers() {
        QFETCH(QByteArray, data);
        QFETCH(int, expected);
        const std::optional<int> value = XSettings::integer(data, "Gtk/EnableAnimations");
        // The -1 stands for a missing value, so no row may publish -1 itself.
        QCOMPARE(value.value_or(-1), expected);
    }

    void xsettings_findsTheString_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected"); // null: not found
        const QByteArray name = "Net/ThemeName";
        for (bool big : {false, true}) {
            const char* order = big ? "big-endian" : "little-endian";
            // The QByteArray around the expected text is needed: a bare literal would be stored as
            // a QString and not match the column's type.
            QTest::addRow("%s, after an integer and a colour", order)
                << Settings(big).integer("Gtk/CursorBlink", 1).colour("Gtk/Colour")
                       .string(name, "Adwaita-dark").integer("Gtk/EnableAnimations", 0).bytes()
                << QByteArray("Adwaita-dark");
            QTest::addRow("%s, a length that needs no padding", order)
                << Settings(big).string(name, "Yaru").string("Net/IconThemeName", "Papirus").bytes()
                << QByteArray("Yaru");
        }
        QTest::newRow("an integer of that name is not a string")
            << Settings(false).integer(name, 1).bytes() << QByteArray();
        QTest::newRow("not published")
            << Settings(false).string("Net/IconThemeName", "Adwaita").bytes() << QByteArray();
        // The 12-byte text needs no padding, so the cut leaves "Adwait" while the length still
        // says 12; the partial text must not be returned.
        const QByteArray whole = Settings(false).string(name, "Adwaita-dark").bytes();
        QTest::newRow("cut short inside the text") << whole.left(whole.size() - 6) << QByteArray();
    }
    void xsettings_findsTheString() {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        // Null and empty byte arrays compare equal, so a row with an empty published string would
        // look the same as one not found.
        QCOMPARE(XSettings::string(data, "Net/ThemeName").value_or(QByteArray()), expected);
    }

    void settingsFiles_sayWhetherMotionIsWelcome_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("reduced");
        // With no file name the test leaves the configuration folder empty, which must count as
        // motion being welcome.
        QTest::newRow("nothing set") << QString() << QByteArray() << false;
        QTest::newRow("KDE: instant animations")
            << "kdeglobals" << QByteArray("[KDE]\nAnimationDurationFactor=0\n") << true;
        QTest::newRow("KDE: slow animations")
            << "kdeglobals" << QByteArray("[KDE]\nAnimationDurationFactor=2\n") << false;
        QTest::newRow("GTK 3: animations off")
            << "gtk-3.0/settings.ini" << QByteArray("[Settings]\ngtk-enable-animations=false\n") << true;
        QTest::newRow("GTK 4: animations off as 0")
            << "gtk-4.0/settings.ini" << QByteArray("[Settings]\ngtk-enable-animations=0\n") << true;
        QTest::newRow("GTK 3: animations on")
            << "gtk-3.0/settings.ini" << QByteArray("[Settings]\ngtk-enable-animations=true\n") << false;
    }
    void settingsFiles_sayWhetherMotionIsWelcome() {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(bool, reduced);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        if (!file.isEmpty()) {
            QVERIFY(QDir(config.path()).mkpath(QFileInfo(file).path()));
            // The file closes at the end of this block, which flushes the contents to disk before
            // prefersReducedMotion looks for them.
            QFile out(config.filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(contents), contents.size());
        }
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QCOMPARE(prefersReducedMotion(), reduced);
    }
};

QTEST_MAIN(TestMotionPreference)
#include "tst_motionpreference.moc"
