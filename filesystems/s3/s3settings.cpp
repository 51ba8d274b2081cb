/*
 * Reads the account values from the settings table. Defaults apply twice: initialiseDefaults hands
 * them to the table, and the region and endpoint getters fall back to them again when the stored
 * text is blank.
 */
#include "s3settings.h"

#include <core/settings/settings/settingsaccessor.h>

namespace Kelvane::S3 {

const QString S3Settings::ACCESS_KEY_ID_KEY = QStringLiteral("accessKeyId");
const QString S3Settings::REGION_KEY = QStringLiteral("region");
const QString S3Settings::ENDPOINT_KEY = QStringLiteral("endpoint");
const QString S3Settings::DEFAULT_REGION = QStringLiteral("us-east-1");
const QString S3Settings::DEFAULT_ENDPOINT = QStringLiteral("https://s3.amazonaws.com");

S3Settings::S3Settings() = default;

S3Settings::S3Settings(std::unique_ptr<Settings::SettingsAccessor> table)
    : MapSettings(std::move(table))
{ }

S3Settings::~S3Settings() = default;

std::unique_ptr<Core::SettingsInterface> S3Settings::copy() const
{
    // The constructor taking a table is private, so std::make_unique could not call it.
    return std::unique_ptr<Core::SettingsInterface>(new S3Settings(copyTable(table())));
}

QString S3Settings::accessKeyId() const
{
    return table().getString(ACCESS_KEY_ID_KEY);
}

QString S3Settings::region() const
{
    // Trimmed before the test for empty, so a stored "  " gives us-east-1 and " eu-west-1 " gives
    // eu-west-1.
    const QString region = table().getString(REGION_KEY).trimmed();
    return region.isEmpty() ? DEFAULT_REGION : region;
}

QString S3Settings::endpoint() const
{
    const QString endpoint = table().getString(ENDPOINT_KEY).trimmed();
    return endpoint.isEmpty() ? DEFAULT_ENDPOINT : endpoint;
}

void S3Settings::initialiseDefaults()
{
    table().setDefault(ACCESS_KEY_ID_KEY, QStringLiteral(""));
    table().setDefault(REGION_KEY, DEFAULT_REGION);
    table().setDefault(ENDPOINT_KEY, DEFAULT_ENDPOINT);
}

} // namespace Kelvane::S3
