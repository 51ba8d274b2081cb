/*
 * Turns the text in a path field into a list of completions and a picked row back into text. The
 * base popup asks filterTextFor() for the filter; scan() splits the text into a folder and the
 * part still being typed, and list() fills the rows for that folder, either at once or through an
 * asynchronous request that ends in showListing(). The folder key, the generation counter and the
 * pending requests tie these steps together: an unchanged key asks for nothing, and a reply from
 * an older generation is dropped. acceptedText() writes a pick so that scanning the new text leads
 * on to the next level.
 */
#include "pathcompletionpopup.h"

#include "itemreply.h"

#include <core/services/collections/labelprovider.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/filehandlerdescriptor.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/itemnotifier.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/itemrequest.h>
#include <core/services/vfs/shownpaths.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace Kelvane::Tree {

namespace {

/// The two texts around a handler's type name in a completed path; they form the segment
/// type tag that an item path reads.
const QString s_typeOpen = QStringLiteral("<");
const QString s_typeClose = QStringLiteral(">");

class ElementLabels : public Core::LabelProvider
{
public:
    // The row text is also what the STARTS_WITH filter is matched against, so it has to begin with
    // the same characters scan() returns as the filter.
    QString text(const QVariant& element) const override
    {
        if (!element.canConvert<CompletionElement>())
            throw Core::Checks::badObject(element.toString());
        return element.value<CompletionElement>().label();
    }
};

QVariant wrap(CompletionElement element)
{
    return QVariant::fromValue(element);
}

/// A folder text without a file system is a plain path on the local disk, as the field
/// takes it; it may go on into an archive.
bool isPlainLocal(const QString& folder)
{
    return folder.startsWith(u'/');
}

/// Whether a handler opens files of that name.
bool isContainerName(const QString& name)
{
    // find() reports a missing handler by throwing, so either failure simply means that the name
    // is no container.
    try {
        Core::FileHandlerDescriptor::find(Core::ItemPath::extension(name));
        return true;
    } catch (const Core::CoreFailure&) {
        return false;
    } catch (const Core::IllegalArgument&) {
        return false;
    }
}

} // namespace

QString CompletionElement::label() const
{
    switch (kind) {
    case Kind::FOLDER:
        return name + u'/';
    case Kind::FILE:
        return name;
    case Kind::FILE_SYSTEM:
        return text + Core::ItemPath::SEPARATOR;
    case Kind::HANDLER:
        return s_typeOpen + text + s_typeClose;
    }
    // Reached only when kind holds a value outside the enum, as every enumerator returns above.
    throw Core::Checks::unhandledNullValue();
}

QString PathCompletionPopup::itemPathText(const QString& text)
{
    if (!text.startsWith(u'/'))
        return text;
    const QString local = LocalFileSystemType::ID + Core::ItemPath::SEPARATOR;
    // Only the first bar is examined. In "/data/m.zip|x.xml" it follows "m.zip"; if a handler
    // takes that extension, the text just gets the local id in front. In "/a|b/m.zip|x" it follows
    // "a", which has no extension, so the whole text goes to localItemPath() as one local name.
    const qsizetype bar = text.indexOf(Core::ItemPath::SEPARATOR);
    if (bar > 0 && isContainerName(Core::ItemPath::lastName(text.left(bar))))
        return local + text;
    return LocalFileSystemType::localItemPath(text).text();
}

PathCompletionPopup::PathCompletionPopup(QLineEdit* field, Core::ItemNotifier& loader,
                                         Core::ChooserItemKind itemKind)
    : Ui::PickListPopup(field, Ui::MatchMode::STARTS_WITH, std::make_unique<ElementLabels>(),
                        QString())
    , m_loader(loader)
    , m_itemKind(itemKind)
{
    Core::Preconditions::checkArgument(itemKind != Core::ChooserItemKind::FILE_KIND,
                                       QStringLiteral("a path completion lists no files alone"));
    connect(field, &QLineEdit::textChanged, this, [this] { m_chosenWithKeys = false; });
}

