/*
 * Shows the stored and the edited definition of a language side by side, read-only, and asks what
 * to do with the edits. The buttons only yield a ReviewOutcome; nothing is stored or dropped here,
 * that is up to whoever opened the dialog. The comparison model and the highlighting language are
 * shared pointers, handed on to the view that createContents builds.
 */
#include "reviewchangesdialog.h"

#include <differs/text/view/differencenavigator.h>
#include <differs/text/view/diffsourceviewer.h>
#include <differs/text/view/fileinfobar.h>
#include <differs/text/view/textcompareview.h>

#include <differs/text/textcomparemodel.h>

#include <core/ui/resources/namedresource.h>

#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVariant>

namespace Kelvane::TextView {

const QString ReviewChangesDialog::REVIEW_LANGUAGE_NAME = QStringLiteral("XML");
const QString ReviewChangesDialog::IMAGE = QStringLiteral("review-changes.svg");

ReviewChangesDialog::ReviewChangesDialog(QWidget* parent, const QString& languageName,
                                         std::shared_ptr<Text::TextCompareModel> model,
                                         std::shared_ptr<const Language> highlighting)
    : ShellDialogVariant(parent, Ui::SHELL_TRIM | Ui::ShellStyle::ApplicationModal,
                         QVariant::fromValue(ReviewOutcome::Cancel))
    , m_languageName(languageName)
    , m_model(std::move(model))
    , m_highlighting(std::move(highlighting))
{ }

ReviewChangesDialog::~ReviewChangesDialog() = default;

void ReviewChangesDialog::addButtons()
{
    addButton(QStringLiteral("Save"), QStringLiteral("Save the edited definition"),
              SAVE_BUTTON_WIDTH, resultAction(QVariant::fromValue(ReviewOutcome::Save)));
    addButton(QStringLiteral("Discard"), QStringLiteral("Drop the edits"), SAVE_BUTTON_WIDTH,
              resultAction(QVariant::fromValue(ReviewOutcome::Discard)));
    addButton(QStringLiteral("Cancel"), QStringLiteral("Go back to editing"),
              resultAction(QVariant::fromValue(ReviewOutcome::Cancel)));
}

QIcon ReviewChangesDialog::getImage() const
{
    return Ui::NamedResource::coreImageDescriptor(IMAGE);
}

std::optional<QSize> ReviewChangesDialog::getInitialSize() const
{
    return QSize(600, 400);
}

QString ReviewChangesDialog::getTitle() const
{
    return QStringLiteral("%1 - Unsaved Changes").arg(m_languageName);
}

void ReviewChangesDialog::createContents(QWidget* area)
{
    // Columns 1 and 2 share the spare width equally, so each title stands over its half of the
    // comparison; row 1 takes the spare height, which leaves the titles at their own height.
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);

    // The empty first label stands over the overview bar and the line numbers.
    auto* corner = new QLabel(area);
    corner->setFixedWidth(53);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Stored definition"), area), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Edited definition"), area), 0, 2);

    auto* holder = new QWidget(area);
    // Spans all three columns, since the view draws both sides and what lies left of them in one
    // control.
    grid->addWidget(holder, 1, 0, 1, 3);
    m_view = std::make_unique<TextCompareView>(false, m_highlighting, m_model);
    // Neither side may be changed here: the inputs are marked as not writable, and the viewers are
    // set read-only too once createControl has run.
    m_view->setInputWritable(Compare::DiffSide::LEFT, false);
    m_view->setInputWritable(Compare::DiffSide::RIGHT, false);
    m_view->createControl(*holder);
    for (const Compare::DiffSide side : {Compare::DiffSide::LEFT, Compare::DiffSide::RIGHT}) {
        if (DiffSourceViewer* viewer = m_view->viewerOf(side))
            viewer->setReadOnly(true);
        // Both texts live in memory: a line of position, charset and line ending would say
        // nothing and keep the dialog from its size.
        if (FileInfoBar* bar = m_view->infoBarOf(side))
            bar->hide();
    }
    // The edits are what the user came to see: once shown, the first of them is in view.
    QTimer::singleShot(0, this, [this] {
        if (DifferenceNavigator* navigator = m_view ? m_view->navigator() : nullptr) {
            // With no difference to show, the value tests false and the selection is left alone.
            if (const CompareUi::Difference first = navigator->firstDiff())
                navigator->selectDiff(first);
        }
    });
}

} // namespace Kelvane::TextView
