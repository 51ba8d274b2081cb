#include "pathinputfield.h"

#include "filechooserdialog.h"
#include "itemreply.h"
#include "pathcompletionpopup.h"
#include "selectionmenusource.h"

#include <core/compare/choice/filedraganddrop.h>
#include <core/compare/choice/itemtransfer.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/itemnotifier.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/itemrequest.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/actions/dragsupport.h>
#include <core/ui/actions/menumodelrenderer.h>
#include <core/ui/kit/listenerlist.h>
#include <core/ui/resources/namedresource.h>
#include <core/ui/work/fileworker.h>

#include <QAction>
#include <QDropEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolBar>

namespace Kelvane::Tree {

const QString PathInputField::BROWSE_TITLE = QStringLiteral("Browse from the path");

namespace {

const QString s_pendingImage = QStringLiteral("item-pending.svg");
const QString s_resolvedImage = QStringLiteral("item-menu.svg");

/// Drags the typed item out of the field.
class FieldDrag : public QObject, public Ui::DragSourceListener
{
public:
    explicit FieldDrag(PathInputField& field)
        : QObject(&field)
        , m_field(&field)
    { }
    bool dragStart(QWidget*, const QPoint&) override
    {
        // Not a file list's drag: a list that takes it adds the item.
        Choice::FileDragAndDrop::setDragSourcePanel(nullptr);
        return m_field && m_field->typedItem().has_value();
    }
    std::unique_ptr<QMimeData> dragSetData(QWidget*) override
    {
        const auto item = m_field ? m_field->typedItem() : std::nullopt;
        if (!item)
            return nullptr;
        return Choice::ItemTransfer::itemData({*item}, false);
    }

private:
    QPointer<PathInputField> m_field;
};

/// Takes items and files dropped on the field.
class FieldDrop : public QObject, public Ui::DropTargetListener
{
public:
    explicit FieldDrop(PathInputField& field)
        : QObject(&field)
        , m_field(&field)
    { }
    void dragEnter(QDragEnterEvent& event) override { copyOnly(event); }
    void dragOver(QDragMoveEvent& event) override { copyOnly(event); }
    void drop(QDropEvent& event) override
    {
        copyOnly(event);
        if (event.isAccepted() && (!m_field || !m_field->takeDrop(*event.mimeData())))
            event.ignore();
    }

private:
    static void copyOnly(QDropEvent& event)
    {
        if (event.possibleActions() & Qt::CopyAction) {
            event.setDropAction(Qt::CopyAction);
            event.accept();
        } else {
            event.ignore();
        }
    }
    QPointer<PathInputField> m_field;
};

/// Shows the file menu when a completion is picked.
class PickMenu : public Ui::Listener
{
public:
    explicit PickMenu(PathInputField& field)
        : m_field(&field)
    { }
    void handleEvent(Ui::Event&) override
    {
        QPointer<PathInputField> field = m_field;
        // Once the pick has been handled and the list has gone.
        QTimer::singleShot(0, field, [field] {
            if (field)
                field->showMenu(true);
        });
    }

private:
    QPointer<PathInputField> m_field;
};

} // namespace

PathInputField::PathInputField(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(2);
    m_border = new QFrame(this);
    m_border->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QHBoxLayout(m_border);
    inner->setContentsMargins(1, 1, 1, 1);
    m_field = new QLineEdit(m_border);
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Path of a file or folder"));
    inner->addWidget(m_field);
    m_border->setMinimumHeight(16);
    layout->addWidget(m_border, 0, 0);
    layout->setColumnStretch(0, 1);

    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    m_menuAction = m_toolBar->addAction(Ui::NamedResource::coreImageDescriptor(s_pendingImage),
                                        QStringLiteral("File menu"));
    m_menuAction->setToolTip(QStringLiteral("What can be done with the item of this path"));
    m_menuAction->setEnabled(false);
    m_browseAction
        = m_toolBar->addAction(Ui::NamedResource::coreImageDescriptor(QStringLiteral("browse.svg")),
                               QStringLiteral("Browse"));
    m_browseAction->setToolTip(QStringLiteral("Browse from this path"));
    layout->addWidget(m_toolBar, 0, 1);
    // Why the typed item can't be reached, where the user looks while typing.
    m_reason = new QLabel(this);
    m_reason->setObjectName(QStringLiteral("reason"));
    m_reason->setWordWrap(true);
    m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_reason->hide();
    layout->addWidget(m_reason, 1, 0, 1, 2);

    // Looking items up while the user types is not the user opening them: a file system
    // that needs a secret says so here instead of opening a window that would take the
    // keyboard; it asks once the user acts (the file menu's commands, Browse).
    const std::shared_ptr<Ui::FileWorker> worker = Ui::FileWorker::create(this);
    worker->setUnattended(true);
    m_loader = std::make_unique<Core::ItemNotifier>(this, worker);
    m_completion = new PathCompletionPopup(m_field, *m_loader, Core::ChooserItemKind::ANY_KIND);
    // Enter offers the file menu whether or not the completion's list has come yet.
    m_completion->setEnterActs(true);
    m_menuSource = std::make_unique<SelectionMenuSource>([this] {
        const auto item = typedItem();
        return item ? QList<Core::FileItem> {*item} : QList<Core::FileItem>();
    });
    m_renderer = new Ui::MenuModelRenderer(this);
    m_renderer->attachMenu(*m_menuSource, {m_field, m_toolBar});

    m_typingPause = new QTimer(this);
    m_typingPause->setSingleShot(true);
    m_typingPause->setInterval(TYPING_PAUSE_MS);
    connect(m_typingPause, &QTimer::timeout, this, &PathInputField::checkResolution);
    connect(m_field, &QLineEdit::textChanged, this, &PathInputField::textChanged);
    connect(m_menuAction, &QAction::triggered, this, [this] { showMenu(false); });
    connect(m_browseAction, &QAction::triggered, this, [this] { browse(); });
    m_field->installEventFilter(this);
    m_pickMenu = std::make_unique<PickMenu>(*this);
    m_completion->addPickListener(m_pickMenu.get());

    // The tool bar and the field's border drag the item; dragging in the text itself
    // selects text, as in every field.
    auto* drags = new FieldDrag(*this);
    const QStringList itemFormat {Choice::ItemTransfer::MIME_TYPE};
    Ui::DragSupport::dragSource(m_toolBar, Qt::CopyAction, itemFormat, drags);
    Ui::DragSupport::dragSource(m_border, Qt::CopyAction, itemFormat, drags);
    auto* drops = new FieldDrop(*this);
    const QStringList dropFormats {Choice::ItemTransfer::MIME_TYPE, Ui::DragSupport::URI_LIST};
    Ui::DragSupport::dropTarget(m_field, Qt::CopyAction, dropFormats, drops);
    Ui::DragSupport::dropTarget(m_toolBar, Qt::CopyAction, dropFormats, drops);
}

PathInputField::~PathInputField()
{
    if (m_pending)
        m_pending->cancel();
}

std::optional<Core::FileItem> PathInputField::itemOf(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    try {
        // A plain local path may go on into an archive, as the completion offers it.
        const Core::ItemPath path = text.startsWith(u'/')
            ? Core::ItemPath(PathCompletionPopup::itemPathText(text))
            : LocalFileSystemType::resolvePath(text);
        if (path.isTopLevel() && path.typeAt(0) == LocalFileSystemType::ID
            && !path.segmentAt(0).startsWith(u'/'))
            return std::nullopt;
        return Core::FileItem(path);
    } catch (const Core::IllegalArgument&) {
        return std::nullopt;
    }
}

std::optional<Core::FileItem> PathInputField::typedItem() const
{
    return itemOf(m_field->text());
}

bool PathInputField::isResolving() const
{
    return m_pending != nullptr || m_typingPause->isActive();
}

void PathInputField::textChanged()
{
    if (m_pending)
        m_pending->cancel();
    m_pending.reset();
    ++m_generation;
    m_typingPause->stop();
    m_menuAction->setIcon(Ui::NamedResource::coreImageDescriptor(s_pendingImage));
    m_menuAction->setEnabled(false);
    m_reason->clear();
    m_reason->hide();
    // A plain local path is looked up as an item path is: the field takes both.
    if (itemOf(m_field->text()))
        m_typingPause->start();
}

void PathInputField::checkResolution()
{
    const int generation = ++m_generation;
    const std::optional<Core::FileItem> item = itemOf(m_field->text());
    if (!item)
        return;
    QPointer<PathInputField> self(this);
    std::shared_ptr<Core::ItemRequest> request = m_loader->requestEntry(
        *item, ItemReply::make(
                   [self, generation](const std::shared_ptr<const Core::EntryInfo>&) {
                       if (!self || self->m_generation != generation)
                           return;
                       self->m_pending.reset();
                       self->m_menuAction->setIcon(
                           Ui::NamedResource::coreImageDescriptor(s_resolvedImage));
                       self->m_menuAction->setEnabled(true);
                   },
                   [self, generation](const std::exception_ptr& failure) {
                       if (!self || self->m_generation != generation)
                           return;
                       self->m_pending.reset();
                       self->m_reason->setText(ItemReply::message(failure));
                       self->m_reason->show();
                   }));
    // An entry the loader holds already is answered before the request is returned.
    if (!m_menuAction->isEnabled() && m_generation == generation)
        m_pending = std::move(request);
}

void PathInputField::showMenu(bool atCaret)
{
    QPoint at;
    if (atCaret) {
        at = m_field->mapToGlobal(
                 m_field->inputMethodQuery(Qt::ImCursorRectangle).toRect().bottomLeft())
            + QPoint(2, 0);
    } else {
        at = m_toolBar->mapToGlobal(QPoint(0, m_toolBar->height()));
    }
    m_renderer->showMenu(at);
    if (atCaret)
        m_field->setFocus();
}

FileChooserDialog* PathInputField::browse()
{
    auto* browser
        = new FileChooserDialog(window(), ChooserMode::BROWSE, Core::ChooserSelection::MULTIPLE,
                                Core::ChooserItemKind::ANY_KIND, typedItem(), BROWSE_TITLE);
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->buildShellDialog();
    return browser;
}

bool PathInputField::takeDrop(const QMimeData& dropped)
{
    const QList<Core::FileItem> items = Choice::ItemTransfer::items(dropped);
    if (!items.isEmpty()) {
        m_field->setText(items.front().path().text());
        return true;
    }
    // Files from the file manager are local paths, taken whole.
    const QStringList files = Ui::DragSupport::localFiles(dropped);
    if (files.isEmpty())
        return false;
    m_field->setText(LocalFileSystemType::localItemPath(files.front()).text());
    return true;
}

bool PathInputField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::FocusIn) {
        QPointer<QLineEdit> field = m_field;
        const QString focused = m_field->text();
        // After the focus event, which places the caret, has been handled; but keys typed
        // meanwhile (on a busy machine they can come first) are the user's text, which a
        // late selection would let the next key replace.
        QTimer::singleShot(0, field, [field, focused] {
            if (field && field->text() == focused)
                field->selectAll();
        });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Kelvane::Tree
