/*
 * Funnels the dialog's find and replace calls into a few overridable hooks. A search passes from
 * findFrom to the findAndSelect with the same arguments and ends in the six-argument one, which
 * compiles the pattern and hands it to the subclass's findPattern. Both forms of replaceSelected
 * end in the two-argument replaceSelection, which throws. The class itself holds no state.
 */
#include "labelleditembase.h"

#include "findpattern.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

namespace Kelvane::Ui {

LabelledItemBase::~LabelledItemBase() = default;

bool LabelledItemBase::canPerformFind() const
{
    return true;
}

int LabelledItemBase::findAndSelect(int offset, const QString& text, bool forward,
                                    bool caseSensitive, bool wholeWord)
{
    // A virtual call: a subclass that overrides only the six-argument form changes both kinds of
    // search.
    return findAndSelect(offset, text, forward, caseSensitive, wholeWord, false);
}

int LabelledItemBase::findAndSelect(int offset, const QString& text, bool forward,
                                    bool caseSensitive, bool wholeWord, bool regularExpression)
{
    // Tested before compiling, so the pair is refused whatever the text holds, even a malformed
    // pattern.
    if (wholeWord && regularExpression)
        throw Core::UncheckedFailure(
            QStringLiteral("Whole word and regular expression can't be searched together."));
    // The pattern is compiled before findPattern is entered, so when compiling throws, the
    // subclass has not yet touched its selection.
    return findPattern(offset, forward,
                       FindPattern::compile(text, caseSensitive, wholeWord, regularExpression));
}

void LabelledItemBase::replaceSelection(const QString& text)
{
    replaceSelection(text, false);
}

void LabelledItemBase::replaceSelection(const QString& /*text*/, bool /*regularExpression*/)
{
    throw Core::Checks::unsupported();
}

bool LabelledItemBase::canFind() const
{
    // Goes through the hook, so a subclass narrows canFind by overriding canPerformFind.
    return canPerformFind();
}

int LabelledItemBase::findFrom(int offset, const QString& text, bool forward, bool caseSensitive,
                               bool wholeWord)
{
    return findAndSelect(offset, text, forward, caseSensitive, wholeWord);
}

int LabelledItemBase::findFrom(int offset, const QString& text, bool forward, bool caseSensitive,
                               bool wholeWord, bool regularExpression)
{
    return findAndSelect(offset, text, forward, caseSensitive, wholeWord, regularExpression);
}

FindRange LabelledItemBase::selectionRange() const
{
    return selection();
}

QString LabelledItemBase::selectedText() const
{
    return selectionText();
}

bool LabelledItemBase::isEditable() const
{
    return false;
}

void LabelledItemBase::replaceSelected(const QString& text)
{
    replaceSelection(text);
}

void LabelledItemBase::replaceSelected(const QString& text, bool regularExpression)
{
    replaceSelection(text, regularExpression);
}

} // namespace Kelvane::Ui
