#pragma once

#include "Updater.h"

#include <QCoreApplication>
#include <QPointer>

class AlertBox;
class QMessageBox;
class QWidget;

// The updater's windows: small message boxes that never block the event loop, so that
// the tray, timers and a running lock carry on while one is open. One box at a time;
// the next step of a check replaces the box of the step before. Each box opens over the
// window the check was asked from, or on the screen with the pointer.
class StandardUpdaterDialogs : public UpdaterDialogs {
    Q_DECLARE_TR_FUNCTIONS(StandardUpdaterDialogs)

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

    // Every box's title.
    static QString windowTitle();

private:
    QWidget* askingWindow();
    AlertBox* makeBox(const QString& text, const QString& informative);
    void present(QMessageBox* box);

    QString appName_;
    QPointer<QMessageBox> box_;
    QPointer<QWidget> asking_;
};
