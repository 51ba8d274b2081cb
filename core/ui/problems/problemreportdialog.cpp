#include "problemreportdialog.h"

#include "problemtext.h"
#include "progresstaskdialog.h"

#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/uiconstants.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>

namespace Kelvane::Ui {

const QString ProblemReportDialog::TITLE = QStringLiteral("Report a Problem");
const QString ProblemReportDialog::SEND_BUTTON = QStringLiteral("Send");
const QString ProblemReportDialog::CLOSE_BUTTON = UiConstants::CLOSE_TEXT;
const QString ProblemReportDialog::COMMENT_SEPARATOR
    = QStringLiteral("\n\n----- Comment -----\n\n");

namespace {

const QString s_introduction
    = QStringLiteral("This report goes to the developers of Kelvane when you press Send. "
                     "It holds the text below; your home folder, user name and host name "
                     "are replaced before it is sent.");
const QString s_commentRequest
    = QStringLiteral("Please describe what you were doing when the problem occurred:");
const QString s_closingNote
    = QStringLiteral("Nothing is sent until you press Send. Thank you for your help.");
constexpr int s_detailsHeight = 200;

QLabel* wrappingText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

ProblemReportDialog::ProblemReportDialog(QWidget* parent, std::exception_ptr problem,
                                         ReportChannel channel)
    : ShellDialog(parent, DEFAULT_STYLE)
    , m_problem(std::move(problem))
    , m_channel(std::move(channel))
{
    setObjectName(QStringLiteral("problemReportDialog"));
    setAttribute(Qt::WA_QuitOnClose, false);
}

ProblemReportDialog::~ProblemReportDialog() = default;

void ProblemReportDialog::addButtons()
{
    addButton(SEND_BUTTON, [this] { send(); });
    addButton(CLOSE_BUTTON, [this] { close(); });
}

std::optional<QSize> ProblemReportDialog::getInitialSize() const
{
    return QSize(500, 500);
}

QString ProblemReportDialog::getTitle() const
{
    return TITLE;
}

void ProblemReportDialog::createContents(QWidget* area)
{
    auto* layout = new GridFlowLayout(UiKit::gridLayoutColumns(1), area);
    layout->add(wrappingText(s_introduction, area), UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));

    m_detailsText = new QPlainTextEdit(problemText(m_problem), area);
    m_detailsText->setObjectName(QStringLiteral("reportDetails"));
    m_detailsText->setReadOnly(true);
    m_detailsText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    GridData details = UiKit::gridDataFillOne(LayoutKind::HORIZONTAL);
    details.heightHint = s_detailsHeight;
    layout->add(m_detailsText, details);

    layout->add(wrappingText(s_commentRequest, area),
                UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    m_commentText = new QPlainTextEdit(area);
    m_commentText->setObjectName(QStringLiteral("reportComment"));
    m_commentText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->add(m_commentText, UiKit::gridDataFillBoth());
    layout->add(wrappingText(s_closingNote, area), UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
}

QString ProblemReportDialog::summaryOf(const std::exception_ptr& problem)
{
    const std::exception_ptr cause = directCause(problem);
    const QStringList lines = failureTrace(cause ? cause : problem).split(QLatin1Char('\n'));
    QString summary;
    for (qsizetype line = 0; line < std::min<qsizetype>(2, lines.size()); ++line) {
        // The trace ends with a line feed: its last piece is no line.
        if (line == lines.size() - 1 && lines[line].isEmpty())
            break;
        summary += lines[line] + QLatin1Char('\n');
    }
    return summary;
}

void ProblemReportDialog::send()
{
    QString details = m_detailsText->toPlainText();
    const QString comment = m_commentText->toPlainText();
    if (!comment.isEmpty())
        details += COMMENT_SEPARATOR + comment;
    auto report = std::make_shared<ProblemReport>(summaryOf(m_problem), details);
    auto* progress = new ProgressTaskDialog(*this, std::move(report), m_channel);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->buildShellDialog();
}

void ProblemReportDialog::closeIfSent(bool sent)
{
    if (sent)
        close();
}

} // namespace Kelvane::Ui
