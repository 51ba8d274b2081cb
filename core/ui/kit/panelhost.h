#pragma once

#include <core/ui/ui_export.h>

#include <QPixmap>
#include <QString>

#include <memory>

class QWidget;

namespace Kelvane::Ui {

class DetailsPanelBase;

/// The place of one panel in a DiagramHostPanel: the panel's own control in the host's
/// body, and the image and title that the header shows while the panel is on top. Owns
/// the panel. Made by DiagramHostPanel::addPanel. UI thread only.
class KELVANE_CORE_UI_EXPORT PanelHost
{
public:
    PanelHost(std::unique_ptr<DetailsPanelBase> panel, QWidget* composite);
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;
    ~PanelHost();

    /// The panel's control in the host's body (a horizontal fill layout): listeners of the
    /// panel's place go on it.
    QWidget* composite() const { return m_composite; }
    DetailsPanelBase& getPanel() const { return *m_panel; }
    /// Stored; the header shows it when the host is next shown.
    void setImage(const QPixmap& image);
    void setTitle(const QString& title);
    QPixmap image() const { return m_image; }
    QString title() const { return m_title; }

private:
    QPixmap m_image;
    QString m_title;
    QWidget* m_composite;
    std::unique_ptr<DetailsPanelBase> m_panel;
};

} // namespace Kelvane::Ui
