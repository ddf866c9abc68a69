// tidymote-lockhost: the lock controller on its own, for tests and benchmarks that need a
// real lock in a real process before (or without) the rest of the app. Test code only.
//
//   tidymote-lockhost [--fake-tap] [--unguarded] [--refuse-hold keyboardInUse|pointerInUse]
//                     [--app-name]
//
// --fake-tap     locks hold no input (a tap that accepts and sees nothing)
// --unguarded    no watcher process
// --app-name     owns the app's name on the session bus, as the app does: GNOME Shell's
//                keyboard lock serves only its owner
// --refuse-hold  the first lock's surface cannot hold the input, for that reason, as when
//                another app holds it; everything else about the surface is the session's
//
// Reads one command per line on standard input:
//   lock <keyboard|keyboardAndTrackpad|screen>    finish <reason>    add    state
//   caught (answers "caught <the card's caught line>")    trusted    alone    quit
//   hint (answers "hint <the card's hint line>")
//   notice (answers "notice <headline>|<hint>" of the notice shown, or "notice " without)
//   skip <seconds> (the lock's clock jumps ahead, as after a suspend)
//   render <scale> <path> (writes the card, drawn at that scale over black, as a PNG;
//   answers "rendered")
// and writes on standard output "ready <pid>" once, "changed locked=<0|1>" after each
// start and end of a lock, "waiting <mode>" when a lock waits for the desktop's
// permission, "refused <mode>" when the desktop refused it (the app's permission state is
// then noted as the app notes it), "alone <0|1>" for "alone" (whether the session can
// lock the keyboard alone), "trusted <0|1>" for "trusted" (the session's trust
// check), and for "state" one line of key=value fields:
//   state locked=1 mode=screen keys=3 countdown=Unlocks by itself in 1:58
//         card=x,y,w,h unlock=x,y,w,h add=x,y,w,h blackouts=x,y,w,h;x,y,w,h guardian=<pid>
//         waiting=<1 while a lock waits for the desktop's permission>
//         phase=<idle|asking|held|releasing> notice=x,y,w,h (while a notice shows)
//         clock=x,y,w,h caughtline=x,y,w,h (the card's countdown line and caught line)
// (rectangles in global coordinates; where the desktop draws the card itself, card, unlock
// and add are where it drew them, empty until it has; the countdown runs to the end of the
// line). "ready" waits until the session has said what it can lock.
// End of input, SIGTERM, SIGINT and SIGHUP quit, finishing a running lock as the app does
// when it quits.

#include "AppSettings.h"
#include "FakeEventTap.h"
#include "HoldButton.h"
#include "CountdownLabel.h"
#include "LockCard.h"
#include "LockController.h"
#include "LockNotice.h"
#include "QuitSignals.h"
#include "TrustCheck.h"

#include <QApplication>
#include <QDBusConnection>
#include <QImage>
#include <QtMath>
#include <QLabel>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// The session's own surface, whose first hold is refused as if another app held the input.
class RefusingSurface final : public LockSurface {
public:
    RefusingSurface(std::unique_ptr<LockSurface> inner, InputRefusal why)
        : inner_(std::move(inner)), why_(why) {}
    std::unique_ptr<EventTap> holdInput(std::uint64_t, EventTap::Callback) override { return nullptr; }
    InputRefusal refusal() const override { return why_; }
    bool holdsKeyboardAlone() const override { return inner_->holdsKeyboardAlone(); }
    void show(QWidget* card, bool blackout, bool keepOnTop) override { inner_->show(card, blackout, keepOnTop); }
    bool showPassive(QWidget* panel, const QRect& frame) override { return inner_->showPassive(panel, frame); }
    void placeCard(const QRect& frame) override { inner_->placeCard(frame); }
    void raiseCard() override { inner_->raiseCard(); }
    void coverNewScreens() override { inner_->coverNewScreens(); }
    std::vector<Cover> covers() const override { return inner_->covers(); }
    void hideWindows() override { inner_->hideWindows(); }
    bool showsCardAsWindow() const override { return inner_->showsCardAsWindow(); }

private:
    std::unique_ptr<LockSurface> inner_;
    InputRefusal why_;
};

void say(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    (void)!write(STDOUT_FILENO, bytes.constData(), size_t(bytes.size()));
}

