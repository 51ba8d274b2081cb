#include "picklistpopup.h"

#include <core/services/collections/labelprovider.h>
#include <core/services/failures/checks.h>
#include <core/ui/kit/tablecolumnlayout.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>

namespace Kelvane::Ui {

namespace Internal {

/// The candidates, in the order they were added, shown by their labels.
class PickListModel : public QAbstractListModel
{
public:
    PickListModel(const Core::LabelProvider& labels, QObject* parent)
        : QAbstractListModel(parent)
        , m_labels(labels)
    { }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_elements.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_elements.size())
            return {};
        if (role == Qt::DisplayRole)
            return label(index.row());
        if (role == Qt::UserRole)
            return m_elements[index.row()];
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return PickListPopup::COLUMN_NAME;
        return {};
    }

    QString label(int row) const
    {
        const QString text = m_labels.text(m_elements[row]);
        return text.isNull() ? QString() : text;
    }

    void append(const QVariantList& elements)
    {
        if (elements.isEmpty())
            return;
        const auto first = static_cast<int>(m_elements.size());
        beginInsertRows({}, first, first + static_cast<int>(elements.size()) - 1);
        m_elements.append(elements);
        endInsertRows();
    }

    void clear()
    {
        beginResetModel();
        m_elements.clear();
        endResetModel();
    }

private:
    const Core::LabelProvider& m_labels;
    QVariantList m_elements;
};

/// The candidates whose label the current matcher accepts, in the order of the source.
class PickFilterModel : public QSortFilterProxyModel
{
public:
    PickFilterModel(PickListModel& source, MatchMode mode, QObject* parent)
        : QSortFilterProxyModel(parent)
        , m_source(source)
        , m_matcher(mode, QString())
    {
        setSourceModel(&source);
    }

    QString filterText() const { return m_matcher.filter(); }

    /// False when the filter is the same.
    bool setFilterText(const QString& text)
    {
        if (text == m_matcher.filter())
            return false;
        m_matcher = PickMatcher(m_matcher.mode(), text);
        invalidateFilter();
        return true;
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override
    {
        return m_matcher.matches(m_source.label(sourceRow));
    }

private:
    PickListModel& m_source;
    PickMatcher m_matcher;
};

} // namespace Internal

const QString PickListPopup::INITIAL_TEXT = QStringLiteral("");
const QString PickListPopup::COLUMN_NAME = QStringLiteral("Candidate");

PickListPopup* PickListPopup::openPickList(QLineEdit* anchor, MatchMode mode,
                                           std::unique_ptr<Core::LabelProvider> labelProvider)
{
    return new PickListPopup(anchor, mode, std::move(labelProvider), QString());
}

PickListPopup::PickListPopup(QLineEdit* anchor, MatchMode mode,
                             std::unique_ptr<Core::LabelProvider> labelProvider,
                             const QString& acceptCharacters)
    : QObject(anchor)
    , m_anchor(anchor)
    , m_anchorObject(anchor)
    , m_labelProvider(std::move(labelProvider))
    , m_acceptCharacters(acceptCharacters)
    , m_mode(mode)
    , m_lastText(INITIAL_TEXT)
{
    if (!anchor || !m_labelProvider)
        throw Core::Checks::badNullArgument();
    m_source = new Internal::PickListModel(*m_labelProvider, this);
    m_filtered = new Internal::PickFilterModel(*m_source, mode, this);
    createControls();
}

PickListPopup::~PickListPopup()
{
    // The list window belongs to the anchor's window, which may outlive the anchor.
    if (m_table)
        m_table->setModel(nullptr);
    delete m_popup.data();
}

