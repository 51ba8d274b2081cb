#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <core/ui/kit/shelldialog.h>

#include <QAbstractTableModel>
#include <QAction>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QPlainTextEdit;
class QTableView;

namespace Kelvane::Ui {
class Listener;
}

namespace Kelvane::BlockDiagram {

class DiagramElement;
class DocumentProblemsDialog;
class ModelDocument;
class ProblemRecord;

/// The rows of a problem list: the problems of a document in the order they were reported.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ProblemContentProvider
{
public:
    /// Throws IllegalArgument naming the input when it is not a ModelDocument.
    static std::vector<const ProblemRecord*> elements(const DiagramElement* input);
};

/// The cells of a problem list: the icon of the element whose binding failed, then its
/// path. UI thread only.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ProblemLabelProvider
{
public:
    static const QString ICON_HEADER;
    static const QString ELEMENT_HEADER;
    /// The row icon of an element that has none of its own.
    static const QString FALLBACK_ICON;

    /// Column 0: the element's icon, else the fallback; column 1: none.
    static QIcon columnImage(const ProblemRecord& record, int column);
    /// Column 0: none; column 1: the element's path, which may throw.
    static QString columnText(const ProblemRecord& record, int column);
};

/// The problems of one document as a two-column table, over the two providers. A path that
/// cannot be computed is shown as the failure's text: a failure must not leave a paint.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ProblemTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    /// Throws what ProblemContentProvider throws.
    ProblemTableModel(const DiagramElement* input, QObject* parent);
    ~ProblemTableModel() override;

    const ProblemRecord* record(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<const ProblemRecord*> m_rows;
};

/// The problems of one document: the table above, the chosen problem's full trace below,
/// and a note. Choosing a row (a click, the keyboard, a double click) shows its trace and
/// tells the listener: a selection (13) or, for a double click or Enter, a default selection
/// (14) whose data is the row's element (a `const DiagramElement*`). UI thread only.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ProblemListPanel : public QWidget
{
    Q_OBJECT

public:
    static const QString LIST_LABEL;
    static const QString TRACE_LABEL;
    static const QString NOTE;

    /// `listener` (not owned) may be null; the document must outlive the panel.
    ProblemListPanel(QWidget* parent, const ModelDocument& document, Ui::Listener* listener);
    ~ProblemListPanel() override;

    QTableView* table() const { return m_table; }
    QPlainTextEdit* traceText() const { return m_traceText; }
    ProblemTableModel& model() const { return *m_model; }

    /// Shows the trace of the selected row and tells the listener; nothing without a row.
    void handleRowEvent(int type);

private:
    Ui::Listener* m_listener;
    QTableView* m_table;
    ProblemTableModel* m_model;
    QPlainTextEdit* m_traceText;
    QString m_traceBuffer;
};

/// Opens the problems of the viewer's documents in a small dialog that stays above the
/// viewer without blocking it: one list for one document, two tabs for a comparison. The
/// action is disabled while its dialog is open. Viewers make it only when a document has
/// problems. UI thread only.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ShowProblemsAction : public QAction
{
    Q_OBJECT

public:
    static const QString TEXT;
    static const QString ICON;

    /// The documents, listeners and shell (the dialog's parent) are not owned and must
    /// outlive the action; the right document and listener are null in the single-model
    /// viewer.
    ShowProblemsAction(QWidget* shell, const ModelDocument& leftDocument,
                       const ModelDocument* rightDocument, Ui::Listener* leftListener,
                       Ui::Listener* rightListener, QObject* parent = nullptr);
    /// The single-model form.
    ShowProblemsAction(QWidget* shell, const ModelDocument& document, Ui::Listener* listener,
                       QObject* parent = nullptr);
    ~ShowProblemsAction() override;

    void run();
    /// The open dialog; null when none is open.
    DocumentProblemsDialog* dialog() const { return m_dialog; }

    QWidget* shell() const { return m_shell; }
    const ModelDocument& leftDocument() const { return m_leftDocument; }
    const ModelDocument* rightDocument() const { return m_rightDocument; }
    Ui::Listener* leftListener() const { return m_leftListener; }
    Ui::Listener* rightListener() const { return m_rightListener; }

private:
    QPointer<QWidget> m_shell;
    const ModelDocument& m_leftDocument;
    const ModelDocument* m_rightDocument;
    Ui::Listener* m_leftListener;
    Ui::Listener* m_rightListener;
    QPointer<DocumentProblemsDialog> m_dialog;
};

/// The frame of the problem dialogs: above its parent, with a title bar, resizable,
/// 500 x 500 pixels, the frame's default button row. Deleted when closed.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT DocumentProblemsDialog : public Ui::ShellDialog
{
    Q_OBJECT

public:
    static const QString TITLE;
    static const QString ICON;

    DocumentProblemsDialog(QWidget* parent, ShowProblemsAction& action);
    ~DocumentProblemsDialog() override;

    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    QIcon getImage() const override;
    ShowProblemsAction& action() const { return m_action; }
    /// The lists shown, left first.
    const std::vector<ProblemListPanel*>& panels() const { return m_panels; }

protected:
    std::vector<ProblemListPanel*> m_panels;

private:
    ShowProblemsAction& m_action;
};

/// The problems of one document.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ModelProblemsDialog : public DocumentProblemsDialog
{
    Q_OBJECT

public:
    using DocumentProblemsDialog::DocumentProblemsDialog;
    ~ModelProblemsDialog() override;
    void createContents(QWidget* area) override;
};

/// The problems of both documents of a comparison, one tab each, also when one has none.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ComparisonProblemsDialog : public DocumentProblemsDialog
{
    Q_OBJECT

public:
    static const QString LEFT_TAB;
    static const QString RIGHT_TAB;

    using DocumentProblemsDialog::DocumentProblemsDialog;
    ~ComparisonProblemsDialog() override;
    void createContents(QWidget* area) override;
};

} // namespace Kelvane::BlockDiagram
