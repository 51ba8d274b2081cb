#pragma once

#include <differs/image/image_export.h>

#include <core/settings/settings/mapsettings.h>

#include <QColor>
#include <QString>

#include <memory>

namespace Kelvane::Image {

/// The image comparison's settings: the colour painted behind the images, the thumbnails
/// and the panes.
class KELVANE_DIFFERS_IMAGE_EXPORT ImageDifferSettings : public Settings::MapSettings
{
public:
    /// The key of the background colour: red, green and blue, decimal 0 to 255, separated
    /// by blanks as the colour editor writes them.
    static const QString BACKGROUND_COLOR;
    /// Its default.
    static const QString DEFAULT_BACKGROUND;

    ImageDifferSettings();
    ~ImageDifferSettings() override;

    std::unique_ptr<Core::SettingsInterface> copy() const override;

    /// The parsed background colour. Throws IllegalArgument for fewer than three numbers, a
    /// part that is not a decimal integer or a number outside 0 to 255; further parts are
    /// ignored.
    QColor backgroundRgb() const;
    /// The same for a colour text.
    static QColor parseRgb(const QString& text);

protected:
    explicit ImageDifferSettings(std::unique_ptr<Settings::SettingsAccessor> table);
    void initialiseDefaults() override;
};

} // namespace Kelvane::Image
