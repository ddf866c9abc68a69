#pragma once

#include <QString>
#include <QtGlobal>

// Silences what Qt's offscreen platform says on every lock that shows windows: it can
// neither shape, stack nor fade them ("This plugin does not support ..."). Everything else
// still reaches the test's log.
inline void quietOffscreenPlatform() {
    static QtMessageHandler testHandler = nullptr;
    testHandler = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.startsWith(QLatin1String("This plugin does not support")))
                testHandler(type, context, message);
        });
}
