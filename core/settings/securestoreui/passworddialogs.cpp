/*
 * Builds the dialogs around the secure store's password: one to unlock the store, one to set,
 * reset or change the password, and one that links to the fitting one of these three. The store's
 * state decides which mode the link offers, and the mode decides texts, fields and checks.
 * openDialog shows how a dialog is started: it deletes itself on closing, and what has to follow
 * is handed over as a callback. Contents are rebuilt when the store's state may have changed, so
 * widgets kept in members are replaced by createContents.
 */
#include "passworddialogs.h"

#include "passwordpanel.h"
#include "secretfield.h"
#include "securestoreuiconstants.h"

#include <core/services/failures/checks.h>
#include <core/settings/securestore/closewatch.h>
#include <core/settings/securestore/securestore.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/resources/namedresource.h>

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace Kelvane::Settings {

namespace {

using namespace SecureStoreUiConstants;
using Ui::LayoutKind;
using Ui::UiKit;

const QString s_unlockTitle = QStringLiteral("Unlock Secure Store");
const QString s_unlockLead = QStringLiteral(
    "The secure store keeps the secrets of your accounts, such as the secret access keys of "
    "S3 accounts, encrypted under a password of yours. Enter it to use them in this run.");
const QString s_waitingCaption = QStringLiteral("Waiting for the store:");
const QString s_optionsTitle = QStringLiteral("Password Options");
const QString s_setExtra = QStringLiteral(
    "The password protects the secrets kept in the secure store. It is not stored anywhere.");
const QString s_currentCaption = QStringLiteral("Current password:");
const QString s_newCaption = QStringLiteral("New password:");
const QString s_confirmCaption = QStringLiteral("Confirm password:");
const QString s_optionsNote = QStringLiteral(
    "The password is never stored. A forgotten password cannot be recovered: the store can "
    "only be reset, which discards every stored secret.");

// `title`, `button` and `notice` belong to PasswordDialog; `link` is rich text for the label in
// PasswordOptionsDialog.
struct ModeTexts
{
    QString title;
    QString button;
    QString notice;
    QString link;
};

// The switch has no default, so a compiler can warn about a mode that is not handled; a value
// outside the enumeration ends in the throw below it.
ModeTexts textsOf(PasswordDialogMode mode)
{
    switch (mode) {
    case PasswordDialogMode::SET:
        return {QStringLiteral("Set Password"), QStringLiteral("Set"),
                QStringLiteral("Remember the password: without it the stored secrets cannot be "
                               "read."),
                QStringLiteral("<a href=\"set\">Set a password</a>")};
    case PasswordDialogMode::RESET:
        return {QStringLiteral("Reset Password"), QStringLiteral("Reset"),
                QStringLiteral("Resetting the password discards every stored secret."),
                QStringLiteral("<a href=\"reset\">Reset the password</a>")};
    case PasswordDialogMode::CHANGE:
        return {QStringLiteral("Change Password"), QStringLiteral("Change"),
                QStringLiteral("Every stored secret is encrypted again under the new password."),
                QStringLiteral("<a href=\"change\">Change the password</a>")};
    }
    throw Core::Checks::unhandledValue(mode);
}

QLabel* wrappingLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

const QString UnlockDialog::IMAGE_KEY = STORE_IMAGE;

// Takes over the dialog, which must come from new: it deletes itself when closed, or is deleted
// here when building it fails, and the exception goes on to the caller. Without a context the
// dialog's parent is used for the callback, so a callback that must outlive the parent needs a
// context of its own.
void openDialog(Ui::ShellDialog* dialog, std::optional<QPoint> position, QObject* context,
                std::function<void()> then)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    try {
        dialog->buildShellDialog();
    } catch (...) {
        delete dialog;
        throw;
    }
    if (position)
        dialog->move(*position);
    // Registered after the build has succeeded, so `then` does not run for a dialog that could not
    // be built.
    if (then)
        whenWindowClosed(dialog, context ? context : dialog->parent(), std::move(then));
}

UnlockDialog::UnlockDialog(QWidget* parentShell, SecureStore& store)
    : ShellDialog(parentShell, PASSWORD_DIALOG_STYLE)
    , m_store(store)
{
    setObjectName(QStringLiteral("unlockDialog"));
}

UnlockDialog::~UnlockDialog() = default;

// Adds no buttons: unlocking goes through the PasswordPanel that createContents places in the
// dialog.
void UnlockDialog::addButtons() { }

QIcon UnlockDialog::getImage() const
{
    return Ui::NamedResource::coreImageDescriptor(IMAGE_KEY);
}

std::optional<QSize> UnlockDialog::getInitialSize() const
{
    return std::nullopt;
}

QString UnlockDialog::getTitle() const
{
    return s_unlockTitle;
}

// An empty reason or one already listed changes nothing. Before the contents exist the reason is
// just kept, and createContents shows it; afterwards the label is updated in place.
void UnlockDialog::addReason(const QString& reason)
{
    if (reason.isEmpty() || m_reasons.contains(reason))
        return;
    m_reasons.append(reason);
    if (!m_reasonsLabel)
        return;
    // The label only: a rebuild would drop what the user is typing.
    m_reasonsLabel->setText(s_waitingCaption + QLatin1Char('\n') + m_reasons.join(u'\n'));
    m_reasonsLabel->show();
    // The layout has to take in the longer text first, or the size hint below would still be that
    // of the old one.
    if (QLayout* layout = contents()->layout())
        layout->activate();
    // The dialog grows but never shrinks here, and its width stays: at a height of 300, a wanted
    // height of 340 gives 340, while 280 leaves it at 300.
    const QSize wanted = sizeHint().expandedTo(minimumSizeHint());
    setFixedSize(QSize(width(), std::max(height(), wanted.height())));
}

void UnlockDialog::createContents(QWidget* area)
{
    auto* layout = new Ui::GridFlowLayout(UiKit::gridLayoutColumns(1), area);
    auto* lead = wrappingLabel(s_unlockLead, area);
    lead->setObjectName(QStringLiteral("lead"));
    layout->add(lead, UiKit::gridDataAlign(LayoutKind::HORIZONTAL, 400));
    // The label is made even when there is no reason yet, and hidden, so that addReason has one to
    // fill later.
    m_reasonsLabel = wrappingLabel(m_reasons.isEmpty() ? QString()
                                                       : s_waitingCaption + QLatin1Char('\n')
                                           + m_reasons.join(u'\n'),
                                   area);
    m_reasonsLabel->setObjectName(QStringLiteral("reasons"));
    // QLabel would otherwise guess the format and could render a reason that looks like markup as
    // rich text; this way it appears literally.
    m_reasonsLabel->setTextFormat(Qt::PlainText);
    m_reasonsLabel->setVisible(!m_reasons.isEmpty());
    layout->add(m_reasonsLabel, UiKit::gridDataAlign(LayoutKind::HORIZONTAL, 400));
    // The panel's callback may come after the dialog has gone, so it holds a guarded pointer and
    // not `this`. An unlocked store ends the dialog; in the other states the contents are made
    // anew. The dialog is also the timer's context, so a rebuild still pending when it is
    // destroyed does not run.
    const QPointer<UnlockDialog> self(this);
    auto* panel = new PasswordPanel(area, m_store, [self] {
        if (!self)
            return;
        if (self->m_store.state() == StoreState::UNLOCKED) {
            self->close();
            return;
        }
        // Not inside the panel's own handler, which the rebuild deletes.
        QTimer::singleShot(0, self.data(), [self] { self->rebuildContents(); });
    });
    layout->add(panel, UiKit::gridDataAlign(LayoutKind::HORIZONTAL, 400));
}

PasswordDialog::PasswordDialog(QWidget* parentShell, SecureStore& store, PasswordDialogMode mode)
    : ShellDialog(parentShell, PASSWORD_DIALOG_STYLE)
    , m_store(store)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("passwordDialog"));
}

