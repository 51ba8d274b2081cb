#include "menuitemcatalog.h"

#include "filemenuprovider.h"

#include <core/compare/choice/filelistmodel.h>
#include <core/compare/choice/savetargetchooser.h>
#include <core/compare/differ.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/link/menunames.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/atomicfileoutput.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/operationsignature.h>
#include <core/services/vfs/resolvedfileitem.h>
#include <core/services/vfs/shownpaths.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QDir>
#include <QMessageBox>
#include <QSaveFile>

namespace Kelvane::LinkUi {

using namespace Qt::StringLiterals;

const QString MenuItemCatalog::INITIAL_NAME = u"new file.txt"_s;
const QString MenuItemCatalog::TITLE_PREFIX = u"New "_s;
const QString MenuItemCatalog::TITLE_SUFFIX = u" file"_s;
const QByteArray MenuItemCatalog::TEMPLATE = QByteArray();

MenuItemCatalog::MenuItemCatalog(QWidget* shell)
    : m_shell(shell)
{ }

MenuItemCatalog::~MenuItemCatalog() = default;

std::vector<std::unique_ptr<Link::MenuModel>> MenuItemCatalog::items() const
{
    std::vector<std::unique_ptr<Link::MenuModel>> list;
    for (const auto& descriptor : Compare::DifferRegistry::allDiffers()) {
        if (!descriptor->isPresent() || !descriptor->differ().offeredInMenus())
            continue;
        list.push_back(Link::MenuModel::create(
            Link::MenuNames::toU16(FileMenuProvider::differName(*descriptor)),
            descriptor->iconPath() ? std::optional(Link::MenuNames::toU16(*descriptor->iconPath()))
                                   : std::nullopt,
            true));
    }
    return list;
}

namespace {

void tellFailure(QWidget* shell, const QString& entryText, const std::exception_ptr& failure)
{
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
        text = QString::fromUtf8(caught.what());
    }
    auto* box
        = new QMessageBox(QMessageBox::Critical,
                          MenuItemCatalog::TITLE_PREFIX + entryText + MenuItemCatalog::TITLE_SUFFIX,
                          text, QMessageBox::Ok, shell);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

void MenuItemCatalog::run(const Link::MenuModel& entry)
{
    if (!m_shell)
        return;
    const QString text = Link::MenuNames::toQString(entry.text());
    QPointer<QWidget> shell = m_shell;
    try {
        // The template as an item of its own, so that the program's save dialog, the one
        // used everywhere else, can write it to any file system and asks before it
        // replaces a file.
        const Core::ResolvedFileItem newFile(Choice::FileListModel::SNAPSHOT_TYPE + u'|'
                                             + INITIAL_NAME);
        const auto output
            = newFile.runOperation(Core::OperationSignature::OPEN_OUTPUT.name(), QVariantHash())
                  .value(Core::OperationSignature::OUTPUT_KEY)
                  .value<std::shared_ptr<QIODevice>>();
        if (!output || output->write(TEMPLATE) != TEMPLATE.size())
            throw Core::CoreFailure(u"The new file's template could not be written."_s);
        Core::AtomicFileOutput::commitOrClose(*output);
        const Core::FileItem start(
            Tree::LocalFileSystemType::localItemPath(QDir::homePath() + u'/' + INITIAL_NAME));
        Choice::SaveTargetChooser::saveCopy(
            m_shell, start, newFile,
            [shell, text](const std::optional<Core::FileItem>& made) {
                if (!made)
                    return;
                try {
                    open(*made, text);
                } catch (...) {
                    tellFailure(shell, text, std::current_exception());
                }
            },
            [shell, text](std::exception_ptr failure) { tellFailure(shell, text, failure); });
    } catch (...) {
        tellFailure(m_shell, text, std::current_exception());
    }
}

void MenuItemCatalog::createAndOpen(const QString& path, const QString& entryText)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(TEMPLATE) != TEMPLATE.size()
        || !file.commit())
        throw Core::CoreFailure(u"Could not write '%1': %2"_s.arg(path, file.errorString()));
    open(Core::FileItem(Tree::LocalFileSystemType::localItemPath(path)), entryText);
}

void MenuItemCatalog::open(const Core::FileItem& item, const QString& entryText)
{
    std::optional<Compare::DifferChoice> choice;
    if (const auto associations = Compare::FileAssociations::instance())
        choice.emplace(associations->chooseDiffer({item.entry()}));
    if (!choice || FileMenuProvider::differName(choice->descriptor()) != entryText) {
        for (const auto& descriptor : Compare::DifferRegistry::allDiffers()) {
            if (FileMenuProvider::differName(*descriptor) == entryText) {
                choice.emplace(descriptor, descriptor->differ().isApplicable({item.entry()}));
                break;
            }
        }
    }
    if (!choice)
        throw Core::CoreFailure(
            u"No comparison opens '%1'."_s.arg(Core::ShownPaths::innerPath(item.path())));
    choice->descriptor().differ().openComparisonPart({item}, *choice);
}

} // namespace Kelvane::LinkUi
