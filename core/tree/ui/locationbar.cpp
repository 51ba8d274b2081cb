/*
 * Joins history buttons, an Up button, a file system menu and an editable path field into one bar
 * that steers a browser panel and follows it. Clicks and typed paths become calls on the panel;
 * the bar's own display is refilled when the panel calls it back as a listener. A file system
 * change empties the shown state, and a folder change fills it again. The field counts as edited
 * while its text differs from m_shownText, so each place that sets the field sets that member too.
 */
#include "locationbar.h"

#include "filebrowserpanel.h"
#include "pathcompletionpopup.h"

#include <core/services/failures/failures.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/filesystemtype.h>
#include <core/services/vfs/itempath.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/actions/historyactions.h>
#include <core/ui/problems/showproblem.h>
#include <core/ui/resources/descriptorimages.h>
#include <core/ui/resources/namedresource.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace Kelvane::Tree {

namespace {

/// What the file-system button shows before a file system is shown.
const QString s_initialButtonText = QStringLiteral("File system");

} // namespace

LocationBar::LocationBar(FileBrowserPanel& panel, Core::ItemNotifier& loader, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(4);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    m_back = m_toolBar->addAction(
        Ui::NamedResource::coreImageDescriptor(Ui::HistoryActions::BACK_IMAGE_KEY),
        QStringLiteral("Back"));
    m_back->setToolTip(QStringLiteral("Back to the folder shown before"));
    m_forward = m_toolBar->addAction(
        Ui::NamedResource::coreImageDescriptor(Ui::HistoryActions::FORWARD_IMAGE_KEY),
        QStringLiteral("Forward"));
    m_forward->setToolTip(QStringLiteral("Forward to the next folder"));
    m_up = m_toolBar->addAction(
        Ui::NamedResource::coreImageDescriptor(QStringLiteral("folder-up.svg")),
        QStringLiteral("Up"));
    m_up->setToolTip(QStringLiteral("Up to the folder above"));
    // The buttons are refreshed here as well because setCurrentItem returns before its own refresh
    // when the folder reported is the one already shown.
    connect(m_back, &QAction::triggered, this, [this] {
        m_panel.history().undo();
        updateButtons();
    });
    connect(m_forward, &QAction::triggered, this, [this] {
        m_panel.history().redo();
        updateButtons();
    });
    connect(m_up, &QAction::triggered, this, [this] {
        if (m_shown) {
            if (const auto above = m_shown->parent())
                m_panel.showFolder(true, *above);
        }
    });

    m_fileSystemButton = new QToolButton(m_toolBar);
    m_fileSystemButton->setText(s_initialButtonText);
    m_fileSystemButton->setToolTip(QStringLiteral("The file system shown; choose another"));
    m_fileSystemButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_fileSystemButton->setPopupMode(QToolButton::InstantPopup);
    m_fileSystemMenu = new QMenu(m_fileSystemButton);
    m_fileSystemGroup = new QActionGroup(m_fileSystemMenu);
    // Checking one entry unchecks the one before it, so setFileSystem only has to check the new
    // entry.
    m_fileSystemGroup->setExclusive(true);
    for (const auto& descriptor : Core::FileSystemDescriptor::all()) {
        QAction* entry = m_fileSystemMenu->addAction(Ui::DescriptorImages::icon(*descriptor),
                                                     descriptor->name());
        entry->setCheckable(true);
        entry->setData(descriptor->id());
        m_fileSystemGroup->addAction(entry);
        const QString id = descriptor->id();
        // The lambda keeps its own copy of the id. The triggered signal comes from choosing an
        // entry, not from setChecked, so marking the current file system in setFileSystem does not
        // navigate again.
        connect(entry, &QAction::triggered, this, [this, id] {
            m_panel.showFolder(true,
                               Core::FileItem(Core::ItemPath(id + Core::ItemPath::SEPARATOR)));
        });
    }
    m_fileSystemButton->setMenu(m_fileSystemMenu);
    m_toolBar->addWidget(m_fileSystemButton);
    layout->addWidget(m_toolBar, 0, 0);

    m_field = new QLineEdit(this);
    m_field->setToolTip(
        QStringLiteral("The folder shown; type a path and press Enter to go there"));
    layout->addWidget(m_field, 0, 1);
    layout->setColumnStretch(1, 1);
    m_completion = new PathCompletionPopup(m_field, loader, Core::ChooserItemKind::ANY_KIND);
    connect(m_field, &QLineEdit::returnPressed, this, &LocationBar::goToTypedPath);
    // Installed after m_completion is set, since eventFilter asks it whether its list is showing.
    m_field->installEventFilter(this);

    // Registered once the widgets exist, because the listener calls write to the field, the menu
    // button and the completion.
    panel.addBrowserListener(this);
    updateButtons();
}

