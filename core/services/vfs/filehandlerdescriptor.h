#pragma once

#include <core/services/services_export.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace Kelvane::Core {

class FileHandler;

/// A known container handler with its name, its container types and its icon. The list is
/// built in: the zip archive handler. Immutable; any thread.
class KELVANE_CORE_SERVICES_EXPORT FileHandlerDescriptor
{
public:
    explicit FileHandlerDescriptor(std::shared_ptr<FileHandler> handler);
    virtual ~FileHandlerDescriptor();

    /// Every handler, built on first use and kept for the process's life.
    static const QList<std::shared_ptr<const FileHandlerDescriptor>>& all();
    /// The first handler whose types hold exactly that text (case-sensitive). Throws
    /// CoreFailure quoting the type when none does.
    static std::shared_ptr<const FileHandlerDescriptor> find(const QString& type);

    virtual QStringList types() const;
    virtual FileHandler& handler() const;
    /// The icon's resource path, the same for every handler.
    virtual QString icon() const;
    virtual QString name() const;

private:
    std::shared_ptr<FileHandler> m_handler;
    QString m_name;
    QStringList m_types;
};

} // namespace Kelvane::Core
