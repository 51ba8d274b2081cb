/*
 * Keeps the operations of a file system in a table filled on first use, and picks from it those
 * that fit an item. Running and listing operations both fetch the item's entry through the
 * resolver and let each candidate judge that entry. The vector owns the operations and the hash
 * only points at them; both are written inside the call_once and read without a lock afterwards,
 * so they must be reached through declared().
 */
#include "filesystemtype.h"

#include "fileentry.h"
#include "fileoperation.h"
#include "fileresolver.h"
#include "itempath.h"

#include <core/services/failures/failures.h>

namespace Kelvane::Core {

namespace {
const QLatin1String s_notApplicableLeadIn("The operation '");
const QLatin1String s_notApplicableMiddle("' does not apply to '");
const QLatin1String s_close("'");
} // namespace

FileSystemType::FileSystemType(const QString& name, const QString& id)
    : m_name(name)
    , m_id(id)
{ }

FileSystemType::~FileSystemType() = default;

const std::vector<std::unique_ptr<FileOperation>>& FileSystemType::declared()
{
    // A base constructor can't call the subclass's declareOperations, so the table is
    // filled on first use, once, whichever thread comes first.
    std::call_once(m_declaredOnce, [this] {
        std::vector<std::unique_ptr<FileOperation>> list;
        // The subclass must not ask for the operations from here: entering the same call_once
        // again would deadlock. If this throws, the flag stays unset and the next caller tries
        // again with the members still untouched.
        declareOperations(list);
        for (auto& operation : list) {
            const QString kind = operation->signature().name();
            if (FileOperation* earlier = m_operationsByName.value(kind)) {
                for (auto& kept : m_operations) {
                    if (kept.get() == earlier)
                        kept = std::move(operation);
                }
            } else {
                m_operations.push_back(std::move(operation));
            }
        }
        for (const auto& operation : m_operations)
            m_operationsByName.insert(operation->signature().name(), operation.get());
    });
    return m_operations;
}

FileOperation* FileSystemType::operationNamed(const QString& kind)
{
    // Called for its effect: without it the hash could still be empty, or be read while another
    // thread fills it. An unknown kind then yields null.
    declared();
    return m_operationsByName.value(kind);
}

QVariantHash FileSystemType::runOperation(const QString& innerText, const QString& kind,
                                          const QVariantHash& arguments, ProgressMonitor& monitor)
{
    FileOperation* operation = operationNamed(kind);
    // An exception from the resolver leaves here before the operation is checked, so it takes
    // precedence over the complaint about an unknown kind.
    const std::shared_ptr<FileEntry> entry
        = FileResolver::instance().stat(ItemPath::topLevel(m_id, innerText), monitor);
    if (!operation || !operation->accepts(*entry))
        throw IllegalArgument(s_notApplicableLeadIn + kind + s_notApplicableMiddle + innerText
                              + s_close);
    return operation->run(innerText, arguments, monitor);
}

QList<OperationSignature> FileSystemType::operations(const QString& innerText,
                                                     ProgressMonitor& monitor)
{
    const std::shared_ptr<FileEntry> entry
        = FileResolver::instance().stat(ItemPath::topLevel(m_id, innerText), monitor);
    QList<OperationSignature> signatures;
    // Walks the vector because a QHash has no dependable order.
    for (const auto& operation : declared()) {
        if (operation->accepts(*entry))
            signatures.append(operation->signature());
    }
    return signatures;
}

QString FileSystemType::name() const
{
    return m_name;
}

QString FileSystemType::id() const
{
    return m_id;
}

} // namespace Kelvane::Core
