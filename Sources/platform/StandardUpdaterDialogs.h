#pragma once

#include "Updater.h"

#include <QPointer>

class QMessageBox;

// The updater's windows: small message boxes that never block the event loop, so that
// the tray, timers and a running lock carry on while one is open. One box at a time;
// the next step of a check replaces the box of the step before.
class StandardUpdaterDialogs : public UpdaterDialogs {
public:
    explicit StandardUpdaterDialogs(QString appName);
    ~StandardUpdaterDialogs() override;

    void showChecking(std::function<void()> cancel) override;
    void showUpToDate(const QString& version, std::function<void()> acknowledged) override;
    void showUpdateFound(const UpdateItem& item, const QString& currentVersion,
                         std::function<void(Choice)> reply) override;
    void showError(const QString& reason, std::function<void()> acknowledged) override;
    bool bringToFront() override;
    void dismiss() override;
    void openReleasePage(const QUrl& page) override;

    static const QString windowTitle;

private:
    QMessageBox* makeBox(const QString& text, const QString& informative);
    void present(QMessageBox* box);

    QString appName_;
    QPointer<QMessageBox> box_;
};
