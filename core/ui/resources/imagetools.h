#pragma once

#include <core/services/failures/enums.h>
#include <core/ui/ui_export.h>

#include <QMetaObject>
#include <QPixmap>

#include <map>
#include <source_location>
#include <vector>

class QWidget;

namespace Kelvane::Ui {

/// The side of an image that ImageTools widens.
KELVANE_ENUM(ImageToolsMode, LEFT, RIGHT)

/// Copies of images widened by a transparent band, so that icons of different widths line
/// up in trees and tables. Each copy is made once per source image and dropped when the
/// owner control goes. UI thread only.
class KELVANE_CORE_UI_EXPORT ImageTools
{
public:
    ImageTools(QWidget* owner, int padding, ImageToolsMode side);
    ImageTools(const ImageTools&) = delete;
    ImageTools& operator=(const ImageTools&) = delete;
    ~ImageTools();

    /// The source widened by `padding` transparent pixels on the chosen side; the same
    /// object for the same source. A null source gives a null image.
    /// While tracking is on, each copy is recorded with the site that asked for it
    /// (ResourceTracker) until the copies are dropped.
    QPixmap padded(const QPixmap& source,
                   std::source_location site = std::source_location::current());
    /// The copies made so far, by the source's cache key.
    const std::map<qint64, QPixmap>& images() const { return m_images; }

private:
    int sourceOffset() const;
    void forget();

    std::map<qint64, QPixmap> m_images;
    std::vector<quint64> m_tracked;
    int m_padding;
    ImageToolsMode m_side;
    QMetaObject::Connection m_ownerGone;
};

} // namespace Kelvane::Ui
