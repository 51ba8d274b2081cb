/*
 * Holds the texts that the find/replace dialog shows and a small keyed table from which the find
 * actions take theirs. The dialog's texts are plain constants, reached directly by name. The
 * actions' texts go through bundle(), which hands out one shared MessageBundle, and value() then
 * looks up a full key in it.
 */
#include "findreplacemessages.h"

#include <core/ui/uiconstants.h>

namespace Kelvane::Ui {

MessageBundle::MessageBundle(QHash<QString, QString> texts)
    : m_texts(std::move(texts))
{ }

// A missing key gives no value, which a caller can tell apart from a key whose text is empty. The
// lookup is exact, so the key must carry its prefix.
std::optional<QString> MessageBundle::value(const QString& key) const
{
    const auto found = m_texts.constFind(key);
    if (found == m_texts.constEnd())
        return std::nullopt;
    return *found;
}

const QString FindReplaceMessages::TITLE = QStringLiteral("Find/Replace");
// An ampersand marks the letter that works as the mnemonic. The letters spelled out in this list
// are all different (F, E, O, B and so on), so a changed or added label needs a letter that is
// still free.
const QString FindReplaceMessages::FIND_LABEL = QStringLiteral("&Find:");
const QString FindReplaceMessages::REPLACE_LABEL = QStringLiteral("R&eplace with:");
const QString FindReplaceMessages::DIRECTION_GROUP = QStringLiteral("Direction");
const QString FindReplaceMessages::FORWARD = QStringLiteral("F&orward");
const QString FindReplaceMessages::BACKWARD = QStringLiteral("&Backward");
const QString FindReplaceMessages::SCOPE_GROUP = QStringLiteral("Scope");
const QString FindReplaceMessages::ALL_TEXT = QStringLiteral("A&ll");
const QString FindReplaceMessages::SELECTED_LINES = QStringLiteral("Selec&ted lines");
const QString FindReplaceMessages::OPTIONS_GROUP = QStringLiteral("Options");
const QString FindReplaceMessages::CASE_SENSITIVE = QStringLiteral("&Case sensitive");
const QString FindReplaceMessages::WRAP_SEARCH = QStringLiteral("Wra&p search");
const QString FindReplaceMessages::WHOLE_WORD = QStringLiteral("&Whole word");
const QString FindReplaceMessages::INCREMENTAL = QStringLiteral("&Incremental");
const QString FindReplaceMessages::REGULAR_EXPRESSION = QStringLiteral("Regular e&xpressions");
const QString FindReplaceMessages::FIND_BUTTON = QStringLiteral("Fi&nd");
const QString FindReplaceMessages::REPLACE_FIND_BUTTON = QStringLiteral("Replace/Fin&d");
const QString FindReplaceMessages::REPLACE_BUTTON = QStringLiteral("&Replace");
const QString FindReplaceMessages::REPLACE_ALL_BUTTON = QStringLiteral("Replace &All");
const QString FindReplaceMessages::CLOSE_BUTTON = UiConstants::CLOSE_TEXT;
const QString FindReplaceMessages::WRAPPED = QStringLiteral("Wrapped search");
const QString FindReplaceMessages::NOT_FOUND = QStringLiteral("String not found");
const QString FindReplaceMessages::ONE_REPLACEMENT = QStringLiteral("1 match replaced");
// Used from two replacements up, with the count put in for %1: 3 gives "3 matches replaced". A
// single one takes the text above, which has no placeholder.
const QString FindReplaceMessages::REPLACEMENTS = QStringLiteral("%1 matches replaced");
const QString FindReplaceMessages::NOT_EDITABLE = UiConstants::NOT_EDITABLE_TEXT;
const QString FindReplaceMessages::ACTION_PREFIX = QStringLiteral("Editor.FindReplace.");

const MessageBundle& FindReplaceMessages::bundle()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The keys repeat ACTION_PREFIX literally; changing the prefix means changing them too.
    static const MessageBundle s_bundle({
        {QStringLiteral("Editor.FindReplace.label"), QStringLiteral("&Find/Replace...")},
        {QStringLiteral("Editor.FindReplace.tooltip"), QStringLiteral("Find/Replace")},
        {QStringLiteral("Editor.FindReplace.image"), QStringLiteral("images/find.svg")},
        {QStringLiteral("Editor.FindReplace.description"),
         QStringLiteral("Finds and replaces text in the focused pane, list or tree")},
    });
    return s_bundle;
}

} // namespace Kelvane::Ui
