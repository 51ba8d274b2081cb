#pragma once

#include <core/ui/ui_export.h>

#include <QColor>
#include <QMetaObject>
#include <QRgb>

#include <map>

class QWidget;

namespace Kelvane::Ui {

/// The colours of one control, made once per RGB value and dropped when the control goes.
/// UI thread only.
class KELVANE_CORE_UI_EXPORT ColorCache
{
public:
    explicit ColorCache(QWidget* owner);
    ColorCache(const ColorCache&) = delete;
    ColorCache& operator=(const ColorCache&) = delete;
    ~ColorCache();

    /// The colour of the RGB value of `rgb` (its alpha is ignored); an invalid colour is
    /// an illegal argument.
    QColor color(const QColor& rgb);
    /// The colours made so far, by RGB value.
    const std::map<QRgb, QColor>& colors() const { return m_colors; }

private:
    std::map<QRgb, QColor> m_colors;
    QMetaObject::Connection m_ownerGone;
};

} // namespace Kelvane::Ui
