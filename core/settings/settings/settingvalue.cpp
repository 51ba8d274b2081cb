/*
 * Builds the failure for a value of the wrong type and returns it, leaving the throw to the
 * caller.
 */
#include "settingvalue.h"

namespace Kelvane::Settings {

namespace {

const QLatin1String s_mismatchLeadIn("Setting value of type '");
const QLatin1String s_mismatchExpected("' given where type '");
const QLatin1String s_mismatchClose("' is expected");
const QLatin1String s_nothing("nothing");

} // namespace

SettingValue::~SettingValue() = default;

Core::IllegalArgument SettingValue::typeMismatch(const QVariant& given, QMetaType expected)
{
    // An invalid QVariant has no type to name, so with bool expected the message reads: Setting
    // value of type 'nothing' given where type 'bool' is expected.
    const QString givenType
        = given.isValid() ? QString::fromLatin1(given.metaType().name()) : QString(s_nothing);
    return Core::IllegalArgument(s_mismatchLeadIn + givenType + s_mismatchExpected
                                 + QString::fromLatin1(expected.name()) + s_mismatchClose);
}

} // namespace Kelvane::Settings