bool PathCompletionPopup::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: while the field is being destroyed it is no longer a line edit.
    if (event->type() == QEvent::KeyPress && watched == anchor()) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && isShowing()) {
            // Remembers a deliberate choice, so that Enter takes the selected row even with an
            // empty filter. Any change of the text resets it.
            m_chosenWithKeys = true;
        } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isShowing()
                   && !m_chosenWithKeys && filterTextFor(anchor()->text()).isEmpty()) {
            // Nothing typed after the last separator: the folder itself is meant, not the
            // first of its entries that the list happens to select.
            hide();
        }
    }
    // The base gets the key in every case; after the hide() above it handles Enter with the list
    // already closed.
    return Ui::PickListPopup::eventFilter(watched, event);
}

PathCompletionPopup::~PathCompletionPopup()
{
    cancelPending();
}

void PathCompletionPopup::setFileSystem(const QString& id)
{
    // Only stores the id; the rows stay as they are until the next scan. The id is part of the key
    // that list() compares, so the same folder text under another id is then listed afresh.
    m_fileSystemId = id;
}

QString PathCompletionPopup::filterTextFor(const QString& currentText) const
{
    // The base asks for the filter whenever the text changes; which folder to list follows
    // from the same scan, so the listing starts here.
    return const_cast<PathCompletionPopup*>(this)->scan(currentText);
}

// Walks from the end of the text to the nearest separator, lists what stands before it and returns
// the rest as the filter. For "/data/re" it stops at index 5, lists "/data/" and returns "re".
QString PathCompletionPopup::scan(const QString& text)
{
    qsizetype open = -1; // the nearest '<' to the right of the scan
    qsizetype close = -1; // the nearest '>' to the right of the scan
    // On the local disk a backslash is part of a name ("back\slash.txt"), not a separator.
    const QString localId = LocalFileSystemType::ID + Core::ItemPath::SEPARATOR;
    // With no id set the text itself has to show that it is local, by a leading slash or the local
    // id; otherwise the id alone decides.
    const bool local = m_fileSystemId.isEmpty() ? isPlainLocal(text) || text.startsWith(localId)
                                                : m_fileSystemId == LocalFileSystemType::ID;
    for (qsizetype at = text.size() - 1; at >= 0; --at) {
        const QChar c = text[at];
        if (c == u'<') {
            open = at;
        } else if (c == u'>') {
            close = at;
        } else if (c == u'/' || (c == u'\\' && !local)) {
            list(text.left(at + 1), false);
            return text.mid(at + 1);
        } else if (c == Core::ItemPath::SEPARATOR) {
            // A type tag has been opened but not closed, as in "/data/m.zip|<zi": the handler
            // types are offered and the filter is "<zi", with its bracket because the labels carry
            // one too.
            if (open >= 0 && (close < 0 || close < open)) {
                list(text.left(at), true);
                return text.mid(open);
            }
            // The tag is complete, as in "/data/m.zip|<zip>in": the tag belongs to the folder
            // text, and "in" is the filter.
            if (open >= 0 && close > open) {
                list(text.left(close + 1), false);
                return text.mid(close + 1);
            }
            const QString folder = text.left(at + 1);
            try {
                const QString full = m_fileSystemId.isEmpty()
                    ? itemPathText(folder)
                    : m_fileSystemId + Core::ItemPath::SEPARATOR + folder;
                const Core::ItemPath path(full);
                // After a bare bar, the name in the last but one segment decides. The result of
                // find() is not used, only whether it throws: with a handler for the extension the
                // container's contents are listed, without one the handler types are offered so
                // that the user can name one. A path of a single segment needs no handler.
                if (path.segmentCount() > 1) {
                    const QString named = path.nameAt(path.segmentCount() - 2);
                    Core::FileHandlerDescriptor::find(Core::ItemPath::extension(named));
                }
                list(folder, false);
            } catch (const Core::CoreFailure&) {
                list(folder, true);
            } catch (const Core::IllegalArgument&) {
                list(folder, true);
            }
            return text.mid(at + 1);
        }
    }
    // No separator at all: without an id this lists the file systems, with one it lists the top of
    // that file system, since list() puts the id in front.
    list(QString(), false);
    return text;
}

