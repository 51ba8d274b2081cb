/*
 * Shows a failure as a short summary, with buttons to close, to open the full details and to hand
 * the failure to a report opener. The failure is kept for the dialog's lifetime, because the
 * summary, the details window and the opener all draw on it. The opener is shared by all these
 * dialogs, and whether one is set decides both the Report button's state and the closing text.
 */
#include "problemdialog.h"

#include "problemdetailsdialog.h"
#include "problemtext.h"

#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace Kelvane::Ui {

namespace {

const QString s_title = QStringLiteral("Problem");
const QString s_detailsButton = QStringLiteral("Details...");
const QString s_reportButton = QStringLiteral("Report...");
const QString s_message = QStringLiteral("Kelvane ran into a problem:");
const QString s_closingText = QStringLiteral("Details shows the full description.");
// Said only where Report can send: without a report address the button is disabled.
const QString s_closingTextWithReport
    = QStringLiteral("Details shows the full description; Report sends it to the developers.");
const QString s_typeSeparator = QStringLiteral(":\n");

// Empty until setReportOpener is called, and empty again if that is given an empty function.
ProblemDialog::ReportOpener s_reportOpener; // UI thread only

} // namespace

ProblemDialog::ProblemDialog(QWidget* parent, std::exception_ptr problem)
    : ShellDialog(parent, DEFAULT_STYLE)
    , m_problem(std::move(problem))
{
    setObjectName(QStringLiteral("problemDialog"));
    // Showing a problem never ends the program, also when its dialog is the last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Reads the member because the parameter has already been moved from. The trace is written on
    // construction, even if the dialog is never shown.
    printFailureTrace(m_problem);
}

ProblemDialog::~ProblemDialog() = default;

QString ProblemDialog::summary() const
{
    // C++ failures carry no stack frames, so the summary ends with the message.
    const std::exception_ptr cause = directCause(m_problem);
    // The direct cause takes precedence over the failure that wraps it; without a cause the
    // failure itself is shown.
    const std::exception_ptr shown = cause ? cause : m_problem;
    // A type name T with the message "disk full" gives "T:" and "disk full" on the next line; a
    // null message leaves just the first line.
    return failureTypeName(shown) + s_typeSeparator + failureMessageOrNull(shown);
}

void ProblemDialog::addButtons()
{
    // The order matters: createContents finds Report by its position, index 2.
    addButton(defaultButtonText(), [this] { close(); });
    addButton(s_detailsButton, [this] {
        auto* details = new ProblemDetailsDialog(this, *this);
        // Frees each details window on closing; otherwise every click would leave one more behind
        // until this dialog goes.
        details->setAttribute(Qt::WA_DeleteOnClose);
        details->buildShellDialog();
    });
    addButton(s_reportButton, [this] {
        // Tested again at the click, since the opener can be replaced while the dialog is open and
        // calling an empty function would throw.
        if (s_reportOpener)
            s_reportOpener(this, m_problem);
    });
}

std::optional<QSize> ProblemDialog::getInitialSize() const
{
    return QSize(500, 300);
}

QString ProblemDialog::getTitle() const
{
    return s_title;
}

void ProblemDialog::createContents(QWidget* area)
{
    // Read once, so that button and closing text agree; an opener set later does not enable Report
    // in a dialog already built.
    const bool canReport = static_cast<bool>(s_reportOpener);
    // Needs the buttons to exist already, so addButtons has to run before the contents are
    // created.
    getButton(2)->setEnabled(canReport);

    auto* layout = new GridFlowLayout(UiKit::gridLayoutColumns(1), area);
    auto* row = new QWidget(area);
    layout->add(row, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    auto* rowLayout = new GridFlowLayout(UiKit::gridLayout(2), row);
    auto* icon = new QLabel(row);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()
                        ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                        .pixmap(iconSize, iconSize));
    rowLayout->add(icon);
    rowLayout->add(new QLabel(s_message, row));

    auto* text = new QPlainTextEdit(summary(), area);
    text->setObjectName(QStringLiteral("summary"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->add(text, UiKit::gridDataFillBoth());
    layout->add(new QLabel(canReport ? s_closingTextWithReport : s_closingText, area));
}

void ProblemDialog::setReportOpener(ReportOpener opener)
{
    s_reportOpener = std::move(opener);
}

} // namespace Kelvane::Ui
