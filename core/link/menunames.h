#pragma once

#include <core/link/link_export.h>
#include <core/link/protocol/menumodel.h>

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace Kelvane::Link {

/// How the main program looks up menu entries and command names by text: two names match
/// when they are equal after removing every run of blanks, underscores and dashes and
/// upper-casing, so "just-query", "JustQuery" and "Just Query" name one command.
class KELVANE_LINK_EXPORT MenuNames
{
public:
    MenuNames() = delete;

    /// Marks the path of a disabled leaf in leafPaths.
    static const QString DISABLED_PREFIX;

    static bool matches(const QString& left, const QString& right);
    /// The first of `names` that matches `name`, or none.
    static std::optional<QString> findName(const QString& name, const QStringList& names);
    /// The first USAGE_COMMAND_COUNT command names, in their order.
    static QStringList usageCommandNames();
    /// Every command name, in its order.
    static QStringList commandNames();

    /// The node that a text path names, starting at `root` (its first segment must match
    /// the root's text; each further segment the first matching child). Throws
    /// UnknownCommandException quoting the whole path when it names nothing.
    static const MenuModel& resolve(const MenuModel& root, const QString& path);
    /// The text paths of the nodes without children at and below `node`, in pre-order;
    /// with `markDisabled` a disabled leaf's path gets DISABLED_PREFIX.
    static QStringList leafPaths(const MenuModel& node, bool markDisabled);

    static QString toQString(std::u16string_view text);
    static std::u16string toU16(const QString& text);
};

} // namespace Kelvane::Link
