/*
 * Shows the resources that ResourceTracker reports as held, in a window with a list on the left
 * and a drawing or a text on the right. showDifference filters the live records against the
 * baseline ids into m_shown and rebuilds the list from it; takeSnapshot does the same with an
 * empty baseline and then remembers the ids. The list row is the index into m_shown, through which
 * the canvas and the text find the selected record. The action at the end creates the windows,
 * which own themselves until they are closed.
 */
#include "resourceinspector.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Kelvane::Ui {

const QString StandaloneWindowRunner::TITLE = QStringLiteral("Resource inspector");
const QString StandaloneWindowRunner::NOT_TRACKING = QStringLiteral(
    "The program does not record the images, fonts and colours it makes. Start it with the "
    "environment variable KELVANE_TRACK_RESOURCES=1 to see them here.");
const QString OpenStandaloneWindowAction::TEXT = QStringLiteral("Resource Inspector");

namespace {

const QLatin1String s_noCounts("Nothing listed");
const QLatin1String s_normal("normal");
const QLatin1String s_bold("bold");
const QLatin1String s_italic("italic");

} // namespace

/// Draws the selected resource: a colour fills it, a font writes its description in
/// itself, an image is drawn at the top left.
class StandaloneWindowRunner::Canvas : public QWidget
{
public:
    explicit Canvas(StandaloneWindowRunner& runner)
        : QWidget(&runner)
        , m_runner(runner)
    {
        // Qt fills the background before each paintEvent, so nothing of the last resource stays
        // behind when no line is selected or a smaller image follows.
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Looked up at each paint and not kept, because showDifference replaces the records that
        // the pointer leads to.
        const ResourceTracker::Record* record = m_runner.selected();
        if (!record)
            return;
        QPainter painter(this);
        if (const auto* color = std::get_if<QColor>(&record->value)) {
            painter.fillRect(rect(), *color);
        } else if (const auto* font = std::get_if<QFont>(&record->value)) {
            // Bold and italic add up: a 10 point font with both is written as its family name
            // followed by "10 bold italic". For a font sized in pixels pointSize gives -1.
            QString style = font->bold() ? QString(s_bold) : QString(s_normal);
            if (font->italic())
                style += QLatin1Char(' ') + s_italic;
            painter.setFont(*font);
            painter.drawText(
                rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop,
                QStringLiteral("%1 %2 %3").arg(font->family()).arg(font->pointSize()).arg(style));
        } else if (const auto* image = std::get_if<QPixmap>(&record->value)) {
            painter.drawPixmap(0, 0, *image);
        }
    }

private:
    StandaloneWindowRunner& m_runner;
};

StandaloneWindowRunner::StandaloneWindowRunner()
    : QWidget(nullptr, Qt::Window)
{ }

StandaloneWindowRunner::~StandaloneWindowRunner() = default;

// Must run before takeSnapshot or showDifference, which use the child widgets made here without
// testing for them. The children belong to the window and are deleted with it.
void StandaloneWindowRunner::buildWindow()
{
    setWindowTitle(TITLE);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    m_snapshotButton = new QPushButton(QStringLiteral("Snapshot"), this);
    m_snapshotButton->setToolTip(QStringLiteral("List everything held now and remember it"));
    m_differenceButton = new QPushButton(QStringLiteral("Difference"), this);
    m_differenceButton->setToolTip(QStringLiteral("List what was made since the snapshot"));
    m_stackCheck = new QCheckBox(QStringLiteral("Show where it was made"), this);
    m_list = new QListWidget(this);
    m_counts = new QLabel(QString(s_noCounts), this);
    m_counts->setFrameShape(QFrame::StyledPanel);
    left->addWidget(m_snapshotButton);
    left->addWidget(m_differenceButton);
    left->addWidget(m_stackCheck);
    left->addWidget(m_list, 1);
    left->addWidget(m_counts);
    layout->addLayout(left);
    m_right = new QStackedWidget(this);
    m_canvas = new Canvas(*this);
    m_stackText = new QPlainTextEdit(this);
    m_stackText->setReadOnly(true);
    m_stackText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_right->addWidget(m_canvas);
    m_right->addWidget(m_stackText);
    layout->addWidget(m_right, 1);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { showSelected(); });
    connect(m_stackCheck, &QCheckBox::toggled, this, [this] { toggleStackTrace(); });
    connect(m_snapshotButton, &QPushButton::clicked, this, [this] { takeSnapshot(); });
    connect(m_differenceButton, &QPushButton::clicked, this, [this] { showDifference(); });

    m_stackCheck->setChecked(false);
    m_right->setCurrentWidget(m_canvas);
    // The hint is raised to at least 800 by 500 before it is halved, so the window opens at 600 by
    // 350 or larger; a hint of 1000 by 700 gives 700 by 450.
    const QSize first = sizeHint().expandedTo(QSize(800, 500));
    resize(first.width() / 2 + 200, first.height() / 2 + 100);
    show();
}