void PickListPopup::createControls()
{
    m_anchorWindow = m_anchor->window();
    // A window of the tool-tip kind: on top, without frame, and never activated, so that
    // the keyboard stays in the field while the list shows.
    m_popup = new QFrame(m_anchorWindow,
                         Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_popup->setAttribute(Qt::WA_ShowWithoutActivating);
    m_popup->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_table = new QTableView(m_popup);
    m_tableObject = m_table.data();
    // The field keeps the keyboard: the list is driven from it.
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setModel(m_filtered);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();

    m_anchor->installEventFilter(this);
    connect(m_anchor, &QLineEdit::textChanged, this, [this] {
        if (m_anchor && m_anchor->hasFocus())
            updateFilter();
    });
    m_table->installEventFilter(this);
    connect(m_table, &QTableView::pressed, this, [this](const QModelIndex& index) {
        selectRow(index.row());
        acceptAndNotify();
    });
    m_anchorWindow->installEventFilter(this);

    auto* layout = new TableColumnLayout(m_popup);
    layout->addWidget(m_table);
    layout->setColumnData(0, ColumnLayoutData::weight(1));
}

void PickListPopup::addPickListener(Listener* listener)
{
    if (!listener)
        throw Core::Checks::badNullArgument();
    m_listeners.hook(DEFAULT_SELECTION, listener);
}

void PickListPopup::addItem(const QVariant& element)
{
    addItems({element});
}

void PickListPopup::addItems(const QVariantList& elements)
{
    if (isDisposed())
        return;
    m_source->append(elements);
    if (selectedRow() < 0)
        selectTyped();
    if (selectedRow() < 0 && rowCount() > 0 && isShowing()
        && offersFirstRow(m_filtered->filterText()))
        selectRow(0);
    // Candidates that arrive while the user types (a listing on its way) open the list.
    if (m_wanted && !m_popup->isVisible() && m_anchor && m_anchor->hasFocus())
        showPopup();
}

void PickListPopup::clearItems()
{
    if (isDisposed())
        return;
    m_source->clear();
    m_popup->hide();
}

void PickListPopup::hide()
{
    m_wanted = false;
    if (!isDisposed())
        m_popup->hide();
}

void PickListPopup::setEnterActs(bool acts)
{
    m_enterActs = acts;
}

void PickListPopup::dispose()
{
    if (isDisposed())
        return;
    m_disposed = true;
    // Disposing may come from a listener of the list's own click.
    m_popup->hide();
    m_popup->deleteLater();
}

QLineEdit* PickListPopup::anchor() const
{
    return m_anchor.data();
}

bool PickListPopup::keepOpenAfter(const QVariant&) const
{
    return false;
}

QString PickListPopup::acceptedText(const QString&, const QVariant& element) const
{
    return labelOf(element);
}

QString PickListPopup::filterTextFor(const QString& currentText) const
{
    return currentText;
}

void PickListPopup::selectTyped()
{
    // The candidate that is just what the user typed is selected, ahead of longer ones that
    // the list happens to hold before it.
    const QString filter = m_filtered->filterText();
    for (int row = 0; row < rowCount(); ++row) {
        if (namesTyped(filter, elementAt(row))) {
            selectRow(row);
            return;
        }
    }
}

bool PickListPopup::namesTyped(const QString& filter, const QVariant& element) const
{
    return !filter.isEmpty() && labelOf(element) == filter;
}

QString PickListPopup::labelOf(const QVariant& element) const
{
    const QString text = m_labelProvider->text(element);
    return text.isNull() ? QString() : text;
}

bool PickListPopup::isShowing() const
{
    return !isDisposed() && m_popup->isVisible();
}

bool PickListPopup::isDisposed() const
{
    return m_disposed || !m_popup || !m_table;
}

int PickListPopup::rowCount() const
{
    return m_filtered->rowCount();
}

QVariant PickListPopup::elementAt(int row) const
{
    return m_filtered->index(row, 0).data(Qt::UserRole);
}

int PickListPopup::selectedRow() const
{
    if (isDisposed())
        return -1;
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool PickListPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_anchorObject) {
        switch (event->type()) {
        case QEvent::KeyPress:
            return handleKey(*static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
            // Only typing opens the list: a field that gets the focus back (its page shown
            // again, a menu closed) keeps it closed until the user types.
            m_filtered->setFilterText(filterTextFor(m_anchor ? m_anchor->text() : QString()));
            break;
        case QEvent::FocusOut:
            // Decided once the focus has settled: it may be moving to the list.
            QTimer::singleShot(0, this, &PickListPopup::checkFocus);
            break;
        case QEvent::Hide:
            // The field's page was put away, or its section closed.
            hide();
            break;
        default:
            break;
        }
    } else if (watched == m_tableObject && event->type() == QEvent::FocusOut) {
        QTimer::singleShot(0, this, &PickListPopup::checkFocus);
    } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isShowing()
               && m_placedBy.contains(watched)) {
        // The field or one of the widgets it lies in moved (a section above it opened or
        // closed, the window moved): the list follows the field.
        QTimer::singleShot(0, this, &PickListPopup::placePopup);
    }
    return false;
}

void PickListPopup::updateFilter()
{
    if (!m_anchor)
        return;
    showIfTextChanged();
    const bool narrowed = m_filtered->setFilterText(filterTextFor(m_anchor->text()));
    if (isDisposed())
        return;
    if (narrowed)
        selectTyped();
    const bool offered = offersFirstRow(m_filtered->filterText());
    // A row Enter would not take shows no highlight.
    if (!offered && selectedRow() >= 0)
        m_table->selectionModel()->clear();
    if (rowCount() == 0)
        m_popup->hide();
    else if (m_wanted && !m_popup->isVisible() && m_anchor->hasFocus())
        showPopup();
    if (selectedRow() < 0 && rowCount() > 0 && offered)
        selectRow(0);
}

void PickListPopup::showPopup()
{
    if (isDisposed() || !m_anchor)
        return;
    // A list with nothing to offer stays closed; it opens once candidates come.
    if (rowCount() == 0) {
        m_popup->hide();
        return;
    }
    watchPlacement();
    placePopup();
    m_popup->show();
    m_popup->raise();
    if (selectedRow() < 0 && rowCount() > 0 && offersFirstRow(m_filtered->filterText()))
        selectRow(0);
}

