/*
 * Shows one keyword list in a check box and a text field and writes it back on request. The
 * constructor fills both from a definition held by reference, which must therefore outlive the
 * editor. What the user changes stays in the widgets until commit() copies it over. commit()
 * splits the text itself, so the stored words are the same whether or not the field has lost the
 * focus.
 */
#include "keyworddefinitioneditor.h"

#include "fieldwords.h"

#include <differs/text/view/languages/language.h>

#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>

namespace Kelvane::TextView {

namespace {

constexpr int s_visibleLines = 3;

} // namespace

const QString KeywordDefinitionEditor::WORDS_LABEL = QStringLiteral("Keywords:");
const QString KeywordDefinitionEditor::IGNORE_CASE_TEXT = QStringLiteral("Ignore case");
const QString KeywordDefinitionEditor::WORDS_HINT = QStringLiteral("words separated by blanks");

KeywordDefinitionEditor::KeywordDefinitionEditor(KeywordDefinition& definition, QWidget* parent)
    : DefinitionEditor(parent)
    , m_definition(definition)
{
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(2), this);
    grid->add(new QLabel(WORDS_LABEL, this));
    m_ignoreCase = new QCheckBox(IGNORE_CASE_TEXT, this);
    m_ignoreCase->setChecked(definition.ignoreCase);
    Ui::GridData right;
    right.horizontalAlignment = Ui::GridAlignment::End;
    right.grabExcessHorizontalSpace = true;
    grid->add(m_ignoreCase, right);

    m_words = new QPlainTextEdit(this);
    m_words->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_words->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab leaves the field instead of typing a tab character.
    m_words->setTabChangesFocus(true);
    m_words->setPlaceholderText(WORDS_HINT);
    m_words->setPlainText(definition.words.join(u' '));
    Ui::GridData fill = Ui::UiKit::gridDataFill(Ui::LayoutKind::HORIZONTAL, 2);
    const QFontMetrics metrics(m_words->font());
    // Three text lines plus the frame and document margin on both sides: with a line spacing of
    // 16, a frame of 1 and a margin of 4 this gives 48 + 2 + 8 = 58.
    fill.heightHint = metrics.lineSpacing() * s_visibleLines + 2 * m_words->frameWidth()
        + int(2 * m_words->document()->documentMargin());
    grid->add(m_words, fill);
    FieldWords::normaliseOnFocusOut(m_words);
}

void KeywordDefinitionEditor::commit()
{
    m_definition.ignoreCase = m_ignoreCase->isChecked();
    m_definition.words = FieldWords::words(m_words->toPlainText());
}

} // namespace Kelvane::TextView
