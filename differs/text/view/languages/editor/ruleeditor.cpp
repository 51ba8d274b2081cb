/*
 * Builds the form for one highlighting rule and works directly on the caller's rule object. The
 * name field and the style editor load their values from the rule when built, and typed values go
 * back through commit. The kind is the exception: picking another entry runs changeKind, which
 * replaces the rule's definition at once and rebuilds the definition editor inside its holder,
 * leaving the name and style controls as they are.
 */
#include "ruleeditor.h"

#include "definitioneditor.h"
#include "rulestyleeditor.h"

#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Kelvane::TextView {

const QString RuleEditor::NAME_LABEL = QStringLiteral("Rule name:");
const QString RuleEditor::KIND_LABEL = QStringLiteral("Marks:");

RuleEditor::RuleEditor(HighlightRule& rule, QWidget* parent)
    : QFrame(parent)
    , m_rule(rule)
    , m_kind(rule.definition().kind())
{
    setFrameShape(QFrame::StyledPanel);
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayoutColumns(3), this);

    auto* column = new QWidget(this);
    auto* columnGrid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(1), column);
    const Ui::GridData fill = Ui::UiKit::gridDataFillOne(Ui::LayoutKind::HORIZONTAL);
    columnGrid->add(new QLabel(NAME_LABEL, column));
    m_name = new QLineEdit(rule.name, column);
    columnGrid->add(m_name, fill);
    columnGrid->add(new QLabel(KIND_LABEL, column));
    m_kindSelector = new QComboBox(column);
    // Items are added in enum order, so an item's index equals the ordinal of its kind; the
    // selection below and the change handler both rely on that.
    for (const RuleKind kind : Core::enumValues<RuleKind>())
        m_kindSelector->addItem(kindLabel(kind));
    m_kindSelector->setCurrentIndex(Core::enumOrdinal(m_kind));
    columnGrid->add(m_kindSelector, fill);
    Ui::GridData columnData;
    columnData.widthHint = COLUMN_WIDTH;
    columnData.verticalAlignment = Ui::GridAlignment::Beginning;
    grid->add(column, columnData);

    // The holder keeps the definition editor's place in the grid, so changeKind can swap the
    // editor without disturbing the other columns.
    m_definitionHolder = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(m_definitionHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_definitionEditor = DefinitionEditor::createEditor(rule.definition(), m_definitionHolder);
    holderLayout->addWidget(m_definitionEditor);
    Ui::GridData holderData = Ui::UiKit::gridDataFillOne(Ui::LayoutKind::HORIZONTAL);
    holderData.verticalAlignment = Ui::GridAlignment::Beginning;
    grid->add(m_definitionHolder, holderData);

    auto* styleHolder = new QWidget(this);
    auto* styleLayout = new QVBoxLayout(styleHolder);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    m_styleEditor = new RuleStyleEditor(rule.style, styleHolder);
    styleLayout->addWidget(m_styleEditor);
    Ui::GridData styleData;
    styleData.verticalAlignment = Ui::GridAlignment::Beginning;
    grid->add(styleHolder, styleData);

    // Connected only once the box is filled and set: adding the first item already makes index 0
    // current, which would run changeKind for Keywords and replace the definition of, say, a
    // MultiLine rule. Index -1 means no selection.
    connect(m_kindSelector, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            changeKind(Core::enumValues<RuleKind>()[size_t(index)]);
    });
}

RuleEditor::~RuleEditor()
{
    // What the user typed reaches the rule even when the editor goes without being asked.
    commit();
}

void RuleEditor::commit()
{
    m_rule.name = m_name->text();
    m_definitionEditor->commit();
    m_styleEditor->commit();
}

void RuleEditor::setEditable(bool editable)
{
    // The tree-wide switch goes first, as it also reaches into the definition editor, whose own
    // setEditable must have the last word on its controls.
    Ui::UiKit::setEnabledTree(this, editable);
    m_definitionEditor->setEditable(editable);
}

void RuleEditor::changeKind(RuleKind kind)
{
    if (kind == m_kind)
        return;
    // Set before the box is touched: setCurrentIndex below emits the change signal, which calls
    // back into this method and has to stop at the test above.
    m_kind = kind;
    // The old editor refers to the old definition: it goes first, uncommitted.
    delete m_definitionEditor;
    m_definitionEditor = nullptr;
    m_rule.setDefinition(createDefinition(kind));
    m_definitionEditor = DefinitionEditor::createEditor(m_rule.definition(), m_definitionHolder);
    m_definitionHolder->layout()->addWidget(m_definitionEditor);
    const int ordinal = Core::enumOrdinal(kind);
    if (m_kindSelector->currentIndex() != ordinal)
        m_kindSelector->setCurrentIndex(ordinal);
    m_definitionEditor->show();
    updateGeometry();
}

} // namespace Kelvane::TextView
