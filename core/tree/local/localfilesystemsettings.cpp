#include "localfilesystemsettings.h"

#include <core/settings/settings/settingsaccessor.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace Kelvane::Tree {

namespace {
const QLatin1String s_explanation("The local file system shows the folders and files of this "
                                  "computer. It has no settings.");
constexpr int s_margin = 5;
} // namespace

LocalFileSystemSettings::LocalFileSystemSettings() = default;

LocalFileSystemSettings::LocalFileSystemSettings(std::unique_ptr<Settings::SettingsAccessor> table)
    : MapSettings(std::move(table))
{ }

LocalFileSystemSettings::~LocalFileSystemSettings() = default;

void LocalFileSystemSettings::createEditors(QWidget* parent, const QVariant& /*context*/)
{
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(s_margin, s_margin, s_margin, s_margin);
    auto* label = new QLabel(QString(s_explanation), parent);
    label->setWordWrap(true);
    layout->addWidget(label);
}

std::unique_ptr<Core::SettingsInterface> LocalFileSystemSettings::copy() const
{
    return std::unique_ptr<Core::SettingsInterface>(
        new LocalFileSystemSettings(copyTable(table())));
}

void LocalFileSystemSettings::initialiseDefaults() { }

} // namespace Kelvane::Tree
