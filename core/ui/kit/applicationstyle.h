#pragma once

#include <core/ui/ui_export.h>

#include <QIcon>
#include <QList>
#include <QProxyStyle>

#include <map>

namespace Kelvane::Ui {

/// The program's style: the one Qt chose (or the user, with -style), except, where that is
/// one of Qt's own styles, for the standard icons that the main window needs before it first
/// shows: the arrows of the extension buttons that every menu bar and tool bar creates, and
/// the close buttons of the tabs. Qt's style reads those from its own PNG images through a
/// reader that first loads every image-format plugin installed, to ask each whether it would
/// rather read PNG: a dozen libraries mapped and bound at every start. Here the same images
/// are read by the built-in PNG reader alone.
class KELVANE_CORE_UI_EXPORT ApplicationStyle : public QProxyStyle
{
    Q_OBJECT

public:
    /// `baseKey`: the name of the style to follow, as QStyleFactory knows it.
    explicit ApplicationStyle(const QString& baseKey);
    ~ApplicationStyle() override;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    /// Installs the style on the application, following the style it has now. Call once the
    /// application object exists.
    static void install();

private:
    /// One set of Qt's images, `<stem>-<size>.png` in every size there is, and the mode and
    /// state of the icon they show.
    struct ImageSet
    {
        QString stem;
        QIcon::Mode mode = QIcon::Normal;
        QIcon::State state = QIcon::Off;
    };

    /// The icon made of Qt's images, read as PNG; null when none can be read (a Qt whose
    /// images are named otherwise), so that the base style answers.
    static QIcon builtInIcon(const QList<ImageSet>& sets);

    /// Whether the base style is one of Qt's own, whose icons are the images read here.
    bool drawsWithQtImages() const;

    /// The icons made so far, by standard pixmap and layout direction.
    mutable std::map<std::pair<int, bool>, QIcon> m_made;
};

} // namespace Kelvane::Ui
