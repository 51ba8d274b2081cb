/*
 * Defines the constant signatures that describe the file operations. Creating and renaming require
 * one text argument, opening an output promises a stream as its result, and deleting has no keys
 * at all.
 */
#include "operationsignature.h"

#include <QIODevice>
#include <QMetaType>

#include <memory>

namespace Kelvane::Core {

// The keys must stay above the signatures: statics in one source file are initialised in order of
// definition, and the signatures copy these strings. A QVariant holding a QString reports the same
// type name, "QString", so the key also states the expected type.
const QString OperationSignature::NAME_KEY
    = QString::fromLatin1(QMetaType::fromType<QString>().name());
const QString OperationSignature::OUTPUT_KEY
    = QString::fromLatin1(QMetaType::fromType<std::shared_ptr<QIODevice>>().name());

const OperationSignature OperationSignature::DELETE(QStringLiteral("DELETE"), {}, {}, {});
const OperationSignature OperationSignature::CREATE_CHILD(QStringLiteral("CREATE_CHILD"),
                                                          {OperationSignature::NAME_KEY}, {}, {});
const OperationSignature OperationSignature::CREATE_FILE(QStringLiteral("CREATE_FILE"),
                                                         {OperationSignature::NAME_KEY}, {}, {});
const OperationSignature OperationSignature::RENAME(QStringLiteral("RENAME"),
                                                    {OperationSignature::NAME_KEY}, {}, {});
const OperationSignature OperationSignature::OPEN_OUTPUT(QStringLiteral("OPEN_OUTPUT"), {}, {},
                                                         {OperationSignature::OUTPUT_KEY});

// Takes the lists in the order required, optional, result; all three have the same type, so
// swapped arguments would still compile.
OperationSignature::OperationSignature(const QString& name, const QStringList& requiredKeys,
                                       const QStringList& optionalKeys,
                                       const QStringList& resultKeys)
    : m_name(name)
    , m_requiredKeys(requiredKeys)
    , m_optionalKeys(optionalKeys)
    , m_resultKeys(resultKeys)
{ }

} // namespace Kelvane::Core
