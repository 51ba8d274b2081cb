#pragma once

#include "pickmatcher.h"
#include <core/ui/kit/listenerlist.h>

#include <core/ui/ui_export.h>

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <memory>

class QKeyEvent;
class QLineEdit;

namespace Kelvane::Core {
class LabelProvider;
}

namespace Kelvane::Ui {

namespace Internal {
class PickFilterModel;
class PickListModel;
} // namespace Internal

/// The type-ahead list under a text field (the anchor): while the user types, a list
/// without title bar right below the field shows the candidates whose label matches the
/// typed text. Up and Down move through the list (wrapping around, also while it is
/// hidden), Enter or a click puts the chosen candidate's text into the field, Escape closes
/// the list; so does focus leaving both the field and the list, and the field being hidden.
/// Only typing opens the list (a change that leaves the text unlike that of the last
/// accept), never the field getting the focus back; a list with nothing to offer stays
/// closed until candidates come (a listing on its way) and closes when the filter leaves
/// none. The list stays right below the field as the field or anything around it moves.
///
/// Listeners added with addPickListener get a default-selection event (DEFAULT_SELECTION)
/// when the user accepts a candidate with the mouse and the list closes, and when Enter is
/// pressed while no list shows or the list is empty; accepting with Enter or an accept
/// character raises none. A listener that clears the event's `doit` for an Enter key keeps
/// the key from the field.
///
/// Candidates are any values, shown through the label provider; the list filters them as
/// the text changes and shows only the rows in sight, so long lists cost little per key.
/// The popup belongs to the anchor and goes with it. UI thread only.
class KELVANE_CORE_UI_EXPORT PickListPopup : public QObject
{
    Q_OBJECT

public:
    static constexpr int DEFAULT_SELECTION = 14;
    /// The height of the list.
    static constexpr int POPUP_HEIGHT = 150;
    /// The text of the last accept before the first.
    static const QString INITIAL_TEXT;
    /// The name of the list's one column.
    static const QString COLUMN_NAME;

    /// A popup with no accept characters.
    static PickListPopup* openPickList(QLineEdit* anchor, MatchMode mode,
                                       std::unique_ptr<Core::LabelProvider> labelProvider);

    /// A hidden popup for the anchor, which owns it. Typing one of the accept characters
    /// while the list shows accepts the selected candidate, and the character goes into
    /// the field after the accepted text.
    PickListPopup(QLineEdit* anchor, MatchMode mode,
                  std::unique_ptr<Core::LabelProvider> labelProvider,
                  const QString& acceptCharacters);
    ~PickListPopup() override;

    /// The popup does not own the listener.
    virtual void addPickListener(Listener* listener);
    /// Whether Enter on a shown list, after accepting the selected candidate, also closes
    /// the list and raises the default-selection event, so that Enter always acts; false.
    /// A candidate that keeps the list open (keepOpenAfter) is only accepted, as a click
    /// accepts it.
    void setEnterActs(bool acts);
    /// Change the candidates; ignored once the popup is disposed.
    virtual void addItem(const QVariant& element);
    virtual void addItems(const QVariantList& elements);
    virtual void clearItems();
    /// Hides the list unless disposed.
    virtual void hide();
    /// Disposes of the list; afterwards candidates and hide are ignored.
    virtual void dispose();
    virtual QLineEdit* anchor() const;

    /// Whether the list stays open after accepting the element; false.
    virtual bool keepOpenAfter(const QVariant& element) const;
    /// The field's text after accepting the element: by default the element's label.
    virtual QString acceptedText(const QString& currentText, const QVariant& element) const;
    /// The text the candidates are matched against for the field's text: the text itself.
    virtual QString filterTextFor(const QString& currentText) const;
    /// Whether the element is just the filter text typed, so that it is selected ahead of
    /// the others: by default its label equals the text.
    virtual bool namesTyped(const QString& filter, const QVariant& element) const;
    /// Whether the list, with nothing chosen yet, highlights its first row for the filter
    /// (Enter takes the highlighted row); true.
    virtual bool offersFirstRow(const QString& filter) const;

    /// The element's label.
    QString labelOf(const QVariant& element) const;
    bool isShowing() const;
    bool isDisposed() const;
    /// The list window and its table; null once disposed.
    QFrame* popupShell() const { return m_popup.data(); }
    QTableView* table() const { return m_table.data(); }
    /// The number of candidates that match, and the one in a row of the list.
    int rowCount() const;
    QVariant elementAt(int row) const;
    /// The selected row, -1 without one.
    int selectedRow() const;
    QString lastText() const { return m_lastText; }
    MatchMode mode() const { return m_mode; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void updateFilter();
    void showPopup();
    void watchPlacement();
    void placePopup();
    void showIfTextChanged();
    void applySelection();
    void selectTyped();
    void acceptAndNotify();
    bool handleKey(QKeyEvent& key);
    void selectRow(int row);
    void checkFocus();

    QPointer<QLineEdit> m_anchor;
    /// The anchor and the list for comparisons with the objects that events go to: they
    /// stay valid while a widget is being destroyed and no longer is of its own class.
    QPointer<QObject> m_anchorObject;
    QPointer<QObject> m_tableObject;
    std::unique_ptr<Core::LabelProvider> m_labelProvider;
    QString m_acceptCharacters;
    MatchMode m_mode;
    Internal::PickListModel* m_source = nullptr;
    Internal::PickFilterModel* m_filtered = nullptr;
    QPointer<QFrame> m_popup;
    QPointer<QTableView> m_table;
    QPointer<QWidget> m_anchorWindow;
    /// The field and the widgets it lies in, whose moves the list follows.
    QList<QPointer<QObject>> m_placedBy;
    ListenerList m_listeners;
    QString m_lastText;
    /// The user has the list open (typed since the last accept, no Escape): it shows
    /// whenever it has candidates.
    bool m_wanted = false;
    bool m_enterActs = false;
    bool m_disposed = false;
};

} // namespace Kelvane::Ui
