/*
 * Describes the widget under the pointer as text and paints it and its ancestors in colours that
 * match the text. A timer drives poll, which finds the widget and hands it to dumpWidget; that
 * puts the old colours back, paints the new chain through highlight and writes the description.
 * The timer runs only while the toggle is checked and the text is visible, and updatePolling is
 * the one place that starts or stops it. m_saved holds what is needed to undo the painting, and
 * m_lastHandle the widget already described, with 0 for none.
 */
#include "widgetdumpview.h"

#include <core/ui/resources/colorcache.h>
#include <platform/workbench/workbench.h>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMetaEnum>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>

namespace Kelvane::Ui {

const QString WidgetDumpView::ID = QStringLiteral("kelvane.ui.widgetDump");
const QString WidgetDumpView::TITLE = QStringLiteral("Widget dump");
const QString WidgetDumpView::IMAGE_KEY = QStringLiteral("widgetdump.svg");

namespace {

const QLatin1String s_toolTip("The widget under the pointer, its neighbours and ancestors");
const QLatin1String s_toggleText("Follow the Pointer");
const QLatin1String s_toggleTip("Paint and describe the widget under the pointer (Alt+Shift+.)");
const QLatin1String s_nothing("No widget of this program is under the pointer.");
const QLatin1String s_childrenHeading("Children:");
const QLatin1String s_siblingsHeading("Siblings (in the parent's order):");
const QLatin1String s_ancestorsHeading("Ancestors (outermost first):");
// This marker and the blank one below are both five characters long, so the widget's own line
// keeps the same indent as its siblings.
const QLatin1String s_self("  >> ");
const QLatin1String s_sibling("     ");

// Indexed by depth: the first colour is for the widget under the pointer, the second for its
// parent, and so on outwards.
constexpr std::array<QRgb, WidgetDumpView::DEPTH_COLORS> s_palette {
    qRgb(0, 0, 255), qRgb(0, 255, 255), qRgb(0, 255, 0), qRgb(255, 255, 0),
    qRgb(255, 0, 0), qRgb(255, 0, 255), qRgb(0, 0, 120), qRgb(0, 120, 120),
    qRgb(0, 120, 0), qRgb(120, 120, 0), qRgb(120, 0, 0), qRgb(120, 0, 120)};

QString headLine(const QWidget& widget)
{
    return QString::fromLatin1(widget.metaObject()->className())
        + QStringLiteral(", window handle ") + QString::number(WidgetDumpView::handleOf(widget))
        + QStringLiteral(":");
}

// A rectangle at 10,20 that is 300 wide and 40 high gives "bounds 10,20 300x40". For a child
// widget the position is relative to its parent.
QString boundsText(const QRect& r)
{
    return QStringLiteral("bounds %1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// Flags can combine several names, so they need valueToKeys; a plain enum has one name per value.
// A value without a name comes back empty and is written as its number instead.
QString enumKeys(const QMetaEnum& meta, int value)
{
    const QByteArray keys
        = meta.isFlag() ? meta.valueToKeys(value) : QByteArray(meta.valueToKey(value));
    return keys.isEmpty() ? QString::number(value) : QString::fromLatin1(keys);
}

QString policyText(QSizePolicy::Policy policy)
{
    return enumKeys(QMetaEnum::fromType<QSizePolicy::Policy>(), policy);
}

} // namespace

/// Alt+Shift+'.' in any window of the program toggles the following. The shifted key is
/// whatever the keyboard layout makes of it ('>' on a US layout, ':' on a German one), so
/// the key is recognised by its unshifted meaning or its place as well.
class WidgetDumpView::KeyFilter : public QObject
{
public:
    KeyFilter(WidgetDumpView& view, QObject* parent)
        : QObject(parent)
        , m_view(view)
    { }

    static bool isDumpKey(const QKeyEvent& event)
    {
        // The comparison is exact, so the same key with Ctrl held as well is left to the program.
        if (event.modifiers() != (Qt::AltModifier | Qt::ShiftModifier))
            return false;
        // X11 reports the key of '.' on a PC keyboard as key code 60 on every layout.
        constexpr quint32 periodKeyCode = 60;
        return event.key() == Qt::Key_Period || event.key() == Qt::Key_Greater
            || event.nativeScanCode() == periodKeyCode;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::KeyRelease || type == QEvent::KeyPress)
            && isDumpKey(*static_cast<QKeyEvent*>(event))) {
            // Swallowed at its first receiver (the window), so it reaches no widget and
            // toggles once; the press is swallowed too, so that nothing types the key.
            if (type == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
                m_view.m_toggle->toggle();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    WidgetDumpView& m_view;
};

/// Follows the pointer only while the view can be seen.
class WidgetDumpView::VisibilityWatch : public QObject
{
public:
    VisibilityWatch(WidgetDumpView& view, QObject* parent)
        : QObject(parent)
        , m_view(view)
    { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The check waits for the event loop, so that it reads the visibility once the show or
        // hide has run its course. With this object as context, the call is dropped if the watch
        // is deleted first.
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            QTimer::singleShot(0, this, [this] { m_view.updatePolling(); });
        return QObject::eventFilter(watched, event);
    }

private:
    WidgetDumpView& m_view;
};

WidgetDumpView::WidgetDumpView()
    : CoreViewPart(TITLE, IMAGE_KEY)
{ }

WidgetDumpView::~WidgetDumpView()
{
    // Other widgets of the program may still be painted when the view goes, and m_saved, the only
    // record of their own colours, goes with it.
    restoreColors();
}

void WidgetDumpView::install(Workbench::Workbench& workbench)
{
    // The factory makes a new view at each call. The id is the same one that showWidgetDump asks
    // for, so the two must change together.
    workbench.registerEditor(ID, [] { return std::make_unique<WidgetDumpView>(); });
}

void WidgetDumpView::showWidgetDump()
{
    showInActiveWindow(TITLE, QString(s_toolTip), ID);
}

void WidgetDumpView::createPartControl(QWidget* parent)
{
    m_own = parent;
    // Every role set on the view itself, so that it keeps its colours while the window
    // around it is painted.
    QPalette own = QApplication::palette(parent);
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            own.setColor(g, r, own.color(g, r));
        }
    }
    parent->setPalette(own);
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(parent);
    layout->addWidget(bar);
    m_text = new QTextEdit(parent);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QTextEdit::NoWrap);
    m_text->setTabStopDistance(24);
    layout->addWidget(m_text, 1);
    m_colors = std::make_unique<ColorCache>(m_text);

