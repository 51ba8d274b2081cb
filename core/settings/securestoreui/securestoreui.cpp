/*
 * Opens the secure store's windows on behalf of the store, and puts the same manager panel into a
 * window of its own or into a preference page. installSecureStoreUi comes first: it gives the
 * store a SecureStoreWindows object to call and registers the page editor. The windows take the
 * active window as parent and work on the store by reference, so the store must outlive them.
 */
#include "securestoreui.h"

#include "passworddialogs.h"
#include "secretdialogs.h"
#include "securestorepanel.h"

#include <core/settings/securestore/securestore.h>
#include <core/settings/settings/settingseditors.h>
#include <core/ui/kit/fillboxlayout.h>
#include <core/ui/kit/shellstyle.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/resources/namedresource.h>

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace Kelvane::Settings {

namespace {

const QString s_windowTitle = QStringLiteral("Secure Store");

/// The manager's own window: it writes the store when the user closes it.
class ManagerWindow : public QWidget
{
public:
    ManagerWindow(QWidget* parent, SecureStore& store)
        : QWidget(parent)
        , m_store(store)
    { }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Every change is saved when it is made; writing once more on close keeps the file
        // in step with what the user saw.
        m_store.save();
        QWidget::closeEvent(event);
    }

private:
    SecureStore& m_store;
};

QWidget* activeShell()
{
    // Null when no window of the application is active; the new window then has no parent.
    return QApplication::activeWindow();
}

void fillWithPanel(SecureStore& store, QWidget* parent)
{
    // The parent must not have a layout yet, since a widget takes just one. It owns the layout and
    // the panel from here on.
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SecureStorePanel(parent, store));
}

} // namespace

const QString SecureStoreWindows::WINDOW_NAME = QStringLiteral("secureStoreWindow");

SecureStoreWindows::~SecureStoreWindows() = default;

QObject* SecureStoreWindows::openRequestDialog(SecureStore& store, const QString& name,
                                               const QString& prompt)
{
    auto* dialog = new SecretRequestDialog(activeShell(), store, name, prompt);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // WA_DeleteOnClose works on closing alone, so a dialog whose building throws has to be deleted
    // by hand before the failure goes on to the caller.
    try {
        dialog->buildShellDialog();
    } catch (...) {
        delete dialog;
        throw;
    }
    return dialog;
}

void SecureStoreWindows::editSecret(SecureStore& store, const QString& name)
{
    openDialog(new SecretEditDialog(activeShell(), store, name));
}

QObject* SecureStoreWindows::openUnlockDialog(SecureStore& store)
{
    // A store without a password has nothing to unlock, so it gets null as an unlocked one does.
    if (store.state() != StoreState::LOCKED)
        return nullptr;
    auto* dialog = new UnlockDialog(activeShell(), store);
    openDialog(dialog);
    return dialog;
}

void SecureStoreWindows::addUnlockReason(QObject* unlockDialog, const QString& reason)
{
    // The cast gives null for a null pointer or another kind of dialog, and the reason is then
    // dropped.
    if (auto* dialog = qobject_cast<UnlockDialog*>(unlockDialog))
        dialog->addReason(reason);
}

void SecureStoreWindows::openWindow(SecureStore& store)
{
    makeWindow(store);
}

QWidget* SecureStoreWindows::makeWindow(SecureStore& store)
{
    auto* window = new ManagerWindow(activeShell(), store);
    window->setObjectName(WINDOW_NAME);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A QWidget with a parent is embedded in it unless it has window flags, so the style comes
    // before show.
    Ui::applyShellStyle(*window, Ui::SHELL_TRIM);
    window->setWindowIcon(Ui::NamedResource::coreImageDescriptor(UnlockDialog::IMAGE_KEY));
    window->setWindowTitle(s_windowTitle);
    fillWithPanel(store, window);
    window->show();
    window->resize(450, 450);
    return window;
}

void installSecureStoreUi()
{
    SecureStore::setDialogs(std::make_shared<SecureStoreWindows>());
    SettingsEditors::registerFor<SecureStore>(
        [](Core::SettingsInterface& settings, QWidget* parent, const QVariant&) {
            // The cast holds because this editor is registered for SecureStore.
            fillWithPanel(static_cast<SecureStore&>(settings), parent);
        });
}

} // namespace Kelvane::Settings
