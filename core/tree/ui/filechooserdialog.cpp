/*
 * Runs the file dialogs: a window for browsing, a chooser for opening and one with a name row for
 * saving. The dialog creates the loader, then builds a panel on it. OK leads to accept(), which
 * gathers the items, directly or after the save panel has created a new entry, and passes them to
 * finish(). That stores the result and closes; hideEvent then reports it once, and an empty list
 * means that nothing was chosen. The overwrite variant puts a question, and if wanted a backup,
 * before finish() when the named file exists.
 */
#include "filechooserdialog.h"

#include "browserhooks.h"
#include "filetablepanel.h"
#include "itemreply.h"
#include "locationbar.h"
#include "treeuiconstants.h"

#include <core/compare/choice/comparisonhostpanel.h>
#include <core/compare/choice/comparisonpanel.h>
#include <core/compare/choice/savetargetchooser.h>
#include <core/services/collections/labelprovider.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/shownmessage.h>
#include <core/services/streams/streamutil.h>
#include <core/services/tasks/flagprogress.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/itemnotifier.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/localfiles.h>
#include <core/services/vfs/operationsignature.h>
#include <core/services/vfs/shownpaths.h>
#include <core/services/vfs/streamentry.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/actions/picklistpopup.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/problems/showproblem.h>
#include <core/ui/resources/namedresource.h>
#include <core/ui/work/fileworker.h>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace Kelvane::Tree {

const QString FileChooserDialog::BROWSE_TITLE = QStringLiteral("Browse");
// openCompareChooser fills the place marker with the name of the item to compare.
const QString FileChooserDialog::COMPARE_TITLE = QStringLiteral("Compare \u201c%1\u201d with");
const QString FileChooserDialog::CHOOSE_A_FILE = QStringLiteral("Choose a file in the list.");
const QString FileChooserDialogVariant::BACKUP_CANCELLED
    = QStringLiteral("The backup was cancelled and its partial copy removed; nothing was "
                     "replaced.");

namespace {

/// The two fixed parts of a backup's name around the original name.
const QString s_backupPrefix;
const QString s_backupSuffix = QStringLiteral(".backup");
// Room beside a window's title for the frame's icon and buttons.
constexpr int s_titleFrameAllowance = 160;

// The name popup takes its elements as QVariant; here each holds a plain name, which is its own
// label.
class NameLabels : public Core::LabelProvider
{
public:
    QString text(const QVariant& element) const override { return element.toString(); }
};

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

/// Whether a create or copy in this folder may run on the UI thread: only on the local
/// disk, whose calls end at once.
bool isLocal(const Core::FileItem& item)
{
    // Looks at the first type of the path alone, whatever follows it.
    return item.path().typeAt(0) == LocalFileSystemType::ID;
}

/// Shows that a comparison could not be opened, without waiting for the box: over the
/// window when there still is one, else over the active window.
void showOpenFailure(QWidget* parent, const Core::CoreFailure& failure)
{
    const QString title = QStringLiteral("Open a comparison");
    const QString message
        = QStringLiteral("The comparison could not be opened.\n\n") + Core::shownMessage(failure);
    if (parent)
        Ui::UiKit::showError(title, message, parent);
    else
        Ui::UiKit::showErrorBox(title, message);
}

} // namespace

