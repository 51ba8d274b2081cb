#pragma once

#include <core/ui/ui_export.h>

class QWidget;

namespace Kelvane::Ui {

class PanelHost;

/// The base of a panel that a DiagramHostPanel hosts: it builds its controls in the place
/// the host gives it and sets its image and title through its host. UI thread only.
class KELVANE_CORE_UI_EXPORT DetailsPanelBase
{
public:
    /// The message of the failure of a second setHost.
    static const char* const HOST_ALREADY_SET;

    virtual ~DetailsPanelBase();

    /// Builds the panel's controls in `parent`, which has a horizontal fill layout that
    /// takes the controls made in it; sets the title through the host at the latest here,
    /// since the panel is shown right afterwards.
    virtual void createControl(QWidget* parent) = 0;
    /// The host; null until one is set.
    virtual PanelHost* getHost() const;
    /// Sets the host once; a second call fails with an UncheckedFailure and keeps the
    /// first host.
    virtual void setHost(PanelHost& host);

private:
    PanelHost* m_host = nullptr;
};

} // namespace Kelvane::Ui
