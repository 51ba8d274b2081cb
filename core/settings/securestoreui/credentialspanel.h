#pragma once

#include <core/settings/securestore/keylisteners.h>
#include <core/settings/securestoreui/securestoreui_export.h>
#include <core/ui/actions/menusource.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;

namespace Kelvane::Ui {
class MenuModelRenderer;
}

namespace Kelvane::Settings {

class SecretField;
class SecureStore;
class CredentialsPanel;

/// The pick menu of a CredentialsPanel: the access keys that have a secret in the store.
/// A key that a menu entry cannot show (MenuModel refuses it) is left out.
class KELVANE_SECURE_STORE_UI_EXPORT StoredKeyMenuSource : public Ui::MenuSource
{
public:
    explicit StoredKeyMenuSource(CredentialsPanel& panel);
    ~StoredKeyMenuSource() override;

    std::vector<std::unique_ptr<Link::MenuModel>> menuModels() override;
    void menuChosen(const Link::MenuModel& model) override;

private:
    CredentialsPanel& m_panel;
};

/// A pair of credentials: an access key, which may be shown, and its secret, either typed
/// into the panel (masked) or kept in the secure store under `prefix` followed by the access
/// key. UI thread only.
class KELVANE_SECURE_STORE_UI_EXPORT CredentialsPanel : public QWidget
{
    Q_OBJECT

public:
    CredentialsPanel(QWidget* parent, SecureStore& store, const QString& prefix);
    ~CredentialsPanel() override;

    /// Runs whenever the status is updated or the typed access key loses the focus.
    void addChangeListener(std::function<void()> callback);
    /// Answers the callback with the typed secret at once, or with the stored one
    /// (SecureStore::requestSecret, which may ask the user without waiting); none when no
    /// secret is obtained.
    void requestSecret(std::function<void(std::optional<QString>)> callback);
    bool isUsingStore() const { return m_useStore; }
    QString getAccessKey() const;
    void setSecret(const QString& text);
    void setSecretLabel(const QString& text);
    void setUsingStore(bool useStore);
    /// Sets the mode and removes the check box: the user can no longer switch.
    void fixUsingStore(bool useStore);
    void setAccessKey(const QString& text);
    void setAccessKeyLabel(const QString& text);

    SecureStore& store() const { return m_store; }
    QString prefix() const { return m_prefix; }
    QString accessKeyLabel() const;
    QLineEdit* typedAccessKey() const { return m_typedAccessKey; }
    SecretField* typedSecret() const { return m_typedSecret; }
    QLineEdit* storeAccessKey() const { return m_storeAccessKey; }
    QLineEdit* statusField() const { return m_statusField; }
    QCheckBox* modeCheck() const { return m_modeCheck; }
    QToolButton* pickItem() const { return m_pickItem; }
    QToolButton* editItem() const { return m_editItem; }
    Ui::MenuModelRenderer* pickMenu() const { return m_renderer; }

    /// Shows the store-mode key and its status.
    void chooseStoredKey(const QString& accessKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateMode();
    void alignLabels();
    void updateStatus();
    void runChangeListeners();
    void showPickMenu();
    void editStoredSecret();

    SecureStore& m_store;
    QString m_prefix;
    std::vector<std::function<void()>> m_changeListeners;
    bool m_useStore = false;
    QLabel* m_accessKeyLabel;
    QLabel* m_secretLabel;
    QGridLayout* m_labelsGrid;
    QStackedLayout* m_stack;
    QWidget* m_typedPage;
    QWidget* m_storePage;
    QLineEdit* m_typedAccessKey;
    SecretField* m_typedSecret;
    QLineEdit* m_storeAccessKey;
    QToolButton* m_pickItem;
    QLineEdit* m_statusField;
    QToolButton* m_editItem;
    QCheckBox* m_modeCheck;
    StoredKeyMenuSource m_menuSource;
    Ui::MenuModelRenderer* m_renderer;
    /// Keeps the status in step with the store for the key shown; declared last, so that it
    /// goes (and waits for a run of its callback) before the controls it updates.
    QString m_watchedName;
    KeyListenerHandle m_statusWatch;
};

} // namespace Kelvane::Settings
