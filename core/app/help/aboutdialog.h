#pragma once

#include <core/app/help/help_export.h>

#include <core/ui/kit/shelldialog.h>

#include <QAction>
#include <QList>
#include <QMap>
#include <QString>

class QListWidget;
class QPlainTextEdit;

namespace Kelvane::AppHelp {

/// One row of the component table: the component's name and its notice's key.
struct KELVANE_APP_HELP_EXPORT ComponentRow
{
    QString name;
    QString noticeKey;
    bool operator==(const ComponentRow& other) const = default;
};

/// The about window: the application's image and a text with the running version; its
/// buttons open the component notices and close it. Application-modal. UI thread only.
class KELVANE_APP_HELP_EXPORT AboutDialog : public Ui::ShellDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
    ~AboutDialog() override;

    static const QString TITLE;
    static const QString NOTICES_BUTTON;

    /// The components this build ships, in table order, from the notice resources.
    static QList<ComponentRow> componentTable();
    /// Notice key -> resource name.
    static QMap<QString, QString> noticeMap();
    /// The notice text of the key, read as UTF-8; a missing or unreadable notice is shown in
    /// the problem dialog and gives what was read (nothing for an unknown key).
    static QString noticeText(const QString& key);
    /// The about text for a version.
    static QString aboutText(const QString& version);

    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    QIcon getImage() const override;
    void createContents(QWidget* area) override;
    void addButtons() override;
};

/// The component notices: the components in a list, the notice of the selected one beside
/// it. Application-modal, opened over the about window. UI thread only.
class KELVANE_APP_HELP_EXPORT NoticesDialog : public Ui::ShellDialog
{
    Q_OBJECT
public:
    explicit NoticesDialog(QWidget* parent);
    ~NoticesDialog() override;

    static const QString TITLE;

    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

    QListWidget* list() const { return m_list; }
    QPlainTextEdit* text() const { return m_text; }
    /// Shows the notice of the row; a row outside the table is ignored.
    void showRow(int row);

private:
    QList<ComponentRow> m_rows;
    QListWidget* m_list = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

/// "About Kelvane": opens the about window over the active window.
class KELVANE_APP_HELP_EXPORT AboutAction : public QAction
{
    Q_OBJECT
public:
    explicit AboutAction(QObject* parent);
    ~AboutAction() override;

    static const QString TEXT;
    void run();
};

} // namespace Kelvane::AppHelp