void PickListPopup::watchPlacement()
{
    // Every widget from the field up to its window: a move or resize of any of them can
    // move the field on the screen. Filters installed twice are kept once.
    QList<QPointer<QObject>> chain;
    for (QWidget* at = m_anchor.data(); at; at = at->isWindow() ? nullptr : at->parentWidget()) {
        at->installEventFilter(this);
        chain.append(at);
    }
    for (const QPointer<QObject>& old : std::as_const(m_placedBy)) {
        if (old && !chain.contains(old) && old != m_anchorObject && old != m_anchorWindow)
            old->removeEventFilter(this);
    }
    m_placedBy = chain;
}

void PickListPopup::placePopup()
{
    if (isDisposed() || !m_anchor)
        return;
    if (!m_anchor->isVisible()) {
        hide();
        return;
    }
    const QPoint topLeft = m_anchor->mapToGlobal(QPoint(0, 0));
    const QRect wanted(topLeft.x(), topLeft.y() + m_anchor->height(), m_anchor->width(),
                       POPUP_HEIGHT);
    if (m_popup->geometry() != wanted)
        m_popup->setGeometry(wanted);
}

bool PickListPopup::offersFirstRow(const QString&) const
{
    return true;
}

void PickListPopup::showIfTextChanged()
{
    if (!isDisposed() && !m_popup->isVisible() && m_anchor && m_anchor->text() != m_lastText) {
        m_wanted = true;
        showPopup();
    }
}

void PickListPopup::applySelection()
{
    const int row = selectedRow();
    if (row < 0 || !m_anchor)
        return;
    const QVariant element = elementAt(row);
    const QString text = acceptedText(m_anchor->text(), element);
    m_anchor->setText(text);
    m_anchor->setCursorPosition(static_cast<int>(text.size()));
    m_lastText = m_anchor->text();
    m_wanted = keepOpenAfter(element);
    if (isDisposed())
        return;
    if (m_wanted)
        showPopup();
    else
        m_popup->hide();
}

void PickListPopup::acceptAndNotify()
{
    applySelection();
    updateFilter();
    // A folder-like pick keeps the list open, waiting for its candidates.
    if (isShowing() || m_wanted)
        return;
    Event event;
    event.type = DEFAULT_SELECTION;
    event.widget = m_anchor.data();
    m_listeners.sendEvent(event);
}

bool PickListPopup::handleKey(QKeyEvent& key)
{
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    bool consumed = false;
    if (enter && (!isShowing() || rowCount() == 0 || selectedRow() < 0)) {
        // The user is done typing: candidates still on their way no longer open the list,
        // and neither does the focus coming back (from the menu Enter opened, or from
        // another page) while the text stays as it was entered.
        m_wanted = false;
        if (m_anchor)
            m_lastText = m_anchor->text();
        Event event;
        event.type = DEFAULT_SELECTION;
        event.widget = m_anchor.data();
        event.detail = key.key();
        event.data = key.text();
        m_listeners.sendEvent(event);
        consumed = !event.doit;
    }
    // Escape closes the list even when it has nothing to offer.
    if (key.key() == Qt::Key_Escape && (isShowing() || m_wanted)) {
        hide();
        return consumed;
    }
    const int rows = rowCount();
    if (isDisposed() || rows == 0)
        return consumed;
    const QString typed = key.text();
    if (typed.size() == 1 && m_acceptCharacters.contains(typed.front())) {
        if (isShowing()) {
            applySelection();
            showIfTextChanged();
        }
        return consumed;
    }
    const int selected = selectedRow();
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!isShowing())
            return consumed;
        applySelection();
        // A candidate the list stays open for (one to go on below) is taken as a click
        // takes it; Enter acts on the others.
        if (m_enterActs && !m_wanted) {
            hide();
            Event event;
            event.type = DEFAULT_SELECTION;
            event.widget = m_anchor.data();
            event.detail = key.key();
            event.data = key.text();
            m_listeners.sendEvent(event);
            consumed = !event.doit;
        }
        return consumed;
    case Qt::Key_Up:
        selectRow(selected <= 0 ? rows - 1 : selected - 1);
        return true;
    case Qt::Key_Down:
        selectRow((selected + 1) % rows);
        return true;
    default:
        return consumed;
    }
}

void PickListPopup::selectRow(int row)
{
    if (isDisposed())
        return;
    const QModelIndex index = m_filtered->index(row, 0);
    m_table->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(index);
}

void PickListPopup::checkFocus()
{
    if (isDisposed())
        return;
    const QWidget* focus = QApplication::focusWidget();
    if (focus != m_anchorObject.data() && focus != m_tableObject.data())
        hide();
}

} // namespace Kelvane::Ui
