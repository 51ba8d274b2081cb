#pragma once

#include "contentsource.h"

#include <core/compare/compare_export.h>

namespace Kelvane::Compare {

/// A file of the local file system, written through an atomic save (QSaveFile).
class KELVANE_CORE_COMPARE_EXPORT LocalFileContent : public ContentSource
{
public:
    explicit LocalFileContent(const QString& path);
    ~LocalFileContent() override;

    QString path() const { return m_path; }
    QString displayName() const override;
    qint64 length() const override;
    std::unique_ptr<QIODevice> openInput() const override;
    void replaceContent(const std::function<void(QIODevice&)>& write) override;

private:
    QString m_path;
};

} // namespace Kelvane::Compare
