/*
 * Shows a rule's colour and its bold and italic flags, and holds changes to them until commit. The
 * constructor loads the controls from the style; after that m_color and the two check boxes carry
 * the pending state. A colour accepted in the dialog enters through setColor, as the initial one
 * does, while a cancelled dialog changes nothing.
 */
#include "rulestyleeditor.h"

#include <differs/text/view/languages/language.h>

#include <core/ui/kit/buttonfield.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QPushButton>

namespace Kelvane::TextView {

namespace {

constexpr int s_opaque = 255;

} // namespace

const QString RuleStyleEditor::BOLD_TEXT = QStringLiteral("Bold");
const QString RuleStyleEditor::ITALIC_TEXT = QStringLiteral("Italic");
const QString RuleStyleEditor::COLOR_TIP = QStringLiteral("Colour of the text: press to change");
const QString RuleStyleEditor::DIALOG_TITLE = QStringLiteral("Colour of the Rule's Text");

RuleStyleEditor::RuleStyleEditor(RuleStyle& style, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
{
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(1), this);
    m_swatch = new Ui::ButtonField(this);
    m_swatch->setInset(SWATCH_INSET);
    m_swatch->setLayoutData(Ui::UiKit::gridDataAlign(Ui::LayoutKind::HORIZONTAL, SWATCH_WIDTH));
    m_swatch->button()->setToolTip(COLOR_TIP);
    connect(m_swatch->button(), &QPushButton::clicked, this, &RuleStyleEditor::openColorDialog);
    // Comes after the swatch is created, because setColor paints it as well as setting m_color.
    setColor(style.color());

    m_bold = new QCheckBox(BOLD_TEXT, this);
    m_bold->setChecked(style.flags & RuleStyle::BOLD);
    grid->add(m_bold);
    m_italic = new QCheckBox(ITALIC_TEXT, this);
    m_italic->setChecked(style.flags & RuleStyle::ITALIC);
    grid->add(m_italic);
}

void RuleStyleEditor::setColor(const QColor& color)
{
    // Rebuilding from three channels drops any alpha, which the style has no field for. An invalid
    // colour turns into black, since its channels read 0.
    m_color = QColor(color.red(), color.green(), color.blue());
    m_swatch->setColor(m_color, s_opaque);
    m_swatch->button()->update();
}

void RuleStyleEditor::openColorDialog()
{
    // Shown, not run: the answer comes back through the signal, with no event loop nested
    // in the button's click. Not open(), which would make the dialog modal to this window
    // only.
    auto* dialog = new QColorDialog(m_color, window());
    dialog->setWindowTitle(DIALOG_TITLE);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog belongs to the window and can outlive this editor. With the editor as receiver,
    // the connection ends when the editor is destroyed.
    connect(dialog, &QColorDialog::colorSelected, this, &RuleStyleEditor::setColor);
    dialog->show();
}

void RuleStyleEditor::commit()
{
    m_style.red = m_color.red();
    m_style.green = m_color.green();
    m_style.blue = m_color.blue();
    // The flags are built from zero, so an unticked box clears its bit: both ticked give 1 | 2 =
    // 3, italic alone gives 2. Other bits are not carried over.
    m_style.flags = (m_bold->isChecked() ? RuleStyle::BOLD : 0)
        | (m_italic->isChecked() ? RuleStyle::ITALIC : 0);
}

} // namespace Kelvane::TextView
