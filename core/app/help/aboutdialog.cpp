/*
 * Builds the about window, the notices window opened from it, and the menu action that starts
 * both. The texts come from Qt resources: an index file whose tab-separated lines list components
 * and notices, plus one text file per notice. A component row carries a notice key, the notice map
 * turns that key into a resource name, and the notice text is read from that resource when a row
 * is selected. The index is parsed anew on each call, so nothing is cached between windows.
 * Dialogs are made on the heap and delete themselves when closed.
 */
#include "aboutdialog.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/plugin/runningversion.h>
#include <core/ui/resources/namedresource.h>
#include <platform/version.h>

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace Kelvane::AppHelp {

namespace {

// A notice's path is this folder, its resource name from the index and the suffix: the name "foo"
// gives ":/kelvane/core/notices/foo.txt".
const QLatin1String s_resourceFolder(":/kelvane/core/notices/");
const QLatin1String s_index("index.txt");
const QLatin1String s_suffix(".txt");
// The first field of an index line is one of these two words and decides whether the line belongs
// to the notice map or the component table.
const QLatin1String s_notice("notice");
const QLatin1String s_component("component");
const QLatin1String s_appImage("kelvane-48.svg");

/// The index lines of the notices, each split at its tabs.
QList<QStringList> indexLines()
{
    QFile index(s_resourceFolder + s_index);
    QList<QStringList> lines;
    // Without an index the result is empty, so the component table is empty and each notice key
    // counts as unknown.
    if (!index.open(QIODevice::ReadOnly))
        return lines;
    const QString text = QString::fromUtf8(index.readAll());
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        // Lines with another field count are dropped, which lets callers index fields 0 to 2
        // unchecked: "component\tFoo\tfoo" is kept, "component\tFoo" is not.
        if (fields.size() == 3)
            lines.append(fields);
    }
    return lines;
}

} // namespace

const QString AboutDialog::TITLE = QStringLiteral("About Kelvane");
const QString AboutDialog::NOTICES_BUTTON = QStringLiteral("Notices...");
const QString NoticesDialog::TITLE = QStringLiteral("Kelvane Components and Notices");
const QString AboutAction::TEXT = QStringLiteral("&About Kelvane");

AboutDialog::AboutDialog(QWidget* parent)
    : ShellDialog(parent, ShellDialog::DEFAULT_STYLE)
{ }

AboutDialog::~AboutDialog() = default;

QList<ComponentRow> AboutDialog::componentTable()
{
    QList<ComponentRow> rows;
    for (const QStringList& fields : indexLines()) {
        if (fields[0] == s_component)
            rows.append({fields[1], fields[2]});
    }
    return rows;
}

QMap<QString, QString> AboutDialog::noticeMap()
{
    QMap<QString, QString> map;
    for (const QStringList& fields : indexLines()) {
        // If two lines carry the same key, the later one replaces the earlier.
        if (fields[0] == s_notice)
            map.insert(fields[1], fields[2]);
    }
    return map;
}

QString AboutDialog::noticeText(const QString& key)
{
    const QString resource = noticeMap().value(key);
    QString text;
    try {
        // An unknown key has an empty resource name. Throwing inside the try sends it down the
        // same reporting path as a failed open or read.
        if (resource.isEmpty())
            throw Core::CoreFailure(QStringLiteral("There is no notice '%1'.").arg(key));
        QFile file(s_resourceFolder + resource + s_suffix);
        if (!file.open(QIODevice::ReadOnly))
            throw Core::CoreFailure(
                QStringLiteral("The notice '%1' can't be read: %2").arg(key, file.errorString()));
        // The decoder keeps its state between pieces. A two-byte character whose first byte is the
        // last of one 1024-byte piece is completed by the next piece instead of turning into
        // replacement characters.
        QStringDecoder decoder(QStringDecoder::Utf8);
        char buffer[1024];
        for (;;) {
            const qint64 got = file.read(buffer, sizeof(buffer));
            if (got < 0)
                throw Core::CoreFailure(QStringLiteral("The notice '%1' can't be read: %2")
                                            .arg(key, file.errorString()));
            if (got == 0)
                break;
            text += decoder(QByteArrayView(buffer, got));
        }
    } catch (const std::exception&) {
        // The failure ends here and is not passed on; the pieces decoded before it remain in the
        // returned text.
        Core::ProblemHook::report(std::current_exception());
    }
    return text;
}

