/*
 * Gives each comparison command its label, its key combination and its image name through three
 * parallel switches. The functions keep no state and don't call each other, so a new command needs
 * a case in each of the three, or it compiles and then throws when its text, key or image is asked
 * for.
 */
#include "diffcommand.h"

#include <core/services/failures/checks.h>
#include <core/ui/actions/keystroke.h>

namespace Kelvane::CompareUi {

using Ui::KeyStroke;

QString commandText(DiffCommand command)
{
    switch (command) {
    case DiffCommand::FIRST_DIFF:
        return QStringLiteral("First Difference");
    case DiffCommand::PREVIOUS_DIFF:
        return QStringLiteral("Previous Difference");
    case DiffCommand::NEXT_DIFF:
        return QStringLiteral("Next Difference");
    case DiffCommand::LAST_DIFF:
        return QStringLiteral("Last Difference");
    case DiffCommand::COPY_LEFT:
        return QStringLiteral("Copy to Left");
    case DiffCommand::COPY_RIGHT:
        return QStringLiteral("Copy to Right");
    }
    // Reached only by a value that matches no case. The switch has no default label, so compilers
    // that check enum switches can point out a command left out here.
    throw Core::Checks::unhandledValue(command);
}

int commandAccelerator(DiffCommand command)
{
    switch (command) {
    case DiffCommand::FIRST_DIFF:
        // Shift turns a single step into a jump to the end in the same direction: Ctrl+Up is
        // previous, Ctrl+Shift+Up is first.
        return KeyStroke::CTRL | KeyStroke::SHIFT | KeyStroke::ARROW_UP;
    case DiffCommand::PREVIOUS_DIFF:
        return KeyStroke::CTRL | KeyStroke::ARROW_UP;
    case DiffCommand::NEXT_DIFF:
        return KeyStroke::CTRL | KeyStroke::ARROW_DOWN;
    case DiffCommand::LAST_DIFF:
        return KeyStroke::CTRL | KeyStroke::SHIFT | KeyStroke::ARROW_DOWN;
    case DiffCommand::COPY_LEFT:
        return KeyStroke::CTRL | KeyStroke::ARROW_LEFT;
    case DiffCommand::COPY_RIGHT:
        return KeyStroke::CTRL | KeyStroke::ARROW_RIGHT;
    }
    throw Core::Checks::unhandledValue(command);
}

QString commandImageKey(DiffCommand command)
{
    switch (command) {
    case DiffCommand::FIRST_DIFF:
        return QStringLiteral("diff-first.svg");
    case DiffCommand::PREVIOUS_DIFF:
        return QStringLiteral("diff-previous.svg");
    case DiffCommand::NEXT_DIFF:
        return QStringLiteral("diff-next.svg");
    case DiffCommand::LAST_DIFF:
        return QStringLiteral("diff-last.svg");
    case DiffCommand::COPY_LEFT:
        return QStringLiteral("copy-left.svg");
    case DiffCommand::COPY_RIGHT:
        return QStringLiteral("copy-right.svg");
    }
    throw Core::Checks::unhandledValue(command);
}

} // namespace Kelvane::CompareUi
