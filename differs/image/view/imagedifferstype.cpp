/*
 * Connects the image comparison to the application. Constructing the plugin registers the differ
 * type under its name and an editor factory for the image settings. The differ type then answers
 * the host's questions: which entries it takes, which settings it uses and where they are stored,
 * and which panel fits the number of inputs. Panels are not built here but described by a name and
 * a function that the host calls later.
 */
#include "imagedifferstype.h"

#include "imagepanels.h"

#include <differs/image/imagedifferssettings.h>
#include <differs/image/imageformats.h>

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/settings/editors/colorsettingeditor.h>
#include <core/settings/editors/settingsform.h>
#include <core/settings/settings/settingdescriptorfactory.h>
#include <core/settings/settings/settingseditors.h>
#include <core/ui/kit/fillboxlayout.h>
#include <core/ui/kit/uikit.h>

#include <QVariant>
#include <QWidget>

namespace Kelvane::ImageView {

using namespace Qt::StringLiterals;

const QString ImageDifferType::SETTINGS_FILE = u"image.settings"_s;
const QString ImageDifferPlugin::SYMBOLIC_NAME = u"kelvane.image"_s;

namespace {

const char s_backgroundLabel[] = "Background behind the images and thumbnails";

// Fills `parent` with a form holding the background colour's editor. The settings arrive as the
// general interface, so their type is checked first and another type throws before any widget is
// made.
void createImageEditors(Core::SettingsInterface& settings, QWidget* parent, const QVariant&)
{
    auto* image = dynamic_cast<Image::ImageDifferSettings*>(&settings);
    if (!image)
        throw Core::Checks::badArgumentOfType(typeid(settings));
    // Layout and form are created with `parent` as their owner, so they are not deleted here.
    auto* fill = new Ui::FillBoxLayout(Ui::UiKit::fillLayoutMargins(0), parent);
    // The factory works on the table of these very settings, which is how the editor finds the
    // colour's entry.
    const Settings::SettingDescriptorFactory factory(image->table());
    auto* form = new SettingsUi::SettingsForm(parent);
    fill->add(form);
    form->addEditor(std::make_unique<SettingsUi::ColorSettingEditor>(
        factory.newStringSetting(Image::ImageDifferSettings::BACKGROUND_COLOR),
        QString::fromUtf8(s_backgroundLabel)));
}

} // namespace

ImageDifferType::ImageDifferType() = default;

ImageDifferType::~ImageDifferType() = default;

// Put together on each call from the plugin's data folder, so it depends on the plugin being able
// to name that folder.
QString ImageDifferType::settingsFile() const
{
    return ImageDifferPlugin::dataFolderPath() + u'/' + SETTINGS_FILE;
}

std::unique_ptr<Core::SettingsInterface> ImageDifferType::createSettings() const
{
    return std::make_unique<Image::ImageDifferSettings>();
}

// The name and the function must describe the same panel class. The functions capture nothing, so
// they don't depend on this object when called later.
Compare::PanelClass ImageDifferType::panelClassFor(const Compare::FileItems& inputs) const
{
    switch (inputs.size()) {
    case 1:
        return {u"SingleImagePanel"_s,
                [](Compare::ComparisonHost& host, const Compare::FileItems& items,
                   const Compare::DifferChoice& choice) -> QWidget* {
                    return new SingleImagePanel(host, items, choice);
                }};
    case 2:
        return {u"ImageComparisonPanel"_s,
                [](Compare::ComparisonHost& host, const Compare::FileItems& items,
                   const Compare::DifferChoice& choice) -> QWidget* {
                    return new ImageComparisonPanel(host, items, choice);
                }};
    // Zero inputs end here as well as three or more; the message gives the count.
    default:
        throw Core::IllegalArgument(
            u"The image comparison shows one or two images, not %1"_s.arg(inputs.size()));
    }
}

// The same rule limits the count to one or two, so accepted selections match the cases of
// panelClassFor.
bool ImageDifferType::canCompare(const Compare::FileEntries& entries) const
{
    return Image::ImageFormats::accepts(entries);
}

ImageDifferPlugin::ImageDifferPlugin()
{
    registerClass<ImageDifferType>(u"ImageDifferType"_s);
    registerEditors();
}

void ImageDifferPlugin::registerEditors()
{
    // Registered under the settings class that createImageEditors casts to, so its type check
    // holds for settings found this way.
    Settings::SettingsEditors::registerFor<Image::ImageDifferSettings>(&createImageEditors);
}

} // namespace Kelvane::ImageView
