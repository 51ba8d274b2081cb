#include "itemopening.h"

#include "optionsdialog.h"

#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/ui/problems/showproblem.h>

#include <core/services/failures/failures.h>
#include <core/services/tasks/cancellablework.h>
#include <core/services/tasks/flagprogress.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/filehandlerdescriptor.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/shownpaths.h>

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressDialog>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <optional>

namespace Kelvane::Choice {

const QString ItemOpening::PROGRESS_TITLE = QStringLiteral("Kelvane: opening the comparison");
const QString ItemOpening::FAILURE_TITLE
    = QStringLiteral("Kelvane: the comparison could not be opened");
const QString ItemOpening::NOTHING_OPENED = QStringLiteral("Nothing was opened.");

namespace {

constexpr int s_pollMs = 100;

/// The text as a sentence: trimmed, with a full stop unless it ends with one already.
QString sentence(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    const QChar last = trimmed.back();
    if (last != u'.' && last != u'!' && last != u'?')
        trimmed += u'.';
    return trimmed;
}

/// The entries to compare as folders when the inputs are archives, or archives beside
/// folders: each archive (an existing file whose extension names a container handler) as
/// the entry of its root, each folder as it is. None unless at least one input is an
/// archive and every other one an archive or a folder. Reads the archives' roots.
std::optional<Compare::FileEntries> archiveRoots(const Compare::FileEntries& entries)
{
    if (entries.isEmpty())
        return std::nullopt;
    Compare::FileEntries roots;
    bool anyArchive = false;
    for (const auto& entry : entries) {
        if (!entry || !entry->exists() || !entry->path())
            return std::nullopt;
        if (entry->isFolder()) {
            roots.append(entry);
            continue;
        }
        if (!entry->isFile())
            return std::nullopt;
        const Core::ItemPath& path = *entry->path();
        const QString type = Core::ItemPath::extension(path.name());
        if (type.isEmpty())
            return std::nullopt;
        try {
            (void)Core::FileHandlerDescriptor::find(type);
            const Core::ItemPath root(path.text() + Core::ItemPath::SEPARATOR);
            std::shared_ptr<Core::FileEntry> rootEntry = Core::FileItem(root).entry();
            if (!rootEntry || !rootEntry->isFolder())
                return std::nullopt;
            if (!rootEntry->path() || *rootEntry->path() != root)
                rootEntry->setPath(root);
            roots.append(std::move(rootEntry));
            anyArchive = true;
        } catch (const Core::CoreFailure&) {
            return std::nullopt; // not an archive type, or not a readable archive
        }
    }
    if (!anyArchive)
        return std::nullopt;
    return roots;
}

} // namespace

/// What the worker and the window share: the monitor that cancels the reading and the
/// index of the item being read.
struct ItemOpening::Shared
{
    Shared() { monitor.setContinue(true); }
    Core::FlagProgress monitor;
    std::atomic<int> current = 0;
};

ItemOpening::ItemOpening(const Compare::FileItems& items, QWidget* parent)
    : m_items(items)
    , m_parent(parent)
    , m_shared(std::make_shared<Shared>())
    , m_delay(new QTimer(this))
    , m_poll(new QTimer(this))
{
    m_delay->setSingleShot(true);
    m_delay->setInterval(PROGRESS_DELAY_MS);
    connect(m_delay, &QTimer::timeout, this, &ItemOpening::showProgress);
    m_poll->setInterval(s_pollMs);
    connect(m_poll, &QTimer::timeout, this, [this] {
        if (m_progress)
            m_progress->setLabelText(readingText());
    });
}

ItemOpening::~ItemOpening()
{
    // A reading still running ends without opening anything.
    m_shared->monitor.setContinue(false);
    delete m_progress.data();
}

ItemOpening* ItemOpening::start(const Compare::FileItems& items, QWidget* parent, Open open)
{
    auto* opening = new ItemOpening(items, parent);
    opening->run(std::move(open));
    return opening;
}

ItemOpening* ItemOpening::startComparison(const Compare::FileItems& items, QWidget* parent)
{
    return start(items, parent, &ItemOpening::openChosen);
}

void ItemOpening::openChosen(const Compare::FileEntries& entries)
{
    const std::shared_ptr<Compare::FileAssociations> associations
        = Compare::FileAssociations::instance();
    if (!associations)
        throw Core::CoreFailure(QStringLiteral("No differ can be chosen yet."));
    auto choice = std::make_shared<Compare::DifferChoice>(associations->chooseDiffer(entries));
    Compare::FileEntries opened = entries;
    if (&choice->descriptor() == Compare::DifferRegistry::builtInDefault().get()) {
        // Archives that no differ takes as files are browsed as folders: their contents are
        // compared as folders are, with each other or with a folder beside them.
        if (std::optional<Compare::FileEntries> roots = archiveRoots(entries)) {
            auto rootChoice
                = std::make_shared<Compare::DifferChoice>(associations->chooseDiffer(*roots));
            if (&rootChoice->descriptor() != Compare::DifferRegistry::builtInDefault().get()) {
                choice = std::move(rootChoice);
                opened = *std::move(roots);
            }
        }
    }
    // When no differ took the inputs, the user picks one: what the choice offers is found
    // here, since the differ types may read the inputs to answer.
    std::shared_ptr<const ChoiceOffer> offer;
    if (&choice->descriptor() == Compare::DifferRegistry::builtInDefault().get())
        offer = OptionsDialog::findOffer(OptionKind::COMPARE_TOGETHER, opened);
    // A differ whose reading was cancelled answers as best it can: a cancelled opening opens
    // nothing all the same.
    if (!Core::CancellableWork::shouldContinue())
        return;
    QMetaObject::invokeMethod(
        qApp,
        [choice, entries = opened, offer] {
            if (offer) {
                // The dialog is a window of its own (application-modal): as a transient of a
                // main window that may be hidden in the tray, some desktops never paint it.
                auto* dialog
                    = new OptionsDialog(OptionKind::COMPARE_TOGETHER, entries, nullptr, offer);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->buildShellDialog();
                dialog->show();
                return;
            }
            Compare::FileEntries read;
            for (const auto& entry : entries) {
                if (entry && entry->path())
                    read.append(entry);
            }
            if (read.isEmpty())
                return;
            try {
                // The entries read are handed on: nothing asks the file systems again.
                choice->descriptor().differ().openComparisonOfEntries(read, *choice);
            } catch (...) {
                Ui::showProblem(std::current_exception());
            }
        },
        Qt::QueuedConnection);
}

QString ItemOpening::failureText(const QString& item, const QString& cause)
{
    const QString reason = sentence(cause);
    if (item.isEmpty())
        return reason + u' ' + NOTHING_OPENED;
    return QStringLiteral("The item \"%1\" could not be read: %2 %3")
        .arg(item, reason, NOTHING_OPENED);
}

void ItemOpening::run(Open open)
{
    m_delay->start();
    QThreadPool::globalInstance()->start([shared = m_shared, items = m_items,
                                          open = std::move(open),
                                          self = QPointer<ItemOpening>(this)] {
        std::exception_ptr failure;
        QString failedItem;
        bool opened = false;
        try {
            // The differs that are asked whether they take the entries may read them without a
            // monitor of their own (a web address is downloaded again): Cancel stops that too.
            const Core::CancellableWork cancellable(shared->monitor);
            Compare::FileEntries entries;
            for (int i = 0; i < items.size() && shared->monitor.shouldContinue(); ++i) {
                shared->current = i;
                failedItem = Core::ShownPaths::path(items[i].path());
                std::shared_ptr<Core::FileEntry> entry = items[i].entry(shared->monitor);
                // A cached record is shared: its path is already the item's, and it must
                // not be written while other threads read it.
                if (!entry->path() || *entry->path() != items[i].path())
                    entry->setPath(items[i].path());
                entries.append(std::move(entry));
            }
            failedItem.clear();
            if (shared->monitor.shouldContinue()) {
                open(entries);
                opened = true;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, failure, failedItem, opened] {
                if (self)
                    self->finish(failure, failedItem, opened);
            },
            Qt::QueuedConnection);
    });
}

void ItemOpening::showProgress()
{
    if (m_ended)
        return;
    m_progress = new QProgressDialog(m_parent);
    m_progress->setWindowTitle(PROGRESS_TITLE);
    m_progress->setRange(0, 0);
    m_progress->setMinimumDuration(0);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setLabelText(readingText());
    connect(m_progress, &QProgressDialog::canceled, this, &ItemOpening::cancel);
    m_progress->show();
    m_poll->start();
}

void ItemOpening::cancel()
{
    if (m_ended)
        return;
    m_shared->monitor.setContinue(false);
    finish(nullptr, QString(), false);
}

QString ItemOpening::readingText() const
{
    const int current = m_shared->current;
    return current < m_items.size()
        ? QStringLiteral("Reading %1 ...").arg(Core::ShownPaths::path(m_items[current].path()))
        : QString();
}

bool ItemOpening::isCancelled() const
{
    return !m_shared->monitor.shouldContinue();
}

void ItemOpening::finish(const std::exception_ptr& failure, const QString& failedItem, bool opened)
{
    if (m_ended)
        return;
    m_ended = true;
    m_delay->stop();
    m_poll->stop();
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
    }
    if (failure) {
        // Shown without waiting: no event loop runs inside this step.
        auto* box = new QMessageBox(QMessageBox::Critical, FAILURE_TITLE,
                                    failureText(failedItem, Core::failureMessage(failure)),
                                    QMessageBox::Ok, m_parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    Q_EMIT ended(opened);
    deleteLater();
}

} // namespace Kelvane::Choice
