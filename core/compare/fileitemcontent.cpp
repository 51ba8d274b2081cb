#include "fileitemcontent.h"

#include <core/services/failures/failures.h>
#include <core/services/vfs/atomicfileoutput.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/operationsignature.h>
#include <core/services/vfs/streamentry.h>

#include <QIODevice>
#include <QVariant>

namespace Kelvane::Compare {

namespace {

const QLatin1String s_readLeadIn("Could not read '");
const QLatin1String s_saveLeadIn("Could not save '");
const QLatin1String s_middle("': ");
const QLatin1String s_missing("the file does not exist.");
const QLatin1String s_notAFile("it is not a file.");
const QLatin1String s_notWritable(
    "the item can't be written (it is missing, not a file, read-only or inside a container).");
const QLatin1String s_noStream("its file system gave no stream to write to.");

} // namespace

FileItemContent::FileItemContent(const Core::FileItem& item)
    : m_item(item)
{ }

FileItemContent::~FileItemContent() = default;

QString FileItemContent::displayName() const
{
    return m_item.path().text();
}

qint64 FileItemContent::length() const
{
    return readableContent()->length();
}

std::unique_ptr<QIODevice> FileItemContent::openInput() const
{
    return readableContent()->openInput();
}

std::shared_ptr<Core::StreamEntry> FileItemContent::readableContent() const
{
    // A file system may answer a missing file with empty content (the local disk does):
    // that must not read as an empty file, nor compare as one.
    const std::shared_ptr<Core::FileEntry> entry = m_item.entry();
    if (!entry->exists())
        throw Core::CoreFailure(s_readLeadIn + displayName() + s_middle + s_missing);
    if (entry->isFolder())
        throw Core::CoreFailure(s_readLeadIn + displayName() + s_middle + s_notAFile);
    return m_item.content();
}

void FileItemContent::replaceContent(const std::function<void(QIODevice&)>& write)
{
    if (!m_item.path().isTopLevel())
        throw Core::CoreFailure(s_saveLeadIn + displayName() + s_middle + s_notWritable);
    std::shared_ptr<QIODevice> output;
    try {
        output = m_item.runOperation(Core::OperationSignature::OPEN_OUTPUT.name(), QVariantHash())
                     .value(Core::OperationSignature::OUTPUT_KEY)
                     .value<std::shared_ptr<QIODevice>>();
    } catch (const Core::IllegalArgument&) {
        // The file system refuses the operation for this item.
        throw Core::CoreFailure(s_saveLeadIn + displayName() + s_middle + s_notWritable);
    }
    if (!output)
        throw Core::CoreFailure(s_saveLeadIn + displayName() + s_middle + s_noStream);
    // A failure thrown by `write` drops the stream unclosed, which discards the new bytes.
    write(*output);
    Core::AtomicFileOutput::commitOrClose(*output);
}

} // namespace Kelvane::Compare
