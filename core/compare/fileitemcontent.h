#pragma once

#include "contentsource.h"

#include <core/compare/compare_export.h>
#include <core/services/vfs/fileitem.h>

namespace Kelvane::Core {
class StreamEntry;
}

namespace Kelvane::Compare {

/// The content of an item of any registered file system, read and written through the
/// item: the bytes come from the item's content (in memory, in a temporary file or on the
/// local disk, as its file system keeps them), and a replacement goes through the item's
/// output operation, whose stream replaces the old bytes only when every byte has arrived.
/// Every call asks the resolver again, so a file changed on disk is read afresh.
class KELVANE_CORE_COMPARE_EXPORT FileItemContent : public ContentSource
{
public:
    explicit FileItemContent(const Core::FileItem& item);
    ~FileItemContent() override;

    const Core::FileItem& item() const { return m_item; }
    /// The text of the item's path.
    QString displayName() const override;
    /// Throws CoreFailure naming the item when it is missing or is not a file.
    qint64 length() const override;
    /// Throws CoreFailure naming the item when it is missing, is not a file or can't be
    /// opened.
    std::unique_ptr<QIODevice> openInput() const override;
    /// Throws CoreFailure naming the item when it can't be written (missing, not a file,
    /// read-only, inside a container) or when the write or its commit fails; the old bytes
    /// then stay whole.
    void replaceContent(const std::function<void(QIODevice&)>& write) override;

private:
    /// The content of an existing file; the CoreFailure that names the item otherwise.
    std::shared_ptr<Core::StreamEntry> readableContent() const;

    Core::FileItem m_item;
};

} // namespace Kelvane::Compare
