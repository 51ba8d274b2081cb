#pragma once

#include <filesystems/s3/ui/s3ui_export.h>

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace Kelvane::S3 {

/// The check of the S3 account: a button that asks S3 for the account's owner on a thread
/// of its own (S3FileSystemType::checkAccount), and a status text with the outcome, wrapped
/// over as many lines as it needs and selectable, so that a long failure can be read and
/// copied whole. While a check runs the button is disabled, so one check runs at a time. The
/// panel may go while its check runs: the late outcome then touches nothing. UI thread.
class KELVANE_REMOTE_S3_UI_EXPORT S3AccountPanel : public QWidget
{
    Q_OBJECT

public:
    static const QString CHECK_TEXT;
    static const QString INITIAL_STATUS;
    static const QString RUNNING_STATUS;
    /// The first 8 characters of the status of a failed check, followed by its message.
    static const QString FAILURE_PREFIX;
    static const QString SUCCESS_STATUS;
    /// The outcome when there is no S3 file system to check.
    static const QString NO_FILE_SYSTEM;

    explicit S3AccountPanel(QWidget* parent);
    ~S3AccountPanel() override;

    /// Disables the button, shows the running text and starts the check's thread; returns
    /// at once.
    void startCheck();
    /// Shows the outcome of a check (the failure's message, or none when it succeeded) and
    /// enables the button.
    void showOutcome(const std::optional<QString>& failure);

    QPushButton* checkButton() const { return m_button; }
    QLabel* statusField() const { return m_status; }

private:
    QPushButton* m_button;
    QLabel* m_status;
};

} // namespace Kelvane::S3
