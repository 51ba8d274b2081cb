#include "comparisoninput.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

namespace Kelvane::Compare {

ComparisonInput::ComparisonInput(FileItems inputs, DifferChoice choice, PanelClass panelClass)
    : m_inputs(std::move(inputs))
    , m_choice(std::move(choice))
    , m_panelClass(std::move(panelClass))
{
    if (m_inputs.isEmpty())
        throw Core::Checks::badNullArgument();
    if (!m_panelClass.create)
        throw Core::IllegalArgument(QStringLiteral("No panel can show this comparison: '")
                                    + m_panelClass.name + QStringLiteral("' has no factory."));
}

ComparisonInput::~ComparisonInput() = default;

QString ComparisonInput::title()
{
    return QStringLiteral("Comparison");
}

} // namespace Kelvane::Compare
