#include "Symbols.h"

#include <QPainter>
#include <QtTest>

// The built-in symbol images: every name the app uses is drawn, tinted as asked, and an
// unknown name gives nothing.
class TestSymbols : public QObject {
    Q_OBJECT

    static const QStringList& names() {
        static const QStringList list{
            QStringLiteral("keyboard"),
            QStringLiteral("rectangle.and.hand.point.up.left"),
            QStringLiteral("sparkles.rectangle.stack"),
            QStringLiteral("lock.fill"),
            QStringLiteral("gearshape"),
            QStringLiteral("info.circle"),
            QStringLiteral("checkmark"),
            QStringLiteral("checkmark.circle.fill"),
            QStringLiteral("exclamationmark.triangle.fill"),
        };
        return list;
    }

private slots:
    void everyName_drawsAShapeInTheGivenColour_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyName_drawsAShapeInTheGivenColour() {
        QFETCH(QString, name);
        QVERIFY(Symbols::exists(name));
        const QColor tint(200, 40, 30);
        const QImage image = Symbols::pixmap(name, 48, tint).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(48, 48));
        int inked = 0;
        int solid = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 0)
                    continue;
                ++inked;
                if (pixel.alpha() == 255) {
                    ++solid;
                    QCOMPARE(pixel.rgb(), tint.rgb());
                }
            }
        }
        // A real drawing: some solid ink, and neither an empty nor a filled square.
        QVERIFY2(solid > 48, qPrintable(QString::number(solid)));
        QVERIFY2(inked < 48 * 48 * 3 / 4, qPrintable(QString::number(inked)));
        QVERIFY(!Symbols::icon(name).isNull());
    }

    void unknownName_givesNoImage_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << QStringLiteral("no.such.symbol");
        QTest::newRow("empty") << QString();
        QTest::newRow("other case") << QStringLiteral("Keyboard");
        QTest::newRow("path outside the set") << QStringLiteral("../symbols/keyboard");
    }
    void unknownName_givesNoImage() {
        QFETCH(QString, name);
        QVERIFY(!Symbols::exists(name));
        QVERIFY(Symbols::pixmap(name, 24, Qt::black).isNull());
        QVERIFY(Symbols::icon(name).isNull());
    }

    // The share of inked pixels that are fully inked. A detailed drawing squeezed into a
    // menu's 16 pixels turns to grey mush (keys and sparkles a pixel or less apart); a
    // drawing made for the pixel grid keeps most of its ink solid.
    static double solidShare(const QImage& image) {
        int inked = 0, solid = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                inked += alpha >= 26;
                solid += alpha >= 230;
            }
        }
        return inked == 0 ? 0 : double(solid) / inked;
    }

    void menuSymbols_atMenuSize_stayCrisp_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"keyboard", "rectangle.and.hand.point.up.left",
                                 "sparkles.rectangle.stack"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void menuSymbols_atMenuSize_stayCrisp() {
        QFETCH(QString, name);
        const QImage small = Symbols::pixmap(name, 16, Qt::black).toImage();
        QCOMPARE(small.size(), QSize(16, 16));
        const double share = solidShare(small);
        QVERIFY2(share >= 0.6, qPrintable(QString::number(share)));

        // Larger images, and 16 points on a screen of twice the density, keep the detailed
        // drawing.
        const QString detailed = QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
        QCOMPARE(Symbols::pixmap(name, 44, Qt::black).toImage(),
                 Symbols::renderSvg(detailed, 44).toImage());
        QCOMPARE(Symbols::pixmap(name, 16, Qt::black, 2.0).toImage(),
                 Symbols::renderSvg(detailed, 16, 2.0).toImage());
    }

    // Not a check: TIDYMOTE_SYMBOL_SHEET=<file.png> writes every symbol side by side, at
    // menu size and at card size, to look at them together.
    void writeSheetWhenAsked() {
        const QString path = qEnvironmentVariable("TIDYMOTE_SYMBOL_SHEET");
        if (path.isEmpty())
            QSKIP("TIDYMOTE_SYMBOL_SHEET not set");
        const int cell = 96;
        QImage sheet(cell * int(names().size()), cell + 40, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (int i = 0; i < names().size(); ++i) {
            painter.drawPixmap(i * cell + 8, 8, Symbols::pixmap(names()[i], 80, Qt::black));
            painter.drawPixmap(i * cell + 36, cell + 8, Symbols::pixmap(names()[i], 22, Qt::black));
        }
        painter.end();
        QVERIFY(sheet.save(path));
    }
};

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