    m_toggle = new QAction(QString(s_toggleText), m_text);
    m_toggle->setCheckable(true);
    m_toggle->setToolTip(QString(s_toggleTip));
    // Checked before the signal is connected, so this first change does not run the handler while
    // the timer is still missing; updatePolling at the end of this method does the starting.
    m_toggle->setChecked(true);
    connect(m_toggle, &QAction::toggled, m_text, [this](bool on) {
        if (!on)
            restoreColors();
        // Forgetting the last widget makes the next poll paint and describe it again even if the
        // pointer has not moved; otherwise dumpWidget would return early and leave it unpainted.
        m_lastHandle = 0;
        updatePolling();
    });
    bar->addAction(m_toggle);

    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_text, &QWidget::customContextMenuRequested, m_text, [this](const QPoint& at) {
        // Filled afresh at each showing; popped up without waiting, it goes once closed.
        auto* menu = new QMenu(m_text);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(m_toggle);
        menu->addSeparator();
        menu->popup(m_text->viewport()->mapToGlobal(at));
    });

    // Children of the text: the filter leaves the application when the view goes.
    qApp->installEventFilter(new KeyFilter(*this, m_text));
    // Watches the text and not the window, so that polling also stops when the view is merely
    // hidden, for instance behind another tab.
    m_text->installEventFilter(new VisibilityWatch(*this, m_text));
    m_timer = new QTimer(m_text);
    m_timer->setInterval(POLL_MS);
    connect(m_timer, &QTimer::timeout, m_text, [this] { poll(); });
    // If the text is not visible yet, this leaves the timer stopped, and the Show event seen by
    // the watch starts it later.
    updatePolling();
}

void WidgetDumpView::setFocus()
{
    // There is nothing to focus until createPartControl has made the text.
    if (m_text)
        m_text->setFocus();
}

bool WidgetDumpView::isPolling() const
{
    return m_timer && m_timer->isActive();
}

// Can be called at any time and as often as wanted: a running timer is not restarted, which would
// put off its next timeout, and stopping twice does no harm.
void WidgetDumpView::updatePolling()
{
    if (!m_timer)
        return;
    if (m_toggle->isChecked() && m_text->isVisible()) {
        if (!m_timer->isActive())
            m_timer->start();
        return;
    }
    m_timer->stop();
    // Nothing stays painted while the view is not following. The handle is reset along with the
    // colours, so that the same widget is painted again when polling resumes.
    restoreColors();
    m_lastHandle = 0;
}

void WidgetDumpView::poll()
{
    // Checked here as well, since the watch reports a change of visibility only after a turn of
    // the event loop and a timeout can come before that.
    if (!m_toggle->isChecked() || !m_text->isVisible()) {
        updatePolling();
        return;
    }
    // Null when the pointer is over no widget of this program; dumpWidget takes that as the order
    // to put the colours back.
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    // Over the view itself the description stays readable: nothing changes.
    if (under && m_own && (under == m_own || m_own->isAncestorOf(under)))
        return;
    dumpWidget(under);
}

