/*
 * Builds the settings form, writes each choice the user makes to the app's store and shows what
 * the store holds. The view reads and writes through bindings, each a getter and setter pair on
 * the settings model or the update controller, and keeps no values of its own. Control runs in a
 * circle: a user's pick goes through store() to a binding's setter, the setter or the store
 * signals a change, and render() reads everything again. A failed write takes the same way back
 * and ends in an alert. The two pickers and the check box must react only to signals that a user's
 * action sends, or render() would write back what it shows.
 */
#include "GeneralSettings.h"

#include "AlertBox.h"
#include "AppSettings.h"
#include "Appearance.h"
#include "LockTexts.h"
#include "PermissionModel.h"
#include "SettingsControls.h"
#include "Symbols.h"
#include "UpdateController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The model holds no copy of the settings: its getters ask AppSettings every time. It has the
// store watch its file and passes changedOnDisk on as its own changed(), so listeners need not
// tell an outside edit from one made here.
GeneralSettingsModel::GeneralSettingsModel(QObject* parent) : QObject(parent) {
    SettingsStore& store = AppSettings::store();
    store.watch();
    connect(&store, &SettingsStore::changedOnDisk, this, &GeneralSettingsModel::changed);
}

LockMode GeneralSettingsModel::openMode() const { return AppSettings::openMode(); }

// changed() goes out after every call, even when the value is the same or the write failed, so a
// listener has to read the value again instead of assuming the new one was kept.
void GeneralSettingsModel::setOpenMode(LockMode mode) {
    AppSettings::store().setString(AppSettings::Key::openMode,
                                      QString::fromUtf8(mode.rawValue().data(),
                                                        qsizetype(mode.rawValue().size())));
    emit changed();
}

int GeneralSettingsModel::lockLength() const { return AppSettings::lockLength(); }

void GeneralSettingsModel::setLockLength(int seconds) {
    AppSettings::store().setInteger(AppSettings::Key::lockLength, seconds);
    emit changed();
}

// An empty string counts as absent for both parts. For example, "1.4" with "52" gives "1.4 (52)",
// "1.4" alone stays "1.4", and "52" without a version gives "dev (52)".
QString versionString(const std::optional<QString>& shortVersion,
                      const std::optional<QString>& build) {
    const QString version =
        shortVersion && !shortVersion->isEmpty() ? *shortVersion : QStringLiteral("dev");
    if (build && !build->isEmpty())
        return version + QStringLiteral(" (") + *build + QStringLiteral(")");
    return version;
}

// Both macros are optional and must expand to string literals, since QStringLiteral accepts
// nothing else. An undefined one leaves its optional empty, and the overload above then picks the
// fallback.
QString versionString() {
#ifdef TIDYMOTE_VERSION
    const std::optional<QString> version = QStringLiteral(TIDYMOTE_VERSION);
#else
    const std::optional<QString> version;
#endif
#ifdef TIDYMOTE_BUILD
    const std::optional<QString> build = QStringLiteral(TIDYMOTE_BUILD);
#else
    const std::optional<QString> build;
#endif
    return versionString(version, build);
}

namespace {

// The line between two rows, in the text colour, faint, whatever the palette is now.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QColor hairline = palette().color(QPalette::WindowText);
        hairline.setAlphaF(0.08f);
        // The painter is a temporary, so painting ends with this statement.
        QPainter(this).fillRect(rect(), hairline);
    }
};

// One group of rows of the grouped form: a rounded, lighter panel with a hairline between
// its rows.
class FormSection : public QWidget {
public:
    explicit FormSection(QWidget* parent) : QWidget(parent), rows_(new QVBoxLayout(this)) {
        rows_->setContentsMargins(12, 2, 12, 2);
        rows_->setSpacing(0);
    }

    // A row with `label` on the leading side and `content` on the trailing side.
    void addRow(QWidget* label, QWidget* content) {
        // Until it joins rows_ at the end, the row has no parent. Joining passes the layout to the
        // section and makes the section the parent of the row's widgets.
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 7, 0, 7);
        row->setSpacing(12);
        // Stretch 1 against the content's 0 gives all spare width to the label, which keeps the
        // content at the trailing edge.
        row->addWidget(label, 1, Qt::AlignVCenter);
        if (content != nullptr)
            row->addWidget(content, 0, Qt::AlignVCenter | Qt::AlignRight);
        // The line goes in before each row except the first, so none trails after the last: three
        // rows give row, line, row, line, row.
        if (rows_->count() > 0)
            rows_->addWidget(new Hairline(this));
        rows_->addLayout(row);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.1f);
        painter.setPen(QPen(border, 1));
        painter.setBrush(palette().color(QPalette::Base));
        // A pen one unit wide is centred on its path, so the path is moved in by half a unit to
        // keep the whole stroke inside the widget. At a width of 100 the path runs from 0.5 to
        // 99.5 and the stroke covers 0 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QVBoxLayout* rows_;
};

