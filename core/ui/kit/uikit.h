#pragma once

#include "filllayout.h"
#include "gridlayout.h"
#include "layoutkind.h"
#include "shellstyle.h"

#include <core/ui/ui_export.h>

#include <QString>

#include <exception>
#include <functional>

class QColor;
class QLabel;
class QObject;
class QThread;
class QWidget;

namespace Kelvane::Ui {

/// The few lines every panel and dialog would otherwise repeat: the product's standard
/// layouts and layout data, message boxes, handing work to the UI thread, running a whole
/// window, a close confirmation, and walks over a widget tree. Stateless; every operation
/// is static.
///
/// "The display" is the application object: the UI thread is its thread. Operations that
/// take a display take any object that lives on the UI thread; work handed to it is
/// dropped once that object is gone.
class KELVANE_CORE_UI_EXPORT UiKit
{
public:
    using Task = std::function<void()>;
    /// Fills a new window; the window has a FillBoxLayout, and the child controls the
    /// callback creates without adding them to a layout are appended to it.
    using ShellContents = std::function<void(QWidget& shell)>;
    /// Gets a failure that escaped a shell's contents callback, with the thread it ran on.
    using FailureHandler = std::function<void(QThread* thread, std::exception_ptr failure)>;

    UiKit() = delete;

    /// `columns` columns, no margins, spacings 5.
    static GridLayout gridLayout(int columns);
    /// `columns` columns, margins 5, spacings 5.
    static GridLayout gridLayoutColumns(int columns);
    /// `columns` columns, no margins, no spacing.
    static GridLayout gridLayoutTight(int columns);
    /// A horizontal fill layout without margins or spacing.
    static FillLayout fillLayout();
    /// A horizontal fill layout with the margin on every side.
    static FillLayout fillLayoutMargins(int margin);
    static FillLayout fillLayoutMargins5();

    /// Fills and grabs in both directions.
    static GridData gridDataFillBoth();
    /// Fills and grabs in the direction, spanning `span` cells there.
    static GridData gridDataFill(LayoutKind kind, int span);
    static GridData gridDataFillOne(LayoutKind kind);
    /// Fills the cell in the direction with a size hint of `size` pixels, without grabbing:
    /// how controls get a fixed width (70 for every dialog button).
    static GridData gridDataAlign(LayoutKind kind, int size);

    /// True when every bit set in `bits` is set in `value`.
    static bool hasAllBits(int bits, int value);

    /// Gets the answer of a question: true only for Yes.
    using Answered = std::function<void(bool yes)>;

    /// Opens an error box (error icon, OK) over `parent`, which must not be null, and
    /// returns at once. UI thread.
    static void showError(const QString& title, const QString& message, QWidget* parent);
    /// Opens a question box (question icon, Yes, No) over `parent`, or application-modal
    /// over no window when it is null, and returns at once; `answered` runs once the box
    /// has closed, from the event loop, unless `parent` is gone by then. UI thread.
    static void askYesNo(const QString& title, const QString& message, QWidget* parent,
                         Answered answered);
    /// Runs the task on the UI thread: at once when called there, otherwise the caller
    /// waits until it has run. A failure of the task reaches the caller. Any thread; the
    /// caller must not hold a lock the UI thread needs.
    static void execOnDisplayCallback(const Task& task);
    /// Opens an error box over the active window (or application-modal without one) on the
    /// UI thread and returns at once. Any thread.
    static void showErrorBox(const QString& title, const QString& message);
    /// A runnable that, run on any thread, posts the task to the display's thread and
    /// returns; it does nothing once the display is gone. A failure of the task goes to
    /// the problem dialog.
    static Task asyncOnDisplay(QObject* display, Task task);
    /// A runnable that runs the task on the display's thread and waits for it (at once when
    /// run there); it does nothing once the display is gone.
    static Task syncOnDisplay(QObject* display, Task task);

    /// Makes, fills and shows a top-level window with the style and returns it without
    /// waiting; it deletes itself when closed. A failure of the contents goes to the
    /// handler, and the window is shown anyway so that the user can close it. UI thread
    /// only.
    static QWidget* openShell(ShellStyles style, const ShellContents& contents,
                              const FailureHandler& handler);
    /// Writes the failure to standard error.
    static FailureHandler printingFailureHandler();

    /// Asks before the window closes; it stays open unless the user answers Yes. The close
    /// request itself is refused at once; the question follows in a window-modal box over
    /// the window, and only a Yes closes the window afterwards.
    static void confirmOnClose(QWidget* shell);
    /// The same; on Yes runs the action before the window closes and is deleted.
    static void confirmOnClose(QWidget* shell, Task action);

    /// Enables or disables the control and every control below it, each explicitly.
    /// Nothing happens for null.
    static void setEnabledTree(QWidget* root, bool enabled);
    /// Gives the control and every control below it the background colour; progress bars
    /// keep their own. Nothing happens for null.
    static void setBackgroundTree(QWidget* root, const QColor& color);
    /// Gives the window the application's icon in its three sizes from the core images.
    static void setWindowIcons(QWidget* shell);
    /// Focus leaving the text field drops its selection; Ctrl+A (exactly) selects all.
    /// Takes line edits and plain or rich text edits.
    static void addSelectAllKeys(QWidget* text);
    /// A link in `parent` that opens, at each click, one more window showing the message.
    /// Defined with DetailsMessageDialog, the window it opens.
    static QLabel* createDetailsLink(QWidget* parent, const QString& message);
    /// A status text in `parent`: a short plain-text note beside a field, such as how its
    /// value is written, shown in the palette's quieter placeholder colour.
    static QLabel* createStatusControl(const QString& text, QWidget* parent);
};

} // namespace Kelvane::Ui