PasswordDialog::~PasswordDialog() = default;

// Changing the password has to prove the current one first, so its button goes to
// checkCurrentPassword, which calls apply on success. Setting and resetting call apply directly.
void PasswordDialog::addButtons()
{
    const QString text = textsOf(m_mode).button;
    if (m_mode == PasswordDialogMode::CHANGE)
        addButton(text, [this] { checkCurrentPassword(); });
    else
        addButton(text, [this] { apply(); });
    addButton(CANCEL_TEXT, [this] { close(); });
}

std::optional<QSize> PasswordDialog::getInitialSize() const
{
    return std::nullopt;
}

QString PasswordDialog::getTitle() const
{
    return textsOf(m_mode).title;
}

void PasswordDialog::createContents(QWidget* area)
{
    auto* layout = new Ui::GridFlowLayout(UiKit::gridLayoutColumns(2), area);
    // Spans both columns, the captions' and the fields'. The width hint gives the wrapped text a
    // width to break at.
    const auto spanning = [] {
        Ui::GridData spanned = UiKit::gridDataFill(LayoutKind::HORIZONTAL, 2);
        spanned.widthHint = 360;
        return spanned;
    };
    if (m_mode == PasswordDialogMode::SET)
        layout->add(wrappingLabel(s_setExtra, area), spanning());
    auto* notice = wrappingLabel(textsOf(m_mode).notice, area);
    QPalette palette = notice->palette();
    // WindowText is the palette role in which a label draws its text.
    palette.setColor(QPalette::WindowText, QColor(Qt::red));
    notice->setPalette(palette);
    layout->add(notice, spanning());
    const auto addField = [&](const QString& caption, const QString& objectName) {
        layout->add(new QLabel(caption, area));
        auto* field = new SecretField(area);
        field->setObjectName(objectName);
        layout->add(field, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
        return field;
    };
    // Just the change mode makes this field. In the other modes m_currentField has to stay null,
    // since the focus at the end goes to the current password if there is such a field and to the
    // new one if not.
    if (m_mode == PasswordDialogMode::CHANGE)
        m_currentField = addField(s_currentCaption, QStringLiteral("currentField"));
    m_newField = addField(m_mode == PasswordDialogMode::CHANGE ? s_newCaption : PASSWORD_CAPTION,
                          QStringLiteral("newField"));
    m_confirmField = addField(s_confirmCaption, QStringLiteral("confirmField"));
    (m_currentField ? m_currentField : m_newField)->setFocus();
}

// Takes the new password if it is valid and was typed the same twice. On either failure the store
// is left alone, both fields are emptied and flash, and the dialog stays open; the user is not
// told which of the two it was.
void PasswordDialog::apply()
{
    bool taken = false;
    {
        // No share of the typed password outlives the block: clearing a field wipes its
        // buffer only as the text's last holder.
        const QString value = m_newField->text();
        if (SecureStore::isValidPassword(value) && value == m_confirmField->text()) {
            // Setting and resetting both end in setPassword; just a change goes to changePassword,
            // and it gets here after checkCurrentPassword has accepted the current password.
            if (m_mode == PasswordDialogMode::CHANGE)
                m_store.changePassword(value);
            else
                m_store.setPassword(value);
            taken = true;
        }
    }
    // The dialog is closed after the block, when `value` has already let go of its share of the
    // text.
    if (taken) {
        close();
        return;
    }
    m_newField->clear();
    m_confirmField->clear();
    flashRed(m_newField);
    flashRed(m_confirmField);
    m_newField->setFocus();
}

// The text passed to the check is a temporary that is gone before the field is cleared, in keeping
// with the rule in apply. If apply then refuses the new password, the current one stays in its
// field and need not be typed again.
void PasswordDialog::checkCurrentPassword()
{
    if (m_store.checkPassword(m_currentField->text())) {
        apply();
        return;
    }
    m_currentField->clear();
    m_currentField->setFocus();
    flashRed(m_currentField);
}

PasswordOptionsDialog::PasswordOptionsDialog(QWidget* parentShell, SecureStore& store,
                                             std::function<void()> onDone)
    : ShellDialog(parentShell, PASSWORD_DIALOG_STYLE)
    , m_store(store)
    , m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("passwordOptionsDialog"));
}

