#pragma once

#include "findtarget.h"

#include <core/ui/ui_export.h>

class QRegularExpression;

namespace Kelvane::Ui {

/// The base of the find targets of views that are not texts (lists and trees): turns the
/// dialog's options into a compiled pattern and leaves the search over the items to the
/// subclass. Offsets are item positions; the items cannot be edited. UI thread only.
class KELVANE_CORE_UI_EXPORT LabelledItemBase : public FindTarget, public FindTargetRegex
{
public:
    ~LabelledItemBase() override;

    /// True.
    virtual bool canPerformFind() const;
    /// findAndSelect without regular expression.
    virtual int findAndSelect(int offset, const QString& text, bool forward, bool caseSensitive,
                              bool wholeWord);
    /// Compiles the text (literally, or as a pattern; `\b` around it for a whole word;
    /// case-insensitive with Unicode case folding) and returns findPattern's answer. Whole
    /// word with a pattern is refused (UncheckedFailure); a malformed pattern throws
    /// FindPatternError.
    virtual int findAndSelect(int offset, const QString& text, bool forward, bool caseSensitive,
                              bool wholeWord, bool regularExpression);
    /// The subclass's search over its items, from the offset (-1: from the start forward,
    /// from the end backward): selects and reveals the first item whose label has a match;
    /// its offset, or -1.
    virtual int findPattern(int offset, bool forward, const QRegularExpression& pattern) = 0;
    /// The selection as (offset, length).
    virtual FindRange selection() const = 0;
    /// The selected item's label; empty without a selection.
    virtual QString selectionText() const = 0;
    /// replaceSelection(text, false).
    virtual void replaceSelection(const QString& text);
    /// Refused: IllegalArgument (unsupported).
    virtual void replaceSelection(const QString& text, bool regularExpression);

    bool canFind() const override;
    int findFrom(int offset, const QString& text, bool forward, bool caseSensitive,
                 bool wholeWord) override;
    int findFrom(int offset, const QString& text, bool forward, bool caseSensitive, bool wholeWord,
                 bool regularExpression) override;
    FindRange selectionRange() const override;
    QString selectedText() const override;
    /// False.
    bool isEditable() const override;
    void replaceSelected(const QString& text) override;
    void replaceSelected(const QString& text, bool regularExpression) override;
};

} // namespace Kelvane::Ui
