#pragma once

#include "Updater.h"

#include <QStringList>

// Updater dialogs that show nothing and record what would have been shown.
class RecordingUpdaterDialogs : public UpdaterDialogs {
public:
    QStringList* shown; // "checking", "up to date", "update", "error"

    explicit RecordingUpdaterDialogs(QStringList* record) : shown(record) {}
    void showChecking(std::function<void()>) override { *shown << QStringLiteral("checking"); }
    void showUpToDate(const QString&, std::function<void()>) override { *shown << QStringLiteral("up to date"); }
    void showUpdateFound(const UpdateItem&, const QString&, std::function<void(Choice)>) override {
        *shown << QStringLiteral("update");
    }
    void showError(const QString&, std::function<void()>) override { *shown << QStringLiteral("error"); }
    bool bringToFront() override { return false; }
    void dismiss() override {}
    void openReleasePage(const QUrl&) override {}
};

// An update controller whose feed answers nothing (a closed local port).
inline std::unique_ptr<UpdateController> quietUpdateController(QStringList* shown) {
    UpdaterConfiguration configuration;
    configuration.feedAddress = QStringLiteral("http://127.0.0.1:1/feed.json");
    configuration.currentVersion = QStringLiteral("1.0");
    configuration.currentBuild = QStringLiteral("1");
    configuration.userAgent = QStringLiteral("Tidymote-test");
    return std::make_unique<UpdateController>(configuration,
                                              std::make_unique<RecordingUpdaterDialogs>(shown));
}
