/*
 * Builds a widget with a tool bar row above a content area and has a differ create its panel
 * there, with the widget itself as the panel's host. The differ comes from a choice passed in or
 * from one the file associations make for the inputs. Construction does all the work in one pass
 * and ends by activating the panel, which fills the tool bar.
 */
#include "comparisonhostpanel.h"

#include "comparisonpanel.h"

#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/fileassociations.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolBar>

namespace Kelvane::Compare {

namespace {

using namespace Qt::StringLiterals;

const QString s_noAssociations = u"The file associations are not loaded yet."_s;

DifferChoice chosenFor(const FileItems& inputs)
{
    const auto associations = FileAssociations::instance();
    if (!associations)
        throw Core::CoreFailure(s_noAssociations);
    FileEntries entries;
    for (const Core::FileItem& input : inputs)
        entries.append(input.entry());
    return associations->chooseDiffer(entries);
}

} // namespace

// The choice is made before any base or member is built, so a failure in chosenFor() leaves no
// half-made widget behind.
ComparisonHostPanel::ComparisonHostPanel(QWidget* parent, const FileItems& inputs)
    : ComparisonHostPanel(parent, inputs, chosenFor(inputs))
{ }

ComparisonHostPanel::ComparisonHostPanel(QWidget* parent, const FileItems& inputs,
                                         const DifferChoice& choice)
    : QWidget(parent)
    , m_inputs(inputs)
{
    build(choice);
}

ComparisonHostPanel::~ComparisonHostPanel() = default;

ComparisonPanel* ComparisonHostPanel::panel() const
{
    return m_panel.data();
}

void ComparisonHostPanel::build(const DifferChoice& choice)
{
    auto* layout = new QGridLayout(this);
    layout->setVerticalSpacing(0);
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(5, 0, 5, 0);
    m_toolBar = new QToolBar(top);
    topLayout->addWidget(m_toolBar);
    layout->addWidget(top, 0, 0);
    m_content = new QWidget(this);
    layout->addWidget(m_content, 1, 0);
    layout->setRowStretch(1, 1);

    // The embedded flag belongs to this view alone: the caller's choice, which may be a
    // stored rule's, keeps its own.
    DifferChoice embedded = choice.copy();
    embedded.setEmbedded(true);
    // The panel's constructor calls contentParent() on this host, so m_content has to exist by
    // now, as does the tool bar for the activation below.
    QWidget* made = choice.descriptor().differ().createPanel(*this, m_inputs, embedded);
    // A null result or a widget of another class leaves m_panel null, and then nothing is
    // activated.
    m_panel = qobject_cast<ComparisonPanel*>(made);
    if (m_panel)
        m_panel->activate();
}

} // namespace Kelvane::Compare
