/*
 * Shows the text of the owner's problem in a read-only field that fills the window. The dialog
 * keeps only a reference to its owner and reads the problem when the contents are created, not in
 * the constructor, so the owner must still exist then.
 */
#include "problemdetailsdialog.h"

#include "problemdialog.h"
#include "problemtext.h"

#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QPlainTextEdit>

namespace Kelvane::Ui {

ProblemDetailsDialog::ProblemDetailsDialog(QWidget* parent, const ProblemDialog& owner)
    : ShellDialog(parent, DEFAULT_STYLE)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("problemDetailsDialog"));
}

ProblemDetailsDialog::~ProblemDetailsDialog() = default;

std::optional<QSize> ProblemDetailsDialog::getInitialSize() const
{
    return QSize(500, 300);
}

QString ProblemDetailsDialog::getTitle() const
{
    return QStringLiteral("Problem Details");
}

void ProblemDetailsDialog::createContents(QWidget* area)
{
    auto* layout = new GridFlowLayout(UiKit::gridLayoutColumns(1), area);
    auto* text = new QPlainTextEdit(problemText(m_owner.getProblem()), area);
    // The object name lets the field be found with findChild.
    text->setObjectName(QStringLiteral("problemText"));
    text->setReadOnly(true);
    layout->add(text, UiKit::gridDataFillBoth());
}

} // namespace Kelvane::Ui
