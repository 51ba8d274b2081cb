#pragma once

#include "findtarget.h"

#include <core/ui/ui_export.h>

#include <QString>

#include <optional>

namespace Kelvane::Ui {

/// The options of one search or replacement, as the dialog's controls give them.
struct FindOptions
{
    bool forward = true;
    bool caseSensitive = false;
    bool wrap = true;
    bool wholeWord = false;
    /// Incremental search (never together with a regular expression).
    bool incremental = false;
    bool regex = false;
};

/// What a search or replacement did, for the dialog to show.
struct FindOutcome
{
    /// Found, replaced, or (Replace All) the replacements made.
    bool done = false;
    /// The status line's new text; none leaves it as it is.
    std::optional<QString> status;
    /// The status is a failure: a malformed pattern or a target that cannot do it.
    bool error = false;
    /// Nothing was found before wrapping round.
    bool beep = false;
    /// The number of replacements of Replace All; -1 for anything else or after a failure.
    int count = -1;

    static FindOutcome failure(const QString& message);
};

/// The search and replace engine behind the find/replace dialog: it binds a FindTarget,
/// keeps the scope and the incremental search's base, computes where each search starts,
/// wraps, and replaces one match or all of them. Every replacement is checked first (the
/// target accepts an edit and is editable) and only then committed. A failure of the target
/// — a malformed pattern, a selection that is no longer the match, a text that cannot be
/// changed — comes back as an error outcome, never as an exception. Holds no widget. UI
/// thread only.
class KELVANE_CORE_UI_EXPORT FindReplaceModel
{
public:
    /// Binds the target (null: none), ending the previous one's find mode and starting the
    /// new one's; `editable` is the owner's answer whether it may be changed. True when the
    /// target changed and has a scope: the scope is all of the text again.
    bool bind(FindTarget* target, bool editable);
    /// Forgets the target (it is being destroyed) without touching it.
    void forget();
    /// Searches all of the text again and forgets the earlier scope.
    void clearScope();

    FindTarget* target() const { return m_target; }
    /// The target searches regular expressions.
    bool hasRegex() const { return m_targetHasRegex; }
    /// The owner allows changes and the target takes them.
    bool isEditable() const;
    /// The next search is the first one since the binding: it starts at the selection's
    /// start, not after it.
    bool isInitialFind() const { return m_initialFind; }
    void setInitialFind(bool initial) { m_initialFind = initial; }

    /// Takes the selection as the base of incremental searching (when `incremental`), else
    /// the start of the text.
    void initIncrementalBase(bool incremental);
    /// Confines searching to the lines selected, or to all of the text again, keeping the
    /// earlier scope to come back to.
    void useSelectedLines(bool on, const FindOptions& options);

    /// One search of the text with wrapping; nothing for an empty text.
    FindOutcome search(const QString& text, const FindOptions& options, bool beep);
    /// What typing does in incremental mode once the find field is empty: the selection
    /// goes back to the base.
    FindOutcome returnToBase(const FindOptions& options);
    /// Replaces the selection (the last match) by the text.
    FindOutcome replaceSelection(const QString& replacement, bool regex);
    /// Replaces every match of the text, in one scan where the target can, else one match
    /// at a time forward.
    FindOutcome replaceAll(const QString& find, const QString& replacement,
                           const FindOptions& options);

private:
    int findAndSelect(int offset, const QString& text, bool forward, const FindOptions& options);
    int startOf(const FindRange& range, bool forward);
    /// The check before an edit; a failure outcome when the target refuses.
    std::optional<FindOutcome> checkEdit();
    int replaceOneByOne(const QString& find, const QString& replacement,
                        const FindOptions& options);

    FindTarget* m_target = nullptr;
    bool m_editable = false;
    bool m_targetHasRegex = false;
    std::optional<FindRange> m_oldScope;
    FindRange m_incrementalBase;
    bool m_initialFind = false;
};

} // namespace Kelvane::Ui
