/*
 * Hands the message to std::runtime_error as UTF-8, so read what() back with QString::fromUtf8.
 */
#include "partinitfailure.h"

namespace Kelvane::Workbench {

PartInitFailure::PartInitFailure(const QString& message)
    : std::runtime_error(message.toStdString())
{ }

PartInitFailure::~PartInitFailure() = default;

} // namespace Kelvane::Workbench
