/*
 * Decides from the number, kind and name extension of the inputs whether the comparison takes
 * them; their contents are not read.
 */
#include "imageformats.h"

#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/itempath.h>

#include <QLocale>

namespace Kelvane::Image {

using namespace Qt::StringLiterals;

const QStringList ImageFormats::EXTENSIONS
    = {u"bmp"_s, u"gif"_s, u"ico"_s, u"jpeg"_s, u"jpg"_s, u"png"_s, u"tif"_s};

QString ImageFormats::extension(const QString& name)
{
    // The last dot counts: "a.tar.png" gives "png", and "a." gives empty text.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool ImageFormats::accepts(const Compare::FileEntries& entries)
{
    if (entries.size() != 1 && entries.size() != 2)
        return false;
    for (const auto& entry : entries) {
        // Null entries, folders and entries without a path end here, because the next test
        // dereferences both pointers.
        if (!entry || entry->isFolder() || !entry->path())
            return false;
        if (!EXTENSIONS.contains(QLocale().toLower(extension(entry->path()->name()))))
            return false;
    }
    return true;
}

} // namespace Kelvane::Image