// The base constructor already goes to the start item, possibly before this body has connected
// anything. The end of the constructor therefore catches up on the name and on the popup's
// entries.
FileChooserPanel::FileChooserPanel(QWidget* parent, Core::ChooserItemKind itemKind,
                                   Core::ItemNotifier& loader, const Core::FileItem& start)
    : FileBrowserPanel(parent, Core::ChooserSelection::SINGLE, itemKind, loader, start)
{
    // The name is looked up in either the folder names or the file names of the listing, and a new
    // entry must be created as one or the other, so the kind has to be fixed.
    Core::Preconditions::checkArgument(itemKind != Core::ChooserItemKind::ANY_KIND,
                                       QStringLiteral("a chooser names a file or a folder"));
    locationBar()->enableFileSystems();

    auto* row = new QWidget(this);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->addWidget(new QLabel(itemKind == Core::ChooserItemKind::FOLDER_KIND
                                   ? QStringLiteral("Folder name:")
                                   : QStringLiteral("File name:"),
                               row),
                    0, 0);
    m_name = new QLineEdit(row);
    grid->addWidget(m_name, 0, 1);
    grid->setColumnStretch(1, 1);
    m_ok = new QPushButton(QStringLiteral("OK"), row);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), row);
    m_ok->setMinimumWidth(Ui::ShellDialog::BUTTON_WIDTH);
    m_cancel->setMinimumWidth(Ui::ShellDialog::BUTTON_WIDTH);
    m_ok->setDefault(true);
    grid->addWidget(m_ok, 0, 2);
    grid->addWidget(m_cancel, 0, 3);
    m_message = new QLabel(row);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(TreeUiConstants::FAILURE_STYLE);
    m_message->hide();
    grid->addWidget(m_message, 1, 0, 1, 4);
    // The cast holds because the base constructor gives the panel a QVBoxLayout. The name row goes
    // below the sash.
    static_cast<QVBoxLayout*>(layout())->addWidget(row);

    m_namePopup = new Ui::PickListPopup(m_name, Ui::MatchMode::CONTAINS,
                                        std::make_unique<NameLabels>(), QString());
    connect(m_ok, &QPushButton::clicked, this, &FileChooserPanel::okPressed);
    connect(m_cancel, &QPushButton::clicked, this, &FileChooserPanel::cancelPressed);
    // textEdited comes only from the user's typing, not from setText. A name written by the
    // table's selection therefore doesn't come back here to select again or to clear the message.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        showMessage(QString());
        fileTable()->selectByName(text);
    });
    // While the popup is open, Return belongs to the popup's choice and must not accept the dialog
    // as well.
    connect(m_name, &QLineEdit::returnPressed, this, [this] {
        if (!m_namePopup->isShowing())
            Q_EMIT okPressed();
    });
    // Writes only a different name: setText moves the cursor to the end, which would disturb a
    // user whose typed name has just selected this entry.
    connect(fileTable(), &FileTablePanel::itemAboutToBeSelected, this,
            [this](const Core::FileItem& item) {
                if (m_name->text() != item.path().name())
                    m_name->setText(item.path().name());
            });
    // An empty selection leaves the text alone, so a new name that matches no entry isn't wiped
    // while it is typed.
    connect(fileTable(), &FileTablePanel::selectionChanged, this, [this] {
        const QList<Core::FileItem> chosen = fileTable()->selectedItems();
        if (chosen.size() == 1 && m_name->text() != chosen.front().path().name())
            m_name->setText(chosen.front().path().name());
    });
    connect(fileTable(), &FileTablePanel::contentsShown, this, [this] {
        fillNamePopup();
        // A name given before the entries were listed selects its entry now.
        if (!m_name->text().isEmpty())
            fileTable()->selectByName(m_name->text());
    });
    // A file to start on gives its name; a folder leaves the name to the user.
    connect(this, &FileBrowserPanel::rootShown, this, [this](const Core::FileItem& item) {
        // A start item that differs from the folder shown is one displayed inside its parent, so
        // its name belongs in the field.
        if (currentFolder() != item)
            setName(item.path().name());
    });
    // A start whose entry was known already was shown while the browser was being built,
    // before the connection above.
    if (currentFolder() && currentFolder() != start)
        setName(start.path().name());
    // The listing may have arrived before contentsShown was connected above.
    fillNamePopup();
}

FileChooserPanel::~FileChooserPanel() = default;

// Offers only names of the kind that is to be chosen. Clearing comes first, so without a listing
// the names of the previous folder don't stay on offer.
void FileChooserPanel::fillNamePopup()
{
    m_namePopup->clearItems();
    const auto contents = fileTable()->contents();
    if (!contents)
        return;
    const QStringList& names = itemKind() == Core::ChooserItemKind::FOLDER_KIND
        ? contents->folderNames()
        : contents->fileNames();
    QVariantList elements;
    elements.reserve(names.size());
    for (const QString& name : names)
        elements.append(name);
    m_namePopup->addItems(elements);
}

// Before a folder is shown there is nothing to select; the text stays in the field, and the
// contentsShown handler selects by it later.
void FileChooserPanel::setName(const QString& text)
{
    m_name->setText(text);
    if (currentFolder())
        fileTable()->selectByName(text);
}

QString FileChooserPanel::name() const
{
    return m_name->text();
}

// isHidden() tells whether the label itself was hidden, so a message counts even while the window
// is not on the screen.
QString FileChooserPanel::message() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

