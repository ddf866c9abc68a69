#include "KeyboardHold.h"

#include <QtTest>

// The rule that tells a user's clicks on other windows, which take the keyboard from a
// lock's covers now and then, from another client fighting for it, on a clock of its own.
class TestKeyboardHold : public QObject {
    Q_OBJECT

private slots:
    // Each batch as "MS STATE": at MS milliseconds, a cover has the keyboard (held), does
    // not (away), or had it within the batch but not at its end (entered).
    void batches_giveVerdicts_data() {
        QTest::addColumn<QStringList>("batches");
        QTest::addColumn<QStringList>("verdicts");

        QTest::newRow("held all along") << QStringList{"0 held", "500 held", "5000 held"}
                                        << QStringList{"held", "held", "held"};
        QTest::newRow("a click takes it, asked back, it comes back")
            << QStringList{"0 away", "20 held"} << QStringList{"askBack", "held"};
        QTest::newRow("a leave counts once however long it stays away")
            << QStringList{"0 away", "100 away", "900 away", "1500 held"}
            << QStringList{"askBack", "away", "away", "held"};
        QTest::newRow("three leaves within a second are a user's clicks")
            << QStringList{"0 away", "10 held", "300 away", "310 held", "600 away", "610 held"}
            << QStringList{"askBack", "held", "askBack", "held", "askBack", "held"};
        QTest::newRow("the fourth within a second is a fight")
            << QStringList{"0 away", "10 held", "200 away", "210 held", "400 away", "410 held", "600 away"}
            << QStringList{"askBack", "held", "askBack", "held", "askBack", "held", "fought"};
        QTest::newRow("four leaves spread over more than a second are clicks")
            << QStringList{"0 away", "10 held", "400 away", "410 held", "800 away", "810 held", "1300 away"}
            << QStringList{"askBack", "held", "askBack", "held", "askBack", "held", "askBack"};
        // The fighter gives the keyboard back and takes it again between two batches: the
        // covers never hold it at a batch's end, yet every round is a leave.
        QTest::newRow("a leave and an enter within each batch count as leaves")
            << QStringList{"0 away", "100 entered", "200 entered", "300 entered"}
            << QStringList{"askBack", "askBack", "askBack", "fought"};
    }

    void batches_giveVerdicts() {
        QFETCH(QStringList, batches);
        QFETCH(QStringList, verdicts);
        QCOMPARE(batches.size(), verdicts.size());

        static const QMap<KeyboardHold::Verdict, QString> names{
            {KeyboardHold::Verdict::held, "held"},
            {KeyboardHold::Verdict::away, "away"},
            {KeyboardHold::Verdict::askBack, "askBack"},
            {KeyboardHold::Verdict::fought, "fought"}};
        const KeyboardHold::Clock::time_point start{std::chrono::hours(1)};
        KeyboardHold hold;
        for (int i = 0; i < batches.size(); ++i) {
            const QStringList batch = batches[i].split(QLatin1Char(' '));
            const auto at = start + std::chrono::milliseconds(batch[0].toInt());
            if (batch[1] == QLatin1String("entered"))
                hold.entered();
            const KeyboardHold::Verdict verdict = hold.judge(batch[1] == QLatin1String("held"), at);
            QVERIFY2(names.value(verdict) == verdicts[i], qPrintable(batches[i] + QStringLiteral(": ") + names.value(verdict)));
        }
    }
};

QTEST_APPLESS_MAIN(TestKeyboardHold)
#include "tst_keyboardhold.moc"
