#pragma once

#include <core/services/vfs/fileoperation.h>
#include <core/tree/tree_export.h>

namespace Kelvane::Tree {

class LocalFileSystemType;

// The five operations of the local file system. Each is given the item's local path. Names
// given to create and rename are plain names (LocalFiles::isPlainName), so the new item
// stays in the folder; any other name is refused with IllegalArgument. A failure of the
// system is a CoreFailure naming the path.

/// What the local operations share: each applies only to an existing item that may be
/// changed, some only to a folder or only to a file.
class KELVANE_CORE_TREE_EXPORT LocalOperation : public Core::FileOperation
{
public:
    bool accepts(const Core::FileEntry& entry) const final;

protected:
    /// The kind of item an operation applies to.
    enum class Target { ANY_ITEM, FOLDER, FILE };

    LocalOperation(const Core::OperationSignature& signature, LocalFileSystemType& owner,
                   Target target);

private:
    Target m_target;
};

/// Deletes an existing item that may be changed, a folder with everything below it.
/// Returns a text naming the deleted path under RESULT_KEY.
class KELVANE_CORE_TREE_EXPORT LocalDeleteOperation : public LocalOperation
{
public:
    /// The key of the text that names what was deleted.
    static const QString RESULT_KEY;

    explicit LocalDeleteOperation(LocalFileSystemType& owner);
    void execute(const QString& innerText, const QVariantHash& arguments,
                 QVariantHash& results) override;
};

/// Makes a new empty folder of the given name in an existing folder that may be changed. An
/// item of that name that exists already is left as it is.
class KELVANE_CORE_TREE_EXPORT LocalCreateFolderOperation : public LocalOperation
{
public:
    explicit LocalCreateFolderOperation(LocalFileSystemType& owner);
    void execute(const QString& innerText, const QVariantHash& arguments,
                 QVariantHash& results) override;
};

/// Makes a new empty file of the given name in an existing folder that may be changed. An
/// item of that name that exists already is left as it is.
class KELVANE_CORE_TREE_EXPORT LocalCreateFileOperation : public LocalOperation
{
public:
    explicit LocalCreateFileOperation(LocalFileSystemType& owner);
    void execute(const QString& innerText, const QVariantHash& arguments,
                 QVariantHash& results) override;
};

/// Renames an existing item that may be changed within its folder. An existing item of the
/// new name is never replaced: that is a failure.
class KELVANE_CORE_TREE_EXPORT LocalRenameOperation : public LocalOperation
{
public:
    explicit LocalRenameOperation(LocalFileSystemType& owner);
    void execute(const QString& innerText, const QVariantHash& arguments,
                 QVariantHash& results) override;
};

/// Opens a stream (an AtomicFileOutput, as std::shared_ptr<QIODevice> under OUTPUT_KEY)
/// that replaces an existing file's bytes when it is closed; a failure before then leaves
/// the old file whole.
class KELVANE_CORE_TREE_EXPORT LocalWriteOperation : public LocalOperation
{
public:
    explicit LocalWriteOperation(LocalFileSystemType& owner);
    void execute(const QString& innerText, const QVariantHash& arguments,
                 QVariantHash& results) override;
};

} // namespace Kelvane::Tree