QString AboutDialog::aboutText(const QString& version)
{
    // The three values go into one arg call, so a "%1" inside the version would not be substituted
    // again.
    return QStringLiteral("%1\n\nVersion %2\n\n%3")
        .arg(QStringLiteral("Kelvane"), version,
             QStringLiteral("Compares text files, folders, images and block diagrams."));
}

std::optional<QSize> AboutDialog::getInitialSize() const
{
    // Takes the larger value per dimension: a hint of 300 x 90 gives 300 x 120.
    return QSize(250, 120).expandedTo(sizeHint());
}

QString AboutDialog::getTitle() const
{
    return TITLE;
}

QIcon AboutDialog::getImage() const
{
    return Ui::NamedResource::windowIcon();
}

void AboutDialog::createContents(QWidget* area)
{
    auto* grid = new QGridLayout(area);
    auto* image = new QLabel(area);
    image->setPixmap(Ui::NamedResource::coreImage(s_appImage));
    image->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(aboutText(Core::RunningVersion::version().toString()), area);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(image, 0, 0);
    grid->addWidget(text, 0, 1);
    grid->setColumnStretch(1, 1);
}

void AboutDialog::addButtons()
{
    // Added first, which makes it button 0. Each press makes a new notices window.
    addButton(NOTICES_BUTTON, 90, [this] {
        auto* notices = new NoticesDialog(getShell());
        notices->setAttribute(Qt::WA_DeleteOnClose);
        notices->buildShellDialog();
    });
    addButton(QStringLiteral("Close"), [this] { close(); });
}

// The rows are read once here and not changed later, so a list row's number stays a valid index
// into them.
NoticesDialog::NoticesDialog(QWidget* parent)
    : ShellDialog(parent, ShellDialog::DEFAULT_STYLE | Ui::ShellStyle::Resize)
    , m_rows(AboutDialog::componentTable())
{ }

NoticesDialog::~NoticesDialog() = default;

std::optional<QSize> NoticesDialog::getInitialSize() const
{
    return QSize(800, 600);
}

QString NoticesDialog::getTitle() const
{
    return TITLE;
}

void NoticesDialog::createContents(QWidget* area)
{
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* sash = new QSplitter(Qt::Horizontal, area);
    layout->addWidget(sash);

    auto* left = new QWidget(sash);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Components:"), left));
    m_list = new QListWidget(left);
    for (const ComponentRow& row : std::as_const(m_rows))
        m_list->addItem(row.name);
    leftLayout->addWidget(m_list, 1);

    auto* right = new QWidget(sash);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("Notice:"), right));
    m_text = new QPlainTextEdit(right);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rightLayout->addWidget(m_text, 1);

    sash->addWidget(left);
    sash->addWidget(right);
    // Stretch factors go by position, so left has to be added before right. Both the factors and
    // the starting sizes give the notice two thirds of the width.
    sash->setStretchFactor(0, 1);
    sash->setStretchFactor(1, 2);
    sash->setSizes({260, 520});

    // Connected before the first row is selected, so that selection already loads its notice
    // through showRow.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { showRow(row); });
    if (!m_rows.isEmpty())
        m_list->setCurrentRow(0);
}

void NoticesDialog::showRow(int row)
{
    // The list reports row -1 when nothing is current, and the text field is null until the
    // contents are created.
    if (row < 0 || row >= m_rows.size() || !m_text)
        return;
    m_text->setPlainText(AboutDialog::noticeText(m_rows[row].noticeKey));
}

AboutAction::AboutAction(QObject* parent)
    : QAction(TEXT, parent)
{
    connect(this, &QAction::triggered, this, [this] { run(); });
}

AboutAction::~AboutAction() = default;

void AboutAction::run()
{
    // An open modal window is preferred as parent; with no active window either, the dialog gets
    // no parent.
    QWidget* active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    auto* dialog = new AboutDialog(active);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->buildShellDialog();
}

} // namespace Kelvane::AppHelp
