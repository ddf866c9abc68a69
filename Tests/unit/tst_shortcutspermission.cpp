#include "SessionStandIns.h"
#include "ShortcutsPermission.h"

#include <QtTest>

// GNOME's permission store, as the app reads it, stood in for on a private session bus.
class TestShortcutsPermission : public QObject {
    Q_OBJECT

    PrivateBus bus_;
    std::optional<QDBusConnection> service_;

private slots:
    void initTestCase() {
        QVERIFY(bus_.start());
        // Before the process makes its own connection to the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().toUtf8());
        service_ = bus_.connect(QStringLiteral("stand-in store"));
        QVERIFY(service_->isConnected());
    }

    // A store that never answers is waited for once, for its timeout, and not again for a
    // while: a lock asks more than once, and a main thread held up that long is one the
    // lock's guardian takes for hung.
    void silentStore_isWaitedForOnce() {
        StandIn store(*service_, QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
                      QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"), StandIn::Answer::never);
        QVERIFY(store.registered());
        QElapsedTimer asked;
        asked.start();
        QCOMPARE(ShortcutsPermission::remembered(), ShortcutsPermission::Answer::unknown);
        QVERIFY2(asked.elapsed() >= 1'500, qPrintable(QString::number(asked.elapsed())));
        QTRY_COMPARE(store.calls(QStringLiteral("Lookup")).size(), 1);

        asked.restart();
        for (int again = 0; again < 3; ++again)
            QCOMPARE(ShortcutsPermission::remembered(), ShortcutsPermission::Answer::unknown);
        QVERIFY2(asked.elapsed() < 1'000, qPrintable(QString::number(asked.elapsed())));
        QTest::qWait(200);
        QCOMPARE(store.calls(QStringLiteral("Lookup")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestShortcutsPermission)
#include "tst_shortcutspermission.moc"
