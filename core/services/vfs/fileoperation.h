#pragma once

#include "operationsignature.h"

#include <core/services/services_export.h>

#include <QVariantHash>

namespace Kelvane::Core {

class FileEntry;
class FileSystemType;
class ProgressMonitor;

/// One operation of one file-system type (delete, create, rename, open for writing),
/// looked up by its signature's name. Keeps no per-call state: called from any thread.
class KELVANE_CORE_SERVICES_EXPORT FileOperation
{
public:
    virtual ~FileOperation();

    FileOperation(const FileOperation&) = delete;
    FileOperation& operator=(const FileOperation&) = delete;

    const OperationSignature& signature() const { return m_signature; }
    /// The file-system type the operation belongs to.
    FileSystemType& owner() const { return m_owner; }

    /// Whether the operation applies to an item with this entry.
    virtual bool accepts(const FileEntry& entry) const = 0;
    /// Checks the arguments (each required key present, with a value of that type name),
    /// runs execute, checks that every result key was filled, and returns the results.
    /// Throws UncheckedFailure for bad arguments (execute does not run) or missing
    /// results; failures of execute pass unchanged.
    virtual QVariantHash run(const QString& innerText, const QVariantHash& arguments,
                             ProgressMonitor& monitor);
    /// Does the work on the item named by the inner text and fills the results.
    virtual void execute(const QString& innerText, const QVariantHash& arguments,
                         QVariantHash& results)
        = 0;

protected:
    FileOperation(const OperationSignature& signature, FileSystemType& owner);

private:
    OperationSignature m_signature;
    FileSystemType& m_owner;
};

} // namespace Kelvane::Core