// An empty text also hides the label, so the row takes no space without a message.
void FileChooserPanel::showMessage(const QString& text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

// Gives the listed entry with the typed name, or nothing when there is no listing, no text or no
// such entry. The comparison is exact: "Notes.txt" doesn't match a listed "notes.txt". A name of
// the wrong kind throws, so callers must be ready for IllegalArgument.
std::optional<Core::FileItem> FileChooserPanel::existingMatch() const
{
    const auto contents = fileTable()->contents();
    const QString typed = m_name->text();
    if (!contents || !contents->path() || typed.isEmpty())
        return std::nullopt;
    const bool wantFolder = itemKind() == Core::ChooserItemKind::FOLDER_KIND;
    const QStringList& same = wantFolder ? contents->folderNames() : contents->fileNames();
    const QStringList& other = wantFolder ? contents->fileNames() : contents->folderNames();
    // Checked before the wanted kind, so a name that stands in both lists is refused and not
    // returned.
    if (other.contains(typed))
        throw Core::IllegalArgument(quoted(typed)
                                    + (wantFolder ? QStringLiteral(" is a file, not a folder.")
                                                  : QStringLiteral(" is a folder, not a file.")));
    if (same.contains(typed))
        return Core::FileItem(contents->path()->child(typed));
    return std::nullopt;
}

// Runs `work` here or on a pool thread, and `then` on the UI thread with the failure, or with null
// after success. Short local work is finished, `then` included, when this returns; in the other
// case the call returns first. A non-empty `longWork` forces the pool thread even for the local
// disk and is also the title of the progress window.
void FileChooserPanel::runFileWork(const Core::FileItem& where, std::function<void()> work,
                                   std::function<void(std::exception_ptr)> then,
                                   const QString& longWork,
                                   std::shared_ptr<Core::FlagProgress> stop)
{
    if (isLocal(where) && longWork.isEmpty()) {
        // The exception is carried as a value, so `then` gets failures in the same form from both
        // ways.
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        then(failure);
        return;
    }
    // Another file system may wait for the network, and a whole file's copy takes its time
    // anywhere: off the UI thread, with the panel disabled and a busy cursor until it ends.
    m_busy = true;
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QPointer<FileChooserPanel> self(this);
    // Stays null for work without a title, which gets no progress window. Otherwise the window
    // appears only if the work outlasts the delay, so a quick copy doesn't make one flash up.
    QTimer* delay = nullptr;
    if (!longWork.isEmpty()) {
        delay = new QTimer(this);
        delay->setSingleShot(true);
        connect(delay, &QTimer::timeout, this, [this, longWork, stop] {
            // The work may have ended just before the timer fired; a window opened now would have
            // nobody to close it.
            if (!m_busy || m_progress)
                return;
            m_progress = new QProgressDialog(window());
            m_progress->setWindowTitle(longWork);
            m_progress->setLabelText(longWork + QStringLiteral(" ..."));
            if (stop) {
                m_progress->setCancelButtonText(QStringLiteral("Cancel"));
                // The window stays until the work has seen the flag and ended: only then is
                // it known that the work left nothing behind.
                connect(m_progress, &QProgressDialog::canceled, m_progress,
                        [progress = m_progress.data(), stop] {
                            // Only asks the work to stop. The worker reads the flag through its
                            // progress monitor and ends by itself, so the disk may still be in use
                            // after this line.
                            stop->setContinue(false);
                            progress->setLabelText(QStringLiteral("Cancelling ..."));
                            // Disabled after the first press, as a second one could add nothing.
                            if (QPushButton* cancel = progress->findChild<QPushButton*>())
                                cancel->setEnabled(false);
                            // QProgressDialog hides itself when it is cancelled, so it has to be
                            // shown again.
                            progress->show();
                        });
            } else {
                // Without a flag the work can't be stopped, so no button offers it.
                m_progress->setCancelButton(nullptr);
            }
            // The window manager shortens a title wider than the window: the window is
            // made wide enough for the title and the frame's buttons, within the screen.
            const int titleWidth
                = m_progress->fontMetrics().horizontalAdvance(
                      longWork + QStringLiteral(" — ") + QGuiApplication::applicationDisplayName())
                + s_titleFrameAllowance;
            const QScreen* screen = window()->screen();
            // Nine tenths of the usable width: on a screen with 1920 available, the minimum width
            // is at most 1728 even for a very long file name.
            const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : titleWidth;
            m_progress->setMinimumWidth(std::min(titleWidth, widest));
            // Equal ends make the bar show activity without a percentage, since the work reports
            // no share done to this window.
            m_progress->setRange(0, 0);
            m_progress->setMinimumDuration(0);
            // Closing and resetting by itself are both turned off: the window goes when the
            // finishing step below hides it.
            m_progress->setAutoClose(false);
            m_progress->setAutoReset(false);
            m_progress->setWindowModality(Qt::WindowModal);
            m_progress->show();
        });
        delay->start(PROGRESS_DELAY_MS);
    }
    // The timer is a child of the panel and goes with it, so the finishing step needs a pointer
    // that turns null.
    QPointer<QTimer> watchedDelay(delay);
    // The worker only carries the panel's pointer along. It is looked at again in the queued call,
    // on the UI thread, where the panel lives.
    QThreadPool::globalInstance()->start(
        [self, watchedDelay, work = std::move(work), then = std::move(then)] {
            // An exception that left the pool's function would end the program, so each one is
            // caught here and sent back.
            std::exception_ptr failure;
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            // Posted to the application and not to the panel: a panel deleted in the meantime
            // would take the call with it, and the busy cursor would stay for good.
            QMetaObject::invokeMethod(
                qApp,
                [self, watchedDelay, then, failure] {
                    QApplication::restoreOverrideCursor();
                    if (watchedDelay)
                        watchedDelay->deleteLater();
                    // With the panel gone `then` is dropped, so a continuation may use the panel
                    // without a check of its own.
                    if (!self)
                        return;
                    // The busy state, the progress window and the disabled panel are all undone
                    // before `then`, which may show a message, start new work or close the dialog.
                    self->m_busy = false;
                    if (self->m_progress) {
                        self->m_progress->hide();
                        self->m_progress->deleteLater();
                    }
                    self->setEnabled(true);
                    then(failure);
                },
                Qt::QueuedConnection);
        });
}

// Turns the typed name into the chosen item. No text gives an empty list, a listed name gives that
// entry, and a new name is created first. `done` is called for these results alone: after a
// refusal or a failed creation the message is shown and the dialog stays open.
void FileChooserPanel::chooseItems(Done done)
{
    // A second OK while a creation runs would create the same name twice.
    if (m_busy)
        return;
    showMessage(QString());
    const QString typed = m_name->text();
    if (typed.isEmpty()) {
        done({});
        return;
    }
    std::optional<Core::FileItem> match;
    try {
        // Existing entries are tried before the name check below, so an entry that is already
        // listed can be chosen whatever its name looks like.
        match = existingMatch();
    } catch (const Core::IllegalArgument& refusal) {
        showMessage(Core::failureMessage(refusal));
        return;
    }
    if (match) {
        done({*match});
        return;
    }
    // The name becomes one child of the shown folder; a separator or ".." would lead to another
    // place.
    if (!Core::LocalFiles::isPlainName(typed)) {
        showMessage(quoted(typed)
                    + QStringLiteral(" is not a name in this folder: a name holds no \"/\", "
                                     "\"\\\" or NUL and is not \".\" or \"..\"."));
        return;
    }
    const std::optional<Core::FileItem> folder = fileTable()->currentFolder();
    if (!folder) {
        showMessage(QStringLiteral("No folder is shown yet."));
        return;
    }
    const bool wantFolder = itemKind() == Core::ChooserItemKind::FOLDER_KIND;
    const Core::FileItem target(folder->path().child(typed));
    const Core::FileItem& where = *folder;
    // Typing "new" in a folder chooser runs CREATE_CHILD in the shown folder and then gives the
    // path of "new"; a file chooser runs CREATE_FILE. The captures are copies, because on another
    // file system the work runs after this method and its locals have ended.
    runFileWork(
        where,
        [where, typed, wantFolder] {
            where.runOperation((wantFolder ? Core::OperationSignature::CREATE_CHILD
                                           : Core::OperationSignature::CREATE_FILE)
                                   .name(),
                               QVariantList {Core::OperationSignature::NAME_KEY, typed});
        },
        [this, target, done](std::exception_ptr failure) {
            if (failure) {
                showMessage(ItemReply::message(failure));
                return;
            }
            done({target});
        });
}

// Refuses contradictory settings before any window is built. Without a start item the dialog
// begins in the home folder, so the panel built later has one in every mode.
FileChooserDialog::FileChooserDialog(QWidget* parent, ChooserMode mode,
                                     Core::ChooserSelection selection,
                                     Core::ChooserItemKind itemKind,
                                     const std::optional<Core::FileItem>& start,
                                     const QString& title)
    : Ui::ShellDialog(parent,
                      mode == ChooserMode::BROWSE ? Ui::SHELL_TRIM
                                                  : Ui::ShellStyles(Ui::ShellStyle::Title)
                              | Ui::ShellStyle::Close | Ui::ShellStyle::Maximize
                              | Ui::ShellStyle::Resize | Ui::ShellStyle::ApplicationModal)
    , m_mode(mode)
    , m_selection(selection)
    , m_itemKind(itemKind)
    , m_start(start ? *start : defaultStart())
    , m_title(title)
{
    switch (mode) {
    case ChooserMode::BROWSE:
        Core::Preconditions::checkArgument(itemKind == Core::ChooserItemKind::ANY_KIND
                                               && selection == Core::ChooserSelection::MULTIPLE,
                                           QStringLiteral("a browse window shows every item"));
        break;
    case ChooserMode::SAVE:
        Core::Preconditions::checkArgument(itemKind != Core::ChooserItemKind::ANY_KIND,
                                           QStringLiteral("a save dialog names a file or folder"));
        break;
    // An open dialog takes any combination of kind and selection.
    case ChooserMode::OPEN:
        break;
    default:
        throw Core::Checks::unhandledValue(mode);
    }
    // Must exist before buildShellDialog(), since createContents hands it to the panel.
    m_loader = std::make_unique<Core::ItemNotifier>(this, Ui::FileWorker::create(this));
}

FileChooserDialog::~FileChooserDialog() = default;

Core::FileItem FileChooserDialog::defaultStart()
{
    return Core::FileItem(LocalFileSystemType::localItemPath(QDir::homePath()));
}

// Returns the dialog without waiting; `chosen` gets the item later, or nothing when the dialog was
// closed without exactly one. The dialog deletes itself on closing, so the caller must not keep
// the pointer beyond that.
FileChooserDialog* FileChooserDialog::chooseItem(ChooserMode mode, Core::ChooserItemKind itemKind,
                                                 const std::optional<Core::FileItem>& start,
                                                 const QString& title, QWidget* parent,
                                                 Chosen chosen)
{
    auto* dialog = new FileChooserDialog(parent, mode, Core::ChooserSelection::SINGLE, itemKind,
                                         start, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Handed over from the event loop, once the dialog has gone; never once the parent has.
    QObject* context = parent ? static_cast<QObject*>(parent) : qApp;
    // The parent is the context of both the connection and the queued call. If it is destroyed
    // first, `chosen` is never called and can't reach into it.
    connect(dialog, &FileChooserDialog::finished, context,
            [context, chosen = std::move(chosen)](const QList<Core::FileItem>& result) {
                const std::optional<Core::FileItem> item = result.size() == 1
                    ? std::optional<Core::FileItem>(result.front())
                    : std::nullopt;
                QMetaObject::invokeMethod(
                    context, [chosen, item] { chosen(item); }, Qt::QueuedConnection);
            });
    dialog->buildShellDialog();
    return dialog;
}

// Nothing is connected to the result: this window does its work through double clicks, which open
// comparisons while it stays.
FileChooserDialog* FileChooserDialog::openBrowserWindow(const std::optional<Core::FileItem>& start,
                                                        QWidget* parent)
{
    auto* window
        = new FileChooserDialog(parent, ChooserMode::BROWSE, Core::ChooserSelection::MULTIPLE,
                                Core::ChooserItemKind::ANY_KIND, start, BROWSE_TITLE);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->buildShellDialog();
    return window;
}

FileChooserDialog* FileChooserDialog::openCompareChooser(const Core::FileItem& item,
                                                         QWidget* parent)
{
    // The name can be empty, and the title then shows the inner path so that the quotes don't
    // enclose nothing.
    const QString name = Core::ShownPaths::name(item.path());
    auto* dialog = new FileChooserDialog(
        parent, ChooserMode::OPEN, Core::ChooserSelection::SINGLE, Core::ChooserItemKind::ANY_KIND,
        item, COMPARE_TITLE.arg(name.isEmpty() ? Core::ShownPaths::innerPath(item.path()) : name));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Nobody waits for the answer: the chosen item opens when the dialog has closed.
    connect(dialog, &FileChooserDialog::finished, dialog,
            [item, parent = QPointer<QWidget>(parent)](const QList<Core::FileItem>& chosen) {
                // Read when the dialog closes, not when it opens, so hooks installed in between
                // count. A cancelled choice or an absent hook ends here silently.
                const BrowserHooks hooks = BrowserHooks::current();
                if (chosen.size() != 1 || !hooks.openComparison)
                    return;
                // The item the dialog was opened for stays first in the comparison, the chosen one
                // second.
                const QList<Core::FileItem> pair {item, chosen.front()};
                // Goes to the application because the dialog deletes itself before the call is
                // due. The parent is held weakly, and showOpenFailure accepts null for it.
                QMetaObject::invokeMethod(
                    qApp,
                    [hooks, pair, parent] {
                        try {
                            hooks.openComparison(pair);
                        } catch (const Core::CoreFailure& failure) {
                            showOpenFailure(parent, failure);
                        }
                    },
                    Qt::QueuedConnection);
            });
    dialog->buildShellDialog();
    return dialog;
}

// Null in the browse and open modes, before the contents are built and after the panel is gone, so
// every caller has to test it.
FileChooserPanel* FileChooserDialog::chooserPanel() const
{
    return qobject_cast<FileChooserPanel*>(m_panel.data());
}

// Works before and after the contents are built: the text is kept for createContents and also
// given to a panel that is there already. Throws CoreFailure in the other modes, which have no
// name field.
void FileChooserDialog::setInitialName(const QString& text)
{
    if (m_mode != ChooserMode::SAVE)
        throw Core::CoreFailure(QStringLiteral("A name is given only to a save dialog, not in ")
                                + QString::fromUtf8(Core::enumName(m_mode)) + u'.');
    m_initialName = text;
    if (FileChooserPanel* chooser = chooserPanel())
        chooser->setName(text);
}

std::optional<QSize> FileChooserDialog::getInitialSize() const
{
    return QSize(700, 500);
}

QString FileChooserDialog::getTitle() const
{
    return m_title;
}

QIcon FileChooserDialog::getImage() const
{
    switch (m_mode) {
    case ChooserMode::BROWSE:
        return Ui::NamedResource::coreImageDescriptor(QStringLiteral("chooser-browse.svg"));
    case ChooserMode::OPEN:
        return Ui::NamedResource::coreImageDescriptor(QStringLiteral("chooser-open.svg"));
    case ChooserMode::SAVE:
        return Ui::NamedResource::coreImageDescriptor(QStringLiteral("chooser-save.svg"));
    }
    throw Core::Checks::unhandledValue(m_mode);
}

// Only the save mode gets the panel with a name row and its own buttons. Both kinds share the base
// panel's type, so everything after this method works through m_panel.
void FileChooserDialog::createContents(QWidget* area)
{
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(5, 5, 5, 5);
    if (m_mode == ChooserMode::SAVE) {
        auto* chooser = new FileChooserPanel(area, m_itemKind, *m_loader, m_start);
        connect(chooser, &FileChooserPanel::okPressed, this, &FileChooserDialog::accept);
        connect(chooser, &FileChooserPanel::cancelPressed, this, [this] { close(); });
        // Null means that no name was given; setting it anyway would wipe a name that the panel
        // has taken from its start item.
        if (!m_initialName.isNull())
            chooser->setName(m_initialName);
        m_panel = chooser;
    } else {
        m_panel = new FileBrowserPanel(area, m_selection, m_itemKind, *m_loader, m_start);
    }
    layout->addWidget(m_panel);
    connect(m_panel, &FileBrowserPanel::defaultSelected, this,
            &FileChooserDialog::defaultSelection);
}

void FileChooserDialog::addButtons()
{
    if (m_mode == ChooserMode::SAVE)
        return; // the chooser panel has its own
    // Must stay the first button: accept() finds it as number 0 to place its hint.
    addButton(QStringLiteral("OK"), [this] { accept(); });
    addButton(QStringLiteral("Cancel"), [this] { close(); });
}

// A double click acts as OK when something is being chosen. In a browse window it opens the
// selected items in a comparison, and the window stays open.
void FileChooserDialog::defaultSelection()
{
    if (m_mode != ChooserMode::BROWSE) {
        accept();
        return;
    }
    const QList<Core::FileItem> items
        = m_panel ? m_panel->selectedItems() : QList<Core::FileItem>();
    const BrowserHooks hooks = BrowserHooks::current();
    if (items.isEmpty() || !hooks.openComparison)
        return;
    try {
        hooks.openComparison(items);
    } catch (const Core::CoreFailure& failure) {
        showOpenFailure(this, failure);
    }
}

// The result is stored before close(), because closing hides the dialog and hideEvent reports what
// is stored then. Cancel just closes, which leaves the list empty.
void FileChooserDialog::finish(const QList<Core::FileItem>& items)
{
    m_result = items;
    close();
}

// The one place that reports the end, so OK, Cancel and the frame's close button all lead here.
// The flag is set before the signal, so a further hide during or after it reports nothing.
void FileChooserDialog::hideEvent(QHideEvent* event)
{
    Ui::ShellDialog::hideEvent(event);
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished(m_result);
    }
}

// In save mode the answer may come much later, after the creation of a file, so the callback holds
// the dialog weakly. In the other modes the selection is read and finished at once.
void FileChooserDialog::accept()
{
    if (!m_panel)
        return;
    if (FileChooserPanel* chooser = chooserPanel()) {
        QPointer<FileChooserDialog> self(this);
        chooser->chooseItems([self](const QList<Core::FileItem>& items) {
            if (self)
                self->finish(items);
        });
        return;
    }
    // In a browse window an empty selection is fine and simply closes it; the rule below is for
    // open dialogs alone.
    QList<Core::FileItem> items = m_panel->selectedItems();
    if (items.isEmpty() && m_mode == ChooserMode::OPEN) {
        // A user who went into a folder (by the location bar, or by the tree) and pressed
        // OK means that folder; where only a file will do, the dialog says so and stays.
        const std::optional<Core::FileItem> shown = m_panel->currentFolder();
        if (shown && m_itemKind != Core::ChooserItemKind::FILE_KIND) {
            items.append(*shown);
        } else {
            // The hint hangs at the lower left corner of the OK button, where the user has just
            // clicked.
            QPushButton* ok = getButton(0);
            QToolTip::showText(ok->mapToGlobal(QPoint(0, ok->height())), CHOOSE_A_FILE, ok);
            return;
        }
    }
    finish(items);
}

// Fixed to saving one file. `start` gives both the place and the name in the title; `source` is
// kept only to be shown beside a file that it would replace.
FileChooserDialogVariant::FileChooserDialogVariant(QWidget* parent, const Core::FileItem& start,
                                                   const Core::FileItem& source)
    : FileChooserDialog(parent, ChooserMode::SAVE, Core::ChooserSelection::SINGLE,
                        Core::ChooserItemKind::FILE_KIND, start,
                        QStringLiteral("Save as ") + Core::ShownPaths::name(start.path()))
    , m_source(source)
{ }

// Tries the plain backup name first, then the same with 2, 3 and so on at its end: ".backup",
// ".backup2", ".backup3". The answer holds only for the moment of the listing, so backUp() checks
// it again.
Core::FileItem FileChooserDialogVariant::uniqueName(const Core::FileItem& item)
{
    const std::optional<Core::FileItem> folder = item.parent();
    if (!folder)
        throw Core::CoreFailure(item.path().text()
                                + QStringLiteral(" has no folder to back up in."));
    const auto listing = folder->listing();
    // Folders and files share the names of one directory, so a folder blocks a backup's name just
    // as a file does.
    QSet<QString> taken;
    for (const QString& name : listing->folderNames())
        taken.insert(name);
    for (const QString& name : listing->fileNames())
        taken.insert(name);
    const QString first = s_backupPrefix + item.path().name() + s_backupSuffix;
    QString candidate = first;
    for (int number = 2; taken.contains(candidate); ++number)
        candidate = first + QString::number(number);
    return Core::FileItem(folder->path().child(candidate));
}

// Makes an empty file first and then copies the content into it. Returns the backup only when the
// copy is complete; a failure or a cancel through the monitor leaves as an exception, after an
// attempt to delete the new file. Runs on a pool thread when called from actOn, so it must not
// touch widgets.
Core::FileItem FileChooserDialogVariant::backUp(const Core::FileItem& item,
                                                Core::ProgressMonitor& monitor)
{
    const std::optional<Core::FileItem> folder = item.parent();
    if (!folder)
        throw Core::CoreFailure(item.path().text()
                                + QStringLiteral(" has no folder to back up in."));
    // The backup must be a new file: a name that exists by the time it is made (another
    // program was quicker than the listing) is passed over for the next one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const Core::FileItem backup = uniqueName(item);
        // The listing can be out of date. A name that exists by now is skipped, and the next
        // attempt lists the folder again.
        if (backup.entry()->exists())
            continue;
        folder->runOperation(
            Core::OperationSignature::CREATE_FILE.name(),
            QVariantList {Core::OperationSignature::NAME_KEY, backup.path().name()});
        try {
            // Opened inside the try block, so an original that can't be read doesn't leave the
            // empty backup behind either.
            const std::shared_ptr<Core::StreamEntry> content = item.content();
            Core::StreamUtil::copyContent(*content, backup, monitor);
        } catch (...) {
            // An empty, partial or cancelled backup would pass for a copy: take it away
            // again.
            try {
                backup.runOperation(Core::OperationSignature::DELETE.name(), QVariantHash());
            } catch (const std::exception&) {
                // The failure of the copy is the one to report.
            }
            // Rethrows the copy's exception: the inner handler has ended by now, so a failed
            // delete doesn't replace it.
            throw;
        }
        return backup;
    }
    throw Core::CoreFailure(QStringLiteral("No free name for a backup of ") + item.path().text());
}

