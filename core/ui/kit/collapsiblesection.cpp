/*
 * Builds a two-column grid, with the toggle and header label above a body that spans both columns,
 * and collapses the body by limiting its height, not by hiding it. Clicks and owner calls both go
 * through setExpanded, which updates the flag, the image and the size limits, queues a new layout
 * and then calls the listener.
 */
#include "collapsiblesection.h"

#include "fillboxlayout.h"
#include "gridflowlayout.h"
#include "uikit.h"

#include <core/services/failures/checks.h>
#include <core/ui/resources/namedresource.h>

#include <QLabel>
#include <QLayout>
#include <QToolButton>

namespace Kelvane::Ui {

const QString CollapsibleSection::DEFAULT_HEADER_TEXT = QStringLiteral("Details");
const QString CollapsibleSection::COLLAPSED_IMAGE_KEY = QStringLiteral("section-collapsed.svg");
const QString CollapsibleSection::EXPANDED_IMAGE_KEY = QStringLiteral("section-expanded.svg");

CollapsibleSection::CollapsibleSection(QWidget* parent, ExpansionListener listener)
    : QWidget(parent)
    , m_listener(std::move(listener))
{
    if (!m_listener)
        throw Core::Checks::badNullArgument();

    GridLayout settings = UiKit::gridLayout(2);
    settings.verticalSpacing = 0;
    auto* grid = new GridFlowLayout(settings, this);

    m_toggle = new QToolButton(this);
    m_toggle->setAutoRaise(true);
    m_toggle->setFocusPolicy(Qt::TabFocus);
    m_toggle->setIcon(NamedResource::coreImageDescriptor(COLLAPSED_IMAGE_KEY));
    m_toggle->setIconSize(QSize(TOGGLE_SIZE, TOGGLE_SIZE));
    m_toggle->setFixedSize(TOGGLE_SIZE, TOGGLE_SIZE);
    connect(m_toggle, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    GridData toggleData;
    toggleData.widthHint = TOGGLE_SIZE;
    toggleData.heightHint = TOGGLE_SIZE;
    grid->add(m_toggle, toggleData);

    m_header = new QLabel(DEFAULT_HEADER_TEXT, this);
    grid->add(m_header, UiKit::gridDataFill(LayoutKind::HORIZONTAL, 1));

    // The body takes the whole width under the toggle and the header and all the height the
    // section gets; collapsed it is held at no height at all.
    m_body = new QWidget(this);
    new FillBoxLayout(UiKit::fillLayout(), m_body);
    GridData bodyData = UiKit::gridDataFillBoth();
    bodyData.horizontalSpan = 2;
    grid->add(m_body, bodyData);

    // m_expanded starts as true, so this call counts as a change and does the collapsing. The
    // listener runs here, before the constructor has returned, so it must not rely on the owner's
    // pointer to the section.
    setExpanded(false);
}

CollapsibleSection::~CollapsibleSection() = default;

FillBoxLayout* CollapsibleSection::bodyLayout() const
{
    return static_cast<FillBoxLayout*>(m_body->layout());
}

void CollapsibleSection::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    // Set before the listener runs, so that isExpanded is already right there and a nested call
    // with the same value returns early.
    m_expanded = expanded;
    if (expanded) {
        m_toggle->setIcon(NamedResource::coreImageDescriptor(EXPANDED_IMAGE_KEY));
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else {
        m_toggle->setIcon(NamedResource::coreImageDescriptor(COLLAPSED_IMAGE_KEY));
        m_body->setMaximumHeight(0);
        m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The section is laid out anew after the event that changed it, and its parent is told
    // that the section's size has changed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The section is the context of this queued call, so Qt drops it if the section is
            // destroyed first.
            updateGeometry();
            layout()->invalidate();
            layout()->activate();
        },
        Qt::QueuedConnection);
    // Called directly, ahead of the queued layout, so sizes read in the listener can still be the
    // old ones.
    m_listener(*this, expanded);
}

void CollapsibleSection::setHeaderText(const QString& text)
{
    m_header->setText(text);
}

} // namespace Kelvane::Ui
