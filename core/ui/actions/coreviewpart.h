#pragma once

#include <core/ui/ui_export.h>
#include <platform/workbench/editorinput.h>
#include <platform/workbench/editorpart.h>

namespace Kelvane::Ui {

/// The base of the application's own single-instance tool windows: an editor part in the
/// active window's editor area, found again by its fixed name, never dirty, never saved,
/// with its title image from the core images. A subclass passes its name and image key
/// and builds its controls in createPartControl. UI thread only.
class KELVANE_CORE_UI_EXPORT CoreViewPart : public Workbench::EditorPart
{
    Q_OBJECT

public:
    CoreViewPart(const QString& name, const QString& imageKey);
    ~CoreViewPart() override;

    /// Takes the site and the input, names the part and gives it its title image.
    void init(Workbench::PartSite& site, std::unique_ptr<Workbench::EditorInput> input) override;
    void setFocus() override;
    void doSave() override;
    void doSaveAs() override;
    bool isDirty() const override;
    bool isSaveAsAllowed() const override;

    QString name() const { return m_name; }
    QString imageKey() const { return m_imageKey; }

    /// Brings the part of the name to the front in the active workbench window (or the
    /// first one), opening it under the editor id when it is not open. Posts the work and
    /// returns at once. A failure to open it is shown under the window. Without any
    /// workbench window it fails with an illegal argument and posts nothing.
    static void showInActiveWindow(const QString& name, const QString& toolTip,
                                   const QString& editorId);

private:
    QString m_name;
    QString m_imageKey;
};

/// The input of a CoreViewPart: only a tool tip. Not persisted, never equal to another.
class KELVANE_CORE_UI_EXPORT PartInput : public Workbench::EditorInput
{
public:
    /// The name every part input has.
    static const QString NAME;

    explicit PartInput(const QString& toolTip);
    ~PartInput() override;

    bool exists() const override;
    QIcon getImageDescriptor() const override;
    QString getName() const override;
    QString getToolTipText() const override;

private:
    QString m_toolTip;
};

} // namespace Kelvane::Ui