// Makes this dialog the answer to requests for a save target. `done` is copied into the connection
// because it is only a reference here and the answer comes after this function has returned. A
// cancelled dialog gives nothing.
void FileChooserDialogVariant::installAsSaveTargetChooser()
{
    Choice::SaveTargetChooser::install([](QWidget* parent, const Core::FileItem& start,
                                          const Core::FileItem& source,
                                          const Choice::SaveTargetChooser::Done& done) {
        auto* dialog = new FileChooserDialogVariant(parent, start, source);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &FileChooserDialog::finished, dialog,
                [done](const QList<Core::FileItem>& result) {
                    done(result.size() == 1 ? std::optional<Core::FileItem>(result.front())
                                            : std::nullopt);
                });
        dialog->buildShellDialog();
    });
}

// Hands the user's choice to `answered`. With m_question set, the answer comes within this call
// and no window opens; otherwise it comes later, so callers must not count on either order.
void FileChooserDialogVariant::ask(const Core::FileItem& target,
                                   std::function<void(OverwriteChoice)> answered)
{
    if (m_question) {
        answered(m_question(*this, target));
        return;
    }
    auto* question = new OverwriteDialog(this, target, m_source);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // The answer is acted on from the event loop, once the question has gone.
    connect(question, &Ui::ShellDialog::closed, this,
            [this, question, answered = std::move(answered)] {
                // Read now, while the question still exists; the queued call carries only the
                // value.
                const OverwriteChoice choice = question->answer();
                QMetaObject::invokeMethod(
                    this, [answered, choice] { answered(choice); }, Qt::QueuedConnection);
            });
    question->open();
}