// Takes no lock itself, because list() calls it with m_mutex held and a std::mutex must not be
// locked twice by one thread.
void PathCompletionPopup::cancelPending()
{
    if (m_pendingListing)
        m_pendingListing->cancel();
    m_pendingListing.reset();
    for (const auto& prefetch : m_pendingPrefetches)
        prefetch->cancel();
    m_pendingPrefetches.clear();
}

void PathCompletionPopup::list(const QString& folderText, bool handlerTypes)
{
    QString folder = folderText;
    if (!m_fileSystemId.isEmpty())
        folder = m_fileSystemId + Core::ItemPath::SEPARATOR + folder;
    // The leading bracket keeps the handler types for a folder text apart from the contents of the
    // same folder, so changing from one to the other is not taken for the same listing.
    const QString key = handlerTypes ? s_typeOpen + folder : folder;
    if (m_listedFolder == key)
        return;
    {
        // The lock ends with this block, before any request is made, because the reply callbacks
        // lock the same mutex.
        const std::lock_guard lock(m_mutex);
        clearItems();
        cancelPending();
    }
    // Set before the outcome is known, so a folder that fails is not asked for again with every
    // further key, only after another folder has been listed.
    m_listedFolder = key;
    m_failure.clear();
    // Counted up for lists filled at once too, so that a late reply for the previous folder cannot
    // overwrite them.
    ++m_generation;
    if (handlerTypes) {
        QVariantList elements;
        for (const auto& handler : Core::FileHandlerDescriptor::all()) {
            // A handler without types has nothing to put in a tag, and front() on an empty list is
            // undefined.
            if (!handler->types().isEmpty())
                elements.append(wrap(
                    {CompletionElement::Kind::HANDLER, handler->types().front(), handler->name()}));
        }
        addItems(elements);
        return;
    }
    if (folder.isEmpty()) {
        QVariantList elements;
        for (const auto& descriptor : Core::FileSystemDescriptor::all())
            elements.append(
                wrap({CompletionElement::Kind::FILE_SYSTEM, descriptor->id(), descriptor->name()}));
        addItems(elements);
        return;
    }
    std::optional<Core::FileItem> item;
    try {
        item = Core::FileItem(m_fileSystemId.isEmpty() ? Core::ItemPath(itemPathText(folder))
                                                       : Core::ItemPath(folder));
    } catch (const Core::IllegalArgument& failure) {
        m_failure = Core::failureMessage(failure);
        return;
    }
    const int generation = m_generation;
    QPointer<PathCompletionPopup> self(this);
    ++m_listingsRequested;
    m_pendingListing = m_loader.requestListing(
        *item,
        ItemReply::make(
            [self, generation](const std::shared_ptr<const Core::EntryInfo>& result) {
                // The reply may come after the popup has gone or the user has moved on to another
                // folder; either way it is ignored.
                if (self && self->m_generation == generation)
                    self->showListing(result, true);
            },
            [self, generation](const std::exception_ptr& failure) {
                if (self && self->m_generation == generation) {
                    const std::lock_guard lock(self->m_mutex);
                    self->clearItems();
                    self->m_failure = ItemReply::message(failure);
                }
            }));
}

