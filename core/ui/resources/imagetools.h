#pragma once

#include <core/services/failures/enums.h>
#include <core/ui/ui_export.h>

#include <QMetaObject>
#include <QPixmap>

#include <map>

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
    QPixmap padded(const QPixmap& source);
    /// The copies made so far, by the source's cache key.
    const std::map<qint64, QPixmap>& images() const { return m_images; }

private:
    int sourceOffset() const;

    std::map<qint64, QPixmap> m_images;
    int m_padding;
    ImageToolsMode m_side;
    QMetaObject::Connection m_ownerGone;
};

} // namespace Kelvane::Ui