QAction* StandaloneWindowRunner::openAction()
{
    // Kept for the run; it goes with the application object.
    static QPointer<OpenStandaloneWindowAction> s_action;
    // The QPointer turns null when the application object deletes the action, so a later call
    // makes a new one instead of returning a dangling pointer.
    if (!s_action)
        s_action = new OpenStandaloneWindowAction(QCoreApplication::instance());
    return s_action;
}

void StandaloneWindowRunner::takeSnapshot()
{
    // With an empty baseline showDifference filters nothing out, so m_shown holds every live
    // record and its ids can become the new baseline. If 1, 2 and 3 are held now and 4 is made
    // later, the next difference lists only 4.
    m_baseline.clear();
    showDifference();
    m_baseline.clear();
    for (const ResourceTracker::Record& record : m_shown)
        m_baseline.push_back(record.id);
}

void StandaloneWindowRunner::showDifference()
{
    if (!ResourceTracker::isOn()) {
        auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), NOT_TRACKING,
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open returns at once, so the list below is rebuilt while the message is still showing.
        box->open();
    }
    m_shown.clear();
    // The baseline itself is left alone, so repeated calls compare with the same snapshot. A
    // resource released since then is no longer live and simply does not appear.
    for (ResourceTracker::Record& record : ResourceTracker::live()) {
        if (std::find(m_baseline.begin(), m_baseline.end(), record.id) == m_baseline.end())
            m_shown.push_back(std::move(record));
    }
    // The lines are added in the order of m_shown, since selected uses the row number as the index
    // into it; sorting the list alone would show the wrong record.
    m_list->clear();
    m_stackText->clear();
    for (const ResourceTracker::Record& record : m_shown)
        m_list->addItem(objectName(record));
    refreshCounts();
    m_canvas->update();
}

QString StandaloneWindowRunner::objectName(const ResourceTracker::Record& record)
{
    return record.description;
}

// A kind without records gets no line: 3 colours and 2 images give two lines. The last line break
// is cut off, and chop leaves an empty text empty, which is then replaced by the text for an empty
// list.
void StandaloneWindowRunner::refreshCounts()
{
    int colors = 0, fonts = 0, images = 0;
    for (const ResourceTracker::Record& record : m_shown) {
        colors += std::holds_alternative<QColor>(record.value) ? 1 : 0;
        fonts += std::holds_alternative<QFont>(record.value) ? 1 : 0;
        images += std::holds_alternative<QPixmap>(record.value) ? 1 : 0;
    }
    QString text;
    if (colors > 0)
        text += QStringLiteral("%1 colours\n").arg(colors);
    if (fonts > 0)
        text += QStringLiteral("%1 fonts\n").arg(fonts);
    if (images > 0)
        text += QStringLiteral("%1 images\n").arg(images);
    text.chop(1);
    m_counts->setText(text.isEmpty() ? QString(s_noCounts) : text);
}

// Null before buildWindow, while no line is current, and when the row lies outside m_shown. The
// pointer is good only until m_shown changes.
const ResourceTracker::Record* StandaloneWindowRunner::selected() const
{
    const int row = m_list ? m_list->currentRow() : -1;
    if (row < 0 || row >= static_cast<int>(m_shown.size()))
        return nullptr;
    return &m_shown[static_cast<std::size_t>(row)];
}

void StandaloneWindowRunner::showSelected()
{
    const ResourceTracker::Record* record = selected();
    if (!record)
        return;
    // The text is filled only when it is to be seen, so a change of selection with the box
    // unchecked leaves the old text on the hidden page.
    if (m_stackCheck->isChecked()) {
        m_stackText->setPlainText(QStringLiteral("Made for:\n  ") + record->site);
        m_right->setCurrentWidget(m_stackText);
        return;
    }
    m_right->setCurrentWidget(m_canvas);
    m_canvas->update();
}

// Unchecking returns to the canvas even with nothing selected, because showSelected leaves the
// page alone in that case. Checking without a selection therefore keeps the canvas up until a line
// is chosen.
void StandaloneWindowRunner::toggleStackTrace()
{
    if (!m_stackCheck->isChecked())
        m_right->setCurrentWidget(m_canvas);
    showSelected();
}

OpenStandaloneWindowAction::OpenStandaloneWindowAction(QObject* parent)
    : QAction(TEXT, parent)
{
    connect(this, &QAction::triggered, this, [this] { run(); });
}

OpenStandaloneWindowAction::~OpenStandaloneWindowAction() = default;

// The pointer is not kept, because buildWindow sets the window to delete itself on closing. Each
// run opens one more window, with a baseline of its own.
void OpenStandaloneWindowAction::run()
{
    (new StandaloneWindowRunner)->buildWindow();
}

} // namespace Kelvane::Ui
