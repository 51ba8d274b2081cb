/*
 * Pairs a parsed path with a newly made temporary file, so that setting the item's time changes
 * that file and nothing else.
 */
#include "resolvedfileitem.h"

#include "fileresolver.h"
#include "tempfile.h"
#include "tempfolder.h"

namespace Kelvane::Core {

namespace {
const QLatin1String s_defaultText("resolved|item");
} // namespace

ResolvedFileItem::ResolvedFileItem()
    : ResolvedFileItem(QString(s_defaultText))
{ }

ResolvedFileItem::ResolvedFileItem(const QString& text)
    : FileItem(ItemPath(text), FileResolver::instance().tempFolder().newTempFile())
{ }

void ResolvedFileItem::setTime(qint64 time)
{
    m_temp->setLastModified(time);
}

} // namespace Kelvane::Core
