/*
 * Builds a row of label, text field and note for file extensions, and leaves to FieldWords both
 * the splitting into words and the tidying when the field loses the focus.
 */
#include "extensionsfield.h"

#include "fieldwords.h"

#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QLabel>
#include <QLineEdit>

namespace Kelvane::TextView {

const QString ExtensionsField::LABEL_TEXT = QStringLiteral("File extensions:");
const QString ExtensionsField::STATUS_TEXT = QStringLiteral("separated by blanks, without the dot");

ExtensionsField::ExtensionsField(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(3), this);
    grid->add(new QLabel(LABEL_TEXT, this));
    m_text = new QLineEdit(this);
    grid->add(m_text, Ui::UiKit::gridDataFillOne(Ui::LayoutKind::HORIZONTAL));
    m_status = Ui::UiKit::createStatusControl(STATUS_TEXT, this);
    grid->add(m_status);
    FieldWords::normaliseOnFocusOut(m_text);
}

QStringList ExtensionsField::words() const
{
    // The text is split afresh, because a field that still has the focus may hold extra blanks.
    return FieldWords::words(m_text->text());
}

void ExtensionsField::setWords(const QStringList& words)
{
    m_text->setText(words.join(u' '));
}

} // namespace Kelvane::TextView