// The length is passed along because a string_view need not end in a null character.
QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

GeneralSettingsView::GeneralSettingsView(GeneralSettingsModel& settings,
                                         UpdateController& updates,
                                         PermissionModel& permission, QWidget* parent)
    : QWidget(parent), permission_(permission),
      openModeBinding_(binding(settings, &GeneralSettingsModel::openMode,
                               &GeneralSettingsModel::setOpenMode)),
      lockLengthBinding_(binding(settings, &GeneralSettingsModel::lockLength,
                                 &GeneralSettingsModel::setLockLength)),
      automaticChecksBinding_(binding(updates, &UpdateController::automaticallyChecks,
                                      &UpdateController::setAutomaticallyChecks)) {
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(14);

    auto* locks = new FormSection(this);
    openModeLabel_ = new SettingLabel(
        tr("Opening Tidymote"),
        tr("What happens when you open Tidymote from your apps menu or launcher. The tray icon "
           "offers every kind of lock whatever this is set to."),
        std::nullopt, locks);
    openMode_ = new QComboBox(locks);
    // Items go in with the order of allCases(), so an item's index is also the mode's index there.
    // The activated handler and render() both count on that: sorting or filtering the picker would
    // make them choose the wrong mode.
    for (LockMode mode : LockMode::allCases())
        openMode_->addItem(LockTexts::title(mode), fromStd(mode.rawValue()));
    // A picker is never narrower than its longest choice: the form widens instead.
    openMode_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Named after the setting. On Linux a screen reader reads a picker's name as its
    // choice: the title also labels it, and describes it.
    openMode_->setAccessibleName(openModeLabel_->titleLabel()->text());
    openMode_->setAccessibleDescription(openModeLabel_->titleLabel()->text());
    openModeLabel_->titleLabel()->setBuddy(openMode_);
    locks->addRow(openModeLabel_, openMode_);

    lockLengthLabel_ = new SettingLabel(
        tr("Unlock by itself after"),
        tr("Every lock ends by itself after this long, so you are never stuck. Add a minute on "
           "the lock card if you need longer."),
        std::nullopt, locks);
    lockLength_ = new QComboBox(locks);
    // Here the seconds travel as item data and are looked up by value in both directions, so the
    // order of the choices does not matter.
    for (int seconds : LockSession::lengthChoices)
        lockLength_->addItem(LockTexts::length(seconds), seconds);
    lockLength_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lockLength_->setAccessibleName(lockLengthLabel_->titleLabel()->text());
    lockLength_->setAccessibleDescription(lockLengthLabel_->titleLabel()->text());
    lockLengthLabel_->titleLabel()->setBuddy(lockLength_);
    locks->addRow(lockLengthLabel_, lockLength_);
    form->addWidget(locks);

    // A pick is written as picked, also when it equals what is shown: a stored value the
    // store normalised on read is replaced only by a pick.
    connect(openMode_, &QComboBox::activated, this, [this](int index) {
        // The index goes straight into allCases(), so it is checked against both ends first.
        if (index >= 0 && index < int(LockMode::allCases().size()))
            store([this, index] { openModeBinding_.set(LockMode::allCases()[size_t(index)]); });
    });
    connect(lockLength_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            store([this, index] { lockLengthBinding_.set(lockLength_->itemData(index).toInt()); });
    });

    auto* access = new FormSection(this);
    // The status symbol and the texts share one container because addRow() takes a single widget
    // for the leading side.
    auto* accessLabel = new QWidget(access);
    auto* accessRow = new QHBoxLayout(accessLabel);
    accessRow->setContentsMargins(0, 0, 0, 0);
    accessRow->setSpacing(6);
    accessibilityStatus_ = new QLabel(accessLabel);
    accessibilityStatus_->setFixedSize(16, 16);
    accessibilityLabel_ = new SettingLabel(
        tr("Input access"),
        tr("Tidymote blocks keys and clicks only while a lock runs, through your desktop's own "
           "controls. It uses this access for nothing else and never records what you type."),
        std::nullopt, accessLabel);
    accessRow->addWidget(accessibilityStatus_, 0, Qt::AlignVCenter);
    accessRow->addWidget(accessibilityLabel_, 1, Qt::AlignVCenter);

    auto* accessContent = new QWidget(access);
    auto* accessContentRow = new QHBoxLayout(accessContent);
    accessContentRow->setContentsMargins(0, 0, 0, 0);
    // The word and the button share one place in the row: render() shows exactly one of them,
    // depending on whether access is granted.
    allowed_ = new QLabel(tr("Allowed"), accessContent);
    Appearance::makeSecondary(allowed_);
    openSettings_ = new QPushButton(PermissionModel::settingsActionTitle(), accessContent);
    accessContentRow->addWidget(allowed_);
    accessContentRow->addWidget(openSettings_);
    connect(openSettings_, &QPushButton::clicked, this, [] { PermissionModel::openSystemSettings(); });
    access->addRow(accessLabel, accessContent);
    form->addWidget(access);

    // On GNOME, whether the keyboard alone can be locked rests on an extension of the shell.
    auto* extension = new FormSection(this);
    // The whole section is kept, not just its contents, so that render() can take the panel away
    // where the extension does not apply.
    extensionRow_ = extension;
    auto* extensionLabel = new SettingLabel(tr("GNOME Shell extension"), shellExtensionInfo(), std::nullopt,
                                            extension);
    auto* extensionContent = new QWidget(extension);
    auto* extensionContentRow = new QHBoxLayout(extensionContent);
    extensionContentRow->setContentsMargins(0, 0, 0, 0);
    extensionState_ = new QLabel(extensionContent);
    Appearance::makeSecondary(extensionState_);
    extensionHelp_ = new QPushButton(PermissionModel::shellExtensionActionTitle(), extensionContent);
    extensionContentRow->addWidget(extensionState_);
    extensionContentRow->addWidget(extensionHelp_);
    connect(extensionHelp_, &QPushButton::clicked, this, [] { PermissionModel::openKeyboardAloneHelp(); });
    extension->addRow(extensionLabel, extensionContent);
    form->addWidget(extension);

    auto* about = new FormSection(this);
    automaticChecks_ = new QCheckBox(tr("Check for updates automatically"), about);
    // clicked comes from a user's action and not from setChecked(), so render() can set the box
    // without causing a write. Connecting to toggled instead would lose that distinction.
    connect(automaticChecks_, &QCheckBox::clicked, this,
            [this](bool on) { store([this, on] { automaticChecksBinding_.set(on); }); });
    about->addRow(automaticChecks_, nullptr);

    version_ = new QLabel(tr("Version %1").arg(versionString()), about);
    // Plain text keeps Qt from reading anything in the version or build string as markup.
    version_->setTextFormat(Qt::PlainText);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    checkForUpdates_ = new QPushButton(tr("Check for Updates\u2026"), about);
    // The controller is captured by reference, so it has to live as long as this button can be
    // clicked. The window comes forward before the check starts; raised afterwards, it could cover
    // something the check had just opened.
    connect(checkForUpdates_, &QPushButton::clicked, this, [this, &updates] {
        if (QWidget* frontmost = window()) {
            frontmost->raise();
            frontmost->activateWindow();
        }
        updates.checkForUpdates();
    });
    about->addRow(version_, checkForUpdates_);
    form->addWidget(about);

    connect(&settings, &GeneralSettingsModel::changed, this, &GeneralSettingsView::render);
    connect(&updates, &UpdateController::automaticallyChecksChanged, this, &GeneralSettingsView::render);
    connect(&permission_, &PermissionModel::grantedChanged, this, &GeneralSettingsView::render);
    connect(&permission_, &PermissionModel::shellExtensionChanged, this, &GeneralSettingsView::render);
    // No signal has arrived yet, so the first fill is done by hand. It also gives the form its
    // first size.
    render();
}

