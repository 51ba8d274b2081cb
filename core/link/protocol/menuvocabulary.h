#pragma once

#include <array>
#include <string_view>

namespace Kelvane::Link {

/// The fixed words of the running-instance link, the same in the main program and the
/// context-menu library: the menu line form, the lines of a conversation, the command
/// names and the time-outs.
class MenuVocabulary
{
public:
    MenuVocabulary() = delete;

    /// Separates the fields of a menu line and the segments of a menu entry's text path.
    static constexpr std::u16string_view SEPARATOR = u",";
    /// Stands in a menu line for an entry without an image.
    static constexpr std::u16string_view NULL_MARKER = u"Nu1l$#@";
    /// The third field of a menu line.
    static constexpr std::u16string_view ENABLED = u"enabled";
    static constexpr std::u16string_view DISABLED = u"disabled";
    /// Each one in front of a menu line stands for one level below the root.
    static constexpr char16_t DEPTH_MARK = u'*';

    /// The port file in the data folder: the server's port in decimal ASCII digits.
    static constexpr std::u16string_view PORT_FILE_NAME = u".lock";
    /// The only address the server binds to and the clients connect to.
    static constexpr char LOOPBACK_ADDRESS[] = "127.0.0.1";
    /// The first line of a client, and the server's answer to it.
    static constexpr std::u16string_view GREETING = u"KelvaneHello";
    static constexpr std::u16string_view ANSWER = u"KelvaneReady";
    /// The protocol version both ends send.
    static constexpr std::u16string_view VERSION = u"v1";
    static constexpr std::u16string_view CONFIRMATION_REQUIRED = u"Confirmation required";
    static constexpr std::u16string_view CONFIRMATION_NOT_REQUIRED = u"Confirmation not required";
    /// The verdicts on a selection.
    static constexpr std::u16string_view VALID_COMMAND = u"Valid command received";
    static constexpr std::u16string_view INVALID_COMMAND = u"Invalid command received";
    /// Ends the output of a command that was run with confirmation.
    static constexpr std::u16string_view COMMAND_HANDLED = u"Command handled.";
    /// The text of every menu tree's root.
    static constexpr std::u16string_view ROOT_TITLE = u"Kelvane...";
    /// The name of the line encoding: UTF-16, big-endian on the wire.
    static constexpr std::u16string_view ENCODING = u"UTF-16";

    /// The built-in commands.
    static constexpr std::u16string_view OPEN = u"Open";
    static constexpr std::u16string_view ADD_TO_TALLYLIST = u"Add to Tallylist";
    static constexpr std::u16string_view JUST_START = u"Just Start";
    static constexpr std::u16string_view JUST_QUERY = u"Just Query";
    static constexpr std::u16string_view ABORT = u"Abort";
    /// Every command name in its fixed order; the first USAGE_COMMAND_COUNT are the ones
    /// that usage texts and queries list.
    static constexpr std::array<std::u16string_view, 5> COMMAND_NAMES {
        OPEN, ADD_TO_TALLYLIST, JUST_START, JUST_QUERY, ABORT};
    static constexpr std::size_t USAGE_COMMAND_COUNT = 4;
    /// The image of the top-level entry that the context menu adds for "Add to Tallylist".
    static constexpr std::u16string_view TALLYLIST_IMAGE = u"images\\AppIcon.bmp";

    /// The tree a client shows when it found no server: the root, a problem entry with
    /// the failure below it, and an entry that starts the program.
    static constexpr std::u16string_view PROBLEM_ENTRY = u"Problem finding Kelvane";
    static constexpr std::u16string_view PROBLEM_IMAGE = u"images\\Stop.bmp";
    static constexpr std::u16string_view START_ENTRY = u"Start Kelvane";

    /// Client read limits in milliseconds: from connecting until the paths are sent, then
    /// until the verdict. 0 means no limit.
    static constexpr int CONNECT_TIMEOUT_MS = 100;
    static constexpr int VERDICT_TIMEOUT_MS = 500;
    /// How long the forwarding entry waits for a program it started to call back.
    static constexpr int CALLBACK_TIMEOUT_MS = 5000;

    /// Server bounds. A conversation has HANDSHAKE_TIMEOUT_MS from its acceptance until its
    /// path count has arrived, and as long for each path (a real client sends at once; a
    /// silent or stalled one must not keep its place), and SELECTION_TIMEOUT_MS for the
    /// selection. Every write must go
    /// through within SERVER_WRITE_TIMEOUT_MS. One request holds at most MAX_PATHS paths of
    /// MAX_REQUEST_UNITS UTF-16 units in all, and no line is longer than MAX_LINE_UNITS.
    static constexpr int HANDSHAKE_TIMEOUT_MS = 1000;
    static constexpr int SELECTION_TIMEOUT_MS = 10 * 60 * 1000;
    static constexpr int SERVER_WRITE_TIMEOUT_MS = 5000;
    static constexpr int MAX_PATHS = 10000;
    static constexpr std::size_t MAX_REQUEST_UNITS = std::size_t(1) << 22;
    static constexpr std::size_t MAX_LINE_UNITS = 32768;
};

} // namespace Kelvane::Link
