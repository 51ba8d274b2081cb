#pragma once

#include <platform/workbench/workbench_export.h>

#include <QPointer>
#include <QString>

class QWidget;

namespace Kelvane::Workbench {

/// One page of the preference dialog. The dialog creates its control when the page is
/// first shown, calls performOk or performCancel on every page it created when it closes,
/// and then has the node dispose the page's control. UI thread only.
class KELVANE_WORKBENCH_EXPORT PreferencePage
{
public:
    PreferencePage();
    PreferencePage(const PreferencePage&) = delete;
    PreferencePage& operator=(const PreferencePage&) = delete;
    virtual ~PreferencePage();

    QString getTitle() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    /// Creates the page's control in `parent` on the first call (through createContents)
    /// and returns it; later calls return the same control while it exists.
    QWidget* createControl(QWidget* parent);
    /// The control, or null before createControl and after dispose.
    QWidget* getControl() const { return m_control.data(); }

    /// OK was pressed; false keeps the dialog open. The base agrees.
    virtual bool performOk();
    /// Cancel was pressed; false keeps the dialog open. The base agrees.
    virtual bool performCancel();
    /// Deletes the page's control; the page can create it again.
    virtual void dispose();

protected:
    /// Builds the page's controls in `parent` and returns the one that holds them.
    virtual QWidget* createContents(QWidget* parent) = 0;

private:
    QString m_title;
    QPointer<QWidget> m_control;
};

} // namespace Kelvane::Workbench
