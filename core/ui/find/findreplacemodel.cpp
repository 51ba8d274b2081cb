/*
 * Turns the dialog's requests into calls on the bound target and the results into FindOutcome
 * values. A search computes its start from the target's selection or the incremental base, lets
 * the target find and select, and may try once more from the far end. The selection is thus the
 * state shared between calls: replaceSelection() acts on whatever the last search left selected.
 * Abilities beyond plain searching (scope, regular expressions, one-scan replacing, edit check)
 * are discovered by casting the target, and each has a fallback when the cast fails.
 */
#include "findreplacemodel.h"

#include "findreplacemessages.h"

namespace Kelvane::Ui {

namespace {

/// Sets the target's replace-all mode for the time of one Replace All.
class ReplaceAllMode
{
public:
    explicit ReplaceAllMode(FindTargetScope* scope)
        : m_scope(scope)
    {
        if (m_scope)
            m_scope->setReplaceAllMode(true);
    }
    // Runs on an exception too, so a target that fails halfway through the loop still leaves
    // replace-all mode.
    ~ReplaceAllMode()
    {
        if (m_scope)
            m_scope->setReplaceAllMode(false);
    }
    ReplaceAllMode(const ReplaceAllMode&) = delete;
    ReplaceAllMode& operator=(const ReplaceAllMode&) = delete;

private:
    FindTargetScope* m_scope;
};

/// Runs the work; a failure of the target becomes an error outcome.
template<typename Work>
FindOutcome reported(Work work)
{
    // Only these two exception types become outcomes; another type passes through to the caller.
    try {
        return work();
    } catch (const FindPatternError& error) {
        return FindOutcome::failure(error.description());
    } catch (const FindStateError& error) {
        return FindOutcome::failure(QString::fromUtf8(error.what()));
    }
}

} // namespace

// The count keeps its default of -1, which tells a failed Replace All from one that replaced
// nothing (0).
FindOutcome FindOutcome::failure(const QString& message)
{
    FindOutcome outcome;
    outcome.status = message;
    outcome.error = true;
    return outcome;
}

bool FindReplaceModel::bind(FindTarget* target, bool editable)
{
    // These two are set even when the same target is bound again, so the next search counts as a
    // first one and a changed owner's answer takes effect.
    m_editable = editable;
    m_initialFind = true;
    if (target == m_target)
        return false;
    // The previous target is still called here, so it must be alive; one being destroyed has to go
    // through forget() first.
    if (auto* scope = dynamic_cast<FindTargetScope*>(m_target))
        scope->endFindMode();
    m_target = target;
    m_oldScope.reset();
    m_targetHasRegex = dynamic_cast<FindTargetRegex*>(target) != nullptr;
    auto* scope = dynamic_cast<FindTargetScope*>(target);
    if (!scope)
        return false;
    scope->startFindMode();
    return true;
}

void FindReplaceModel::forget()
{
    m_target = nullptr;
    m_oldScope.reset();
}

void FindReplaceModel::clearScope()
{
    if (auto* scope = dynamic_cast<FindTargetScope*>(m_target))
        scope->setScope(std::nullopt);
    m_oldScope.reset();
}

bool FindReplaceModel::isEditable() const
{
    return m_editable && m_target && m_target->isEditable();
}

void FindReplaceModel::initIncrementalBase(bool incremental)
{
    // Without a target, or outside incremental mode, the base is an empty range at offset 0.
    m_incrementalBase = m_target && incremental ? m_target->selectionRange() : FindRange {0, 0};
}

void FindReplaceModel::useSelectedLines(bool on, const FindOptions& options)
{
    // The base has to be taken before selectRange() below moves the selection.
    if (options.incremental)
        initIncrementalBase(true);
    auto* scopeTarget = dynamic_cast<FindTargetScope*>(m_target);
    if (!scopeTarget)
        return;
    if (!on) {
        // Remembered so that switching back to selected lines restores the same range, even if the
        // selection has changed in between.
        m_oldScope = scopeTarget->scope();
        scopeTarget->setScope(std::nullopt);
        return;
    }
    FindRange scope;
    if (m_oldScope) {
        scope = *m_oldScope;
        m_oldScope.reset();
    } else {
        scope = scopeTarget->lineSelectionRange();
    }
    // Collapses the selection to the edge where the search begins. For a scope of offset 40 and
    // length 20, that is 40 going forward and 60 going backward.
    scopeTarget->selectRange(options.forward ? scope.offset : scope.end(), 0);
    scopeTarget->setScope(scope);
}

int FindReplaceModel::findAndSelect(int offset, const QString& text, bool forward,
                                    const FindOptions& options)
{
    if (auto* regexTarget = dynamic_cast<FindTargetRegex*>(m_target))
        return regexTarget->findFrom(offset, text, forward, options.caseSensitive,
                                     options.wholeWord, options.regex);
    return m_target->findFrom(offset, text, forward, options.caseSensitive, options.wholeWord);
}

int FindReplaceModel::startOf(const FindRange& range, bool forward)
{
    // The first search starts at the selection's start going forward, at its end going
    // backward; every later one goes past the selection.
    int start = range.offset;
    // The comparison covers four cases. With a selection at 10 of length 3, the first search
    // starts at 10 forward and 13 backward; later ones start at 13 forward and 10 backward. The
    // call also clears the first-search flag, so it must run just once per search.
    if (forward != m_initialFind)
        start += range.length;
    m_initialFind = false;
    return start;
}

FindOutcome FindReplaceModel::search(const QString& text, const FindOptions& options, bool beep)
{
    if (!m_target || text.isEmpty())
        return {};
    return reported([&] {
        FindOutcome outcome;
        const bool forward = options.forward;
        const int start = startOf(
            options.incremental ? m_incrementalBase : m_target->selectionRange(), forward);
        // Going backward, the target gets start - 1. At start 0 nothing lies before, and passing
        // -1 would mean a search from the far end, so the index stays -1 and only wrapping can
        // find a match.
        int index = -1;
        if (forward)
            index = findAndSelect(start, text, true, options);
        else if (start != 0)
            index = findAndSelect(start - 1, text, false, options);
        if (index == -1) {
            outcome.beep = beep;
            if (options.wrap) {
                outcome.status = FindReplaceMessages::WRAPPED;
                index = findAndSelect(-1, text, forward, options);
            }
        }
        if (index == -1) {
            outcome.status = FindReplaceMessages::NOT_FOUND;
            return outcome;
        }
        // A match on the expected side of the start clears the status with an empty text. After a
        // forward search from 13, a match at 20 clears it, while one at 4 came from wrapping and
        // keeps "Wrapped search".
        if ((forward && index >= start) || (!forward && index <= start))
            outcome.status = QString();
        outcome.done = true;
        return outcome;
    });
}

FindOutcome FindReplaceModel::returnToBase(const FindOptions& options)
{
    if (!m_target)
        return {};
    return reported([&] {
        // The index is ignored: an empty text is no match to report, so the outcome carries
        // neither status nor beep.
        findAndSelect(startOf(m_incrementalBase, options.forward), QString(), options.forward,
                      options);
        return FindOutcome {};
    });
}

std::optional<FindOutcome> FindReplaceModel::checkEdit()
{
    // Asked before isEditable(), so that the second check sees the state which the preparation
    // leaves behind.
    if (auto* check = dynamic_cast<FindTargetEditCheck*>(m_target);
        check && !check->prepareForEdit())
        return FindOutcome::failure(FindReplaceMessages::NOT_EDITABLE);
    // An empty outcome stops the edit silently, unlike the failure above; no value at all means
    // that the edit may go ahead.
    if (!isEditable())
        return FindOutcome {};
    return std::nullopt;
}

FindOutcome FindReplaceModel::replaceSelection(const QString& replacement, bool regex)
{
    if (!m_target)
        return {};
    if (std::optional<FindOutcome> refused = checkEdit())
        return *refused;
    return reported([&] {
        if (auto* regexTarget = dynamic_cast<FindTargetRegex*>(m_target))
            regexTarget->replaceSelected(replacement, regex);
        else
            m_target->replaceSelected(replacement);
        FindOutcome outcome;
        outcome.done = true;
        return outcome;
    });
}

FindOutcome FindReplaceModel::replaceAll(const QString& find, const QString& replacement,
                                         const FindOptions& options)
{
    if (!m_target || find.isEmpty())
        return {};
    if (std::optional<FindOutcome> refused = checkEdit()) {
        // A silent refusal is reported as zero replacements. A real failure keeps its own message
        // and the count of -1.
        if (!refused->error) {
            refused->count = 0;
            refused->status = FindReplaceMessages::NOT_FOUND;
        }
        return *refused;
    }
    return reported([&] {
        int count = 0;
        if (auto* all = dynamic_cast<FindTargetReplaceAll*>(m_target))
            count = all->replaceAll(find, replacement, options.caseSensitive, options.wholeWord,
                                    options.regex);
        else
            count = replaceOneByOne(find, replacement, options);
        FindOutcome outcome;
        outcome.count = count;
        outcome.done = count > 0;
        if (count == 0)
            outcome.status = FindReplaceMessages::NOT_FOUND;
        else if (count == 1)
            outcome.status = FindReplaceMessages::ONE_REPLACEMENT;
        else
            outcome.status = FindReplaceMessages::REPLACEMENTS.arg(count);
        return outcome;
    });
}

int FindReplaceModel::replaceOneByOne(const QString& find, const QString& replacement,
                                      const FindOptions& options)
{
    // Targets without one-scan replacing: one match at a time, always forward.
    const ReplaceAllMode mode(dynamic_cast<FindTargetScope*>(m_target));
    auto* regexTarget = dynamic_cast<FindTargetRegex*>(m_target);
    int count = 0;
    int offset = 0;
    int lastEmpty = -1;
    for (;;) {
        const int index = findAndSelect(offset, find, true, options);
        if (index == -1)
            break;
        // Read before replacing, because the replacement changes the selection.
        const bool emptyMatch = m_target->selectionRange().length == 0;
        // Stops when the target answers with the empty match that was already handled, for
        // instance because it limits an offset past the end to the text's length.
        if (emptyMatch && index == lastEmpty)
            break;
        if (regexTarget)
            regexTarget->replaceSelected(replacement, options.regex);
        else
            m_target->replaceSelected(replacement);
        ++count;
        // Relies on the target leaving the replacement selected. Replacing "a" by "aa" at 4
        // continues at 6, so inserted text is not matched again and the loop cannot feed itself.
        const FindRange replaced = m_target->selectionRange();
        offset = replaced.end();
        // An empty replacement of an empty match does not move on by itself.
        if (emptyMatch && replaced.length == 0) {
            // An empty match at 0 replaced by nothing leaves the offset at 0; the next search
            // starts at 1, and 0 is remembered as done.
            lastEmpty = offset;
            ++offset;
        }
    }
    return count;
}

} // namespace Kelvane::Ui
