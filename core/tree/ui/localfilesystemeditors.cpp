/*
 * Builds a settings page that holds nothing but a fixed text, and registers the function that
 * builds it under the settings type it belongs to.
 */
#include "localfilesystemeditors.h"

#include <core/settings/settings/settingseditors.h>
#include <core/tree/local/localfilesystemsettings.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace Kelvane::TreeUi {

namespace {

const QLatin1String s_explanation("The local file system shows the folders and files of this "
                                  "computer. It has no settings.");
constexpr int s_margin = 5;

} // namespace

void LocalFileSystemEditors::createEditors(Core::SettingsInterface& /*settings*/, QWidget* parent,
                                           const QVariant& /*context*/)
{
    // Giving the parent to the constructor installs the layout on it, so the parent must not have
    // a layout yet; the parent then owns layout and label.
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(s_margin, s_margin, s_margin, s_margin);
    auto* label = new QLabel(QString(s_explanation), parent);
    label->setWordWrap(true);
    layout->addWidget(label);
}

void LocalFileSystemEditors::registerEditors()
{
    // Passes only the function's address; no widget is made here.
    Settings::SettingsEditors::registerFor<Tree::LocalFileSystemSettings>(&createEditors);
}

} // namespace Kelvane::TreeUi
