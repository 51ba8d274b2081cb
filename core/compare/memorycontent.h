#pragma once

#include "contentsource.h"

#include <core/compare/compare_export.h>

#include <QByteArray>

namespace Kelvane::Compare {

/// Bytes held in memory under a name (texts given by other components, tests).
class KELVANE_CORE_COMPARE_EXPORT MemoryContent : public ContentSource
{
public:
    MemoryContent(const QString& name, const QByteArray& bytes);
    ~MemoryContent() override;

    QByteArray bytes() const { return m_bytes; }
    QString displayName() const override;
    qint64 length() const override;
    std::unique_ptr<QIODevice> openInput() const override;
    void replaceContent(const std::function<void(QIODevice&)>& write) override;

private:
    QString m_name;
    QByteArray m_bytes;
};

} // namespace Kelvane::Compare
