#pragma once

#include <core/services/failures/enums.h>
#include <core/settings/securestoreui/securestoreui_export.h>
#include <core/ui/kit/shelldialog.h>

#include <QLabel>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace Kelvane::Settings {

class SecretField;
class SecureStore;

/// What a PasswordDialog does: set the first password, reset a locked store with a new
/// one (every secret is discarded), or change the password of an unlocked store.
KELVANE_ENUM(PasswordDialogMode, SET, RESET, CHANGE)

/// The shell style of the password dialogs: title, close box, modal to the application.
inline constexpr Ui::ShellStyles PASSWORD_DIALOG_STYLE = Ui::ShellStyles(Ui::ShellStyle::Title)
    | Ui::ShellStyle::Close | Ui::ShellStyle::ApplicationModal;

/// The modal dialog that asks for the store's password at the start of a run: it says what
/// the store is for and lists what waits for it (addReason); it closes once the store is
/// unlocked (also after a reset through the options). UI thread.
class KELVANE_SECURE_STORE_UI_EXPORT UnlockDialog : public Ui::ShellDialog
{
    Q_OBJECT

public:
    /// The core image of the store's windows.
    static const QString IMAGE_KEY;

    UnlockDialog(QWidget* parentShell, SecureStore& store);
    ~UnlockDialog() override;

    void addButtons() override;
    QIcon getImage() const override;
    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

    /// Shows what waits for the store, once per text.
    void addReason(const QString& reason);
    QStringList reasons() const { return m_reasons; }

private:
    SecureStore& m_store;
    QStringList m_reasons;
    QPointer<QLabel> m_reasonsLabel;
};

/// A modal dialog with two or three masked password fields: sets, resets or changes the
/// password. Empty or unequal new passwords, or a wrong current one, turn the fields red
/// for 250 ms and change nothing. UI thread.
class KELVANE_SECURE_STORE_UI_EXPORT PasswordDialog : public Ui::ShellDialog
{
    Q_OBJECT

public:
    PasswordDialog(QWidget* parentShell, SecureStore& store, PasswordDialogMode mode);
    ~PasswordDialog() override;

    void addButtons() override;
    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

    /// Sets (or changes) the password when the new one is not empty and confirmed.
    void apply();
    /// CHANGE: applies when the current password is right.
    void checkCurrentPassword();

    PasswordDialogMode mode() const { return m_mode; }
    SecretField* currentField() const { return m_currentField; }
    SecretField* newField() const { return m_newField; }
    SecretField* confirmField() const { return m_confirmField; }

private:
    SecureStore& m_store;
    PasswordDialogMode m_mode;
    SecretField* m_currentField = nullptr;
    SecretField* m_newField = nullptr;
    SecretField* m_confirmField = nullptr;
};

/// A small modal dialog that offers the one password action that fits the store's state
/// (set, reset or change) as a link, with a note below it. UI thread.
class KELVANE_SECURE_STORE_UI_EXPORT PasswordOptionsDialog : public Ui::ShellDialog
{
    Q_OBJECT

public:
    PasswordOptionsDialog(QWidget* parentShell, SecureStore& store, std::function<void()> onDone);
    ~PasswordOptionsDialog() override;

    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

    /// The mode the link opens for the store's current state.
    PasswordDialogMode linkMode() const;

private:
    void openPasswordDialog(QWidget* link);

    SecureStore& m_store;
    std::function<void()> m_onDone;
};

/// Opens a modal dialog without waiting: builds it at the position given (none: over its
/// parent); it is deleted when it closes, and `then` (when given) runs afterwards from the
/// event loop unless `context` is gone by then. UI thread.
KELVANE_SECURE_STORE_UI_EXPORT void openDialog(Ui::ShellDialog* dialog,
                                               std::optional<QPoint> position = std::nullopt,
                                               QObject* context = nullptr,
                                               std::function<void()> then = {});

} // namespace Kelvane::Settings
