#pragma once

#include <core/services/failures/enums.h>
#include <core/settings/securestoreui/securestoreui_export.h>
#include <core/ui/kit/shelldialog.h>

class QLineEdit;

class QHideEvent;

namespace Kelvane::Settings {

class SecretField;
class SecureStore;

/// What a SecretRequestDialog asks for, chosen from the store's state when it opens.
KELVANE_ENUM(SecretRequestKind, SET_PASSWORD_AND_SECRET, UNLOCK, UNLOCK_AND_SECRET, SECRET)

/// The note shown for the kind; empty for none.
KELVANE_SECURE_STORE_UI_EXPORT QString noteOf(SecretRequestKind kind);
/// Whether the kind shows the password panel.
KELVANE_SECURE_STORE_UI_EXPORT bool asksForPassword(SecretRequestKind kind);
/// Whether the kind shows the secret row.
KELVANE_SECURE_STORE_UI_EXPORT bool asksForSecret(SecretRequestKind kind);

/// The shell style of the secret dialogs: a resizable window, modal to the application.
inline constexpr Ui::ShellStyles SECRET_DIALOG_STYLE
    = Ui::SHELL_TRIM | Ui::ShellStyle::ApplicationModal;

/// Answers SecureStore::getSecretOrAsk: shows the caller's prompt and exactly the steps
/// that are missing (a password to set or enter, the secret). Registered with the store, so
/// that locking it closes the dialog. UI thread.
class KELVANE_SECURE_STORE_UI_EXPORT SecretRequestDialog : public Ui::ShellDialog
{
    Q_OBJECT

public:
    static const QString IMAGE_KEY;

    /// Refuses (UncheckedFailure) an unlocked store that already holds the name.
    SecretRequestDialog(QWidget* parentShell, SecureStore& store, const QString& name,
                        const QString& prompt);
    ~SecretRequestDialog() override;

    void addButtons() override;
    QIcon getImage() const override;
    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

    SecretRequestKind kind() const { return m_kind; }
    SecretField* secretField() const { return m_secretField; }

protected:
    /// A closed dialog (not a minimised one) keeps no secret text.
    void hideEvent(QHideEvent* event) override;

private:
    SecureStore& m_store;
    QString m_name;
    QString m_prompt;
    SecretRequestKind m_kind;
    SecretField* m_secretField = nullptr;
};

/// Shows and edits the secret of one name (from the credentials panel), with the password
/// panel first while the store is not unlocked. UI thread.
class KELVANE_SECURE_STORE_UI_EXPORT SecretEditDialog : public Ui::ShellDialog
{
    Q_OBJECT

public:
    static const QString IMAGE_KEY;

    SecretEditDialog(QWidget* parentShell, SecureStore& store, const QString& name);
    ~SecretEditDialog() override;

    void addButtons() override;
    QIcon getImage() const override;
    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

    SecretField* secretField() const { return m_secretField; }

protected:
    /// A closed dialog (not a minimised one) keeps no secret text.
    void hideEvent(QHideEvent* event) override;

private:
    SecureStore& m_store;
    QString m_name;
    SecretField* m_secretField = nullptr;
};

} // namespace Kelvane::Settings
