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

/// Room for one character as wide as 'W' besides the field's frame and text margins: the
/// field holds one character, and a wide one would only look as if it took more.
int escapeFieldWidth(const QLineEdit& field)
{
    return QFontMetrics(field.font()).horizontalAdvance(QLatin1Char('W')) * 2
        + field.minimumSizeHint().width();
}

} // namespace

const QString DelimitedDefinitionEditor::START_LABEL = QStringLiteral("Starts with:");
const QString DelimitedDefinitionEditor::END_LABEL = QStringLiteral("Ends with:");
const QString DelimitedDefinitionEditor::ESCAPE_TEXT = QStringLiteral("Escape:");
const QString DelimitedDefinitionEditor::ESCAPE_TIP
    = QStringLiteral("A character after which the next one never ends the text, as \\ in "
                     "\"a \\\" quote\"");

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
        Ui::GridData bothColumns;
        bothColumns.horizontalSpan = 2;
        grid->add(new QLabel(this), bothColumns);
    } else {
        grid->add(new QLabel(END_LABEL, this));
        m_end = new QLineEdit(definition.endSequence, this);
        grid->add(m_end, fill);
    }

    m_escapeBox = new QCheckBox(ESCAPE_TEXT, this);
    m_escapeBox->setChecked(!definition.escapeCharacter.isNull());
    m_escapeBox->setToolTip(ESCAPE_TIP);
    grid->add(m_escapeBox);
    m_escape = new QLineEdit(this);
    m_escape->setMaxLength(1);
    m_escape->setToolTip(ESCAPE_TIP);
    if (!definition.escapeCharacter.isNull())
        m_escape->setText(QString(definition.escapeCharacter));
    m_escape->setEnabled(m_escapeBox->isChecked());
    m_escape->setFixedWidth(escapeFieldWidth(*m_escape));
    grid->add(m_escape);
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