// Steps in only when the typed name is an existing file. A new, empty or refused name goes to the
// base class, which looks it up again and creates the file, ends the dialog or shows the refusal.
void FileChooserDialogVariant::accept()
{
    FileChooserPanel* chooser = chooserPanel();
    if (!chooser || chooser->isBusy())
        return;
    std::optional<Core::FileItem> match;
    try {
        match = chooser->existingMatch();
    } catch (const Core::IllegalArgument&) {
        FileChooserDialog::accept(); // shows the refusal
        return;
    }
    if (!match) {
        FileChooserDialog::accept();
        return;
    }
    // Copied so that the choice applies to the file the question was about, whatever the name
    // field holds later.
    const Core::FileItem target = *match;
    ask(target, [this, target](OverwriteChoice choice) { actOn(target, choice); });
}

// Nothing here writes to the target: finish() only hands it on, and replacing it is left to
// whoever receives the result. That is why finish() must not be reached before a requested backup
// is complete.
void FileChooserDialogVariant::actOn(const Core::FileItem& target, OverwriteChoice choice)
{
    FileChooserPanel* chooser = chooserPanel();
    if (!chooser)
        return;
    switch (choice) {
    case OverwriteChoice::BACKUP_AND_REPLACE: {
        QPointer<FileChooserDialogVariant> self(this);
        // Set while the backup may go on; its progress window's Cancel clears it.
        auto stop = std::make_shared<Core::FlagProgress>();
        stop->setContinue(true);
        // A whole file's copy, a large one slow even on the local disk: never on the UI
        // thread.
        chooser->runFileWork(
            target, [target, stop] { backUp(target, *stop); },
            [self, target, stop](std::exception_ptr failure) {
                if (!self)
                    return;
                // A failure with the flag cleared is the user's cancel; with the flag still set it
                // is a real one. A Cancel that comes too late to stop the copy causes no failure,
                // so the backup stands and the dialog finishes with the target.
                if (failure && !stop->shouldContinue()) {
                    // The user's own choice: said under the name row, not as a problem.
                    if (FileChooserPanel* panel = self->chooserPanel())
                        panel->showMessage(BACKUP_CANCELLED);
                    return;
                }
                if (failure) {
                    // The file stays as it was and the user can choose again.
                    if (FileChooserPanel* panel = self->chooserPanel())
                        panel->showMessage(QStringLiteral("No backup was made, so nothing was "
                                                          "replaced: ")
                                           + ItemReply::message(failure));
                    Ui::showProblemUnder(self, failure);
                    return;
                }
                self->finish({target});
            },
            QStringLiteral("Backing up ") + Core::ShownPaths::name(target.path()), stop);
        return;
    }
    // Ends at once with the target, as no work has to come first.
    case OverwriteChoice::REPLACE:
        finish({target});
        return;
    case OverwriteChoice::CANCEL:
        return;
    }
    throw Core::Checks::unhandledValue(OverwriteChoice::CANCEL);
}

