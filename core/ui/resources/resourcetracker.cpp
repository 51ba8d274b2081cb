/*
 * Keeps a numbered table of live colors, fonts and pixmaps behind one mutex, with an atomic switch
 * that takes its first value from the environment. A registry passes a value to created, keeps the
 * number it gets and hands it to released later, while live copies the table out. The switch gates
 * creation only, so a record made while it was on can still be released after it goes off.
 */
#include "resourcetracker.h"

#include <QFileInfo>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace Kelvane::Ui {

namespace {

struct Tracking
{
    std::mutex mutex;
    std::map<quint64, ResourceTracker::Record> records; // guarded by mutex
    quint64 next = 1; // guarded by mutex
};

Tracking& tracking()
{
    static Tracking s_tracking;
    return s_tracking;
}

bool fromEnvironment()
{
    const char* value = std::getenv("KELVANE_TRACK_RESOURCES");
    // Only the exact text 1 switches tracking on; an unset variable or a text such as "true"
    // leaves it off.
    return value && std::strcmp(value, "1") == 0;
}

std::atomic<bool>& switchedOn()
{
    static std::atomic<bool> s_on {fromEnvironment()};
    return s_on;
}

} // namespace

bool ResourceTracker::isOn()
{
    return switchedOn().load();
}

void ResourceTracker::readEnvironment()
{
    switchedOn().store(fromEnvironment());
}

quint64 ResourceTracker::created(const QString& description,
                                 std::variant<QColor, QFont, QPixmap> value,
                                 const std::source_location& site)
{
    // Asked before the lock is taken, so registries do not contend for the mutex while tracking is
    // off.
    if (!isOn())
        return 0;
    Tracking& all = tracking();
    const std::lock_guard lock(all.mutex);
    // Numbers start at 1 and are not reused, which leaves 0 free to mean "no record".
    const quint64 id = all.next++;
    all.records.emplace(id, Record {id, description, std::move(value), siteText(site)});
    return id;
}

void ResourceTracker::released(quint64 id)
{
    if (id == 0)
        return;
    Tracking& all = tracking();
    const std::lock_guard lock(all.mutex);
    all.records.erase(id);
}

std::vector<ResourceTracker::Record> ResourceTracker::live()
{
    Tracking& all = tracking();
    const std::lock_guard lock(all.mutex);
    std::vector<Record> records;
    records.reserve(all.records.size());
    // The map is sorted by number and numbers only grow, so this walk is in order of creation.
    for (const auto& entry : all.records)
        records.push_back(entry.second);
    return records;
}

QString ResourceTracker::siteText(const std::source_location& site)
{
    return QStringLiteral("%1:%2 (%3)")
        .arg(QFileInfo(QString::fromUtf8(site.file_name())).fileName())
        .arg(site.line())
        .arg(QString::fromUtf8(site.function_name()));
}

} // namespace Kelvane::Ui
