/*
 * Carries one comparison's inputs, choice and panel class, and refuses unusable ones on
 * construction. Entries that were already read can be left here and taken out once.
 */
#include "comparisoninput.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>

#include <utility>

namespace Kelvane::Compare {

ComparisonInput::ComparisonInput(FileItems inputs, DifferChoice choice, PanelClass panelClass)
    : m_inputs(std::move(inputs))
    , m_choice(std::move(choice))
    , m_panelClass(std::move(panelClass))
{
    if (m_inputs.isEmpty())
        throw Core::Checks::badNullArgument();
    // The members are tested, since the parameters have been moved from.
    if (!m_panelClass.create)
        throw Core::IllegalArgument(QStringLiteral("No panel can show this comparison: '")
                                    + m_panelClass.name + QStringLiteral("' has no factory."));
}

ComparisonInput::~ComparisonInput() = default;

void ComparisonInput::setReadEntries(FileEntries entries)
{
    // Entries belong to inputs by position, so a wrong count, a null entry or one other path
    // rejects the whole list and keeps what was stored before.
    if (entries.size() != m_inputs.size())
        return;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries[i] || !entries[i]->path() || *entries[i]->path() != m_inputs[i].path())
            return;
    }
    m_readEntries = std::move(entries);
}

FileEntries ComparisonInput::takeReadEntries()
{
    // The exchange leaves an empty list behind, so a second call can't hand out stale entries.
    return std::exchange(m_readEntries, {});
}

QString ComparisonInput::title()
{
    return QStringLiteral("Comparison");
}

} // namespace Kelvane::Compare
