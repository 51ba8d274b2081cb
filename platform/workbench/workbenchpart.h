#pragma once

#include <platform/workbench/workbench_export.h>

#include <QIcon>
#include <QObject>
#include <QString>

class QWidget;

namespace Kelvane::Workbench {

class PartSite;

/// Base of editors and views: a named piece of the window with its own controls. The page
/// that opens a part owns it and calls, in order, its initialisation, createPartControl,
/// and dispose when it closes. UI thread only.
class KELVANE_WORKBENCH_EXPORT WorkbenchPart : public QObject
{
    Q_OBJECT

public:
    /// Property id of the part name, title image and title tool tip.
    static constexpr int PropTitle = 0x001;
    /// Property id of the dirty state.
    static constexpr int PropDirty = 0x101;

    ~WorkbenchPart() override;

    /// Builds the part's controls in `parent`, which has no layout yet: the part gives it one.
    virtual void createPartControl(QWidget* parent) = 0;
    /// Gives the keyboard focus to the part's main control.
    virtual void setFocus() = 0;
    /// Called once when the part closes, before its controls are deleted.
    virtual void dispose();
    /// The object of the given class that the part stands for (a listener reaches what a
    /// part hosts through it); null by default and for every class the part does not know.
    virtual QObject* getAdapter(const QMetaObject& type) const;

    QString getPartName() const { return m_partName; }
    QIcon getTitleImage() const { return m_titleImage; }
    QString getTitleToolTip() const { return m_titleToolTip; }
    /// The part's site; null before the page has initialised the part.
    PartSite* getSite() const { return m_site; }

Q_SIGNALS:
    /// The property with the given id changed (PropTitle, PropDirty).
    void propertyChanged(int propertyId);

protected:
    WorkbenchPart();

    void setSite(PartSite* site) { m_site = site; }
    void setPartName(const QString& name);
    void setTitleImage(const QIcon& image);
    void setTitleToolTip(const QString& toolTip);
    void firePropertyChange(int propertyId);

private:
    PartSite* m_site = nullptr;
    QString m_partName;
    QIcon m_titleImage;
    QString m_titleToolTip;
};

} // namespace Kelvane::Workbench
