/*
 * Turns items into drag data and back, as item path texts joined by line breaks under a private
 * format, and picks out the items that may also travel as plain files.
 */
#include "itemtransfer.h"

#include <core/services/vfs/itempath.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/actions/dragsupport.h>

#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include <stdexcept>

namespace Kelvane::Choice {

const QString ItemTransfer::MIME_TYPE = QStringLiteral("application/x-kelvane-item-paths");

std::unique_ptr<QMimeData> ItemTransfer::itemData(const QList<Core::FileItem>& items,
                                                  bool withLocalFiles)
{
    QStringList texts;
    QStringList localPaths;
    for (const Core::FileItem& item : items) {
        texts.append(item.path().text());
        const QString local = localPath(item);
        if (!local.isNull())
            localPaths.append(local);
    }
    // Without local files an empty object is made, so the private format below has something to be
    // added to in both cases.
    std::unique_ptr<QMimeData> data = withLocalFiles && !localPaths.isEmpty()
        ? Ui::DragSupport::fileData(localPaths)
        : std::make_unique<QMimeData>();
    data->setData(MIME_TYPE, texts.join(u'\n').toUtf8());
    return data;
}

QList<Core::FileItem> ItemTransfer::items(const QMimeData& data)
{
    QList<Core::FileItem> result;
    if (!data.hasFormat(MIME_TYPE))
        return result;
    // Splitting an empty text yields one empty line, which the loop skips, so no items come out.
    const QStringList lines = QString::fromUtf8(data.data(MIME_TYPE)).split(u'\n');
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        // The catch is inside the loop: a bad line costs only itself, and the lines after it are
        // still read.
        try {
            result.append(Core::FileItem(Core::ItemPath(line)));
        } catch (const std::invalid_argument&) {
            // Not one of ours: another program's data under our format name.
        }
    }
    return result;
}

QString ItemTransfer::localPath(const Core::FileItem& item)
{
    const Core::ItemPath& path = item.path();
    // Only segment 0 is returned below, which is the whole path just for a top-level item; one
    // nested in an archive would otherwise pass for the archive itself.
    if (!path.isTopLevel() || path.typeAt(0) != Tree::LocalFileSystemType::ID)
        return QString();
    const QString local = path.segmentAt(0);
    return local.startsWith(u'/') ? local : QString();
}

} // namespace Kelvane::Choice