PasswordOptionsDialog::~PasswordOptionsDialog() = default;

std::optional<QSize> PasswordOptionsDialog::getInitialSize() const
{
    return std::nullopt;
}

QString PasswordOptionsDialog::getTitle() const
{
    return s_optionsTitle;
}

// Reads the store's state on each call and keeps nothing, so the link text is right again after a
// rebuild: once a password has been set and the store is unlocked, "Set a password" becomes
// "Change the password".
PasswordDialogMode PasswordOptionsDialog::linkMode() const
{
    const StoreState state = m_store.state();
    switch (state) {
    case StoreState::NO_PASSWORD:
        return PasswordDialogMode::SET;
    case StoreState::LOCKED:
        return PasswordDialogMode::RESET;
    case StoreState::UNLOCKED:
        return PasswordDialogMode::CHANGE;
    }
    throw Core::Checks::unhandledValue(state);
}

void PasswordOptionsDialog::createContents(QWidget* area)
{
    auto* layout = new Ui::GridFlowLayout(UiKit::gridLayoutColumns(1), area);
    auto* link = wrappingLabel(textsOf(linkMode()).link, area);
    link->setObjectName(QStringLiteral("modeLink"));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The link's target is not looked at; openPasswordDialog works out the mode itself at the time
    // of the click. The label is passed along for its position.
    connect(link, &QLabel::linkActivated, this, [this, link] { openPasswordDialog(link); });
    layout->add(link, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    auto* separator = new QFrame(area);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    layout->add(separator, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    auto* note = wrappingLabel(s_optionsNote, area);
    Ui::GridData noteData = UiKit::gridDataFillOne(LayoutKind::HORIZONTAL);
    noteData.widthHint = 300;
    layout->add(note, noteData);
}

void PasswordOptionsDialog::openPasswordDialog(QWidget* link)
{
    // Continues when the password dialog has closed; the options dialog may be gone by
    // then (a reset closes the unlock dialog that owns it), its owner's callback still runs.
    const QPointer<PasswordOptionsDialog> self(this);
    // Copied out of the dialog because the closure below may run when the dialog, and m_onDone
    // with it, no longer exists.
    const auto onDone = m_onDone;
    // The application object is the context, so the callback does not depend on this dialog being
    // alive. The new dialog opens at the lower left corner of the link.
    openDialog(new PasswordDialog(this, m_store, linkMode()),
               link->mapToGlobal(QPoint(0, link->height())), QCoreApplication::instance(),
               [self, onDone] {
                   // The owner's callback comes first and may itself close this dialog, which is
                   // why the pointer is tested after it. isVisible rules out a dialog that is
                   // closed but not yet deleted.
                   if (onDone)
                       onDone();
                   if (self && self->isVisible()) {
                       self->rebuildContents();
                       self->adjustSize();
                   }
               });
}

} // namespace Kelvane::Settings
