#include "shownpaths.h"

#include "itempath.h"
#include "localfiles.h"

namespace Kelvane::Core {

namespace {

constexpr char16_t s_firstPicture = u'\u2400'; // the picture of NUL; the others follow
constexpr char16_t s_deletePicture = u'\u2421';
constexpr char16_t s_delete = u'\u007f';

bool isLocal(const ItemPath& path)
{
    return path.typeAt(0) == ShownPaths::LOCAL_ID;
}

// A segment of the local text form as the disk names it.
QString diskText(const QString& segment)
{
    return QString::fromUtf8(LocalFiles::encodeName(segment));
}

// The text after the last "/": the local disk knows no other separator.
QString lastLocalName(const QString& segment)
{
    return segment.mid(segment.lastIndexOf(u'/') + 1);
}

QString shownInner(const ItemPath& path)
{
    QString out = isLocal(path) ? diskText(path.segmentAt(0)) : path.segmentAt(0);
    for (int i = 1; i < path.segmentCount(); ++i) {
        out += ItemPath::SEPARATOR;
        // A container type that the name before does not imply stays, as the path reads.
        const QString implied = ItemPath::extension(path.nameAt(i - 1));
        if (path.typeAt(i) != implied)
            out += u'<' + path.typeAt(i) + u'>';
        out += path.segmentAt(i);
    }
    return out;
}

} // namespace

const QString ShownPaths::LOCAL_ID = QStringLiteral("local");

QString ShownPaths::name(const ItemPath& path)
{
    if (path.isTopLevel() && isLocal(path))
        return oneLine(lastLocalName(diskText(path.segmentAt(0))));
    return oneLine(path.name());
}

QString ShownPaths::entryName(const ItemPath& folder, const QString& name)
{
    if (folder.isTopLevel() && isLocal(folder))
        return oneLine(lastLocalName(diskText(name)));
    return oneLine(ItemPath::lastName(name));
}

QString ShownPaths::innerPath(const ItemPath& path)
{
    return oneLine(shownInner(path));
}

QString ShownPaths::path(const ItemPath& path)
{
    if (isLocal(path))
        return innerPath(path);
    return oneLine(path.typeAt(0) + ItemPath::SEPARATOR + shownInner(path));
}

QString ShownPaths::oneLine(const QString& text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at].unicode() >= 0x20 && text[at].unicode() != s_delete)
        ++at;
    if (at == text.size())
        return text;
    QString out = text;
    for (; at < out.size(); ++at) {
        const char16_t c = out[at].unicode();
        if (c < 0x20)
            out[at] = QChar(static_cast<char16_t>(s_firstPicture + c));
        else if (c == s_delete)
            out[at] = QChar(s_deletePicture);
    }
    return out;
}

} // namespace Kelvane::Core
