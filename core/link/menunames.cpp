/*
 * Finds menu nodes and command names by text and lists the leaf paths of a menu tree. Comparisons
 * go through normalised, so matches, findName and resolve agree on what counts as one name. Menu
 * and vocabulary text is UTF-16 in standard strings; toQString and toU16 copy it to and from Qt's
 * type.
 */
#include "menunames.h"

#include "linkexception.h"

#include <core/link/protocol/menuvocabulary.h>

#include <QRegularExpression>

namespace Kelvane::Link {

namespace {

QString normalised(const QString& name)
{
    // Built once, on the first call. A name made up only of these characters becomes empty, so
    // "--" matches "".
    static const QRegularExpression ignored(QStringLiteral("[\\s_-]+"));
    QString text = name;
    return text.remove(ignored).toUpper();
}

void collectLeaves(const MenuModel& node, bool markDisabled, QStringList& paths)
{
    if (!node.hasChildren()) {
        QString path = MenuNames::toQString(node.path());
        // The prefix goes before the whole path, so resolve would compare it as part of the first
        // segment.
        if (markDisabled && !node.isEnabled())
            path.prepend(MenuNames::DISABLED_PREFIX);
        paths.append(path);
        return;
    }
    for (const MenuModel* child : node.children())
        collectLeaves(*child, markDisabled, paths);
}

} // namespace

const QString MenuNames::DISABLED_PREFIX = QStringLiteral("(disabled) ");

bool MenuNames::matches(const QString& left, const QString& right)
{
    return normalised(left) == normalised(right);
}

std::optional<QString> MenuNames::findName(const QString& name, const QStringList& names)
{
    const QString wanted = normalised(name);
    for (const QString& candidate : names) {
        if (normalised(candidate) == wanted)
            return candidate;
    }
    return std::nullopt;
}

QStringList MenuNames::usageCommandNames()
{
    QStringList names;
    for (std::size_t i = 0; i < MenuVocabulary::USAGE_COMMAND_COUNT; ++i)
        names.append(toQString(MenuVocabulary::COMMAND_NAMES[i]));
    return names;
}

QStringList MenuNames::commandNames()
{
    QStringList names;
    for (const std::u16string_view name : MenuVocabulary::COMMAND_NAMES)
        names.append(toQString(name));
    return names;
}

const MenuModel& MenuNames::resolve(const MenuModel& root, const QString& path)
{
    const QChar separator(MenuVocabulary::SEPARATOR.front());
    // Without a separator cut is -1: left(-1) then gives the whole path, and the loop below is
    // skipped.
    qsizetype cut = path.indexOf(separator);
    if (!matches(path.left(cut), toQString(root.text())))
        throw UnknownCommandException(path);
    const MenuModel* node = &root;
    while (cut >= 0) {
        const qsizetype next = path.indexOf(separator, cut + 1);
        // In a path of segments "ab", "cd" and "ef", cut is 2 and next is 5, so mid(3, 2) gives
        // "cd". For the last segment next is -1 and mid takes the rest.
        const QString head = path.mid(cut + 1, next < 0 ? -1 : next - cut - 1);
        const MenuModel* found = nullptr;
        // There is no backtracking: of two siblings with matching texts, the later one cannot be
        // reached.
        for (const MenuModel* child : node->children()) {
            if (matches(head, toQString(child->text()))) {
                found = child;
                break;
            }
        }
        if (!found)
            throw UnknownCommandException(path);
        node = found;
        cut = next;
    }
    return *node;
}

QStringList MenuNames::leafPaths(const MenuModel& node, bool markDisabled)
{
    QStringList paths;
    collectLeaves(node, markDisabled, paths);
    return paths;
}

QString MenuNames::toQString(std::u16string_view text)
{
    // The size is passed because a view need not end in a null.
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

std::u16string MenuNames::toU16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

} // namespace Kelvane::Link
