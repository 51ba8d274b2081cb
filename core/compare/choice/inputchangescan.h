#pragma once

#include <core/compare/choice/choice_export.h>
#include <core/compare/differ.h>
#include <core/services/vfs/fileitem.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace Kelvane::Core {
class FileEntry;
class ProgressMonitor;
} // namespace Kelvane::Core

namespace Kelvane::Compare {

/// What an input looked like when it was loaded or saved, and whether the panel holds
/// edits of it that are not saved. A missing input has the time -1.
struct KELVANE_COMPARE_CHOICE_EXPORT InputRecord
{
    qint64 time = -1;
    qint64 size = -1;
    bool dirty = false;
    /// Why the last scan shown could not read the input; empty when it could.
    QString failure;
};

/// The inputs whose files changed or went missing since they were recorded.
struct KELVANE_COMPARE_CHOICE_EXPORT InputChangeScan
{
    QList<bool> changed;
    QList<bool> missing;
    /// The inputs' time stamps as the scan read them; -1 for a missing one.
    QList<qint64> times;
    /// The inputs' sizes as the scan read them; -1 for a missing one or a folder.
    QList<qint64> sizes;
    /// Why an input's entry could not be read, empty when it was read. Such an input is
    /// neither changed nor missing: nothing is known of it, and its record stays.
    QStringList failures;
    /// Per input: whether its failure differs from the one last shown, so that a lasting
    /// failure (a wrong secret) is told once, not at every activation.
    QList<bool> newFailures;
    /// Whether an input changed, went missing or newly could not be read.
    bool anyChange() const;
    bool anyMissing() const;
    bool anyFailure() const;
    bool isChanged(int index) const { return changed.value(index); }
    bool isMissing(int index) const { return missing.value(index); }
    bool isFailed(int index) const { return !failures.value(index).isEmpty(); }
    bool isChangedOrMissing(int index) const { return isChanged(index) || isMissing(index); }
};

/// What a panel's background steps share with it: they hold it, so a panel closed while
/// they run leaves them nothing dangling. Any thread; the lists are guarded by `mutex`.
struct KELVANE_COMPARE_CHOICE_EXPORT PanelLoadState
{
    explicit PanelLoadState(qsizetype count);
    /// Records the entry (none or a missing one: -1) as input `index`'s.
    void record(int index, const Core::FileEntry* entry);
    /// Reads the item's entry now and records it; a failure records -1.
    void record(int index, const Core::FileItem& item);
    /// Records input `index` as the scan read it, without asking its file system again.
    void record(int index, const InputChangeScan& scan);
    /// Compares the inputs' current entries with the records; with `only`, only the inputs
    /// it marks (the others count as unchanged, as recorded).
    InputChangeScan scan(const FileItems& inputs, const QList<bool>& only = {}) const;
    /// The same; the file systems ask the monitor whether to go on.
    InputChangeScan scan(const FileItems& inputs, const QList<bool>& only,
                         Core::ProgressMonitor& monitor) const;

    mutable std::mutex mutex;
    QList<InputRecord> records;
    QList<std::optional<Core::FileItem>> copies;
};

} // namespace Kelvane::Compare
