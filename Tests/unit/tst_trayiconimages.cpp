/*
 * Tests how the tray symbol gets its colour, and what kind of QIcon TrayIconImages builds for a
 * QSystemTrayIcon. The colour tests need no tray: they fill a Panel by hand and compare the answer
 * of symbolColor with an expected colour. The image tests point QIcon's theme settings at a
 * temporary directory, build a TrayIconImages, and then count the opaque pixels its icon paints.
 * Those theme settings belong to the process and outlast a test, so both image tests set their own
 * search path first. The build must define TIDYMOTE_ICONS_DIR as a string literal naming the
 * folder of the symbolic SVG files.
 */
#include "TrayIconImages.h"

#include <QDir>
#include <QFile>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

// The tray icon's images: which colour the symbol takes from what the session says about
// the panel, and the name a StatusNotifier host gets next to the drawn image.
class TestTrayIconImages : public QObject {
    Q_OBJECT

    // An icon theme holding the app's installed symbolic icons, as `make install` lays
    // them out, made the current theme.
    static bool installSymbolicIcons(const QTemporaryDir& dir) {
        const QString apps = dir.path() + "/hicolor/symbolic/apps";
        // The path below hicolor has to equal the Directories entry written into index.theme
        // further down, or the theme lookup would not find the copied files.
        if (!QDir().mkpath(apps))
            return false;
        QFile index(dir.path() + "/hicolor/index.theme");
        if (!index.open(QIODevice::WriteOnly))
            return false;
        // An icon theme is recognised by its index.theme. Scalable with sizes 8 to 512 lets the
        // one SVG serve the 24 pixels the tests ask for, though its nominal size is 16.
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=symbolic/apps\n\n"
                    "[symbolic/apps]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        index.close();
        for (bool locked : {false, true}) {
            const QString file = TrayIconImages::themeIconName(locked) + ".svg";
            // QFile::copy refuses to overwrite, so the directory must be a fresh one: a second run
            // on the same directory would return false here.
            if (!QFile::copy(QStringLiteral(TIDYMOTE_ICONS_DIR "/") + file, apps + "/" + file))
                return false;
        }
        // The new list replaces the earlier search paths instead of extending them, so the lookup
        // goes to the copied files.
        QIcon::setThemeSearchPaths({dir.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        return true;
    }

    // The pixels of `icon` at 24 pixels that are fully inked, and whether all of them are
    // `color`.
    static int solidPixelsIn(const QIcon& icon, const QColor& color, bool* allInColor) {
        // ARGB32 keeps the colour channels unmultiplied by alpha, so a pixel can be compared with
        // a plain colour.
        const QImage image = icon.pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32);
        // With no solid pixel at all, allInColor stays true. Callers therefore also check the
        // returned count.
        int solid = 0;
        *allInColor = true;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Pixels on the edge of a shape are partly transparent from antialiasing and say
                // little about the exact colour, so they are left out.
                if (qAlpha(image.pixel(x, y)) < 255)
                    continue;
                ++solid;
                *allInColor = *allInColor && image.pixelColor(x, y).rgb() == color.rgb();
            }
        }
        return solid;
    }

