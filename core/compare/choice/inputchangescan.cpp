/*
 * Detects which inputs changed on disk since they were last recorded. The record overloads store a
 * time, a size and a failure text per input under the mutex; scan compares fresh readings with a
 * copy of those records and returns parallel lists with one element per input. A scan does not
 * update the records: passing its result to record makes it the new baseline. Indexes must stay
 * below the count given at construction.
 */
#include "inputchangescan.h"

#include <core/services/failures/failures.h>
#include <core/services/tasks/noprogress.h>
#include <core/services/vfs/fileentry.h>

#include <algorithm>
#include <exception>
#include <memory>

namespace Kelvane::Compare {

bool InputChangeScan::anyChange() const
{
    // Counts only new failures, so an input that keeps failing in the same way is not a change
    // each time.
    return changed.contains(true) || missing.contains(true) || newFailures.contains(true);
}

bool InputChangeScan::anyFailure() const
{
    return std::any_of(failures.cbegin(), failures.cend(),
                       [](const QString& failure) { return !failure.isEmpty(); });
}

bool InputChangeScan::anyMissing() const
{
    return missing.contains(true);
}

PanelLoadState::PanelLoadState(qsizetype count)
    : records(count)
    , copies(count)
{ }

void PanelLoadState::record(int index, const Core::FileEntry* entry)
{
    std::lock_guard lock(mutex);
    InputRecord& recorded = records[index];
    recorded.failure.clear();
    if (entry && entry->exists()) {
        recorded.time = entry->time();
        // Folders have no size to record, so they get -1 like a missing file; the time tells the
        // two apart.
        recorded.size = entry->isFolder() ? -1 : entry->size();
    } else {
        recorded.time = -1;
        recorded.size = -1;
    }
}

void PanelLoadState::record(int index, const Core::FileItem& item)
{
    std::shared_ptr<Core::FileEntry> entry;
    try {
        entry = item.entry();
    } catch (const std::exception&) {
        // An entry that cannot be read is recorded as missing, with time and size -1.
        entry.reset();
    }
    record(index, entry.get());
}

void PanelLoadState::record(int index, const InputChangeScan& scan)
{
    std::lock_guard lock(mutex);
    InputRecord& recorded = records[index];
    recorded.time = scan.times.value(index, -1);
    recorded.size = recorded.time < 0 ? -1 : scan.sizes.value(index, -1);
    recorded.failure = scan.failures.value(index);
}

InputChangeScan PanelLoadState::scan(const FileItems& inputs, const QList<bool>& only) const
{
    return scan(inputs, only, Core::NoProgress::instance());
}

InputChangeScan PanelLoadState::scan(const FileItems& inputs, const QList<bool>& only,
                                     Core::ProgressMonitor& monitor) const
{
    QList<InputRecord> recorded;
    {
        // Reading entries can be slow, so it works on a copy and record is not blocked meanwhile.
        std::lock_guard lock(mutex);
        recorded = records;
    }
    InputChangeScan result;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        qint64 time = -1;
        qint64 size = -1;
        // An empty filter means all inputs; one that is too short leaves out the rest, as value()
        // gives false there. A skipped input repeats its recorded time and size.
        if (!only.isEmpty() && !only.value(i)) {
            result.missing.append(false);
            result.changed.append(false);
            result.times.append(recorded[i].time);
            result.sizes.append(recorded[i].size);
            result.failures.append(QString());
            result.newFailures.append(false);
            continue;
        }
        try {
            const auto entry = inputs[i].entry(monitor);
            if (entry && entry->exists()) {
                time = entry->time();
                size = entry->isFolder() ? -1 : entry->size();
            }
        } catch (const std::exception& failure) {
            // A refused or broken reading says nothing of the file: it is not missing, and
            // what is recorded of it stays.
            QString message = Core::failureMessage(failure).trimmed();
            if (message.isEmpty())
                message = QStringLiteral("The input could not be read.");
            result.missing.append(false);
            result.changed.append(false);
            result.times.append(recorded[i].time);
            result.sizes.append(recorded[i].size);
            result.newFailures.append(message != recorded[i].failure);
            result.failures.append(message);
            continue;
        }
        result.failures.append(QString());
        result.newFailures.append(false);
        // An input missing at load is reported once, when it appears.
        result.missing.append(time < 0 && recorded[i].time >= 0);
        // Any different time counts, an older one too: 100 to 90 is changed, -1 to 500 is changed,
        // 100 to -1 is missing only, and -1 to -1 is neither. Size alone is not compared.
        result.changed.append(time >= 0 && time != recorded[i].time);
        result.times.append(time);
        result.sizes.append(time < 0 ? -1 : size);
    }
    return result;
}

} // namespace Kelvane::Compare
