#pragma once

#include <core/ui/ui_export.h>

#include <QString>

#include <optional>
#include <stdexcept>

namespace Kelvane::Ui {

/// A range of a find target: an offset and a length. For a text the offsets count UTF-16
/// code units; for a list or a tree, rows.
struct FindRange
{
    int offset = 0;
    int length = 0;

    int end() const { return offset + length; }
    bool operator==(const FindRange& other) const = default;
};

/// A malformed find pattern or replacement; what() is the description the dialog shows.
class KELVANE_CORE_UI_EXPORT FindPatternError : public std::runtime_error
{
public:
    explicit FindPatternError(const QString& description);
    QString description() const { return QString::fromUtf8(what()); }
};

/// The target no longer fits the request (the selection is not the last match, the text
/// cannot be changed); the dialog shows its message as an error.
class KELVANE_CORE_UI_EXPORT FindStateError : public std::logic_error
{
public:
    explicit FindStateError(const QString& description);
};

/// What the find/replace dialog searches and changes: a text pane, a list or a tree. The
/// optional capabilities below are separate interfaces, tested for at run time. UI thread
/// only.
class KELVANE_CORE_UI_EXPORT FindTarget
{
public:
    virtual ~FindTarget();

    /// Whether a search is possible at all.
    virtual bool canFind() const = 0;
    /// Searches from the offset (-1: from the start forward, from the end backward); selects
    /// and reveals the match; its offset, or -1. Throws FindPatternError.
    virtual int findFrom(int offset, const QString& text, bool forward, bool caseSensitive,
                         bool wholeWord)
        = 0;
    virtual FindRange selectionRange() const = 0;
    /// The selection as text; empty when nothing is selected.
    virtual QString selectedText() const = 0;
    virtual bool isEditable() const = 0;
    /// Replaces the selection; throws FindStateError when it cannot.
    virtual void replaceSelected(const QString& text) = 0;
};

/// The scope capability: a region that confines searching, and a find mode bracketing the
/// time the target is bound to the dialog.
class KELVANE_CORE_UI_EXPORT FindTargetScope
{
public:
    virtual ~FindTargetScope();
    virtual void startFindMode() = 0;
    virtual void endFindMode() = 0;
    /// The region searches stay in; none for the whole text.
    virtual std::optional<FindRange> scope() const = 0;
    virtual void setScope(std::optional<FindRange> scope) = 0;
    /// The selection widened to whole lines.
    virtual FindRange lineSelectionRange() const = 0;
    virtual void selectRange(int offset, int length) = 0;
    /// Brackets a replace-all run.
    virtual void setReplaceAllMode(bool on) = 0;
};

/// The edit-check capability.
class KELVANE_CORE_UI_EXPORT FindTargetEditCheck
{
public:
    virtual ~FindTargetEditCheck();
    /// Asks the target to make itself writable; false when it cannot.
    virtual bool prepareForEdit() = 0;
};

/// The regular-expression capability: searching with a pattern, and replacing with group
/// references ($0 to $9; \$ and \\ stand for themselves).
class KELVANE_CORE_UI_EXPORT FindTargetRegex
{
public:
    virtual ~FindTargetRegex();
    virtual int findFrom(int offset, const QString& text, bool forward, bool caseSensitive,
                         bool wholeWord, bool regularExpression)
        = 0;
    virtual void replaceSelected(const QString& text, bool regularExpression) = 0;
};

/// Replacing every match of the scope in one left-to-right scan, applied as one edit (one
/// undo step): an empty match is followed by a non-empty one at the same place, else the
/// scan moves one code point on. Returns the number of replacements. Throws
/// FindPatternError before anything changes when the pattern or the replacement is
/// malformed, FindStateError when the target cannot be changed.
class KELVANE_CORE_UI_EXPORT FindTargetReplaceAll
{
public:
    virtual ~FindTargetReplaceAll();
    virtual int replaceAll(const QString& findText, const QString& replaceText, bool caseSensitive,
                           bool wholeWord, bool regularExpression)
        = 0;
};

} // namespace Kelvane::Ui
