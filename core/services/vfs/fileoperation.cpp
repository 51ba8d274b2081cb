/*
 * Wraps an operation's execute() in checks against its signature: required arguments before,
 * promised results after.
 */
#include "fileoperation.h"

#include <core/services/failures/failures.h>

namespace Kelvane::Core {

namespace {
const QLatin1String s_badArgumentLeadIn("The operation '");
const QLatin1String s_badArgumentMiddle("' needs an argument of type '");
const QLatin1String s_missingResultMiddle("' gave no result under '");
const QLatin1String s_close("'.");
} // namespace

FileOperation::FileOperation(const OperationSignature& signature, FileSystemType& owner)
    : m_signature(signature)
    , m_owner(owner)
{ }

FileOperation::~FileOperation() = default;

QVariantHash FileOperation::run(const QString& innerText, const QVariantHash& arguments,
                                ProgressMonitor& /*monitor*/)
{
    // A key doubles as the type name of its value, so the argument under "QString" must hold a
    // QString. Arguments under other keys are passed on unchecked.
    for (const QString& key : m_signature.requiredKeys()) {
        const auto found = arguments.constFind(key);
        if (found == arguments.cend() || !found->isValid()
            || QLatin1String(found->typeName()) != key)
            throw UncheckedFailure(s_badArgumentLeadIn + m_signature.name() + s_badArgumentMiddle
                                   + key + s_close);
    }
    QVariantHash results;
    execute(innerText, arguments, results);
    // By now the operation has run, so a failure here does not undo its effects. Only the key's
    // presence is tested, not the value's type.
    for (const QString& key : m_signature.resultKeys()) {
        if (!results.contains(key))
            throw UncheckedFailure(s_badArgumentLeadIn + m_signature.name() + s_missingResultMiddle
                                   + key + s_close);
    }
    return results;
}

} // namespace Kelvane::Core
