/*
 * Ties a page object to the widget of one tab. The constructor adds the widget empty, createTab
 * fills and selects it, and its Show and Hide events later reach setShown, which drops repeats. On
 * closing, the widget goes first and its destroyed signal reports the page hidden.
 */
#include "tabpage.h"

#include <QEvent>
#include <QTabWidget>
#include <QWidget>

namespace Kelvane::Ui {

TabPage::TabPage(QTabWidget* folder)
    : QObject(folder)
    , m_folder(folder)
    , m_content(new QWidget)
{
    folder->setTabsClosable(true);
    folder->addTab(m_content.data(), QString());
    // Each page of the folder gets this signal, so only the one whose widget sits at the index
    // closes.
    connect(folder, &QTabWidget::tabCloseRequested, this, [this](int index) {
        if (m_folder && m_content && m_folder->widget(index) == m_content)
            closeTab();
    });
    // The content's end counts as hidden.
    connect(m_content.data(), &QObject::destroyed, this, [this] { setShown(false); });
}

TabPage::~TabPage() = default;

void TabPage::onShown() { }

void TabPage::onHidden() { }

void TabPage::createTab()
{
    createContents(m_content.data());
    m_content->installEventFilter(this);
    m_folder->setCurrentWidget(m_content.data());
    // Until this queued call runs, eventFilter ignores Show and Hide; isVisible then catches up on
    // what was missed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_following = true;
            if (m_content)
                setShown(m_content->isVisible());
        },
        Qt::QueuedConnection);
}

void TabPage::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown)
        onShown();
    else
        onHidden();
}

int TabPage::tabIndex() const
{
    return m_folder && m_content ? m_folder->indexOf(m_content.data()) : -1;
}

bool TabPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_content || !m_following)
        return false;
    if (event->type() == QEvent::Show)
        setShown(true);
    else if (event->type() == QEvent::Hide)
        setShown(false);
    return false;
}

void TabPage::closeTab()
{
    delete m_content.data();
    deleteLater();
}

} // namespace Kelvane::Ui