private slots:
    void symbolColor_followsTheMostDirectClue_data() {
        QTest::addColumn<QColor>("trayColor");  // invalid: the tray publishes none
        QTest::addColumn<QColor>("background"); // invalid: not measured
        QTest::addColumn<QByteArray>("themeName");
        QTest::addColumn<QColor>("paletteText");
        QTest::addColumn<QColor>("expected");
        // A default-constructed QColor is invalid, which is how a row says that a clue is absent.
        const QColor none, black(Qt::black), white(Qt::white), orange(255, 128, 0);
        QTest::newRow("the tray's colour over everything else")
            << orange << QColor(0x10, 0x10, 0x10) << QByteArray("Adwaita-dark") << black << orange;
        QTest::newRow("measured dark panel: white")
            << none << QColor(0x20, 0x20, 0x20) << QByteArray("Adwaita") << black << white;
        QTest::newRow("measured saturated blue panel: white")
            << none << QColor(0x2a, 0x39, 0x83) << QByteArray() << black << white;
        QTest::newRow("measured light panel under a dark theme: black")
            << none << QColor(0xdc, 0xd9, 0xd9) << QByteArray("Adwaita-dark") << white << black;
        // Grey 0x80 has a luminance of about 0.216: black on it gives 0.266 / 0.05 = 5.3, white
        // gives 1.05 / 0.266 = 3.9, so black wins although the grey looks halfway.
        QTest::newRow("measured mid-grey panel: black, the higher contrast")
            << none << QColor(0x80, 0x80, 0x80) << QByteArray() << white << black;
        QTest::newRow("nothing measured, dark theme: white")
            << none << none << QByteArray("Adwaita-dark") << black << white;
        QTest::newRow("nothing measured, dark theme in capitals: white")
            << none << none << QByteArray("Arc-Dark") << black << white;
        QTest::newRow("nothing measured, light theme: the palette's text")
            << none << none << QByteArray("Adwaita") << QColor(0x30, 0x30, 0x30)
            << QColor(0x30, 0x30, 0x30);
        QTest::newRow("nothing known: the palette's text")
            << none << none << QByteArray() << white << white;
    }
    void symbolColor_followsTheMostDirectClue() {
        QFETCH(QColor, trayColor);
        QFETCH(QColor, background);
        QFETCH(QByteArray, themeName);
        QFETCH(QColor, paletteText);
        QFETCH(QColor, expected);
        TrayIconImages::Panel panel;
        // An invalid colour is not handed on: the field keeps the state a new Panel has, which
        // stands for a missing clue.
        if (trayColor.isValid())
            panel.trayColor = trayColor;
        if (background.isValid())
            panel.background = background;
        panel.themeName = themeName;
        panel.paletteText = paletteText;
        QCOMPARE(TrayIconImages::symbolColor(panel), expected);
    }

    // A StatusNotifier host's panel is out of sight: the grey the installed symbolic files
    // use, whatever else the session says.
    void symbolColor_forAStatusNotifierHost_isTheSymbolicFilesGrey() {
        TrayIconImages::Panel panel;
        panel.statusNotifier = true;
        panel.trayColor = QColor(255, 128, 0);
        panel.background = QColor(Qt::white);
        panel.themeName = "Adwaita-dark";
        panel.paletteText = QColor(Qt::black);
        QCOMPARE(TrayIconImages::symbolColor(panel), TrayIconImages::symbolicGrey());
        for (bool locked : {false, true}) {
            QFile file(QStringLiteral(TIDYMOTE_ICONS_DIR "/") + TrayIconImages::themeIconName(locked) + ".svg");
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray svg = file.readAll();
            const QByteArray fill = "fill=\"" + TrayIconImages::symbolicGrey().name().toLatin1() + '"';
            // Equal counts mean that no fill in the file has another colour. Two zeros would be
            // equal as well, so the next line asks for at least one.
            QCOMPARE(svg.count("fill=\""), svg.count(fill));
            QVERIFY(svg.contains(fill));
        }
    }

    void contrast_isTheWcagRatio_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The extremes of the scale: (1 + 0.05) / (0 + 0.05) = 21, and any colour against itself
        // gives 1.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(0x2a, 0x39, 0x83) << QColor(0x2a, 0x39, 0x83) << 1.0;
        QTest::newRow("#777777 on white, either order")
            << QColor(Qt::white) << QColor(0x77, 0x77, 0x77) << 4.48;
    }
    void contrast_isTheWcagRatio() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY(qAbs(TrayIconImages::contrast(a, b) - ratio) < 0.01);
    }

    void images_carryTheInstalledSymbolicName_andPaintTheDrawnSymbol() {
        QTemporaryDir theme;
        QVERIFY(installSymbolicIcons(theme));
        QSystemTrayIcon tray;
        TrayIconImages images(tray);
        for (bool locked : {false, true}) {
            const QIcon icon = images.icon(locked);
            QCOMPARE(icon.name(), TrayIconImages::themeIconName(locked));
            // What a tray that paints the icon gets: the symbol in the chosen colour, not
            // the grey of the symbolic file.
            bool allInColor = false;
            // More than 20 inked pixels shows that something was drawn, without which the colour
            // check would pass on an empty image.
            QVERIFY(solidPixelsIn(icon, images.color(), &allInColor) > 20);
            QVERIFY(allInColor);
            // Copies of a QIcon share their cache key, so equal keys show that a second request
            // gets the same icon and not a newly built one.
            QCOMPARE(images.icon(locked).cacheKey(), icon.cacheKey());
        }
    }

    void images_withoutTheInstalledIcons_areTheDrawnSymbolAlone() {
        QTemporaryDir emptyTheme;
        // An empty directory as the single search path also undoes the theme the previous test
        // installed.
        QIcon::setThemeSearchPaths({emptyTheme.path()});
        QSystemTrayIcon tray;
        TrayIconImages images(tray);
        const QIcon icon = images.icon(false);
        QVERIFY(icon.name().isEmpty());
        bool allInColor = false;
        QVERIFY(solidPixelsIn(icon, images.color(), &allInColor) > 20);
        QVERIFY(allInColor);
    }
};

QTEST_MAIN(TestTrayIconImages)
#include "tst_trayiconimages.moc"
