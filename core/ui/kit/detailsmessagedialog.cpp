#include "detailsmessagedialog.h"

#include "gridflowlayout.h"
#include "uikit.h"

#include <QLabel>

namespace Kelvane::Ui {

DetailsMessageDialog::DetailsMessageDialog(QWidget* parent, const QString& message)
    : ShellDialog(parent, ShellStyle::Title)
    , m_message(message)
{ }

DetailsMessageDialog::~DetailsMessageDialog() = default;

std::optional<QSize> DetailsMessageDialog::getInitialSize() const
{
    return std::nullopt;
}

QString DetailsMessageDialog::getTitle() const
{
    return QStringLiteral("Details");
}

void DetailsMessageDialog::createContents(QWidget* area)
{
    auto* layout = new GridFlowLayout(UiKit::gridLayoutColumns(1), area);
    auto* label = new QLabel(m_message, area);
    label->setObjectName(QStringLiteral("message"));
    label->setWordWrap(true);
    // A word-wrapping label picks its own width; the message is meant to wrap at exactly
    // this one.
    label->setFixedWidth(WRAP_WIDTH);
    GridData cell = UiKit::gridDataFillBoth();
    cell.widthHint = WRAP_WIDTH;
    layout->add(label, cell);
}

} // namespace Kelvane::Ui
