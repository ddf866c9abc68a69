/*
 * Builds the updater's message boxes and turns the way each one closes into a single callback.
 * Every show method gets a box from makeBox(), adds its buttons, ties the caller's callback to the
 * box's finished signal and hands the box to present(). The user's answer comes back later through
 * the event loop, after the show method has returned. The box on screen is tracked in box_, which
 * present() sets and dismiss() clears. A box closed by dismiss() reports nothing, so callers must
 * not wait for an answer from it.
 */
#include "StandardUpdaterDialogs.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

const QString StandardUpdaterDialogs::windowTitle = QStringLiteral("Software Update");

namespace {

// Release notes come from the network: a box shows a few lines, not a novel, and a word
// longer than a line gets break opportunities so that it cannot widen the box off screen.
QString shortened(const QString& text) {
    // Counted before the wrap points go in, so the returned text can be slightly longer than this.
    constexpr int longest = 600;
    constexpr int longestLines = 12;
    constexpr int longestWord = 60;
    QString result = text.trimmed();
    bool cut = false;
    if (result.size() > longest) {
        result = result.left(longest).trimmed();
        cut = true;
    }
    // Runs on what the length limit left, so whichever limit is stricter decides: 20 lines of 10
    // characters pass the first and are cut to 12 here.
    QStringList lines = result.split(QLatin1Char('\n'));
    if (lines.size() > longestLines) {
        lines = lines.mid(0, longestLines);
        cut = true;
    }
    result = lines.join(QLatin1Char('\n'));
    QString broken;
    int run = 0;
    for (const QChar c : result) {
        // Any whitespace, line breaks included, starts a new word. A word of 130 characters gets
        // breaks before its 61st and 121st, since the character after a break counts as the first
        // of the next run.
        run = c.isSpace() ? 0 : run + 1;
        if (run > longestWord) {
            broken += QChar(0x200B);  // zero-width space: a place to wrap
            run = 1;
        }
        broken += c;
    }
    // A cut can end on blank lines; trimming again puts the ellipsis right behind the last visible
    // character. Empty notes come back empty, which the caller uses to leave them out.
    return cut ? broken.trimmed() + QChar(0x2026) : broken;
}

} // namespace

StandardUpdaterDialogs::StandardUpdaterDialogs(QString appName) : appName_(std::move(appName)) {}

// The box has no parent, so without this it would stay open after this object and could still run
// its callback.
StandardUpdaterDialogs::~StandardUpdaterDialogs() { dismiss(); }

// The box has no owner but itself: it is deleted when closed, so each box made here has to reach
// present().
QMessageBox* StandardUpdaterDialogs::makeBox(const QString& text, const QString& informative) {
    auto* box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(windowTitle);
    box->setWindowModality(Qt::NonModal);
    box->setIcon(QMessageBox::Information);
    box->setText(text);
    box->setInformativeText(informative);
    // Feed text is shown as typed: markup in it must not load images or draw links.
    box->setTextFormat(Qt::PlainText);
    // Has to follow setInformativeText(), because the message box creates the label for that text
    // only when it is set.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        // These are Qt's internal object names. Should one not match, its label still shows plain
        // text but misses the width, and the headline its bold font.
        const bool headline = label->objectName() == QLatin1String("qt_msgbox_label");
        if (!headline && label->objectName() != QLatin1String("qt_msgbox_informativelabel"))
            continue;  // the icon
        // Short texts would otherwise wrap after two words and cut the window title.
        label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 48);
        if (headline) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
    }
    return box;
}

void StandardUpdaterDialogs::present(QMessageBox* box) {
    // Must come before the assignment, or it would close the new box instead of the old one.
    dismiss();
    box_ = box;
    box->show();
    // The request came from a tray menu or another window: bring the answer forward.
    box->raise();
    box->activateWindow();
}

void StandardUpdaterDialogs::showChecking(std::function<void()> cancel) {
    QMessageBox* box = makeBox(QStringLiteral("Checking for updates…"),
                               QStringLiteral("Looking for a newer version of %1.").arg(appName_));
    box->setStandardButtons(QMessageBox::Cancel);
    // Finished comes for the button, Escape and the window's close button alike, so each of them
    // cancels the check.
    QObject::connect(box, &QMessageBox::finished, box, [cancel = std::move(cancel)] {
        if (cancel)
            cancel();
    });
    present(box);
}

void StandardUpdaterDialogs::showUpToDate(const QString& version,
                                          std::function<void()> acknowledged) {
    QMessageBox* box = makeBox(QStringLiteral("You're up to date"),
                               QStringLiteral("%1 %2 is currently the newest version available.")
                                   .arg(appName_, version));
    box->setStandardButtons(QMessageBox::Ok);
    QObject::connect(box, &QMessageBox::finished, box, [done = std::move(acknowledged)] {
        if (done)
            done();
    });
    present(box);
}

void StandardUpdaterDialogs::showUpdateFound(const UpdateItem& item, const QString& currentVersion,
                                             std::function<void(Choice)> reply) {
    // The arguments are filled in together, so a version that itself contains "%3" is shown as it
    // stands.
    QString informative = QStringLiteral("%1 %2 is available; you have %3. Would you like to "
                                         "open its download page?")
                              .arg(appName_, item.displayVersion, currentVersion);
    // Appended after the substitution, so percent signs in the notes are not taken for
    // placeholders.
    if (const QString notes = shortened(item.notes); !notes.isEmpty())
        informative += QStringLiteral("\n\n") + notes;
    QMessageBox* box = makeBox(QStringLiteral("A new version of %1 is available").arg(appName_),
                               informative);
    QPushButton* download = box->addButton(QStringLiteral("Download…"), QMessageBox::AcceptRole);
    QPushButton* skip = box->addButton(QStringLiteral("Skip This Version"),
                                       QMessageBox::DestructiveRole);
    QPushButton* later = box->addButton(QStringLiteral("Remind Me Later"), QMessageBox::RejectRole);
    box->setDefaultButton(download);
    // Closing the window or pressing Escape is the gentlest answer.
    box->setEscapeButton(later);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, download, skip, reply = std::move(reply)] {
                         if (!reply)
                             return;
                         // The buttons are compared by identity, not by role. Whatever is neither
                         // download nor skip, no button at all included, counts as remindLater, so
                         // a version is skipped only on an explicit click.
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
    QMessageBox* box = makeBox(QStringLiteral("%1 could not check for updates").arg(appName_),
                               reason);
    // Replaces the information icon that makeBox() gives every box.
    box->setIcon(QMessageBox::Warning);
    box->setStandardButtons(QMessageBox::Ok);
    QObject::connect(box, &QMessageBox::finished, box, [done = std::move(acknowledged)] {
        if (done)
            done();
    });
    present(box);
}

// The result tells the caller whether a box was there to raise; box_ turns null by itself once a
// closed box is deleted.
bool StandardUpdaterDialogs::bringToFront() {
    if (!box_)
        return false;
    box_->raise();
    box_->activateWindow();
    return true;
}

void StandardUpdaterDialogs::dismiss() {
    if (QMessageBox* box = box_) {
        // Cleared before closing, so that nothing run by close() finds the outgoing box still
        // current. With no box open, dismiss() does nothing and can be called repeatedly.
        box_ = nullptr;
        // Replaced or torn down, not answered: its answer must not run.
        QObject::disconnect(box, &QMessageBox::finished, nullptr, nullptr);
        box->close();
    }
}

void StandardUpdaterDialogs::openReleasePage(const QUrl& page) { QDesktopServices::openUrl(page); }
