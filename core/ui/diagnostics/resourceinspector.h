#pragma once

#include <core/ui/resources/resourcetracker.h>
#include <core/ui/ui_export.h>

#include <QAction>
#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace Kelvane::Ui {

/// A developer's window that lists the images, fonts and colours that the program's
/// registries made and still hold (ResourceTracker): all of them after a snapshot, or only
/// those made since the last snapshot, counted by kind; it draws the selected one or shows
/// where in the code it was asked for. Lists stay empty, with a warning, unless the program
/// was started with KELVANE_TRACK_RESOURCES=1. UI thread only.
class KELVANE_CORE_UI_EXPORT StandaloneWindowRunner : public QWidget
{
    Q_OBJECT

public:
    static const QString TITLE;
    static const QString NOT_TRACKING;

    /// A window with empty lists; buildWindow shows it.
    StandaloneWindowRunner();
    ~StandaloneWindowRunner() override;

    /// Builds and shows the window at half its first size; it deletes itself when closed.
    void buildWindow();
    /// The shared action that opens a new window, made on first use and kept for the run.
    static QAction* openAction();

    /// Makes every held resource the baseline and lists them all.
    void takeSnapshot();
    /// Lists the held resources that are not in the baseline.
    void showDifference();

    const std::vector<ResourceTracker::Record>& shown() const { return m_shown; }
    QListWidget* list() const { return m_list; }
    QLabel* countsLabel() const { return m_counts; }
    QCheckBox* stackCheck() const { return m_stackCheck; }
    QPlainTextEdit* stackText() const { return m_stackText; }
    /// The text a list line gives a record: its description.
    static QString objectName(const ResourceTracker::Record& record);

private:
    class Canvas;

    void refreshCounts();
    void showSelected();
    void toggleStackTrace();
    const ResourceTracker::Record* selected() const;

    QListWidget* m_list = nullptr;
    Canvas* m_canvas = nullptr;
    QPushButton* m_snapshotButton = nullptr;
    QPushButton* m_differenceButton = nullptr;
    QCheckBox* m_stackCheck = nullptr;
    QPlainTextEdit* m_stackText = nullptr;
    QLabel* m_counts = nullptr;
    QStackedWidget* m_right = nullptr;
    std::vector<quint64> m_baseline;
    std::vector<ResourceTracker::Record> m_shown;
};

/// The application's command that opens a resource inspector.
class KELVANE_CORE_UI_EXPORT OpenStandaloneWindowAction : public QAction
{
    Q_OBJECT

public:
    static const QString TEXT;
    explicit OpenStandaloneWindowAction(QObject* parent);
    ~OpenStandaloneWindowAction() override;

    /// Opens a new inspector window.
    void run();
};

} // namespace Kelvane::Ui