OverwriteDialog::OverwriteDialog(QWidget* parent, Core::FileItem target, Core::FileItem source)
    : Ui::ShellDialogVariant(parent,
                             Ui::ShellStyles(Ui::ShellStyle::Title) | Ui::ShellStyle::Close
                                 | Ui::ShellStyle::Maximize | Ui::ShellStyle::Resize
                                 | Ui::ShellStyle::ApplicationModal,
                             Core::enumOrdinal(OverwriteChoice::CANCEL))
    , m_target(std::move(target))
    , m_source(std::move(source))
{ }

std::optional<QSize> OverwriteDialog::getInitialSize() const
{
    return QSize(800, 500);
}

QString OverwriteDialog::getTitle() const
{
    return QStringLiteral("Replace ") + Core::ShownPaths::name(m_target.path()) + u'?';
}

QIcon OverwriteDialog::getImage() const
{
    return Ui::NamedResource::coreImageDescriptor(QStringLiteral("overwrite.svg"));
}

void OverwriteDialog::createContents(QWidget* area)
{
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* question = new QLabel(
        quoted(Core::ShownPaths::name(m_target.path()))
            + QStringLiteral(" exists already. Below: the file as it is (1) and what would "
                             "replace it (2)."),
        area);
    question->setWordWrap(true);
    question->setMargin(4);
    layout->addWidget(question);
    try {
        // The order gives the numbers in the question: the existing file is side 1 and the new
        // content side 2.
        layout->addWidget(new Compare::ComparisonHostPanel(area, {m_target, m_source}), 1);
    } catch (const std::exception& failure) {
        // A comparison that can't be built must not take the question away: the reason fills its
        // place and the three buttons still work.
        auto* unreadable = new QLabel(QStringLiteral("The two files cannot be compared: ")
                                          + Core::shownMessage(failure),
                                      area);
        unreadable->setWordWrap(true);
        layout->addWidget(unreadable, 1);
    }
}

// Each button stores the ordinal of its choice as the dialog's result, which answer() turns back
// into the enum.
void OverwriteDialog::addButtons()
{
    addButton(QStringLiteral("Back up and replace"),
              QStringLiteral("Keep a copy of the existing file beside it, then replace it"), 140,
              resultAction(Core::enumOrdinal(OverwriteChoice::BACKUP_AND_REPLACE)));
    addButton(QStringLiteral("Replace"), QStringLiteral("Replace the existing file"), 140,
              resultAction(Core::enumOrdinal(OverwriteChoice::REPLACE)));
    addButton(QStringLiteral("Cancel"), resultAction(Core::enumOrdinal(OverwriteChoice::CANCEL)));
}

// An ordinal outside the enum's range, such as -1, counts as CANCEL, so an unknown result never
// leads to a replaced file.
OverwriteChoice OverwriteDialog::answer() const
{
    const int ordinal = getResult().toInt();
    const auto values = Core::enumValues<OverwriteChoice>();
    return ordinal >= 0 && ordinal < static_cast<int>(values.size())
        ? values[static_cast<size_t>(ordinal)]
        : OverwriteChoice::CANCEL;
}

} // namespace Kelvane::Tree
