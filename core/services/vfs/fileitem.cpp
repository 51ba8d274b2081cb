/*
 * Answers questions about an item in one of two ways, chosen by m_temp. Without a temporary file
 * each call is passed to the resolver under the item's path, with a monitor that stands for no
 * progress when the caller gives none. With one, the answers come from that file and the resolver
 * is not asked; listings are refused, and opening the output is the one operation offered.
 */
#include "fileitem.h"

#include "atomicfileoutput.h"
#include "fileentry.h"
#include "fileresolver.h"
#include "foldercontents.h"
#include "linkentry.h"
#include "operationsignature.h"
#include "streamentry.h"
#include "tempfile.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/noprogress.h>

#include <QIODevice>

namespace Kelvane::Core {

namespace {

const QLatin1String s_prefix("Item ");
const QLatin1String s_oddList("The operation's arguments are not pairs of a key and a value.");
const QLatin1String s_badKey("Key ");
const QLatin1String
    s_resolvedOnlyOutputLeadIn("A resolved item only opens its output without arguments, not '");
const QLatin1String s_close("'");

ProgressMonitor& noProgress()
{
    return NoProgress::instance();
}

} // namespace

FileItem::FileItem(const QString& text)
    : m_path(text)
{ }

FileItem::FileItem(const ItemPath& path)
    : m_path(path)
{ }

FileItem::FileItem(const ItemPath& path, std::shared_ptr<TempFile> temp)
    : m_temp(std::move(temp))
    , m_path(path)
{
    // Checks the member, as the parameter has already been moved from.
    Preconditions::checkNotNull(m_temp);
}

QVariantHash FileItem::runOperation(const QString& kind, const QVariantHash& arguments) const
{
    if (!m_temp)
        return FileResolver::instance().runOperation(m_path, kind, arguments, noProgress());
    if (kind != OperationSignature::OPEN_OUTPUT.name() || !arguments.isEmpty())
        throw UncheckedFailure(s_resolvedOnlyOutputLeadIn + kind + s_close);
    QVariantHash results;
    // Converted to a shared pointer because a QVariant needs a copyable value, which a unique
    // pointer is not.
    results.insert(OperationSignature::OUTPUT_KEY,
                   QVariant::fromValue(std::shared_ptr<QIODevice>(m_temp->openOutput())));
    return results;
}

QVariantHash FileItem::runOperation(const QString& kind, const QVariantList& keyValues) const
{
    if (keyValues.size() % 2 != 0)
        throw UncheckedFailure(s_oddList);
    QVariantHash arguments;
    // An empty list gives no arguments, and for a repeated key the last value wins.
    for (qsizetype i = 0; i < keyValues.size(); i += 2) {
        const QVariant& key = keyValues[i];
        // The number in the message counts pairs from 0: in "a", 1, 7, 2 the key 7 sits at index 2
        // and is reported as "Key 1 int".
        if (key.typeId() != QMetaType::QString)
            throw Checks::badObject(s_badKey + QString::number(i / 2) + u' '
                                    + QLatin1String(key.typeName()));
        arguments.insert(key.toString(), keyValues[i + 1]);
    }
    return runOperation(kind, arguments);
}

std::shared_ptr<FileEntry> FileItem::entry() const
{
    return entry(noProgress());
}

std::shared_ptr<FileEntry> FileItem::entry(ProgressMonitor& monitor) const
{
    if (!m_temp)
        return FileResolver::instance().stat(m_path, monitor);
    // Built anew on each call, so time and length are those of the temporary file at that moment.
    auto entry = std::make_shared<FileEntry>(m_temp->lastModified(), false, true, m_temp->length());
    entry->setPath(m_path);
    return entry;
}

QList<OperationSignature> FileItem::operations() const
{
    if (m_temp)
        return {OperationSignature::OPEN_OUTPUT};
    return FileResolver::instance().operations(m_path, noProgress());
}

std::shared_ptr<FileEntry> FileItem::cachedEntry() const
{
    // Null says only that nothing is cached, not that the item is missing; a resolved item gives
    // null every time.
    return m_temp ? nullptr : FileResolver::instance().cachedEntry(m_path);
}

std::shared_ptr<StreamEntry> FileItem::cachedContent() const
{
    return m_temp ? nullptr : FileResolver::instance().cachedContent(m_path);
}

std::shared_ptr<FolderContents> FileItem::cachedListing() const
{
    if (m_temp)
        throw Checks::unsupported();
    return FileResolver::instance().cachedListing(m_path);
}

std::shared_ptr<StreamEntry> FileItem::content() const
{
    return content(noProgress());
}

std::shared_ptr<StreamEntry> FileItem::content(ProgressMonitor& monitor) const
{
    if (m_temp)
        return std::make_shared<LinkEntry>(m_temp->lastModified(), m_temp);
    return FileResolver::instance().content(m_path, monitor);
}

std::shared_ptr<FolderContents> FileItem::listing() const
{
    return listing(noProgress());
}

std::shared_ptr<FolderContents> FileItem::listing(ProgressMonitor& monitor) const
{
    if (m_temp)
        throw Checks::unsupported();
    return FileResolver::instance().listing(m_path, monitor);
}

std::optional<FileItem> FileItem::parent() const
{
    // The parent is an ordinary item even when this one is resolved, so its questions go to the
    // resolver.
    if (auto parent = m_path.parent())
        return FileItem(*parent);
    return std::nullopt;
}

bool FileItem::supportsOperation(const QString& name) const
{
    // For an unresolved item this asks the resolver on each call, so it can cost as much as
    // operations() itself.
    for (const OperationSignature& signature : operations()) {
        if (signature.name() == name)
            return true;
    }
    return false;
}

QString FileItem::toString() const
{
    return s_prefix + m_path.text();
}

size_t qHash(const FileItem& item, size_t seed)
{
    // Has to rest on the path alone, as equality does: a resolved and an ordinary item of the same
    // path are one key in a hash.
    return qHash(item.path(), seed);
}

} // namespace Kelvane::Core
