#pragma once

#include <core/compare/choice/choice_export.h>
#include <core/services/vfs/fileitem.h>

#include <QList>
#include <QString>

#include <memory>

class QMimeData;

namespace Kelvane::Choice {

/// The data of items dragged inside the program: their item path texts, one a line, under
/// a format of our own, so that a drop knows the exact items (also remote ones) and no
/// other program takes them for files. Local items may travel as files as well
/// (text/uri-list), for the file manager. UI thread only.
class KELVANE_COMPARE_CHOICE_EXPORT ItemTransfer
{
public:
    /// The format of dragged item path texts.
    static const QString MIME_TYPE;

    ItemTransfer() = delete;

    /// The data of the items under MIME_TYPE; with `withLocalFiles` the local ones also as a
    /// URI list and plain text (what the file manager takes).
    static std::unique_ptr<QMimeData> itemData(const QList<Core::FileItem>& items,
                                               bool withLocalFiles);
    /// The items of dropped data under MIME_TYPE, in order; a line that is not an item path
    /// is left out. Empty when the data has no such format.
    static QList<Core::FileItem> items(const QMimeData& data);
    /// The local path of a local item (the local file system's), else a null text.
    static QString localPath(const Core::FileItem& item);
};

} // namespace Kelvane::Choice
