#pragma once

#include "shellstyle.h"

#include <core/ui/ui_export.h>

#include <QIcon>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace Kelvane::Ui {

/// The base of every dialog of the product: a window with the content area on top and a
/// right-aligned row of push buttons below. A subclass gives the title, the initial size,
/// optionally an image, builds the content and queues its buttons (left to right); the base
/// lays the window out and opens it. A caller that needs the outcome continues in a slot on
/// closed().
///
/// Escape never closes a dialog. Every close request — a button, the window system's close
/// (also for dialogs without a close box) or QWidget::close — goes through close(), which a
/// subclass may override, for example to ask first. A closed dialog is hidden, and deleted
/// when it has Qt::WA_DeleteOnClose. UI thread only.
class KELVANE_CORE_UI_EXPORT ShellDialog : public QWidget
{
    Q_OBJECT

public:
    using Action = std::function<void()>;

    /// Modal, with a title bar; no close box, no resizing, no minimise or maximise boxes.
    static constexpr ShellStyles DEFAULT_STYLE
        = ShellStyles(ShellStyle::ApplicationModal) | ShellStyle::Title;
    /// The width hint of a button queued without one.
    static constexpr int BUTTON_WIDTH = 70;

    /// A top-level dialog when `parent` is null, else a dialog window of the parent's.
    ShellDialog(QWidget* parent, ShellStyles style);
    ~ShellDialog() override;

    /// Queues a button with the default tool tip.
    virtual void addButton(const QString& text, int width, const Action& action);
    /// Queues a button with the default tool tip and width 70.
    virtual void addButton(const QString& text, const Action& action);
    /// Queues a button; the other forms end here. Buttons queued after buildShellDialog are
    /// ignored.
    virtual void addButton(const QString& text, const QString& toolTip, int width,
                           const Action& action);
    /// Queues a button with width 70.
    virtual void addButton(const QString& text, const QString& toolTip, const Action& action);
    /// Closes the dialog.
    virtual void close();
    /// Queues the dialog's buttons; the base queues one button that closes the dialog.
    virtual void addButtons();
    /// The built button at the index; an illegal argument outside the built buttons.
    virtual QPushButton* getButton(int index) const;
    /// The window image; none by default.
    virtual QIcon getImage() const;
    virtual QWidget* getShell();
    /// The window's size, or none for the size its content asks for.
    virtual std::optional<QSize> getInitialSize() const = 0;
    /// The window title; must not be null.
    virtual QString getTitle() const = 0;
    /// Builds the dialog's controls in `area`, which has no layout yet: give it one.
    virtual void createContents(QWidget* area) = 0;
    /// Builds the window and opens it without waiting. A failure of createContents reaches
    /// the caller, with the window not opened.
    virtual void buildShellDialog();
    /// Opens the dialog without waiting (buildShellDialog); closed() tells when it is done.
    virtual void open();
    /// Replaces the content area's controls by new ones from createContents.
    virtual void rebuildContents();

    /// The text of the base's single button.
    static QString defaultButtonText();

Q_SIGNALS:
    /// The dialog agreed to a close request and is going away (hidden, or deleted when it
    /// has Qt::WA_DeleteOnClose).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    /// The content area; null before buildShellDialog.
    QWidget* contents() const { return m_contents.data(); }

private:
    /// A button as addButton queued it.
    struct QueuedButton
    {
        QString text;
        QString toolTip;
        int width;
        Action action;
    };

    void placeOverParent();

    ShellStyles m_style;
    QPointer<QWidget> m_contents;
    std::vector<QueuedButton> m_queuedButtons;
    std::vector<QPushButton*> m_buttons;
    bool m_built = false;
    bool m_closing = false;
    bool m_routingClose = false;
    bool m_routedCloseAgreed = false;
};

} // namespace Kelvane::Ui
