/*
 * Asks for, shows and stores the secret of one name in two dialogs that build their contents from
 * the store's state. While the store is not unlocked they embed a PasswordPanel, whose callback
 * schedules a rebuild, so that createContents runs again and finds the new state. Save hands the
 * field's text to the store and closes; hiding the window wipes the field. createContents uses the
 * button at index 0, so addButtons has to have run by then, with Save first.
 */
#include "secretdialogs.h"

#include "passwordpanel.h"
#include "secretfield.h"
#include "securestoreuiconstants.h"

#include <core/services/failures/checks.h>
#include <core/settings/securestore/securestore.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/resources/namedresource.h>

#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace Kelvane::Settings {

namespace {

using namespace SecureStoreUiConstants;
using Ui::LayoutKind;
using Ui::UiKit;

const QString s_requestTitle = QStringLiteral("Secret Needed: ");
const QString s_noteUnlock
    = QStringLiteral("The secret is in the secure store. Enter the store's password to use it.");
const QString s_noteUnlockAndSecret = QStringLiteral(
    "The secret is not in the secure store yet. Enter the store's password, then the secret.");
const QString s_editLockedNote
    = QStringLiteral("Enter the secure store's password to see or change the secret.");
const QString s_alreadyStored
    = QStringLiteral("The unlocked secure store holds the secret already: nothing to ask for.");
// The request dialog states no initial size; this width hint on its rows sets where the long texts
// wrap.
constexpr int s_width = 400;

Ui::GridData widthData(int span = 1)
{
    Ui::GridData data = UiKit::gridDataFill(LayoutKind::HORIZONTAL, span);
    data.widthHint = s_width;
    return data;
}

QLabel* wrappingLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

/// The secret field's cell: as wide as the dialog, at the top of the room it is given
/// (the field is one line high).
Ui::GridData secretFieldData()
{
    Ui::GridData data = UiKit::gridDataFillBoth();
    data.verticalAlignment = Ui::GridAlignment::Beginning;
    return data;
}

/// The name and secret rows in the grid of `area`: the name shown disabled, the secret
/// masked, shown from the store when it is unlocked and holds it, editable only then.
SecretField* addSecretRows(QWidget* area, Ui::GridFlowLayout* layout, SecureStore& store,
                           const QString& name)
{
    // The grid must have two columns: the four cells added here are caption and field, twice.
    layout->add(new QLabel(NAME_CAPTION, area));
    auto* nameField = new QLineEdit(name, area);
    nameField->setObjectName(QStringLiteral("nameField"));
    nameField->setEnabled(false);
    layout->add(nameField, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    auto* caption = new QLabel(SECRET_CAPTION, area);
    // Caption and field both sit at the top of a row that takes the spare height, so they stay
    // level when the dialog is made taller.
    Ui::GridData captionData;
    captionData.verticalAlignment = Ui::GridAlignment::Beginning;
    captionData.grabExcessVerticalSpace = true;
    layout->add(caption, captionData);
    auto* secretField = new SecretField(area);
    secretField->setObjectName(QStringLiteral("secretField"));
    layout->add(secretField, secretFieldData());
    const bool unlocked = store.state() == StoreState::UNLOCKED;
    if (unlocked && store.contains(name))
        secretField->setText(store.getSecret(name).value_or(QString()));
    secretField->setEnabled(unlocked);
    return secretField;
}

/// Rebuilds the dialog later: never inside the handler of a control that the rebuild
/// deletes.
void rebuildLater(Ui::ShellDialog* dialog)
{
    const QPointer<Ui::ShellDialog> guarded(dialog);
    // A zero timer fires from the event loop, after the handler that led here has returned. The
    // dialog as context drops the call when the dialog is deleted first.
    QTimer::singleShot(0, dialog, [guarded] {
        if (guarded)
            guarded->rebuildContents();
    });
}

} // namespace

QString noteOf(SecretRequestKind kind)
{
    switch (kind) {
    case SecretRequestKind::SET_PASSWORD_AND_SECRET:
    case SecretRequestKind::SECRET:
        return {};
    case SecretRequestKind::UNLOCK:
        return s_noteUnlock;
    case SecretRequestKind::UNLOCK_AND_SECRET:
        return s_noteUnlockAndSecret;
    }
    throw Core::Checks::unhandledValue(kind);
}

// With asksForSecret this splits the kinds: UNLOCK asks for the password alone, SECRET for the
// secret alone, the other two for both; no kind asks for neither.
bool asksForPassword(SecretRequestKind kind)
{
    return kind != SecretRequestKind::SECRET;
}

bool asksForSecret(SecretRequestKind kind)
{
    return kind != SecretRequestKind::UNLOCK;
}

const QString SecretRequestDialog::IMAGE_KEY = STORE_IMAGE;
const QString SecretEditDialog::IMAGE_KEY = SECRET_EDIT_IMAGE;

// Fixes the kind for the dialog's life, so a rebuild after an unlock keeps the same rows. A locked
// store can still be asked whether it holds the name: if so, the password is enough (UNLOCK); if
// not, the secret must follow (UNLOCK_AND_SECRET).
SecretRequestDialog::SecretRequestDialog(QWidget* parentShell, SecureStore& store,
                                         const QString& name, const QString& prompt)
    : ShellDialog(parentShell, SECRET_DIALOG_STYLE)
    , m_store(store)
    , m_name(name)
    , m_prompt(prompt)
{
    setObjectName(QStringLiteral("secretRequestDialog"));
    const StoreState state = store.state();
    switch (state) {
    case StoreState::NO_PASSWORD:
        m_kind = SecretRequestKind::SET_PASSWORD_AND_SECRET;
        break;
    case StoreState::LOCKED:
        m_kind = store.contains(name) ? SecretRequestKind::UNLOCK
                                      : SecretRequestKind::UNLOCK_AND_SECRET;
        break;
    case StoreState::UNLOCKED:
        Core::Preconditions::checkArgument(!store.contains(name), s_alreadyStored);
        m_kind = SecretRequestKind::SECRET;
        break;
    default:
        throw Core::Checks::unhandledValue(state);
    }
    // Comes last, so that a refused argument or an unknown state leaves nothing registered.
    store.registerShell(this);
}

SecretRequestDialog::~SecretRequestDialog() = default;

// UNLOCK gets no buttons: the panel's callback closes the dialog once the store is unlocked.
void SecretRequestDialog::addButtons()
{
    if (!asksForSecret(m_kind))
        return;
    addButton(SAVE_TEXT, [this] {
        // No share of the text outlives the hand-over: closing wipes the field's buffer,
        // which it can do only as the text's last holder.
        m_store.putSecret(m_name, m_secretField ? m_secretField->text() : QString());
        close();
    });
    addButton(CANCEL_TEXT, [this] { close(); });
}

QIcon SecretRequestDialog::getImage() const
{
    return Ui::NamedResource::coreImageDescriptor(IMAGE_KEY);
}

std::optional<QSize> SecretRequestDialog::getInitialSize() const
{
    return std::nullopt;
}

QString SecretRequestDialog::getTitle() const
{
    return s_requestTitle + m_name;
}

void SecretRequestDialog::createContents(QWidget* area)
{
    auto* layout = new Ui::GridFlowLayout(UiKit::gridLayoutColumns(1), area);
    auto* prompt = wrappingLabel(m_prompt, area);
    prompt->setObjectName(QStringLiteral("prompt"));
    layout->add(prompt, widthData());
    if (const QString note = noteOf(m_kind); !note.isEmpty())
        layout->add(wrappingLabel(note, area), widthData());
    if (asksForPassword(m_kind)) {
        // The panel's callback may come from the event loop after this dialog is gone, since the
        // password dialog reports to the application and not to the panel; hence the guarded
        // pointer.
        const QPointer<SecretRequestDialog> self(this);
        auto* panel = new PasswordPanel(area, m_store, [self] {
            if (!self)
                return;
            // Only UNLOCK is finished by unlocking. With UNLOCK_AND_SECRET the rebuild turns the
            // disabled secret field and Save button into enabled ones; after a cancelled password
            // dialog it shows the same state again.
            if (self->m_kind == SecretRequestKind::UNLOCK
                && self->m_store.state() == StoreState::UNLOCKED) {
                self->close();
                return;
            }
            rebuildLater(self.data());
        });
        layout->add(panel, widthData());
    }
    // A rebuild deletes the former field, so the pointer is reset before the early return; Save
    // and hideEvent test it.
    m_secretField = nullptr;
    if (!asksForSecret(m_kind))
        return;
    layout->add(separator(area), widthData());
    auto* rows = new QWidget(area);
    auto* rowsLayout = new Ui::GridFlowLayout(UiKit::gridLayout(2), rows);
    m_secretField = addSecretRows(rows, rowsLayout, m_store, m_name);
    Ui::GridData rowsData = UiKit::gridDataFillBoth();
    rowsData.widthHint = s_width;
    layout->add(rows, rowsData);
    // Index 0 is Save, the first button added. It stays off until the store is unlocked, and the
    // rebuild after that comes through here again.
    getButton(0)->setEnabled(m_store.state() == StoreState::UNLOCKED);
    // A disabled field cannot take the focus, so it is asked for only once the field is enabled.
    if (m_store.state() == StoreState::UNLOCKED)
        m_secretField->setFocus();
}

SecretEditDialog::SecretEditDialog(QWidget* parentShell, SecureStore& store, const QString& name)
    : ShellDialog(parentShell, SECRET_DIALOG_STYLE)
    , m_store(store)
    , m_name(name)
{
    setObjectName(QStringLiteral("secretEditDialog"));
    store.registerShell(this);
}

SecretEditDialog::~SecretEditDialog() = default;

void SecretEditDialog::addButtons()
{
    addButton(SAVE_TEXT, [this] {
        m_store.putSecret(m_name, m_secretField ? m_secretField->text() : QString());
        close();
    });
    addButton(CANCEL_TEXT, [this] { close(); });
}

QIcon SecretEditDialog::getImage() const
{
    return Ui::NamedResource::coreImageDescriptor(IMAGE_KEY);
}

// The panel and the separator need room: 300 high with them, 200 without.
std::optional<QSize> SecretEditDialog::getInitialSize() const
{
    return m_store.state() == StoreState::UNLOCKED ? QSize(400, 200) : QSize(400, 300);
}

QString SecretEditDialog::getTitle() const
{
    return SECRET_TITLE_LEAD + m_name;
}

void SecretEditDialog::createContents(QWidget* area)
{
    auto* layout = new Ui::GridFlowLayout(UiKit::gridLayoutColumns(2), area);
    const StoreState state = m_store.state();
    // The state is read anew at each build: after an unlock the rebuild leaves out note, panel and
    // separator, while a SecretRequestDialog keeps its panel.
    if (state != StoreState::UNLOCKED) {
        if (state == StoreState::LOCKED)
            layout->add(wrappingLabel(s_editLockedNote, area),
                        UiKit::gridDataFill(LayoutKind::HORIZONTAL, 2));
        const QPointer<SecretEditDialog> self(this);
        auto* panel = new PasswordPanel(area, m_store, [self] {
            if (self)
                rebuildLater(self.data());
        });
        layout->add(panel, UiKit::gridDataFill(LayoutKind::HORIZONTAL, 2));
        layout->add(separator(area), UiKit::gridDataFill(LayoutKind::HORIZONTAL, 2));
    }
    m_secretField = addSecretRows(area, layout, m_store, m_name);
    getButton(0)->setEnabled(state == StoreState::UNLOCKED);
}

// Minimising comes as a spontaneous event from the window system and keeps the text for the
// return; close() does not. The field is null for UNLOCK, which has no secret row.
void SecretRequestDialog::hideEvent(QHideEvent* event)
{
    // Closed by the user or by the store locking: the secret leaves the window with it.
    if (!event->spontaneous() && m_secretField)
        m_secretField->clear();
    ShellDialog::hideEvent(event);
}

// The wipe comes with the hiding, not only with the field's destructor, since a closed dialog
// object may live on for a while.
void SecretEditDialog::hideEvent(QHideEvent* event)
{
    // Closed by the user or by the store locking: the secret leaves the window with it.
    if (!event->spontaneous() && m_secretField)
        m_secretField->clear();
    ShellDialog::hideEvent(event);
}

} // namespace Kelvane::Settings