void PathCompletionPopup::showListing(const std::shared_ptr<const Core::EntryInfo>& result,
                                      bool prefetch)
{
    const auto* contents = dynamic_cast<const Core::FolderContents*>(result.get());
    if (!contents || !contents->path())
        return;
    const QList<Core::FileItem> folders = contents->folderItems();
    QVariantList elements;
    elements.reserve(folders.size() + contents->fileNames().size());
    for (const Core::FileItem& sub : folders)
        elements.append(wrap({CompletionElement::Kind::FOLDER, sub.path().text(),
                              Core::ShownPaths::name(sub.path())}));
    if (m_itemKind == Core::ChooserItemKind::ANY_KIND) {
        for (const Core::FileItem& file : contents->fileItems())
            elements.append(wrap({CompletionElement::Kind::FILE, file.path().text(),
                                  Core::ShownPaths::name(file.path())}));
    }
    // The rows are built before locking, so the lock covers just the exchange of the list and the
    // pending requests.
    const std::lock_guard lock(m_mutex);
    clearItems();
    addItems(elements);
    m_failure.clear();
    // Listing the sub-folders ahead warms the caches for the next level; on a remote file
    // system every one of them would be a paid request, so only on the local disk.
    if (!prefetch || contents->path()->typeAt(0) != LocalFileSystemType::ID)
        return;
    // The look-ahead requests carry no callbacks, as their results are not shown here. They are
    // kept only so that they can be cancelled when another folder is listed or the popup is
    // destroyed.
    for (const auto& request : m_pendingPrefetches)
        request->cancel();
    m_pendingPrefetches.clear();
    for (const Core::FileItem& sub : folders) {
        ++m_prefetchesRequested;
        m_pendingPrefetches.push_back(
            m_loader.requestListing(sub, ItemReply::make(nullptr, nullptr)));
    }
}

QString PathCompletionPopup::elementPath(const CompletionElement& element) const
{
    // The field holds a plain local path when no id is set and the listed folder starts with a
    // slash. Otherwise, without an id, the full item path is the form being typed.
    const bool plain = m_fileSystemId.isEmpty() && m_listedFolder && isPlainLocal(*m_listedFolder);
    if (m_fileSystemId.isEmpty() && !plain)
        return element.text;
    const Core::ItemPath path(element.text);
    if (plain || m_fileSystemId == LocalFileSystemType::ID) {
        // Completed in the form it was typed in: a local path is taken whole, so a "|" or
        // "%" in a local name stays as it is, unescaped.
        return path.segmentAt(0) + element.text.mid(path.prefix(0).text().size());
    }
    return path.innerText();
}

QString PathCompletionPopup::acceptedText(const QString& currentText, const QVariant& element) const
{
    if (!element.canConvert<CompletionElement>())
        throw Core::Checks::badObject(element.toString());
    const CompletionElement chosen = element.value<CompletionElement>();
    switch (chosen.kind) {
    case CompletionElement::Kind::FOLDER: {
        const QString path = elementPath(chosen);
        // The closing separator makes the next scan list the picked folder with an empty filter. A
        // path that already ends in one does not get a second.
        return path.endsWith(u'/') || path.endsWith(u'\\') ? path : path + u'/';
    }
    case CompletionElement::Kind::FILE:
        return elementPath(chosen);
    case CompletionElement::Kind::FILE_SYSTEM:
        return chosen.text + Core::ItemPath::SEPARATOR;
    case CompletionElement::Kind::HANDLER: {
        const qsizetype bar = currentText.lastIndexOf(Core::ItemPath::SEPARATOR);
        // Replaces everything after the last bar, so a half-typed tag goes: "/data/m.zip|<zi"
        // becomes "/data/m.zip|<zip>", for which scan() lists the contents.
        return (bar >= 0 ? currentText.left(bar + 1) : QString()) + s_typeOpen + chosen.text
            + s_typeClose;
    }
    }
    throw Core::Checks::unhandledNullValue();
}

bool PathCompletionPopup::namesTyped(const QString& filter, const QVariant& element) const
{
    // A folder's label ends in its separator, which the user has not typed yet.
    const QString label = labelOf(element);
    // The match is exact, including case: "src" names both a file "src" and a folder shown as
    // "src/", but not "SRC".
    return !filter.isEmpty() && (label == filter || label == filter + u'/');
}

bool PathCompletionPopup::offersFirstRow(const QString& filter) const
{
    return !filter.isEmpty();
}

bool PathCompletionPopup::keepOpenAfter(const QVariant& element) const
{
    if (!element.canConvert<CompletionElement>())
        return false;
    // A folder, file system or handler type leads on to another level to choose from; a file
    // completes the path.
    return element.value<CompletionElement>().kind != CompletionElement::Kind::FILE;
}

} // namespace Kelvane::Tree
