/*
 * Builds the file commands offered for a set of items and carries out the one picked. The offers
 * depend on the menu context, the number of items and the differ types the file associations
 * choose; they become MenuModel entries either below a caller's root or as separate models. A
 * picked entry comes back only as its text, which runFileCommand compares with the same constants
 * that built it, so the wording is also the command's key. The compare chooser is shared by all
 * providers and the last built texts belong to one provider, each behind its own mutex.
 */
#include "filemenuprovider.h"

#include <core/compare/choice/filemenusource.h>
#include <core/compare/choice/optionsdialog.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/link/linkapplication.h>
#include <core/link/menunames.h>
#include <core/services/failures/failures.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/vfs/fileentry.h>
#include <core/tree/local/localfilesystemtype.h>
#include <platform/bundlecontext.h>
#include <platform/extensionregistry.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

namespace Kelvane::LinkUi {

using namespace Qt::StringLiterals;
using Choice::MenuContext;

// runFileCommand recognises commands by these texts, so a changed wording must stay distinct from
// the others in the tests made there.
const QString FileMenuProvider::COMPARE_WITH_TEXT = u"Compare with another file..."_s;
const QString FileMenuProvider::ADD_TO_LIST_TEXT = u"Add to Tallylist"_s;
// The prefixes are told apart by how a text starts: "Open each in X" does not start with "Open in
// ", so the order of the tests does not mix them up.
const QString FileMenuProvider::OPEN_TOGETHER_PREFIX = u"Compare together in "_s;
const QString FileMenuProvider::OPEN_ONE_PREFIX = u"Open in "_s;
const QString FileMenuProvider::OPEN_EACH_PREFIX = u"Open each in "_s;
const QString FileMenuProvider::OPEN_EACH_MIXED_TEXT = u"Open each in its own comparison"_s;
const QString FileMenuProvider::OPTIONS_TEXT = u"Compare with options..."_s;
const QString FileMenuProvider::OPTIONS_EACH_TEXT = u"Open each with options..."_s;
const QString FileMenuProvider::COPY_PATH_TEXT = u"Copy path"_s;
const QString FileMenuProvider::COPY_PATHS_TEXT = u"Copy paths"_s;
const QString FileMenuProvider::LINK_IMAGE = u"images\\AppIcon.bmp"_s;
const QString FileMenuProvider::CORE_IMAGE = u"kelvane-16"_s;

namespace {

std::mutex s_chooserMutex;
FileMenuProvider::CompareChooser s_chooser; // guarded by s_chooserMutex

// Returns a copy, so the chooser is called without the lock held and may be replaced meanwhile.
FileMenuProvider::CompareChooser chooser()
{
    const std::lock_guard lock(s_chooserMutex);
    return s_chooser;
}

/// The entry of an item for the choice: what it holds, what the local disk says, or a
/// bare entry of its path (other file systems are not asked while a menu is built).
std::shared_ptr<Core::FileEntry> entryOf(const Core::FileItem& item)
{
    // A cached entry is taken for any file system, since it costs no access.
    if (auto cached = item.cachedEntry())
        return cached;
    if (item.path().typeAt(0) == Tree::LocalFileSystemType::ID) {
        try {
            return item.entry();
        } catch (const Core::CoreFailure&) {
            // Offered as a bare path; opening it reports what is wrong.
        }
    }
    return Core::FileEntry::forPath(item.path(), false);
}

/// The chosen type of the entries; null when the associations give only the built-in
/// default (or there are none).
std::shared_ptr<const Compare::DifferDescriptor> chosen(const Compare::FileEntries& entries)
{
    const std::shared_ptr<Compare::FileAssociations> associations
        = Compare::FileAssociations::instance();
    if (!associations)
        return nullptr;
    Compare::DifferChoice choice = associations->chooseDiffer(entries);
    // The default type counts as no choice, so the menu does not offer to open a file in a type
    // nobody associated with it.
    if (choice.descriptor().id() == Compare::DifferRegistry::DEFAULT_ID)
        return nullptr;
    return choice.descriptorPointer();
}

std::vector<Core::FileItem> toVector(const QList<Core::FileItem>& items)
{
    return std::vector<Core::FileItem>(items.begin(), items.end());
}

} // namespace

FileMenuProvider::FileMenuProvider(Link::LinkApplication* application)
    : m_application(application)
{ }

FileMenuProvider::~FileMenuProvider() = default;

void FileMenuProvider::setCompareChooser(CompareChooser compareChooser)
{
    const std::lock_guard lock(s_chooserMutex);
    s_chooser = std::move(compareChooser);
}

QString FileMenuProvider::differName(const Compare::DifferDescriptor& descriptor)
{
    if (const Platform::BundleContext* context = Core::CoreBundleActivator::bundleContext()) {
        for (const Platform::Contribution& contribution :
             context->extensionRegistry().contributions(Compare::DifferRegistry::EXTENSION_POINT)) {
            // A contribution with the right id but an empty name is passed over and the search
            // goes on; the id is the fallback, also when there is no bundle context.
            if (contribution.id() == descriptor.id()
                && !contribution.attribute(u"name"_s).isEmpty())
                return contribution.attribute(u"name"_s);
        }
    }
    return descriptor.id();
}

std::vector<FileMenuProvider::Offer>
FileMenuProvider::offers(MenuContext context, const QList<Core::FileItem>& files) const
{
    // The order of the pushes is the order in the menu. Two items in FILE_LIST whose types are all
    // named "Text" give "Compare together in Text", "Compare with options...", "Open each in
    // Text", "Open each with options..." and "Copy paths". No items give an empty list.
    std::vector<Offer> list;
    const bool explorer = context == MenuContext::EXPLORER;
    Compare::FileEntries entries;
    for (const Core::FileItem& item : files)
        entries.append(entryOf(item));
    const qsizetype count = entries.size();
    if (count == 1 && !explorer && chooser())
        list.push_back(Offer {COMPARE_WITH_TEXT});
    if (count >= 1 && (context == MenuContext::COMPARISON || context == MenuContext::BROWSER))
        list.push_back(Offer {ADD_TO_LIST_TEXT});
    if (count > 1) {
        // The type for the whole set is asked for separately from the types of the single items
        // below; either may be missing without the other.
        if (const auto together = chosen(entries))
            list.push_back(Offer {OPEN_TOGETHER_PREFIX + differName(*together)});
        list.push_back(Offer {OPTIONS_TEXT});
        QStringList names;
        bool eachChosen = true;
        for (const auto& entry : entries) {
            const auto alone = chosen({entry});
            // One item without a chosen type is enough to drop the open-each entry, so the loop
            // ends there.
            if (!alone) {
                eachChosen = false;
                break;
            }
            const QString name = differName(*alone);
            if (!names.contains(name))
                names.append(name);
        }
        // Names are collected without repeats: types A, B, A leave two names and give the mixed
        // text, while A, A leave one, which is named.
        if (eachChosen)
            list.push_back(Offer {names.size() == 1 ? OPEN_EACH_PREFIX + names.first()
                                                    : OPEN_EACH_MIXED_TEXT});
        list.push_back(Offer {OPTIONS_EACH_TEXT});
    } else if (count == 1) {
        if (const auto alone = chosen(entries))
            list.push_back(Offer {OPEN_ONE_PREFIX + differName(*alone)});
        list.push_back(Offer {OPTIONS_TEXT});
    }
    if (count >= 1 && (context == MenuContext::FILE_LIST || context == MenuContext::COMPARISON))
        list.push_back(Offer {count == 1 ? COPY_PATH_TEXT : COPY_PATHS_TEXT});
    return list;
}

std::vector<const Link::MenuModel*>
FileMenuProvider::buildFileMenus(MenuContext context, Link::MenuModel& parent,
                                 const QList<Core::FileItem>& files)
{
    const bool explorer = context == MenuContext::EXPLORER;
    const std::vector<Offer> list = offers(context, files);
    std::vector<const Link::MenuModel*> made;
    QStringList texts;
    for (const Offer& offer : list) {
        // Images: a bitmap of the data folder on the link, a core image in the program.
        const QString image = explorer ? LINK_IMAGE : CORE_IMAGE;
        // The collected pointers refer to the children just added below the parent, not to copies.
        made.push_back(&parent.addChild(Link::MenuNames::toU16(offer.text),
                                        Link::MenuNames::toU16(image), true));
        texts.append(offer.text);
    }
    // The lock covers only the assignment, so lookups and model building run outside it. When
    // builds overlap, the last one to get here sets the texts.
    const std::lock_guard lock(m_mutex);
    m_lastEntries = texts;
    return made;
}

std::vector<std::unique_ptr<Link::MenuModel>>
FileMenuProvider::fileMenus(MenuContext context, const QList<Core::FileItem>& files)
{
    const std::unique_ptr<Link::MenuModel> root = Link::MenuModel::create(u"root");
    buildFileMenus(context, *root, files);
    std::vector<std::unique_ptr<Link::MenuModel>> models;
    // The temporary root ends with this method, so each entry is made anew as a model of its own.
    // Text, image and enabled state are all that is carried over, which suffices because the
    // entries built here have no children.
    for (const Link::MenuModel* child : std::as_const(*root).children())
        models.push_back(
            Link::MenuModel::create(child->text(), child->imagePath(), child->isEnabled()));
    return models;
}

QStringList FileMenuProvider::lastEntries() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastEntries;
}