QString GeneralSettingsView::shellExtensionInfo() {
    return tr("On GNOME, Tidymote locks the keyboard alone through a GNOME Shell extension of its "
              "own, which leaves the trackpad and mouse free for your other apps. Without it, the "
              "keyboard locks only together with the trackpad.");
}

QString GeneralSettingsView::shellExtensionStateText(ShellExtensionState state) {
    switch (state) {
    case ShellExtensionState::enabled: return tr("On");
    case ShellExtensionState::disabled: return tr("Off");
    case ShellExtensionState::missing: return tr("Not loaded");
    // This state has no text. render() still asks for one, gets an empty string and hides the
    // section.
    case ShellExtensionState::notApplicable: break;
    }
    return {};
}

void GeneralSettingsView::showEvent(QShowEvent* event) {
    // Values may have changed behind the view's back (another process, the updater's own
    // dialogs); what is shown is what the stores say now.
    render();
    QWidget::showEvent(event);
}

// Runs one write and listens for writeFailed only while it lasts. This works because a signal sent
// on the view's own thread is delivered before write() returns; a failure reported later would be
// missed. An empty reason reads as success, so the store has to give some text.
void GeneralSettingsView::store(const std::function<void()>& write) {
    QString failure;
    const QMetaObject::Connection watch = connect(
        &AppSettings::store(), &SettingsStore::writeFailed, this,
        [&failure](const QString&, const QString& reason) { failure = reason; });
    write();
    // The handler refers to the local string above, so it must not stay connected once this
    // function returns.
    disconnect(watch);
    if (failure.isEmpty())
        return;
    // Puts the control back to what the store holds, since the user's pick has already changed
    // what it shows.
    render();
    showWriteFailure(failure);
}

