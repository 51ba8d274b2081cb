#pragma once

#include <core/compare/choice/choice_export.h>

#include <core/compare/differ.h>

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace Kelvane::Choice {

/// The opening of items as a comparison: their entries are read on a worker (an S3
/// object's is a request, a web address's a download), never on the UI thread; `open`
/// takes them on that worker (the differ is chosen there too). A reading that takes longer
/// than PROGRESS_DELAY_MS shows a progress window that names the item and can cancel it;
/// a cancelled opening opens nothing. A failure is shown in a message box that names the
/// item, after which nothing opens. Deletes itself when it has ended. UI thread.
// NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor): only it deletes itself
class KELVANE_COMPARE_CHOICE_EXPORT ItemOpening : public QObject
{
    Q_OBJECT
public:
    /// How long a reading runs before its progress shows, as in the comparison panels.
    static constexpr int PROGRESS_DELAY_MS = 1000;
    static const QString PROGRESS_TITLE;
    static const QString FAILURE_TITLE;
    /// Said after every failure.
    static const QString NOTHING_OPENED;

    using Open = std::function<void(const Compare::FileEntries&)>;

    /// Starts reading the items' entries; returns at once.
    static ItemOpening* start(const Compare::FileItems& items, QWidget* parent, Open open);
    /// Starts reading the items' entries and then opens them as one comparison (openChosen).
    static ItemOpening* startComparison(const Compare::FileItems& items, QWidget* parent);
    /// Opens the entries read as one comparison: the differ is chosen on the calling thread
    /// (the file associations), the opening runs later on the UI thread; when no differ
    /// takes them, the differ choice dialog opens instead. Any thread. Throws a CoreFailure
    /// while no file associations exist yet.
    static void openChosen(const Compare::FileEntries& entries);

    /// The message of a failure while reading `item`: the item, the cause, and
    /// NOTHING_OPENED, each a sentence.
    static QString failureText(const QString& item, const QString& cause);

    /// Stops the reading; nothing opens.
    void cancel();
    bool isCancelled() const;
    /// The progress window; null until the delay has passed.
    QProgressDialog* progressDialog() const { return m_progress; }

Q_SIGNALS:
    /// The reading has ended: `opened` when the entries went to `open`.
    void ended(bool opened);

private:
    struct Shared;

    ItemOpening(const Compare::FileItems& items, QWidget* parent);
    ~ItemOpening() override;
    void run(Open open);
    void showProgress();
    /// What the progress says: the item being read.
    QString readingText() const;
    void finish(const std::exception_ptr& failure, const QString& failedItem, bool opened);

    Compare::FileItems m_items;
    QPointer<QWidget> m_parent;
    std::shared_ptr<Shared> m_shared;
    QTimer* m_delay = nullptr;
    QTimer* m_poll = nullptr;
    QPointer<QProgressDialog> m_progress;
    bool m_ended = false;
};

} // namespace Kelvane::Choice
