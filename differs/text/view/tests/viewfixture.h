/*
 * Builds a side-by-side comparison of two line lists in a real window, so that tests can press
 * keys and read back what the view and its model hold. The constructor goes from inputs to model
 * to view, then shows the window, asks for focus on the left pane and drains the event queue.
 * After that, key() drives the view, while linesOf() reads the text through the model and not from
 * the panes.
 */
#pragma once

#include <differs/text/view/diffsourceviewer.h>
#include <differs/text/view/textcompareview.h>

#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <tests/support/localfilesystem.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace Kelvane::TextView::Testing {

// Each text is read as Latin-1, one character per byte, so literals should keep to ASCII.
inline QStringList lines(std::initializer_list<const char*> texts)
{
    QStringList result;
    for (const char* text : texts)
        result.append(QString::fromLatin1(text));
    return result;
}

/// Fixture files are small; the limit only has to be there.
constexpr qint64 s_byteLimit = 1'000'000;

/// Two texts compared and shown in a window of the standard layout. With `files` the texts
/// are written to local files and read through their items, so that blocks can be copied.
class ViewFixture
{
public:
    ViewFixture(const QStringList& left, const QStringList& right, bool files = false)
    {
        if (files) {
            m_local = std::make_unique<Kelvane::Testing::LocalFileSystemScope>();
            leftInput = std::make_shared<Text::TextInput>(write(QStringLiteral("left.txt"), left),
                                                          s_byteLimit);
            rightInput = std::make_shared<Text::TextInput>(
                write(QStringLiteral("right.txt"), right), s_byteLimit);
        } else {
            // The break goes between lines only: {"a", "b"} becomes "a\nb" with no final newline.
            leftInput = std::make_shared<Text::TextInput>(left.join(u'\n'));
            rightInput = std::make_shared<Text::TextInput>(right.join(u'\n'));
        }
        model = std::make_shared<Text::TextCompareModel>(false, leftInput, rightInput);
        window.resize(900, 500);
        view = std::make_unique<TextCompareView>(false, nullptr, model, window);
        window.show();
        // An EXPECT, as ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        view->leftViewer()->setFocus();
        QApplication::processEvents();
    }

    DiffSourceViewer* left() const { return view->leftViewer(); }
    DiffSourceViewer* right() const { return view->rightViewer(); }
    DiffSourceViewer* viewer(Compare::DiffSide side) const { return view->viewerOf(side); }

    QStringList linesOf(Compare::DiffSide side) const
    {
        QStringList texts;
        for (const Text::TextLine& line : model->input(side).lines())
            texts.append(line.text());
        return texts;
    }

    // Ctrl is held unless the caller passes other modifiers. The view mirrors scrolling through
    // queued calls, so the events are processed before returning and a test sees both panes
    // settled.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : left(), key, modifiers);
        QApplication::processEvents();
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    std::shared_ptr<Text::TextInput> leftInput;
    std::shared_ptr<Text::TextInput> rightInput;
    std::shared_ptr<Text::TextCompareModel> model;
    QWidget window;
    // Declared after the window and the model, so it is destroyed before them: its destructor
    // still finds the panes, which live in the window, and detaches them from the model's
    // documents.
    std::unique_ptr<TextCompareView> view;

private:
    // The file is closed before its item is made, so the whole text is on disk by then.
    Core::FileItem write(const QString& name, const QStringList& texts)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(texts.join(u'\n').toUtf8());
        file.close();
        return Kelvane::Testing::LocalFileSystemScope::item(path(name));
    }

    std::unique_ptr<Kelvane::Testing::LocalFileSystemScope> m_local;
    QTemporaryDir m_folder;
};

} // namespace Kelvane::TextView::Testing
