#include "languagemenu.h"

#include <core/services/failures/failures.h>

#include <QLocale>

#include <stdexcept>

namespace Kelvane::TextView {

const QString LanguageMenu::OTHER_KEY = QStringLiteral("#");
const QString LanguageMenu::EMPTY_NAME_MESSAGE = QStringLiteral("A language needs a name");

bool LanguageMenu::KeyOrder::operator()(const QString& left, const QString& right) const
{
    const bool leftOther = left == OTHER_KEY;
    const bool rightOther = right == OTHER_KEY;
    if (leftOther || rightOther)
        return !leftOther && rightOther;
    return left < right;
}

QString LanguageMenu::keyOf(const QString& name)
{
    if (name.isEmpty())
        throw Core::IllegalArgument(EMPTY_NAME_MESSAGE);
    // A name of the user's may start with a mark such as '_': such names get a group of
    // their own rather than one per mark.
    const QChar first = name.at(0);
    if (!first.isLetterOrNumber())
        return OTHER_KEY;
    return QLocale().toUpper(QString(first));
}

void LanguageMenu::add(const QString& name)
{
    const QString key = keyOf(name);
    // A name the menu could not show is refused here, so that it cannot spoil the others.
    try {
        Link::MenuModel::create(name.toStdU16String());
    } catch (const std::invalid_argument&) {
        throw Core::IllegalArgument(
            QStringLiteral("The language '%1' cannot be shown in a menu").arg(name));
    }
    if (!m_groups[key].insert(name).second)
        throw Core::IllegalArgument(
            QStringLiteral("The language '%1' is in the menu already").arg(name));
}

std::vector<std::unique_ptr<Link::MenuModel>> LanguageMenu::items() const
{
    std::vector<std::unique_ptr<Link::MenuModel>> items;
    for (const auto& [key, names] : m_groups) {
        // The names that start with a mark are shown under their key even alone: the key is
        // where the user looks for them, and no mark stands for the group on its own.
        if (names.size() == 1 && key != OTHER_KEY) {
            items.push_back(Link::MenuModel::create(names.begin()->toStdU16String()));
            continue;
        }
        auto submenu = Link::MenuModel::create(key.toStdU16String());
        for (const QString& name : names)
            submenu->addChild(name.toStdU16String());
        items.push_back(std::move(submenu));
    }
    return items;
}

QString LanguageMenu::chosenName(const Link::MenuModel& item)
{
    return QString::fromStdU16String(item.text());
}

} // namespace Kelvane::TextView
