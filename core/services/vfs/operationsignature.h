#pragma once

#include <core/services/services_export.h>

#include <QString>
#include <QStringList>

namespace Kelvane::Core {

/// The name and the argument and result keys of one kind of file operation. Arguments and
/// results travel in a QVariantHash; a required argument's key is the type name of its
/// value (QVariant::typeName), which the operation checks before it runs. Immutable.
class KELVANE_CORE_SERVICES_EXPORT OperationSignature
{
public:
    /// The key of a name argument: the type name of a text.
    static const QString NAME_KEY;
    /// The key of an output stream result: the type name of std::shared_ptr<QIODevice>.
    static const QString OUTPUT_KEY;

    /// Deletes the item, a folder with everything below it.
    static const OperationSignature DELETE;
    /// Makes a new folder of the given name (NAME_KEY) in the item, an existing folder.
    static const OperationSignature CREATE_CHILD;
    /// Makes a new empty file of the given name (NAME_KEY) in the item, an existing folder.
    static const OperationSignature CREATE_FILE;
    /// Renames the item within its folder (NAME_KEY).
    static const OperationSignature RENAME;
    /// Opens a stream that replaces the item's bytes, returned under OUTPUT_KEY.
    static const OperationSignature OPEN_OUTPUT;

    OperationSignature(const QString& name, const QStringList& requiredKeys,
                       const QStringList& optionalKeys, const QStringList& resultKeys);

    /// The kind of operation; operations are looked up by it.
    QString name() const { return m_name; }
    QStringList requiredKeys() const { return m_requiredKeys; }
    /// Declared only; the argument check ignores them.
    QStringList optionalKeys() const { return m_optionalKeys; }
    QStringList resultKeys() const { return m_resultKeys; }

    friend bool operator==(const OperationSignature& left, const OperationSignature& right)
        = default;

private:
    QString m_name;
    QStringList m_requiredKeys;
    QStringList m_optionalKeys;
    QStringList m_resultKeys;
};

} // namespace Kelvane::Core
