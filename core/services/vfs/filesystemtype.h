#pragma once

#include <core/services/plugin/plugintype.h>

#include <core/services/services_export.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantHash>

#include <memory>
#include <mutex>
#include <vector>

namespace Kelvane::Core {

class FileEntry;
class FileOperation;
class FolderContents;
class OperationSignature;
class ProgressMonitor;
class StreamEntry;

/// A file system contributed to the core (the local disk, an object store, web
/// addresses): it answers for the paths inside it (their entry, content and listing) and
/// carries the operations that change them. Its id begins the item paths it answers
/// for; an inner text is the part after the id and the separator. The resolver is the
/// only caller of the questions; items reach the operations through it.
///
/// Made once by the file-system descriptors and shared; called from any thread, so
/// subclasses keep no per-call state. The monitor is the last argument of every call.
class KELVANE_CORE_SERVICES_EXPORT FileSystemType : public PluginType
{
public:
    ~FileSystemType() override;

    /// Runs the operation of that kind on the item, after asking the resolver for the
    /// item's entry. Throws IllegalArgument, quoting the kind and the inner text, when the
    /// type has no such operation or it does not accept the entry; otherwise what the
    /// operation throws.
    virtual QVariantHash runOperation(const QString& innerText, const QString& kind,
                                      const QVariantHash& arguments, ProgressMonitor& monitor);
    /// The signatures of the operations that accept the item's entry, in declaration order.
    virtual QList<OperationSignature> operations(const QString& innerText,
                                                 ProgressMonitor& monitor);
    /// The display name.
    virtual QString name() const;
    /// The file-system id.
    virtual QString id() const;
    /// The entry of the item.
    virtual std::shared_ptr<FileEntry> stat(const QString& innerText, ProgressMonitor& monitor) = 0;
    /// The bytes of the file.
    virtual std::shared_ptr<StreamEntry> content(const QString& innerText, ProgressMonitor& monitor)
        = 0;
    /// The listing of the folder.
    virtual std::shared_ptr<FolderContents> listing(const QString& innerText,
                                                    ProgressMonitor& monitor)
        = 0;
    /// Whether the file system's folders can be listed.
    virtual bool canList() const = 0;
    /// Whether the file browser may browse it.
    virtual bool canBrowse() const = 0;

protected:
    FileSystemType(const QString& name, const QString& id);

    /// Appends the type's operations; called once, on first use of the operations. A later
    /// operation of the same name replaces an earlier one.
    virtual void declareOperations(std::vector<std::unique_ptr<FileOperation>>& list) = 0;

private:
    /// The operations in declaration order, filled on first use.
    const std::vector<std::unique_ptr<FileOperation>>& declared();
    FileOperation* operationNamed(const QString& kind);

    QString m_name;
    QString m_id;
    std::once_flag m_declaredOnce;
    std::vector<std::unique_ptr<FileOperation>> m_operations; // written once
    QHash<QString, FileOperation*> m_operationsByName; // written once
};

} // namespace Kelvane::Core