QString rect(const QRect& r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Empty for a rectangle not placed yet.
QString drawnRect(const QRect& r) { return r.isNull() ? QString() : rect(r); }

QString globalRect(const QWidget* w) {
    return rect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

QString state(const LockController& lock) {
    QStringList blackouts;
    for (const LockSurface::Cover& cover : lock.covers())
        blackouts.append(rect(cover.frame));
    const LockCard* card = lock.card();
    const std::optional<LockSurface::DrawnFrames> drawn = lock.drawnCard();
    static const char* const phases[] = {"idle", "asking", "held", "releasing"};
    return QStringLiteral("state locked=%1 mode=%2 keys=%3 card=%4 visible=%5 unlock=%6 add=%7 "
                          "blackouts=%8 guardian=%9 waiting=%10 phase=%11 notice=%12 clock=%13 "
                          "caughtline=%14 countdown=%15")
        .arg(lock.isLocked() ? 1 : 0)
        .arg(lock.isLocked() ? QString::fromUtf8(lock.session()->mode.rawValue().data()) : QString())
        .arg(lock.keysCaught())
        .arg(drawn ? drawnRect(drawn->card) : card ? rect(card->geometry()) : QString())
        .arg(drawn || (card && card->isVisible()) ? 1 : 0)
        .arg(drawn ? drawnRect(drawn->unlock) : card ? globalRect(card->unlockButton) : QString())
        .arg(drawn ? drawnRect(drawn->addTime) : card ? globalRect(card->addTimeButton) : QString())
        .arg(blackouts.join(QLatin1Char(';')))
        .arg(lock.guardianPid())
        .arg(lock.awaitedMode() ? 1 : 0)
        .arg(QLatin1String(phases[int(lock.phase())]))
        .arg(lock.notice() && lock.notice()->isVisible() ? rect(lock.notice()->geometry()) : QString())
        .arg(card ? globalRect(card->countdown) : QString())
        .arg(card ? globalRect(card->caught) : QString())
        .arg(card ? card->countdown->text() : QString());
}

} // namespace

int main(int argc, char* argv[]) {
    AppSettings::registerDefaults();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QApplication::arguments();

    LockController::Services services;
    double skipped = 0;
    services.clock = [&skipped] { return bootTimeNow() + skipped; };
    if (args.contains(QStringLiteral("--fake-tap"))) {
        services.makeTap = FakeEventTaps::inert();
    }
    if (args.contains(QStringLiteral("--unguarded")))
        services.guardian = nullptr;
    if (const qsizetype at = args.indexOf(QStringLiteral("--refuse-hold")); at >= 0) {
        const InputRefusal why = args.value(at + 1) == QLatin1String("pointerInUse") ? InputRefusal::pointerInUse
                                                                                     : InputRefusal::keyboardInUse;
        services.makeSurface = [session = systemLockSurfaces(services.makeTap), why, refused = false]() mutable
            -> std::unique_ptr<LockSurface> {
            std::unique_ptr<LockSurface> surface = session();
            if (!surface || std::exchange(refused, true))
                return surface;
            return std::make_unique<RefusingSurface>(std::move(surface), why);
        };
    }
    LockController lock(std::move(services));
    lock.onChange = [&lock] {
        say(QStringLiteral("changed locked=%1").arg(lock.isLocked() ? 1 : 0));
    };
    lock.onRefused = [](LockMode mode) {
        noteLockRefused();
        say(QStringLiteral("refused ") + QString::fromUtf8(mode.rawValue().data()));
    };

    quitOnTerminationSignals();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &lock, [&lock] { lock.finish("unlocked"); });

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            lock.finish("unlocked");
            app.quit();
            return;
        }
        pending.append(buffer, n);
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            const QString command = line.section(QLatin1Char(' '), 0, 0);
            const QString argument = line.section(QLatin1Char(' '), 1);
            if (command == QLatin1String("lock")) {
                if (auto mode = LockMode::fromRawValue(argument.toStdString())) {
                    lock.lock(*mode);
                    if (lock.awaitedMode())
                        say(QStringLiteral("waiting ") + QString::fromUtf8(lock.awaitedMode()->rawValue().data()));
                } else
                    say(QStringLiteral("error unknown mode ") + argument);
            } else if (command == QLatin1String("finish")) {
                lock.finish(argument.toStdString());
            } else if (command == QLatin1String("add")) {
                lock.addMinute();
            } else if (command == QLatin1String("render") && lock.card()) {
                const double scale = argument.section(QLatin1Char(' '), 0, 0).toDouble();
                const QSize size = lock.card()->size();
                QImage image(QSize(qCeil(size.width() * scale), qCeil(size.height() * scale)),
                             QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(scale);
                image.fill(Qt::black);
                lock.card()->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
                image.save(argument.section(QLatin1Char(' '), 1));
                say(QStringLiteral("rendered"));
            } else if (command == QLatin1String("skip")) {
                skipped += argument.toDouble();
            } else if (command == QLatin1String("hint")) {
                say(QStringLiteral("hint ") + (lock.card() ? lock.card()->hint->text() : QString()));
            } else if (command == QLatin1String("notice")) {
                const LockNotice* notice = lock.notice();
                say(QStringLiteral("notice ")
                    + (notice && notice->isVisible()
                           ? notice->headline->text() + QLatin1Char('|') + notice->hint->text()
                           : QString()));
            } else if (command == QLatin1String("caught")) {
                say(QStringLiteral("caught ") + (lock.card() ? lock.card()->caught->text() : QString()));
            } else if (command == QLatin1String("state")) {
                say(state(lock));
            } else if (command == QLatin1String("alone")) {
                say(QStringLiteral("alone %1").arg(canLockKeyboardAlone() ? 1 : 0));
            } else if (command == QLatin1String("trusted")) {
                say(QStringLiteral("trusted %1").arg(isInputBlockingTrusted() ? 1 : 0));
            } else if (command == QLatin1String("quit")) {
                lock.finish("unlocked");
                app.quit();
            } else if (!command.isEmpty()) {
                say(QStringLiteral("error unknown command ") + command);
            }
        }
    });
    if (args.contains(QStringLiteral("--app-name"))
        && !QDBusConnection::sessionBus().registerService(QStringLiteral("io.tidymote.Tidymote")))
        say(QStringLiteral("error the app's name is taken"));
    const auto ready = [] { say(QStringLiteral("ready %1").arg(QCoreApplication::applicationPid())); };
    if (!whenTrustKnown(&app, ready))
        ready();
    return app.exec();
}
