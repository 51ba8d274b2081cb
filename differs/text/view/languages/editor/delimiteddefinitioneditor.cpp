#include "delimiteddefinitioneditor.h"

#include <differs/text/view/languages/language.h>

#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace Kelvane::TextView {

namespace {

/// Room for a character as wide as 'W' and the field's frame and margins.
int escapeFieldWidth(const QLineEdit& field)
{
    return QFontMetrics(field.font()).horizontalAdvance(QLatin1Char('W')) * 3;
}

} // namespace

const QString DelimitedDefinitionEditor::START_LABEL = QStringLiteral("Starts with:");
const QString DelimitedDefinitionEditor::END_LABEL = QStringLiteral("Ends with:");
const QString DelimitedDefinitionEditor::ESCAPE_TEXT = QStringLiteral("Escape character:");

DelimitedDefinitionEditor::DelimitedDefinitionEditor(DelimitedDefinition& definition,
                                                     QWidget* parent)
    : DefinitionEditor(parent)
    , m_definition(definition)
{
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(2), this);
    const Ui::GridData fill = Ui::UiKit::gridDataFillOne(Ui::LayoutKind::HORIZONTAL);

    grid->add(new QLabel(START_LABEL, this));
    m_start = new QLineEdit(definition.startSequence, this);
    grid->add(m_start, fill);

    // A rule that ends with its line has no end sequence to edit; its row stays, empty, so
    // that switching kinds does not make the controls jump.
    if (definition.kind() == RuleKind::EndOfLine) {
        grid->add(new QLabel(this), Ui::UiKit::gridDataFill(Ui::LayoutKind::HORIZONTAL, 2));
    } else {
        grid->add(new QLabel(END_LABEL, this));
        m_end = new QLineEdit(definition.endSequence, this);
        grid->add(m_end, fill);
    }

    m_escapeBox = new QCheckBox(ESCAPE_TEXT, this);
    m_escapeBox->setChecked(!definition.escapeCharacter.isNull());
    grid->add(m_escapeBox);
    m_escape = new QLineEdit(this);
    m_escape->setMaxLength(1);
    if (!definition.escapeCharacter.isNull())
        m_escape->setText(QString(definition.escapeCharacter));
    m_escape->setEnabled(m_escapeBox->isChecked());
    Ui::GridData narrow;
    narrow.widthHint = escapeFieldWidth(*m_escape);
    grid->add(m_escape, narrow);
    connect(m_escapeBox, &QCheckBox::toggled, m_escape, &QLineEdit::setEnabled);
}

void DelimitedDefinitionEditor::commit()
{
    m_definition.startSequence = m_start->text();
    if (m_end)
        m_definition.endSequence = m_end->text();
    const QString escape = m_escape->text();
    m_definition.escapeCharacter
        = m_escapeBox->isChecked() && !escape.isEmpty() ? escape.at(0) : QChar();
}

void DelimitedDefinitionEditor::setEditable(bool editable)
{
    DefinitionEditor::setEditable(editable);
    m_escape->setEnabled(editable && m_escapeBox->isChecked());
}

} // namespace Kelvane::TextView
