/*
 * Ties a panel to its composite widget and stores the header's image and title.
 */
#include "panelhost.h"

#include "detailspanelbase.h"

#include <core/services/failures/checks.h>

namespace Kelvane::Ui {

PanelHost::PanelHost(std::unique_ptr<DetailsPanelBase> panel, QWidget* composite)
    : m_composite(composite)
    , m_panel(std::move(panel))
{
    // Checks the member, as the move emptied the parameter.
    if (!m_panel || !m_composite)
        throw Core::Checks::badNullArgument();
}

// Defined here, where DetailsPanelBase is a complete type.
PanelHost::~PanelHost() = default;

void PanelHost::setImage(const QPixmap& image)
{
    m_image = image;
}

void PanelHost::setTitle(const QString& title)
{
    m_title = title;
}

} // namespace Kelvane::Ui
