/*
 * Hands each message to its standard base class as UTF-8, so what() is decoded with
 * QString::fromUtf8.
 */
#include "failures.h"

namespace Kelvane::Platform {

InvalidArgument::InvalidArgument(const QString& message)
    : std::invalid_argument(message.toStdString())
{ }

InvalidArgument::~InvalidArgument() = default;

BundleFailure::BundleFailure(const QString& message)
    : std::runtime_error(message.toStdString())
{ }

BundleFailure::~BundleFailure() = default;

} // namespace Kelvane::Platform
