#include "s3accountpanel.h"

#include <filesystems/s3/s3filesystemtype.h>
#include <filesystems/s3/s3logging.h>

#include <core/services/failures/failures.h>
#include <core/services/tasks/threads.h>
#include <core/services/vfs/filesystemdescriptor.h>

#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <thread>

namespace Kelvane::S3 {

const QString S3AccountPanel::CHECK_TEXT = QStringLiteral("Check Account");
const QString S3AccountPanel::INITIAL_STATUS
    = QStringLiteral("Press \"Check Account\" to try the credentials.");
const QString S3AccountPanel::RUNNING_STATUS = QStringLiteral("Checking the account...");
const QString S3AccountPanel::FAILURE_PREFIX = QStringLiteral("Failed: ");
const QString S3AccountPanel::SUCCESS_STATUS = QStringLiteral("The account is reachable.");
const QString S3AccountPanel::NO_FILE_SYSTEM = QStringLiteral("The S3 file system is not loaded.");

namespace {

/// The S3 file system that the program registered, kept alive by the check that uses it.
std::shared_ptr<S3FileSystemType> registeredFileSystem()
{
    const auto descriptor = Core::FileSystemDescriptor::find(S3FileSystemType::ID);
    auto type = descriptor ? std::dynamic_pointer_cast<S3FileSystemType>(descriptor->fileSystem())
                           : nullptr;
    if (!type)
        throw Core::CoreFailure(S3AccountPanel::NO_FILE_SYSTEM);
    return type;
}

/// One check: it lives on the UI thread, holds the panel through a QPointer and runs the
/// question on a thread of its own, which it owns. The outcome is written before the update
/// is posted and read only by the update, which finds the panel gone when it was closed
/// meanwhile. The check outlives a closed panel, as the question may wait for the UI thread
/// (a secret asked for), and goes once its update has run: its thread has nothing left to do
/// by then and is joined.
class AccountCheck : public QObject
{
public:
    explicit AccountCheck(S3AccountPanel* panel)
        : m_panel(panel)
    { }

    ~AccountCheck() override { Core::releaseThread(m_thread); }

    void start()
    {
        // Counted as running work, so that the application's end waits for the question
        // before Qt goes, as for every task.
        m_thread
            = std::thread([this, running = std::make_unique<Core::RunningThreadBody>()]() mutable {
                  try {
                      registeredFileSystem()->checkAccount();
                  } catch (const std::exception& failure) {
                      m_failure = Core::failureMessage(failure);
                      // The page shows the failure; the log keeps it for whoever asks.
                      qCInfo(lcS3).noquote()
                          << QStringLiteral("The S3 account check failed: ") + *m_failure;
                  }
                  QMetaObject::invokeMethod(this, &AccountCheck::finish, Qt::QueuedConnection);
                  running.reset();
              });
    }

private:
    void finish()
    {
        if (m_panel)
            m_panel->showOutcome(m_failure);
        deleteLater();
    }

    QPointer<S3AccountPanel> m_panel;
    std::optional<QString> m_failure;
    std::thread m_thread;
};

} // namespace

S3AccountPanel::S3AccountPanel(QWidget* parent)
    : QWidget(parent)
    , m_button(new QPushButton(CHECK_TEXT, this))
    , m_status(new QLabel(INITIAL_STATUS, this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setMargin(2);
    grid->addWidget(m_button, 0, 0, Qt::AlignTop);
    grid->addWidget(m_status, 0, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    connect(m_button, &QPushButton::clicked, this, &S3AccountPanel::startCheck);
}

S3AccountPanel::~S3AccountPanel() = default;

void S3AccountPanel::startCheck()
{
    m_button->setEnabled(false);
    m_status->setText(RUNNING_STATUS);
    (new AccountCheck(this))->start();
}

void S3AccountPanel::showOutcome(const std::optional<QString>& failure)
{
    m_button->setEnabled(true);
    m_status->setText(failure ? FAILURE_PREFIX + *failure : SUCCESS_STATUS);
}

} // namespace Kelvane::S3
