#pragma once

#include "streamentry.h"

#include <core/services/services_export.h>

namespace Kelvane::Core {

/// Content kept in a temporary file. Weighs nothing: its bytes are not in memory.
class KELVANE_CORE_SERVICES_EXPORT LinkEntry : public StreamEntry
{
public:
    /// Throws UncheckedFailure for a null file.
    LinkEntry(qint64 time, std::shared_ptr<TempFile> file);
    ~LinkEntry() override;

    /// 0.
    qint64 weight() const override;
    /// A stream reading the file.
    std::unique_ptr<QIODevice> openInput() override;
    /// The file's current length.
    qint64 length() override;
    /// The file itself.
    std::shared_ptr<TempFile> localFile() override;

private:
    std::shared_ptr<TempFile> m_file;
};

} // namespace Kelvane::Core
