#include "fontsettingvalue.h"

#include <core/services/failures/checks.h>

#include <QFont>
#include <QFontInfo>

#include <cmath>
#include <utility>

namespace Kelvane::Settings {

namespace {

const QLatin1String s_badHeightLeadIn("Bad font height '");
const QLatin1String s_close("'");

} // namespace

FontSettingValue::FontSettingValue(std::unique_ptr<SettingValue> name,
                                   std::unique_ptr<SettingValue> height)
    : m_name(std::move(name))
    , m_height(std::move(height))
{
    Core::Preconditions::checkNotNull(m_name);
    Core::Preconditions::checkNotNull(m_height);
}

FontSettingValue::~FontSettingValue() = default;

QVariant FontSettingValue::get() const
{
    const QString name = m_name->get().toString();
    if (name.isNull())
        throw Core::Checks::badNullArgument();
    const int height = m_height->get().toInt();
    if (height < 0)
        throw Core::IllegalArgument(s_badHeightLeadIn + QString::number(height) + s_close);
    // A non-positive point size asks QFont for its default size.
    return QVariant(QFont(name, height > 0 ? height : -1, QFont::Normal, false));
}

void FontSettingValue::set(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<QFont>())
        throw typeMismatch(value, QMetaType::fromType<QFont>());
    const auto font = value.value<QFont>();
    // A font sized in pixels has no point size of its own: take the one it is shown at.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    m_name->set(QVariant(font.family()));
    m_height->set(QVariant(static_cast<int>(std::floor(points + 0.5))));
}

} // namespace Kelvane::Settings
