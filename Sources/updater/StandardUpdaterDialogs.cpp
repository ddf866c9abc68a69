#include "StandardUpdaterDialogs.h"

#include "AlertBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBoundaryFinder>

QString StandardUpdaterDialogs::windowTitle() {
    return tr("Software Update");
}

namespace {

// A word longer than the box is wide may wrap between any two of its characters: a
// zero-width space between every two graphemes gives the label a place to break.
QString breakable(const QString& word) {
    QString result;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    qsizetype start = 0;
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype end = graphemes.position();
        if (start > 0)
            result += QChar(0x200B);
        result += word.mid(start, end - start);
        start = end;
    }
    return result;
}

// Release notes come from the network: a box shows a few lines, not a novel, and a long
// word (a link, say) wraps where the line ends instead of widening the box off screen or
// running past its edge.
QString shortened(const QString& text) {
    constexpr int longest = 600;
    constexpr int longestLines = 12;
    // Any shorter word fits the narrowest box even in wide letters, and keeps its
    // letters together.
    constexpr int longestWord = 16;
    QString result = text.trimmed();
    bool cut = false;
    if (result.size() > longest) {
        result = result.left(longest).trimmed();
        cut = true;
    }
    QStringList lines = result.split(QLatin1Char('\n'));
    if (lines.size() > longestLines) {
        lines = lines.mid(0, longestLines);
        cut = true;
    }
    result = lines.join(QLatin1Char('\n')).trimmed();
    QString broken;
    for (qsizetype at = 0; at < result.size();) {
        if (result[at].isSpace()) {
            broken += result[at++];
            continue;
        }
        qsizetype end = at;
        while (end < result.size() && !result[end].isSpace())
            ++end;
        const QString word = result.mid(at, end - at);
        broken += word.size() > longestWord ? breakable(word) : word;
        at = end;
    }
    return cut ? broken + QChar(0x2026) : broken;
}

} // namespace

StandardUpdaterDialogs::StandardUpdaterDialogs(QString appName) : appName_(std::move(appName)) {}

StandardUpdaterDialogs::~StandardUpdaterDialogs() { dismiss(); }

QWidget* StandardUpdaterDialogs::askingWindow() {
    QWidget* active = QApplication::activeWindow();
    // A flow begins where the user asked: in one of the app's windows, or nowhere (the
    // tray menu). Its later boxes follow, unless the user has moved to another window.
    if (box_ == nullptr)
        asking_ = active;
    else if (active != nullptr && active != box_)
        asking_ = active;
    return asking_;
}

AlertBox* StandardUpdaterDialogs::makeBox(const QString& text, const QString& informative) {
    auto* box = new AlertBox(askingWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(windowTitle());
    box->setWindowModality(Qt::NonModal);
    box->setIcon(QMessageBox::Information);
    // Feed text is shown as typed: markup in it must not load images or draw links.
    box->setMessage(text, informative);
    return box;
}

void StandardUpdaterDialogs::present(QMessageBox* box) {
    dismiss();
    box_ = box;
    box->show();
    // The request came from a tray menu or another window: bring the answer forward.
    box->raise();
    box->activateWindow();
}

void StandardUpdaterDialogs::showChecking(std::function<void()> cancel) {
    AlertBox* box = makeBox(tr("Checking for updates…"),
                            tr("Looking for a newer version of %1.").arg(appName_));
    auto* busy = new QProgressBar;
    busy->setRange(0, 0);  // no end in sight: the bar sweeps until the answer comes
    busy->setTextVisible(false);
    box->setAccessoryView(busy);
    box->setStandardButtons(QMessageBox::Cancel);
    QObject::connect(box, &QMessageBox::finished, box, [cancel = std::move(cancel)] {
        if (cancel)
            cancel();
    });
    present(box);
}

void StandardUpdaterDialogs::showUpToDate(const QString& version,
                                          std::function<void()> acknowledged) {
    AlertBox* box =
        makeBox(tr("You're up to date"),
                tr("%1 %2 is currently the newest version available.").arg(appName_, version));
    box->setStandardButtons(QMessageBox::Ok);
    QObject::connect(box, &QMessageBox::finished, box, [done = std::move(acknowledged)] {
        if (done)
            done();
    });
    present(box);
}

void StandardUpdaterDialogs::showUpdateFound(const UpdateItem& item, const QString& currentVersion,
                                             std::function<void(Choice)> reply) {
    QString informative = tr("%1 %2 is available; you have %3. Would you like to open its "
                             "download page?")
                              .arg(appName_, item.displayVersion, currentVersion);
    if (const QString notes = shortened(item.notes); !notes.isEmpty())
        informative += QStringLiteral("\n\n") + notes;
    AlertBox* box = makeBox(tr("A new version of %1 is available").arg(appName_), informative);
    QPushButton* download = box->addButton(tr("Download…"), QMessageBox::AcceptRole);
    QPushButton* skip = box->addButton(tr("Skip This Version"), QMessageBox::DestructiveRole);
    QPushButton* later = box->addButton(tr("Remind Me Later"), QMessageBox::RejectRole);
    box->setDefaultButton(download);
    // Closing the window or pressing Escape is the gentlest answer.
    box->setEscapeButton(later);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, download, skip, reply = std::move(reply)] {
                         if (!reply)
                             return;
                         const QAbstractButton* clicked = box->clickedButton();
                         if (clicked == download)
                             reply(Choice::download);
                         else if (clicked == skip)
                             reply(Choice::skip);
                         else
                             reply(Choice::remindLater);
                     });
    present(box);
}

void StandardUpdaterDialogs::showError(const QString& reason, std::function<void()> acknowledged) {
    AlertBox* box = makeBox(tr("%1 could not check for updates").arg(appName_), reason);
    box->setIcon(QMessageBox::Warning);
    box->setStandardButtons(QMessageBox::Ok);
    QObject::connect(box, &QMessageBox::finished, box, [done = std::move(acknowledged)] {
        if (done)
            done();
    });
    present(box);
}

bool StandardUpdaterDialogs::bringToFront() {
    if (!box_)
        return false;
    box_->raise();
    box_->activateWindow();
    return true;
}

void StandardUpdaterDialogs::dismiss() {
    if (QMessageBox* box = box_) {
        box_ = nullptr;
        // Replaced or torn down, not answered: its answer must not run.
        QObject::disconnect(box, &QMessageBox::finished, nullptr, nullptr);
        box->close();
    }
}

void StandardUpdaterDialogs::openReleasePage(const QUrl& page) { QDesktopServices::openUrl(page); }
