#pragma once

#include <core/settings/settings/settingvalue.h>

#include <functional>

namespace Kelvane::ImageView::Internal {

/// A number read and written through two functions, so that a number editor can edit a
/// value that lives outside any settings (a zoom, a rate).
class BoundValue final : public Settings::SettingValue
{
public:
    BoundValue(std::function<double()> read, std::function<void(double)> write)
        : m_read(std::move(read))
        , m_write(std::move(write))
    { }
    QVariant get() const override { return m_read(); }
    void set(const QVariant& value) override
    {
        if (value.metaType() != QMetaType::fromType<double>())
            throw typeMismatch(value, QMetaType::fromType<double>());
        m_write(value.toDouble());
    }

private:
    std::function<double()> m_read;
    std::function<void(double)> m_write;
};

} // namespace Kelvane::ImageView::Internal
