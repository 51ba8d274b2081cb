#pragma once

#include <core/ui/ui_export.h>

#include <QHash>
#include <QString>

#include <optional>

namespace Kelvane::Ui {

/// A table of texts by key, standing for a message bundle: actions read their label, tool
/// tip, image and description from it.
class KELVANE_CORE_UI_EXPORT MessageBundle
{
public:
    explicit MessageBundle(QHash<QString, QString> texts);
    /// The text of the key, none when the table lacks it.
    std::optional<QString> value(const QString& key) const;

private:
    QHash<QString, QString> m_texts;
};

/// The texts of the find/replace dialog and of the find actions.
class KELVANE_CORE_UI_EXPORT FindReplaceMessages
{
public:
    FindReplaceMessages() = delete;

    static const QString TITLE;
    static const QString FIND_LABEL;
    static const QString REPLACE_LABEL;
    static const QString DIRECTION_GROUP;
    static const QString FORWARD;
    static const QString BACKWARD;
    static const QString SCOPE_GROUP;
    static const QString ALL_TEXT;
    static const QString SELECTED_LINES;
    static const QString OPTIONS_GROUP;
    static const QString CASE_SENSITIVE;
    static const QString WRAP_SEARCH;
    static const QString WHOLE_WORD;
    static const QString INCREMENTAL;
    static const QString REGULAR_EXPRESSION;
    static const QString FIND_BUTTON;
    static const QString REPLACE_FIND_BUTTON;
    static const QString REPLACE_BUTTON;
    static const QString REPLACE_ALL_BUTTON;
    static const QString CLOSE_BUTTON;
    static const QString WRAPPED;
    static const QString NOT_FOUND;
    static const QString ONE_REPLACEMENT;
    /// With one argument, the number of replacements.
    static const QString REPLACEMENTS;
    static const QString NOT_EDITABLE;

    /// The key prefix of the find actions in the bundle.
    static const QString ACTION_PREFIX;
    /// The bundle of the find actions.
    static const MessageBundle& bundle();
};

} // namespace Kelvane::Ui
