#include "shownpaths.h"

#include "itempath.h"
#include "localfiles.h"

namespace Kelvane::Core {

namespace {

// What a control character shows as: a line end and a tab as arrows that every common
// font draws, anything else as the replacement character.
constexpr char16_t s_shownLineEnd = u'\u21B5';
constexpr char16_t s_shownTab = u'\u2192';
constexpr char16_t s_shownOther = u'\uFFFD';
constexpr char16_t s_deleteChar = u'\u007f';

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
    while (at < text.size() && text[at].unicode() >= 0x20 && text[at].unicode() != s_deleteChar)
        ++at;
    if (at == text.size())
        return text;
    QString out = text;
    for (; at < out.size(); ++at) {
        const char16_t c = out[at].unicode();
        if (c == u'\n' || c == u'\r')
            out[at] = QChar(s_shownLineEnd);
        else if (c == u'\t')
            out[at] = QChar(s_shownTab);
        else if (c < 0x20 || c == s_deleteChar)
            out[at] = QChar(s_shownOther);
    }
    return out;
}

} // namespace Kelvane::Core
