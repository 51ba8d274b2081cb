#pragma once

#include <core/settings/settings_export.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace Kelvane::Core {
class FileEntry;
class FileItem;
} // namespace Kelvane::Core

namespace Kelvane::Settings {

/// The list of inputs of a comparison described by their names: parts, each a name or a
/// name ending (a leading "*") that covers a number of consecutive inputs. A file
/// association rule holds one; its text is what the user writes and what the association
/// file keeps.
///
/// Text form: parts joined by ","; a part is `name`, `name{n}` (exactly n inputs) or
/// `name{m..n}` (m to n inputs, n may be "*" for no limit). The canonical text writes both
/// counts unless they are 1 and 1, e.g. `*.txt{2..2},*.png`. In a name, a backslash stands before
/// ",", "{", "}" and a backslash (`a\,b` names the file `a,b`), so that every file name can
/// be named. A folder's input text is its name followed by "/". Parsing never fails: a text
/// that is not a pattern gives the fallback pattern "?", which matches only an input named "?".
///
/// Immutable; any thread.
class KELVANE_CORE_SETTINGS_EXPORT InputPattern
{
public:
    /// The count that stands for no limit.
    static constexpr int NO_LIMIT = 2147483647;
    /// What joins the parts of a pattern.
    static constexpr QChar PART_SEPARATOR = u',';
    /// What a folder's input text ends with.
    static const QString FOLDER_MARKER;
    /// The name of the fallback pattern.
    static const QString FALLBACK_NAME;

    /// A pattern of one part: the name, covering `minimum` to `maximum` inputs.
    explicit InputPattern(const QString& name, int minimum = 1, int maximum = 1);

    /// The pattern of a text; the fallback pattern for a text that is not one.
    static InputPattern parseSettingText(const QString& text);
    /// The pattern text suggested for the inputs: extensions become endings, equal
    /// neighbours a run (`*.txt{3},*.png`).
    static QString formatSettingText(const QList<std::shared_ptr<Core::FileEntry>>& entries);
    /// The input texts: each input's last name, with FOLDER_MARKER after a folder's.
    static QStringList inputTexts(const QList<std::shared_ptr<Core::FileEntry>>& entries);
    static QStringList inputTexts(const QList<Core::FileItem>& items);

    /// Whether the pattern accepts the inputs. An entry without a path has an empty text.
    bool matches(const QList<std::shared_ptr<Core::FileEntry>>& entries) const;
    /// Whether the pattern accepts the input texts. Every part takes as many inputs as it
    /// may (up to its maximum), and each must pass the part's test: no backtracking. A part
    /// with an empty name matches no input; "*" matches any.
    bool matchesTexts(const QStringList& texts) const;

    /// Fewer parts first, then a shorter total length of the names, then the canonical
    /// texts by code unit. Zero exactly when the canonical texts are equal.
    int compareTo(const InputPattern& other) const;

    /// The names of the parts, escapes resolved.
    const QStringList& names() const { return m_names; }
    const QList<int>& minimum() const { return m_minimum; }
    const QList<int>& maximum() const { return m_maximum; }
    /// The canonical text.
    const QString& text() const { return m_text; }
    QString toString() const { return m_text; }

    friend bool operator==(const InputPattern& left, const InputPattern& right)
    {
        return left.m_text == right.m_text;
    }
    friend bool operator!=(const InputPattern& left, const InputPattern& right)
    {
        return !(left == right);
    }
    friend bool operator<(const InputPattern& left, const InputPattern& right)
    {
        return left.compareTo(right) < 0;
    }

private:
    InputPattern(QStringList names, QList<int> minimum, QList<int> maximum);
    static QString canonicalText(const QStringList& names, const QList<int>& minimum,
                                 const QList<int>& maximum);

    QStringList m_names;
    QList<int> m_minimum;
    QList<int> m_maximum;
    QString m_text;
};

/// A file association rule: the pattern over the inputs that chooses a differ.
using AssociationRule = InputPattern;

} // namespace Kelvane::Settings
