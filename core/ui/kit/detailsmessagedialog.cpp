#include "detailsmessagedialog.h"

#include "gridflowlayout.h"
#include "uikit.h"

#include <QLabel>

namespace Kelvane::Ui {

namespace {

const QString s_detailsLinkText = QStringLiteral("<a href=\"details\">Details...</a>");

} // namespace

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

// UiKit's, defined beside the dialog it opens, so that the kit does not depend on the
// dialogs built on it.
QLabel* UiKit::createDetailsLink(QWidget* parent, const QString& message)
{
    auto* link = new QLabel(s_detailsLinkText, parent);
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(link, &QLabel::linkActivated, link, [link, message] {
        auto* dialog = new DetailsMessageDialog(link->window(), message);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->buildShellDialog();
    });
    return link;
}

} // namespace Kelvane::Ui