LocationBar::~LocationBar()
{
    // The panel is held by reference and must still exist here; afterwards it no longer holds a
    // pointer to this bar.
    m_panel.removeBrowserListener(this);
}

bool LocationBar::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the field goes to what was typed, unless the completion list took the focus.
    if (watched == m_field && event->type() == QEvent::FocusOut && !m_completion->isShowing()
        && m_field->text() != m_shownText)
        goToTypedPath();
    // The event is passed on, so the field still does its own handling of the focus loss.
    return QWidget::eventFilter(watched, event);
}

void LocationBar::folderChanged(const Core::FileItem& folder)
{
    setCurrentItem(folder);
}

void LocationBar::fileSystemChanged(const QString& id)
{
    setFileSystem(id);
}

void LocationBar::setFileSystem(const QString& id)
{
    try {
        const auto descriptor = Core::FileSystemDescriptor::find(id);
        for (QAction* entry : m_fileSystemGroup->actions()) {
            if (entry->text() == descriptor->name()) {
                entry->setChecked(true);
                m_fileSystemButton->setText(entry->text());
                m_fileSystemButton->setIcon(entry->icon());
            }
        }
    } catch (const Core::CoreFailure&) {
        // A failed lookup is shown to the user, yet the new id is still taken over below; only the
        // button and the checked entry stay as they were.
        Ui::showProblemUnder(window(), std::current_exception());
    }
    m_fileSystemId = id;
    m_completion->setFileSystem(id);
    // With no shown item, the next setCurrentItem cannot take its early return, even for the
    // folder shown before the change.
    m_shown.reset();
    // Cleared together with the field, so that the empty field does not count as an edit when it
    // loses focus.
    m_shownText.clear();
    m_field->setText(QString());
}

void LocationBar::setCurrentItem(const Core::FileItem& item)
{
    // A repeated report of the same folder leaves the field, its cursor and a half-typed path
    // alone.
    if (m_shown && *m_shown == item)
        return;
    m_shown = item;
    QString text = item.path().innerText();
    if (item.path().isTopLevel())
        text = item.path().segmentAt(0); // a local "|" stays part of the path
    // Ends the path with a separator so that typing can go on with a child's name: "/home/me"
    // becomes "/home/me/", while "/" and "C:\" stay as they are. An empty text stays empty.
    if (!text.isEmpty() && !text.endsWith(u'/') && !text.endsWith(u'\\'))
        text += u'/';
    // Recorded with the added slash, which therefore does not look like an edit.
    m_shownText = text;
    m_field->setText(text);
    m_field->setCursorPosition(static_cast<int>(text.size()));
    m_completion->hide();
    updateButtons();
}

void LocationBar::updateButtons()
{
    m_back->setEnabled(m_panel.history().canUndo());
    m_forward->setEnabled(m_panel.history().canRedo());
    // Up is off while nothing is shown and for an item without a parent.
    m_up->setEnabled(m_shown && m_shown->parent().has_value());
}

void LocationBar::enableFileSystems()
{
    for (QAction* entry : m_fileSystemGroup->actions()) {
        // The try block sits inside the loop, so a lookup that fails disables its own entry and
        // the others are still checked.
        try {
            const auto descriptor = Core::FileSystemDescriptor::find(entry->data().toString());
            entry->setEnabled(descriptor->fileSystem() && descriptor->fileSystem()->canBrowse());
        } catch (const Core::CoreFailure&) {
            entry->setEnabled(false);
        }
    }
}

std::optional<Core::FileItem> LocationBar::typedItem() const
{
    // Before the first file system is reported there is no id to build a path from.
    if (m_fileSystemId.isEmpty())
        return std::nullopt;
    const QString text = m_field->text();
    try {
        // A local path is taken whole: a "|" in a local name is part of the name.
        if (m_fileSystemId == LocalFileSystemType::ID)
            return Core::FileItem(Core::ItemPath::topLevel(m_fileSystemId, text));
        return Core::FileItem(Core::ItemPath(m_fileSystemId + Core::ItemPath::SEPARATOR + text));
    } catch (const Core::IllegalArgument&) {
        // Text that makes no valid path gives no item; goToTypedPath then leaves the field as
        // typed, still counted as an edit.
        return std::nullopt;
    }
}

void LocationBar::goToTypedPath()
{
    if (m_field->text() == m_shownText)
        return;
    if (const auto item = typedItem()) {
        // Recorded before the panel is called: Enter and the loss of focus both lead here, and a
        // focus loss during or after the call then finds the text unchanged and does not submit
        // the same path twice.
        m_shownText = m_field->text();
        m_panel.setBrowserRoot(*item);
    }
}

} // namespace Kelvane::Tree
