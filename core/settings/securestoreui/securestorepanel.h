#pragma once

#include <core/settings/securestoreui/securestoreui_export.h>
#include <core/ui/kit/shelldialog.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class QHideEvent;

namespace Kelvane::Settings {

class PasswordPanel;
class SecretField;
class SecureStore;

/// A caption and a one-column table of the stored names (which are not secret); the
/// Delete key deletes the selected names after asking. UI thread.
class KELVANE_SECURE_STORE_UI_EXPORT EntryTablePanel : public QWidget
{
    Q_OBJECT

public:
    EntryTablePanel(QWidget* parent, const QString& caption, SecureStore& store);
    ~EntryTablePanel() override;

    /// Lists the store's names again, in name order.
    void refresh();
    /// Enables or disables the caption and the table.
    void setPanelEnabled(bool enabled);
    /// Asks, then deletes the selected names.
    void deleteSelected();

    QTableWidget* table() const { return m_table; }
    QString caption() const { return m_caption; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_caption;
    SecureStore& m_store;
    QLabel* m_captionLabel;
    QTableWidget* m_table;
};

/// The store manager: the password panel on top, the table of names in the middle and an
/// add button below. Its table and add button are enabled only while the store is
/// unlocked. Built by SecureStore::createEditors (the preference page) and by openWindow.
/// UI thread.
class KELVANE_SECURE_STORE_UI_EXPORT SecureStorePanel : public QWidget
{
    Q_OBJECT

public:
    SecureStorePanel(QWidget* parent, SecureStore& store);
    ~SecureStorePanel() override;

    /// Shows the store's state and names again.
    void refresh();
    /// Enables or disables the table and the add button; the password panel stays usable.
    void setPanelEnabled(bool enabled);
    /// Opens a modeless dialog for a new entry, or for the named one.
    class EntryDialog* openEntryDialog(const std::optional<QString>& name);

    SecureStore& store() const { return m_store; }
    PasswordPanel* passwordPanel() const { return m_passwordPanel; }
    EntryTablePanel* tablePanel() const { return m_tablePanel; }
    QPushButton* addEntryButton() const { return m_addEntryButton; }

private:
    SecureStore& m_store;
    PasswordPanel* m_passwordPanel;
    EntryTablePanel* m_tablePanel;
    QPushButton* m_addEntryButton;
};

/// A modeless dialog that adds an entry, or shows one (masked until the toggle) and lets
/// the user edit or rename it. Registered with the store, so that locking closes it; its
/// close refreshes the manager. UI thread.
class KELVANE_SECURE_STORE_UI_EXPORT EntryDialog : public Ui::ShellDialog
{
    Q_OBJECT

public:
    static const QString IMAGE_KEY;

    EntryDialog(SecureStorePanel* panel, const std::optional<QString>& name);
    ~EntryDialog() override;

    void addButtons() override;
    QIcon getImage() const override;
    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

    /// New entry: stores it when the name is free or the user agrees to overwrite.
    void addEntry();
    /// Existing entry: first makes the fields editable, then saves (a rename stores the new
    /// name first and removes the old one only when that succeeded).
    void editOrSave();
    /// Runs `store` once the name may be stored: at once when it is free or the entry's
    /// own, otherwise after the user has agreed to replace the secret stored under it (asked
    /// without waiting; nothing happens on No or once the dialog has closed).
    void whenNameAllowed(const QString& newName, std::function<void()> store);

    QLineEdit* nameField() const { return m_nameField; }
    SecretField* secretField() const { return m_secretField; }

protected:
    /// A closed dialog (not a minimised one) keeps no secret text.
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<SecureStorePanel> m_panel;
    SecureStore& m_store;
    std::optional<QString> m_name;
    QLineEdit* m_nameField = nullptr;
    SecretField* m_secretField = nullptr;
    bool m_editing = false;
};

} // namespace Kelvane::Settings