// The depth must not be negative. It wraps around, so the ancestor at depth DEPTH_COLORS gets the
// same colour as the widget itself at depth 0.
QColor WidgetDumpView::depthColor(int depth)
{
    return QColor::fromRgb(s_palette[static_cast<std::size_t>(depth % DEPTH_COLORS)]);
}

// The address serves only as an identity to print and compare. It is not turned back into a
// pointer, so it may outlive the widget.
quintptr WidgetDumpView::handleOf(const QWidget& widget)
{
    return reinterpret_cast<quintptr>(&widget);
}

void WidgetDumpView::append(const QString& text, const QColor& color)
{
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    // Each piece is inserted with a format of its own, so the colour of one block does not run on
    // into the next. An invalid colour, which callers pass as {}, leaves the foreground unset and
    // the text in the view's normal colour.
    QTextCharFormat format;
    if (color.isValid())
        format.setForeground(m_colors->color(color));
    cursor.insertText(text, format);
}

void WidgetDumpView::dumpWidget(QWidget* widget)
{
    if (!m_text)
        return;
    if (!widget) {
        restoreColors();
        // The message is written once on leaving a widget, or when the text is still empty, and
        // not again at each timeout while the pointer stays outside.
        if (m_lastHandle != 0 || m_text->document()->isEmpty()) {
            m_text->setPlainText(QString(s_nothing));
            m_lastHandle = 0;
        }
        return;
    }
    // The same widget at the next timeout changes nothing, so the reader can scroll and select in
    // the description while the pointer rests.
    if (handleOf(*widget) == m_lastHandle)
        return;
    // The old colours go back first, so that the palettes which highlight saves next are the
    // widgets' own and not ones painted for the last dump.
    restoreColors();
    highlight(0, *widget);
    m_lastHandle = handleOf(*widget);

    m_text->clear();
    const QString line(QLatin1Char('\n'));
    append(headLine(*widget) + line + styleText(*widget) + line + boundsText(widget->geometry())
               + line,
           depthColor(0));
    // Direct children only; a search through all levels would list every descendant of a window.
    const QList<QWidget*> children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (!children.isEmpty()) {
        QString block = line + QString(s_childrenHeading) + line;
        for (const QWidget* child : children)
            block += QLatin1Char('\t') + headLine(*child) + QLatin1Char(' ')
                + boundsText(child->geometry()) + line;
        append(block, {});
    }
    // A widget without a parent has neither siblings nor ancestors, so its description ends here.
    if (QWidget* parent = widget->parentWidget()) {
        QString block = line + QString(s_siblingsHeading) + line;
        // The parent's children include the widget itself, which is marked in its place to show
        // where it stands in the order.
        for (const QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            block += (sibling == widget ? QString(s_self) : QString(s_sibling)) + headLine(*sibling)
                + QStringLiteral(" [") + layoutData(*sibling) + QStringLiteral("]") + line;
        }
        append(block, {});

        std::vector<QWidget*> ancestors;
        for (QWidget* up = parent; up; up = up->parentWidget()) {
            ancestors.push_back(up);
            // The parent is already in the vector, so it gets depth 1 and the next one up depth 2.
            // Going outwards, each palette is saved before the widgets above it are painted and
            // can pass their colours down.
            highlight(static_cast<int>(ancestors.size()), *up);
            // The window is still painted and listed, but a parent of the window, such as the one
            // behind a dialog, is not.
            if (up->isWindow())
                break;
        }
        append(line + QString(s_ancestorsHeading) + line, {});
        // The vector runs from the parent outwards and is read backwards. With three ancestors i
        // goes 2, 1, 0: the window gets no indent and colour 3, the parent two tabs and colour 1,
        // the same colours that highlight gave them.
        for (std::size_t i = ancestors.size(); i-- > 0;) {
            const QWidget& ancestor = *ancestors[i];
            const QString indent(static_cast<int>(ancestors.size() - 1 - i), QLatin1Char('\t'));
            append(indent + headLine(ancestor) + line + indent + QStringLiteral("  style: ")
                       + styleText(ancestor) + line + indent + QStringLiteral("  layout: {")
                       + layoutText(ancestor) + QStringLiteral("}") + line + indent
                       + QStringLiteral("  layout data: {") + layoutData(ancestor)
                       + QStringLiteral("}") + line,
                   depthColor(static_cast<int>(i) + 1));
        }
    }
    // Moves the cursor back to the top, so the reader sees the widget itself first and not the end
    // of the ancestors.
    m_text->moveCursor(QTextCursor::Start);
}

