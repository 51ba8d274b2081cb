/*
 * Builds a dialog window from the parts that a subclass supplies and leads close requests through
 * the virtual close(). Buttons are first queued as plain data and become widgets when the window
 * is built: content area, button row, contents, then size, position and show. Two flags tell
 * closeEvent and close() which of them started a request, so that neither calls the other
 * endlessly.
 */
#include "shelldialog.h"

#include "gridflowlayout.h"
#include "uikit.h"

#include <core/services/failures/checks.h>
#include <core/ui/uiconstants.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>

namespace Kelvane::Ui {

ShellDialog::ShellDialog(QWidget* parent, ShellStyles style)
    : QWidget(parent)
    , m_style(style)
{
    applyShellStyle(*this, style);
}

ShellDialog::~ShellDialog() = default;

void ShellDialog::addButton(const QString& text, int width, const Action& action)
{
    addButton(text, QString(), width, action);
}

void ShellDialog::addButton(const QString& text, const Action& action)
{
    addButton(text, QString(), BUTTON_WIDTH, action);
}

void ShellDialog::addButton(const QString& text, const QString& toolTip, int width,
                            const Action& action)
{
    m_queuedButtons.push_back({text, toolTip, width, action});
}

void ShellDialog::addButton(const QString& text, const QString& toolTip, const Action& action)
{
    addButton(text, toolTip, BUTTON_WIDTH, action);
}

void ShellDialog::close()
{
    if (m_routingClose) {
        // Called from inside a close request: agreeing is all that is left to do.
        m_routedCloseAgreed = true;
        return;
    }
    // Marks the close event that QWidget::close sends as already agreed to, so closeEvent accepts
    // it without asking again.
    m_closing = true;
    QWidget::close();
    m_closing = false;
}

void ShellDialog::addButtons()
{
    // Calls the virtual close(), so an override in a subclass decides here too.
    addButton(defaultButtonText(), [this] { close(); });
}

QPushButton* ShellDialog::getButton(int index) const
{
    // Only built buttons count, so before buildShellDialog every index is refused. The negative
    // check comes before the cast, which would turn -1 into a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= m_buttons.size())
        throw Core::Checks::badIndex(index);
    return m_buttons[static_cast<std::size_t>(index)];
}

QIcon ShellDialog::getImage() const
{
    return {};
}

QWidget* ShellDialog::getShell()
{
    return this;
}

void ShellDialog::buildShellDialog()
{
    if (m_built)
        return;
    auto* layout = new GridFlowLayout(UiKit::gridLayout(1), this);
    setWindowIcon(getImage());
    const QString title = getTitle();
    // Null is not the same as empty: QString() is refused, while an empty but non-null title
    // passes.
    if (title.isNull())
        throw Core::Checks::badNullArgument();
    setWindowTitle(title);

    m_contents = new QWidget(this);
    m_contents->setObjectName(QStringLiteral("contents"));
    layout->add(m_contents, UiKit::gridDataFillBoth());

    addButtons();
    m_built = true;
    const auto count = static_cast<int>(m_queuedButtons.size());
    if (count > 0) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("buttonRow"));
        layout->add(row, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
        // One column more than there are buttons, for the filler cell: two buttons make three
        // columns.
        auto* rowLayout = new GridFlowLayout(UiKit::gridLayoutColumns(count + 1), row);
        // An empty cell that takes all free width pushes the buttons to the right end.
        rowLayout->add(new QLabel(row), UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
        for (const QueuedButton& queued : m_queuedButtons) {
            auto* button = new QPushButton(queued.text, row);
            button->setAutoDefault(false);
            button->setToolTip(queued.toolTip);
            rowLayout->add(button, UiKit::gridDataAlign(LayoutKind::HORIZONTAL, queued.width));
            // The connection holds its own copy of the action and ends with the dialog, its
            // context object.
            connect(button, &QPushButton::clicked, this, [action = queued.action] { action(); });
            m_buttons.push_back(button);
        }
    }

    // Runs after the button row is made, so createContents can already reach the buttons through
    // getButton.
    createContents(m_contents);

    if (const std::optional<QSize> size = getInitialSize())
        resize(*size);
    else
        resize(sizeHint().expandedTo(minimumSizeHint()));
    // Has to follow the resize, since it locks the size the window has at that moment; placing the
    // window needs the final size as well.
    fixSizeUnlessResizable(*this, m_style);
    placeOverParent();
    show();
    raise();
    activateWindow();
}

void ShellDialog::open()
{
    buildShellDialog();
}

void ShellDialog::rebuildContents()
{
    if (!m_contents)
        return;
    // Direct children are enough, as deleting each one deletes its own children. They go at once,
    // so none of them may still be running an event handler when this is called.
    const QList<QWidget*> controls
        = m_contents->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls)
        delete control;
    // The new contents bring their own layout.
    delete m_contents->layout();
    createContents(m_contents);
    if (QLayout* layout = m_contents->layout())
        layout->activate();
    m_contents->updateGeometry();
}

QString ShellDialog::defaultButtonText()
{
    return UiConstants::CLOSE_TEXT;
}

void ShellDialog::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        Q_EMIT closed();
        return;
    }
    // A close that did not come through close() — the window system's, or QWidget::close —
    // is handed to close(), so that the dialog's own close handling decides.
    m_routingClose = true;
    // Stays false when an override of close() returns without calling the base, for example to ask
    // first. The event is then refused, and a later call of the base close() closes the window.
    m_routedCloseAgreed = false;
    close();
    m_routingClose = false;
    event->setAccepted(m_routedCloseAgreed);
    if (m_routedCloseAgreed)
        Q_EMIT closed();
}

void ShellDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ShellDialog::placeOverParent()
{
    // The parent may be a control deep inside a window; the dialog is centred over that whole
    // window.
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* screen = this->screen())
        area = screen->availableGeometry();
    if (!area.isValid())
        return;
    QPoint place = area.center() - QPoint(width() / 2, height() / 2);
    // A dialog wider or taller than its owner stays on the owner's screen, its top left
    // corner first, so that nothing of it is cut off.
    if (const QScreen* screen = owner ? owner->screen() : this->screen()) {
        const QRect bounds = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, a
        // dialog 400 wide gets an x of at most 1520; one 2000 wide would get -80, which the outer
        // max lifts to 0.
        place.setX(std::max(bounds.left(), std::min(place.x(), bounds.right() + 1 - width())));
        place.setY(std::max(bounds.top(), std::min(place.y(), bounds.bottom() + 1 - height())));
    }
    move(place);
}

} // namespace Kelvane::Ui
