/*
 * Keeps the background colour as text in the settings table and turns it into a QColor on request.
 * The text is parsed at each call of backgroundRgb(), so a malformed stored value shows up there
 * as an exception.
 */
#include "imagedifferssettings.h"

#include <core/services/failures/failures.h>
#include <core/settings/settings/settingsaccessor.h>

#include <QRegularExpression>
#include <QStringList>

namespace Kelvane::Image {

using namespace Qt::StringLiterals;

const QString ImageDifferSettings::BACKGROUND_COLOR = u"backgroundColor"_s;
const QString ImageDifferSettings::DEFAULT_BACKGROUND = u"240 240 240"_s;

ImageDifferSettings::ImageDifferSettings() = default;

ImageDifferSettings::ImageDifferSettings(std::unique_ptr<Settings::SettingsAccessor> table)
    : MapSettings(std::move(table))
{ }

ImageDifferSettings::~ImageDifferSettings() = default;

std::unique_ptr<Core::SettingsInterface> ImageDifferSettings::copy() const
{
    // std::make_unique can't reach the protected constructor, hence the plain new.
    return std::unique_ptr<Core::SettingsInterface>(new ImageDifferSettings(copyTable(table())));
}

void ImageDifferSettings::initialiseDefaults()
{
    table().setDefault(BACKGROUND_COLOR, DEFAULT_BACKGROUND);
}

QColor ImageDifferSettings::backgroundRgb() const
{
    return parseRgb(table().getString(BACKGROUND_COLOR));
}

QColor ImageDifferSettings::parseRgb(const QString& text)
{
    // The colour editor's grammar: numbers separated by blanks.
    static const QRegularExpression blanks(u"\\s+"_s);
    // Without the trimming a leading blank would yield an empty first part, which fails as a
    // number. Empty text gives a single part and is refused by the count.
    const QStringList parts = text.trimmed().split(blanks);
    if (parts.size() < 3)
        throw Core::IllegalArgument(u"The colour \""_s + text
                                    + u"\" does not hold three numbers (red, green, blue)"_s);
    int rgb[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool parsed = false;
        // Base 10 refuses "0x10"; "-1" and "256" parse but fail the range test.
        rgb[i] = parts[i].toInt(&parsed, 10);
        if (!parsed || rgb[i] < 0 || rgb[i] > 255)
            throw Core::IllegalArgument(u"The colour \""_s + text + u"\" has \""_s + parts[i]
                                        + u"\", not a number from 0 to 255"_s);
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

} // namespace Kelvane::Image
