#pragma once

#include <core/settings/securestoreui/securestoreui_export.h>

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace Kelvane::Settings {

class SecretField;
class SecureStore;

/// Shows one of three pages by the store's state: set a password, unlock with the
/// password, or lock; every page has a link to the password options. After every action
/// (but a failed unlock) it runs the owner's `onDone`, which refreshes or rebuilds the
/// owner. It does not listen to the store: owners call showPage after a change. UI thread.
class KELVANE_SECURE_STORE_UI_EXPORT PasswordPanel : public QWidget
{
    Q_OBJECT

public:
    PasswordPanel(QWidget* parent, SecureStore& store, std::function<void()> onDone);
    ~PasswordPanel() override;

    /// The panel's action for the store's current state (the page's button, or Enter in the
    /// password field).
    virtual void performAction();
    /// Brings the page of the store's current state to the top.
    virtual void showPage();

    QWidget* noPasswordPage() const { return m_noPasswordPage; }
    QWidget* lockedPage() const { return m_lockedPage; }
    QWidget* unlockedPage() const { return m_unlockedPage; }
    SecretField* passwordField() const { return m_passwordField; }
    /// The message below the password field: why the last unlock failed; empty otherwise.
    QLabel* message() const { return m_message; }
    QWidget* currentPage() const;

private:
    QWidget* makePage(const QString& caption);
    QLabel* makeOptionsLink(QWidget* page);
    QPushButton* makeButton(QWidget* page, const QString& text);
    void openOptions(QLabel* link);

    SecureStore& m_store;
    std::function<void()> m_onDone;
    QStackedLayout* m_stack;
    QWidget* m_noPasswordPage;
    QWidget* m_lockedPage;
    QWidget* m_unlockedPage;
    SecretField* m_passwordField = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace Kelvane::Settings