std::vector<const Link::MenuModel*>
FileMenuProvider::menus(Link::MenuModel& root, const std::vector<Core::FileItem>& files)
{
    return buildFileMenus(MenuContext::EXPLORER, root,
                          QList<Core::FileItem>(files.begin(), files.end()));
}

void FileMenuProvider::run(const Link::MenuModel& entry, const std::vector<Core::FileItem>& files,
                           Link::LineOutput&)
{
    // Only the entry's text matters; the command is found from it again, whichever build made the
    // entry.
    runFileCommand(Link::MenuNames::toQString(entry.text()),
                   QList<Core::FileItem>(files.begin(), files.end()));
}

void FileMenuProvider::runFileCommand(const QString& text, const QList<Core::FileItem>& files)
{
    // Checked before anything else, as every command starts by activating the application's
    // window.
    if (!m_application)
        throw Core::CoreFailure(u"There is no window to run \"%1\" in."_s.arg(text));
    m_application->activate();
    // Asked for after activate(), so that the window brought forward can serve as parent of the
    // chooser and the options dialog. Qt returns null when no window of the program is active.
    QWidget* shell = QApplication::activeWindow();
    if (text == COMPARE_WITH_TEXT) {
        if (files.size() != 1)
            throw Core::IllegalArgument(
                u"\"%1\" takes one file, not %2."_s.arg(text).arg(files.size()));
        // The chooser is read again at this point, independently of the build that offered the
        // entry; with none installed nothing is opened.
        if (const CompareChooser open = chooser())
            open(files.first(), shell);
        return;
    }
    if (text == ADD_TO_LIST_TEXT) {
        m_application->addToList(toVector(files));
        m_application->showListView();
        return;
    }
    // Only the prefix is tested. The type name after it is not passed on; openComparison gets just
    // the items, all in one call.
    if (text.startsWith(OPEN_TOGETHER_PREFIX) || text.startsWith(OPEN_ONE_PREFIX)) {
        m_application->openComparison(toVector(files));
        return;
    }
    if (text == OPTIONS_TEXT || text == OPTIONS_EACH_TEXT) {
        // The items' entries are read on a worker: an S3 object's is a request.
        Choice::OptionsDialog::openForItems(text == OPTIONS_TEXT
                                                ? Choice::OptionKind::COMPARE_TOGETHER
                                                : Choice::OptionKind::COMPARE_EACH,
                                            Compare::FileItems(files), shell);
        return;
    }
    // This also catches OPEN_EACH_MIXED_TEXT, since "Open each in its own comparison" starts with
    // the prefix. Each item gets a call of its own, and an exception from one keeps the later ones
    // from opening.
    if (text.startsWith(OPEN_EACH_PREFIX)) {
        for (const Core::FileItem& item : files)
            m_application->openComparison({item});
        return;
    }
    // COPY_PATHS_TEXT starts with COPY_PATH_TEXT, so one test serves both.
    if (text.startsWith(COPY_PATH_TEXT)) {
        QString joined;
        for (const Core::FileItem& item : files)
            joined += item.path().text() + u';';
        QGuiApplication::clipboard()->setText(joined);
        return;
    }
    throw Core::IllegalArgument(u"\"%1\" is no file command."_s.arg(text));
}

void FileMenuProvider::installAsFileMenu()
{
    // Both functions capture this provider by pointer, so it must live as long as the file menu
    // may call them. The second drops the context, because the text alone names the command.
    Choice::FileMenuSource::setProvider(
        {[this](MenuContext context, const QList<Core::FileItem>& items) {
             return fileMenus(context, items);
         },
         [this](const Link::MenuModel& entry, MenuContext, const QList<Core::FileItem>& items) {
             runFileCommand(Link::MenuNames::toQString(entry.text()), items);
         }});
}

} // namespace Kelvane::LinkUi
