#pragma once

#include <differs/text/view/textview_export.h>

#include <core/link/protocol/menumodel.h>

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Kelvane::TextView {

/// The languages of a chooser's menu, grouped by initial: a name's key is its first
/// character in upper case; names that start with neither a letter nor a digit share the
/// key OTHER_KEY, which comes after all others. A key of one name gives a plain entry, a key
/// of several a submenu titled by the key with the names in text order; OTHER_KEY always
/// gives a submenu. Keys are in text order.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT LanguageMenu
{
public:
    static const QString OTHER_KEY;
    static const QString EMPTY_NAME_MESSAGE;

    /// Orders keys as text, OTHER_KEY last.
    struct KeyOrder
    {
        bool operator()(const QString& left, const QString& right) const;
    };
    using Groups = std::map<QString, std::set<QString>, KeyOrder>;

    /// The group of a name (see the class comment); the empty name is an IllegalArgument.
    static QString keyOf(const QString& name);

    /// Adds the name to its group. The empty name, a name already added and a name no menu
    /// entry can show (one with a comma, or starting with '*') are an IllegalArgument.
    void add(const QString& name);
    /// The entries, in key order: plain entries and submenus.
    std::vector<std::unique_ptr<Link::MenuModel>> items() const;
    /// The language name of a chosen entry of items().
    static QString chosenName(const Link::MenuModel& item);

    const Groups& groups() const { return m_groups; }

private:
    Groups m_groups;
};

} // namespace Kelvane::TextView
