#pragma once

#include <core/ui/ui_export.h>

#include <QObject>
#include <QPointer>
#include <QTabWidget>

class QWidget;

namespace Kelvane::Ui {

/// A closable page of a tab folder: it owns one tab, builds its content when asked
/// (createTab), follows whether the content is shown, and goes away when the user closes
/// its tab. A child of the folder until its tab closes. UI thread only.
///
/// onShown and onHidden run once per change. The first check of whether the page is shown
/// runs from the event loop after createTab, so that it reaches the subclass also when a
/// base constructor built the tab.
class KELVANE_CORE_UI_EXPORT TabPage : public QObject
{
    Q_OBJECT

public:
    /// Adds the page's tab (still empty) to the folder, whose tabs become closable.
    explicit TabPage(QTabWidget* folder);
    ~TabPage() override;

    /// The content became visible; nothing by default.
    virtual void onShown();
    /// Builds the page's controls in `content`, which has no layout yet: give it one.
    virtual void createContents(QWidget* content) = 0;
    /// The content stopped being visible or is gone; nothing by default.
    virtual void onHidden();
    /// Builds the content through createContents and selects the page's tab.
    virtual void createTab();

    /// Records whether the content is shown; calls onShown or onHidden when that changes.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    QTabWidget* folder() const { return m_folder.data(); }
    /// The tab's control; null once the tab has closed.
    QWidget* tabControl() const { return m_content.data(); }
    /// The tab's index in the folder, or -1 once it has closed.
    int tabIndex() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Removes the tab: its control goes (onHidden runs when it was shown), then the page.
    void closeTab();

private:
    QPointer<QTabWidget> m_folder;
    QPointer<QWidget> m_content;
    bool m_shown = false;
    bool m_following = false;
};

} // namespace Kelvane::Ui
