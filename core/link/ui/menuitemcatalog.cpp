#include "menuitemcatalog.h"

#include "filemenuprovider.h"

#include <core/compare/differ.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/link/menunames.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QDir>
#include <QFileDialog>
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

void MenuItemCatalog::run(const Link::MenuModel& entry)
{
    const QString text = Link::MenuNames::toQString(entry.text());
    auto* dialog = new QFileDialog(m_shell, TITLE_PREFIX + text + TITLE_SUFFIX,
                                   QDir::homePath() + u'/' + INITIAL_NAME);
    // The program's own dialog, which asks before it replaces a file.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    QObject::connect(
        dialog, &QFileDialog::fileSelected, dialog, [dialog, text](const QString& path) {
            try {
                createAndOpen(path, text);
            } catch (const std::exception& failure) {
                QMessageBox::critical(dialog->parentWidget(), TITLE_PREFIX + text + TITLE_SUFFIX,
                                      QString::fromUtf8(failure.what()));
            }
        });
    dialog->open();
}

void MenuItemCatalog::createAndOpen(const QString& path, const QString& entryText)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(TEMPLATE) != TEMPLATE.size()
        || !file.commit())
        throw Core::CoreFailure(u"Could not write '%1': %2"_s.arg(path, file.errorString()));
    const Core::FileItem item(Tree::LocalFileSystemType::localItemPath(path));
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
        throw Core::CoreFailure(u"No comparison opens '%1'."_s.arg(path));
    choice->descriptor().differ().openComparisonPart({item}, *choice);
}

} // namespace Kelvane::LinkUi
