#pragma once

#include <core/ui/ui_export.h>

#include <QColor>
#include <QMetaObject>
#include <QRgb>

#include <map>
#include <source_location>
#include <vector>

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
    /// While tracking is on, each colour made is recorded with the site that asked for it
    /// (ResourceTracker) until the cache forgets it.
    QColor color(const QColor& rgb, std::source_location site = std::source_location::current());
    /// The colours made so far, by RGB value.
    const std::map<QRgb, QColor>& colors() const { return m_colors; }

private:
    void forget();

    std::map<QRgb, QColor> m_colors;
    std::vector<quint64> m_tracked;
    QMetaObject::Connection m_ownerGone;
};

} // namespace Kelvane::Ui
