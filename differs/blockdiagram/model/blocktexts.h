#pragma once

// The catalogue's own captions, labels and placeholders: texts of the program, not of the
// model-file format. Where blocks of several kinds share a text, one constant serves all.

#include <QString>

namespace Kelvane::BlockDiagram::BlockTexts {

// --- Sources ---------------------------------------------------------------------------------
inline const QString DIGITAL_CLOCK_CAPTION = QStringLiteral("12:34");
/// A clock that shows the time as a number.
inline const QString CLOCK_TIME_CAPTION = QStringLiteral("time");
inline const QString PULSE_CAPTION = QStringLiteral("pulse");
/// The input of a source that takes its time from outside.
inline const QString SOURCE_INPUT_LABEL = QStringLiteral("t");
inline const QString SOURCE_CAPTION_PLACEHOLDER = QStringLiteral("[...]");
/// The text over the staircase of a limited counter.
inline const QString STAIRCASE_TEXT = QStringLiteral("lim");

// --- Switches, tags and buses ------------------------------------------------------------------
inline const QString FIXED_CRITERION_CAPTION = QStringLiteral("~= 0");
inline const QString GREATER_PREFIX = QStringLiteral("> ");
inline const QString CRITERION_PREFIX = QStringLiteral(">= ");
/// Around the signal's name after a tag.
inline const QString NAME_OPEN = QStringLiteral(" <");
inline const QString NAME_CLOSE = QStringLiteral(">");
/// Around the signal's name shown alone.
inline const QString NAME_ONLY_OPEN = QStringLiteral("<");
inline const QString NAME_ONLY_CLOSE = QStringLiteral(">");
inline const QString BRACE_OPEN = QStringLiteral("{");
inline const QString BRACE_CLOSE = QStringLiteral("}");
inline const QString SQUARE_OPEN = QStringLiteral("[");
inline const QString SQUARE_CLOSE = QStringLiteral("]");
/// Followed by the number of an input without a line.
inline const QString LINE_LABEL_PREFIX = QStringLiteral("signal");
inline const QString SPLIT_CAPTION = QStringLiteral("Demux");
inline const QString GATHER_CAPTION = QStringLiteral("Merge");
inline const QString GATHER_BAR_CAPTION = QStringLiteral("Mux");

// --- Blocks with derived port labels -------------------------------------------------------------
inline const QString CONTROL_LABEL = QStringLiteral("ctrl");
inline const QString DEFAULT_SUFFIX = QStringLiteral(",*");
inline const QString EXTRA_PORT_LABEL = QStringLiteral("*");
inline const QString FIRST_INDEX_LABEL = QStringLiteral("U");
inline const QString INDEX_LABEL_PREFIX = QStringLiteral("Idx");
inline const QString INDEX_OUTPUT_LABEL = QStringLiteral("Y");
inline const QString COUNT_CAPTION_SUFFIX = QStringLiteral("-D");
inline const QString LIST_FIRST_LABEL = QStringLiteral("Bus");
inline const QString NAME_LABEL_PREFIX = QStringLiteral(":= ");
inline const QString FIXED_INPUT_LABEL_1 = QStringLiteral("Sim");
inline const QString FIXED_INPUT_LABEL_2 = QStringLiteral("Coder");
inline const QString FIXED_OUTPUT_LABEL = QStringLiteral("Out");

// --- Sinks --------------------------------------------------------------------------------------
inline const QString OCTAGON_CAPTION = QStringLiteral("STOP");
/// The label of a display's inputs (named, never drawn), of an integrator's data input and
/// the power written after s to the first: one and the same, empty, text.
inline const QString SCREEN_INPUT_LABEL = QString(QLatin1String(""));
inline const QString& UNIT_POWER_TEXT = SCREEN_INPUT_LABEL;
inline const QString& STATE_INPUT_LABEL = SCREEN_INPUT_LABEL;

// --- Subsystems and their port blocks ------------------------------------------------------------
inline const QString EDGE_CAPTION = QStringLiteral("f()");
inline const QString ENABLE_PORT_NAME = QStringLiteral("enable");
inline const QString TRIGGER_PORT_PREFIX = QStringLiteral("trigger ");
inline const QString ACTION_PORT_PREFIX = QStringLiteral("action ");
/// The caption of an action port block of no kind (joined to nothing).
inline const QString ACTION_CAPTION = QStringLiteral("Action");
/// What the lines of a model file call the trigger and the action port: the first name of
/// those ports, whose second name is the label shown.
inline const QString TRIGGER_CONNECTION_NAME = QStringLiteral("trigger");
inline const QString ACTION_CONNECTION_NAME = QStringLiteral("ifaction");
inline const QString RISING_TEXT = QStringLiteral("rising edge");
inline const QString FALLING_TEXT = QStringLiteral("falling edge");
inline const QString EITHER_TEXT = QStringLiteral("either edge");
inline const QString CAPTIONED_TEXT = QStringLiteral("function call");

// --- Polynomial ratios and resettable states -----------------------------------------------------
/// Port labels that start with this character name a glyph drawn beside the port (the rest of
/// the label is one of the edge or pulse texts).
inline constexpr QChar GLYPH_LABEL_MARK(u'@');
inline const QString PULSE_TEXT = QStringLiteral("level");
inline const QString MARKED_PULSE_TEXT = QStringLiteral("level hold");
inline const QString INITIAL_VALUE_LABEL = QStringLiteral("x0");
inline const QString STATE_PORT_NAME = QStringLiteral("state");
/// Two lines: the fraction bar of the painters goes between them.
inline const QString SATURATION_CAPTION = QStringLiteral("1\ns");

// --- Gains, products, sums and texts
// --------------------------------------------------------------
inline const QString MULTIPLY_CAPTION = QStringLiteral("Matrix Multiply");
inline const QString DIVIDE_LABEL = QStringLiteral("Inv");
inline const QString PLUS_LABEL = QStringLiteral("+");
inline const QString MINUS_LABEL = QStringLiteral("-");
inline const QString MULTIPLICATION_SIGN = QString(QChar(0x00D7));
inline const QString DIVISION_SIGN = QString(QChar(0x00F7));
inline const QString STAR_SIGN = QString(QChar(0x2734));
inline const QString TRIANGLE_CAPTION_PLACEHOLDER = QStringLiteral("-K-");
inline const QString TEXT_CAPTION_PLACEHOLDER = QStringLiteral("f(u)");

} // namespace Kelvane::BlockDiagram::BlockTexts
