#pragma once

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

#include <sys/types.h>

// A control group of the test's own in the unified hierarchy (cgroup v2), below the one the
// test runs in, whose processes it freezes all at once, as a desktop or the user's service
// manager freezes an app's scope. It needs a hierarchy this process may write (as root
// here); where there is none, isValid() is false and why() says so.
//
//     ControlGroup app(QStringLiteral("app"));
//     if (!app.isValid()) QSKIP(qPrintable(app.why()));
//     QVERIFY(app.add(pid));
//     QVERIFY(app.freeze());
//
// The group goes with the object: what is left in it is thawed and killed first.
class ControlGroup {
public:
    explicit ControlGroup(const QString& name) {
        const QString parent = ownGroup();
        if (parent.isEmpty()) {
            why_ = QStringLiteral("no unified control group hierarchy (cgroup v2) here");
            return;
        }
        const QString path = parent + QStringLiteral("/tidymote-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(name);
        if (!QDir().mkpath(path) || !QFile::exists(path + QStringLiteral("/cgroup.freeze"))) {
            why_ = QStringLiteral("cannot make a control group that freezes under ") + parent;
            return;
        }
        path_ = path;
    }
    ~ControlGroup() {
        if (path_.isEmpty())
            return;
        write(QStringLiteral("cgroup.freeze"), "0");
        write(QStringLiteral("cgroup.kill"), "1");
        (void)QTest::qWaitFor([this] { return !events().contains("populated 1"); }, 5000);
        QDir().rmdir(path_);
    }
    ControlGroup(const ControlGroup&) = delete;
    ControlGroup& operator=(const ControlGroup&) = delete;

    bool isValid() const { return !path_.isEmpty(); }
    QString why() const { return why_; }
    QString path() const { return path_; }

    // Moves the process into the group; its children to come are born in it.
    bool add(pid_t pid) { return write(QStringLiteral("cgroup.procs"), QByteArray::number(pid)); }

    bool contains(pid_t pid) const {
        QFile procs(path_ + QStringLiteral("/cgroup.procs"));
        return procs.open(QIODevice::ReadOnly) && procs.readAll().split('\n').contains(QByteArray::number(pid));
    }

    // Freezes (or thaws) every process in the group, and waits until the kernel says so.
    bool freeze(bool frozen = true) {
        if (!write(QStringLiteral("cgroup.freeze"), frozen ? "1" : "0"))
            return false;
        const QByteArray state = frozen ? "frozen 1" : "frozen 0";
        return QTest::qWaitFor([&] { return events().contains(state); }, 5000);
    }

private:
    // The directory of the group this process is in, or empty without a writable cgroup v2.
    static QString ownGroup() {
        QFile mounts(QStringLiteral("/proc/self/mountinfo"));
        QString mountPoint;
        if (mounts.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : mounts.readAll().split('\n')) {
                // "... mount-point options - cgroup2 source options"
                const QList<QByteArray> fields = line.split(' ');
                const qsizetype dash = fields.indexOf("-");
                if (dash > 4 && fields.value(dash + 1) == "cgroup2" && fields[3] == "/") {
                    mountPoint = QString::fromUtf8(fields[4]);
                    break;
                }
            }
        }
        QFile own(QStringLiteral("/proc/self/cgroup"));
        if (mountPoint.isEmpty() || !own.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : own.readAll().split('\n')) {
            if (line.startsWith("0::")) {
                const QString path = mountPoint + QString::fromUtf8(line.mid(3));
                return QFileInfo(path).isWritable() ? QDir::cleanPath(path) : QString();
            }
        }
        return {};
    }

    QByteArray events() const {
        QFile file(path_ + QStringLiteral("/cgroup.events"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool write(const QString& file, const QByteArray& value) {
        QFile control(path_ + QLatin1Char('/') + file);
        return control.open(QIODevice::WriteOnly) && control.write(value) == value.size() && control.flush();
    }

    QString path_;
    QString why_;
};

// The user's service manager, as far as the app asks it: it owns org.freedesktop.systemd1
// on the session bus and starts each transient scope asked of it as a control group of its
// own (see ControlGroup), with the processes named in its PIDs property moved in.
//
//     UserManagerStandIn manager;
//     QVERIFY(manager.registered());
//     ... manager.scopes() ...
class UserManagerStandIn : public QDBusVirtualObject {
public:
    UserManagerStandIn() : bus_(QDBusConnection::sessionBus()) {
        registered_ = bus_.registerService(service())
                      && bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/systemd1"), this);
    }
    ~UserManagerStandIn() override {
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/systemd1"));
        bus_.unregisterService(service());
    }

    static QString service() { return QStringLiteral("org.freedesktop.systemd1"); }
    bool registered() const { return registered_; }

    // The scopes started so far, by unit name.
    QStringList scopes() const {
        QStringList names;
        for (const auto& scope : scopes_)
            names.append(scope.first);
        return names;
    }
    // The group of the scope `pid` was moved into, or null.
    ControlGroup* scopeOf(pid_t pid) const {
        for (const auto& scope : scopes_)
            if (scope.second->contains(pid))
                return scope.second.get();
        return nullptr;
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("StartTransientUnit") || message.signature() != QLatin1String("ssa(sv)a(sa(sv))")) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("not in the stand-in")));
            return true;
        }
        const QString name = message.arguments().value(0).toString();
        auto group = std::make_unique<ControlGroup>(name);
        QList<uint> pids;
        const QDBusArgument properties = message.arguments().value(2).value<QDBusArgument>();
        properties.beginArray();
        while (!properties.atEnd()) {
            QString key;
            QDBusVariant value;
            properties.beginStructure();
            properties >> key >> value;
            properties.endStructure();
            if (key == QLatin1String("PIDs"))
                pids = qdbus_cast<QList<uint>>(value.variant());
        }
        properties.endArray();
        bool moved = group->isValid() && !pids.isEmpty();
        for (uint pid : pids)
            moved = moved && group->add(pid_t(pid));
        if (!moved) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.systemd1.UnitFailed"),
                                                     QStringLiteral("the stand-in could not move ") + name));
            return true;
        }
        scopes_.emplace_back(name, std::move(group));
        connection.send(message.createReply(QVariant::fromValue(
            QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/%1").arg(scopes_.size())))));
        return true;
    }

private:
    QDBusConnection bus_;
    bool registered_ = false;
    std::vector<std::pair<QString, std::unique_ptr<ControlGroup>>> scopes_;
};