void WidgetDumpView::highlight(int depth, QWidget& widget)
{
    // The view keeps its colours, or its text could not be read.
    if (m_own && (&widget == m_own || m_own->isAncestorOf(&widget)))
        return;
    // Taken before anything is changed. WA_SetPalette tells whether the widget has a palette of
    // its own or only inherits one, which the palette's colours alone do not show.
    m_saved.push_back(Saved {&widget, widget.palette(), widget.testAttribute(Qt::WA_SetPalette),
                             widget.autoFillBackground()});
    const QColor color = depthColor(depth);
    QPalette painted = widget.palette();
    // Backgrounds and texts get the same colour, so a widget that draws from its palette becomes a
    // flat patch. The other roles keep their values.
    for (const QPalette::ColorRole role :
         {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::WindowText, QPalette::Text,
          QPalette::ButtonText, QPalette::AlternateBase}) {
        painted.setColor(role, color);
    }
    widget.setPalette(painted);
    // Without this a widget that paints no background of its own, as a plain container may do,
    // would not show the colour.
    widget.setAutoFillBackground(true);
}

void WidgetDumpView::restoreColors()
{
    // Newest first, so that a widget painted twice ends with its first saved colours.
    for (auto saved = m_saved.rbegin(); saved != m_saved.rend(); ++saved) {
        QWidget* widget = saved->widget.data();
        if (!widget)
            continue; // deleted meanwhile
        // A widget that only inherited its palette gets an empty one, so that it follows its
        // parent again; giving it the saved colours would fix them on it and cut it off from later
        // changes.
        widget->setPalette(saved->ownPalette ? saved->palette : QPalette());
        widget->setAttribute(Qt::WA_SetPalette, saved->ownPalette);
        widget->setAutoFillBackground(saved->autoFill);
    }
    // With the list empty a second call does nothing, so callers need not know whether anything is
    // painted.
    m_saved.clear();
}

QString WidgetDumpView::styleText(const QWidget& widget) const
{
    QString text = QStringLiteral("flags ")
        + enumKeys(QMetaEnum::fromType<Qt::WindowFlags>(), static_cast<int>(widget.windowFlags()));
    // Shape and shadow exist only for frames and the classes derived from them, such as labels and
    // scroll areas; for others the flags stand alone.
    if (const auto* frame = qobject_cast<const QFrame*>(&widget)) {
        const QMetaObject& meta = QFrame::staticMetaObject;
        text += QStringLiteral(" | shape ")
            + enumKeys(meta.enumerator(meta.indexOfEnumerator("Shape")), frame->frameShape())
            + QStringLiteral(" | shadow ")
            + enumKeys(meta.enumerator(meta.indexOfEnumerator("Shadow")), frame->frameShadow());
    }
    return text;
}

// Describes how the parent's layout places the widget, followed by its size policy. In a grid this
// can read "cell 1,0 span 1x2, size policy Expanding/Fixed".
QString WidgetDumpView::layoutData(const QWidget& widget)
{
    const QSizePolicy policy = widget.sizePolicy();
    QString text
        = QStringLiteral("size policy %1/%2")
              .arg(policyText(policy.horizontalPolicy()), policyText(policy.verticalPolicy()));
    // Stretch factors are 0 by default and are written only when at least one is set.
    if (policy.horizontalStretch() || policy.verticalStretch())
        text += QStringLiteral(" stretch %1/%2")
                    .arg(policy.horizontalStretch())
                    .arg(policy.verticalStretch());
    const QWidget* parent = widget.parentWidget();
    QLayout* layout = parent ? parent->layout() : nullptr;
    // Stays -1 for a widget without a parent and for a parent without a layout, so both are
    // reported in the same way as a widget that the layout does not list.
    const int index = layout ? layout->indexOf(&widget) : -1;
    if (index < 0)
        return QStringLiteral("not in a layout, ") + text;
    // Grids and boxes know more than an item number, so they are tried first; other layouts, such
    // as a form, fall through to the plain index at the end.
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        return QStringLiteral("cell %1,%2 span %3x%4, ")
                   .arg(row)
                   .arg(column)
                   .arg(rowSpan)
                   .arg(columnSpan)
            + text;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
        return QStringLiteral("item %1 stretch %2, ").arg(index).arg(box->stretch(index)) + text;
    return QStringLiteral("item %1, ").arg(index) + text;
}

// Describes the layout that the widget gives its children, where layoutData tells how it is placed
// itself. The margins come in the order left, top, right, bottom, as in "QVBoxLayout margins
// 9,9,9,9 spacing 6".
QString WidgetDumpView::layoutText(const QWidget& widget)
{
    const QLayout* layout = widget.layout();
    if (!layout)
        return QStringLiteral("none");
    const QMargins m = layout->contentsMargins();
    return QStringLiteral("%1 margins %2,%3,%4,%5 spacing %6")
        .arg(QString::fromLatin1(layout->metaObject()->className()))
        .arg(m.left())
        .arg(m.top())
        .arg(m.right())
        .arg(m.bottom())
        .arg(layout->spacing());
}

} // namespace Kelvane::Ui