void GeneralSettingsView::showWriteFailure(const QString& reason) {
    // A box that still exists is used again, so a second failure replaces its text instead of
    // stacking another alert on top.
    if (writeFailure_ == nullptr) {
        writeFailure_ = new AlertBox(this);
        writeFailure_->setAttribute(Qt::WA_DeleteOnClose);
        writeFailure_->setWindowModality(Qt::WindowModal);
        writeFailure_->setWindowTitle(QCoreApplication::applicationName());
        writeFailure_->setIcon(QMessageBox::Warning);
        writeFailure_->setStandardButtons(QMessageBox::Ok);
    }
    // The sentence supplies its own full stop: "disk full" becomes "disk full. The setting stays
    // as it was."
    writeFailure_->setMessage(tr("Tidymote couldn't save this setting"),
                              tr("%1. The setting stays as it was.").arg(reason));
    // open() shows the box and returns at once, so store() does not wait for the user to answer.
    writeFailure_->open();
}

QMessageBox* GeneralSettingsView::writeFailureAlert() const { return writeFailure_; }

// Reads every value afresh and sets every control, whichever signal called it, so calling it again
// is harmless and a new control needs its update only here.
void GeneralSettingsView::render() {
    const auto modes = LockMode::allCases();
    const LockMode mode = openModeBinding_.get();
    const auto modeAt = std::find(modes.begin(), modes.end(), mode);
    // The blockers last until the end of the function and silence the controls' own change
    // signals, not their repainting.
    const QSignalBlocker quietModes(openMode_);
    openMode_->setCurrentIndex(int(modeAt - modes.begin()));

    const QSignalBlocker quietLengths(lockLength_);
    // A length that is not among the choices makes findData() return -1, which leaves the picker
    // with nothing selected.
    lockLength_->setCurrentIndex(lockLength_->findData(lockLengthBinding_.get()));

    const bool granted = permission_.granted();
    accessibilitySymbol_ = granted ? QStringLiteral("checkmark.circle.fill")
                                   : QStringLiteral("exclamationmark.triangle.fill");
    accessibilityStatus_->setPixmap(Symbols::pixmap(
        accessibilitySymbol_, 16, granted ? Appearance::systemGreen() : Appearance::systemOrange(),
        devicePixelRatioF()));
    allowed_->setVisible(granted);
    openSettings_->setVisible(!granted);

    const ShellExtensionState extension = permission_.shellExtension();
    // A hidden section takes no room in the layout, so the form closes up around it.
    extensionRow_->setVisible(extension != ShellExtensionState::notApplicable);
    extensionState_->setText(shellExtensionStateText(extension));
    extensionHelp_->setVisible(extension != ShellExtensionState::enabled);

    const QSignalBlocker quietToggle(automaticChecks_);
    automaticChecks_->setChecked(automaticChecksBinding_.get());

    // Has to come last: the height depends on which rows are visible and on the texts set above.
    // The size is fixed, so without this call a section that appears would be squeezed into the
    // old height.
    Appearance::fitToContent(this, contentWidth);
}
