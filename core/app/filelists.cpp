/*
 * Keeps three file lists in memory and moves them between runs through one structured text file.
 * Construction reads that file, or writes a first one when none exists, and save puts the lists
 * back in the order in which load takes them. A failed load leaves a flag behind that save acts on
 * before it writes. One process-wide atomic pointer gives other code access to the store; it does
 * not own it.
 */
#include "filelists.h"

#include <core/compare/choice/filelistpanel.h>
#include <core/services/failures/problemhook.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/text/datafile.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <exception>

namespace Kelvane::App {

const QString FileListStore::FILE_NAME = QStringLiteral("filelists.txt");
const QString FileListStore::ROOT_ELEMENT = QStringLiteral("fileLists");
const QString FileListStore::TALLYLIST_ELEMENT = QStringLiteral("tallylist");
const QString FileListStore::RECENT_ELEMENT = QStringLiteral("recent");
const QString FileListStore::KEPT_ELEMENT = QStringLiteral("kept");

namespace {
std::atomic<FileListStore*> s_instance = nullptr;
}

FileListStore::FileListStore(const QString& path)
    : m_path(path)
    , m_recent(std::make_unique<Choice::RecentFileList>())
    , m_kept(std::make_unique<Choice::FileListPanel>())
    , m_tallylist(std::make_unique<Choice::FileListPanel>())
{
    if (Core::DataFile::exists(m_path))
        load();
    else
        save();
}

FileListStore::~FileListStore()
{
    // The pointer is cleared only if it still names this store, so destroying an old store leaves
    // a newer one registered. The exchange needs a variable because it overwrites its expected
    // value on a mismatch.
    FileListStore* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

QString FileListStore::defaultPath()
{
    return Core::CoreBundleActivator::coreFolder() + u'/' + FILE_NAME;
}

FileListStore* FileListStore::instance()
{
    return s_instance;
}

void FileListStore::setInstance(FileListStore* store)
{
    s_instance = store;
}

void FileListStore::load()
{
    try {
        Core::StructuredReader reader(m_path);
        reader.readStart(ROOT_ELEMENT);
        m_tallylist->readList(reader, TALLYLIST_ELEMENT);
        m_recent->readList(reader, RECENT_ELEMENT);
        m_kept->readList(reader, KEPT_ELEMENT);
        reader.readEnd(ROOT_ELEMENT);
        reader.close();
    } catch (const std::exception&) {
        // The lists go on with what was read; the file is kept aside before it is written.
        m_damaged = true;
        Core::ProblemHook::report(std::current_exception());
    }
}

bool FileListStore::save()
{
    // The flag is taken and cleared in one step, so a damaged file is set aside once and not again
    // at later saves. If that fails, the flag is set again and nothing is written: the damaged
    // file stays in place and the next save retries.
    if (m_damaged.exchange(false) && !Core::DataFile::setDamagedAside(m_path)) {
        m_damaged = true;
        return false;
    }
    try {
        Core::StructuredWriter writer(m_path);
        writer.startElement(ROOT_ELEMENT);
        m_tallylist->writeList(writer, TALLYLIST_ELEMENT);
        m_recent->writeList(writer, RECENT_ELEMENT);
        m_kept->writeList(writer, KEPT_ELEMENT);
        writer.endElement(ROOT_ELEMENT);
        writer.close();
        return true;
    } catch (const std::exception&) {
        Core::ProblemHook::report(std::current_exception());
        return false;
    }
}

void FileListStore::refreshAll()
{
    m_recent->refreshViews();
    m_kept->refreshViews();
    m_tallylist->refreshViews();
}

} // namespace Kelvane::App
