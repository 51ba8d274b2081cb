#pragma once

#include <core/app/app_export.h>

#include <QString>

#include <atomic>
#include <memory>

namespace Kelvane::Choice {
class FileListPanel;
class RecentFileList;
} // namespace Kelvane::Choice

namespace Kelvane::App {

/// The three remembered lists of files and the file that keeps them between runs: the recent
/// inputs (every opened comparison adds its inputs at the front), the kept list (filled by
/// drops) and the Tallylist (filled by the "Add to Tallylist" command). Made once by a
/// windowed start and kept for the process's life; the lists may be changed from any thread.
class KELVANE_CORE_APP_EXPORT FileListStore
{
public:
    /// The store file's name in the core bundle's folder.
    static const QString FILE_NAME;
    static const QString ROOT_ELEMENT;
    static const QString TALLYLIST_ELEMENT;
    static const QString RECENT_ELEMENT;
    static const QString KEPT_ELEMENT;

    /// Three empty lists over the file at `path`: read from it when something is there,
    /// otherwise written at once (three empty lists). A file that does not read cleanly is
    /// reported, the lists keep what was read before the fault, and the file is kept aside
    /// before it is first written over.
    explicit FileListStore(const QString& path);
    ~FileListStore();
    FileListStore(const FileListStore&) = delete;
    FileListStore& operator=(const FileListStore&) = delete;

    /// The store file in the core bundle's folder.
    static QString defaultPath();

    Choice::RecentFileList& recentList() const { return *m_recent; }
    Choice::FileListPanel& keptList() const { return *m_kept; }
    Choice::FileListPanel& tallylist() const { return *m_tallylist; }

    /// Reads the file into the lists (appending). A fault is reported and ends the reading.
    void load();
    /// Writes the three lists atomically. A failure is reported and answers false; the old
    /// file then stays whole.
    bool save();
    /// Refreshes every table of the recent list, the kept list and the Tallylist.
    void refreshAll();
    const QString& path() const { return m_path; }

    /// The store of the running application, or null. Any thread.
    static FileListStore* instance();
    static void setInstance(FileListStore* store);

private:
    QString m_path;
    std::unique_ptr<Choice::RecentFileList> m_recent;
    std::unique_ptr<Choice::FileListPanel> m_kept;
    std::unique_ptr<Choice::FileListPanel> m_tallylist;
    /// Set when the file did not read cleanly: kept aside before the next write.
    std::atomic<bool> m_damaged = false;
};

} // namespace Kelvane::App
