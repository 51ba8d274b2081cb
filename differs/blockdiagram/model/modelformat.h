#pragma once

// The texts that the model-file format fixes, spelt exactly as the format spells them: a
// misspelt key does not fail, it only leaves a parameter unbound, so every text lives here
// once. Both forms use the same keys and section names; the archive form's XML adds the few
// element and attribute names below.

#include <QLatin1StringView>
#include <QString>

namespace Kelvane::BlockDiagram::ModelFormat {

// --- Choosing the reader ---------------------------------------------------------------
/// File-name extension of the nested text form.
inline constexpr QLatin1StringView TEXT_EXTENSION("mdl");
/// File-name extension of the zipped XML form.
inline constexpr QLatin1StringView ARCHIVE_EXTENSION("slx");
/// Anywhere in a file name, marks a copy of an archive-form file ("model.slx.orig").
inline constexpr QLatin1StringView ARCHIVE_NAME_MARK(".slx");

// --- The text tree of both forms -------------------------------------------------------
/// Name of the root node that holds the top-level sections of either form.
inline constexpr QLatin1StringView ROOT_NAME("ModelFile");
/// Text form: the value that makes a line open a section named by its key.
inline constexpr QLatin1StringView SECTION_OPEN("{");
/// Text form: the key of the line that closes the current section.
inline constexpr QLatin1StringView SECTION_CLOSE("}");
/// Text form: the value given to a line that begins with '}'.
inline constexpr QLatin1StringView CLOSE_LINE_VALUE("}");
/// Text form: the model parameter that records the charset the file was saved in.
inline constexpr QLatin1StringView SAVED_ENCODING_KEY("SavedCharacterEncoding");

// --- The archive form -------------------------------------------------------------------
/// The zip entry that holds the whole model in the format's single-entry layout.
inline constexpr QLatin1StringView MODEL_ENTRY_NAME("simulink/blockdiagram.xml");
/// The document element around the model: neither opens nor closes a section.
inline constexpr QLatin1StringView IGNORED_ELEMENT("ModelInformation");
/// The element of one parameter; its text is the value.
inline constexpr QLatin1StringView PARAMETER_ELEMENT("P");
/// Values of the archive form that span lines are written with real line ends; the text
/// form writes them as the two characters "\n", which is what every value reads as here.
inline constexpr QLatin1StringView VALUE_CLEANUP_PATTERN("\\r\\n|\\r|\\n");
inline constexpr QLatin1StringView VALUE_CLEANUP_REPLACEMENT("\\n");

// --- Model, document and systems --------------------------------------------------------
/// The name of models, systems, blocks, lines and annotations; also the attribute of a
/// parameter element that holds its key.
inline constexpr QLatin1StringView NAME_KEY("Name");
inline constexpr QLatin1StringView KEY_ATTRIBUTE = NAME_KEY;
/// The model's format version.
inline constexpr QLatin1StringView MODEL_VERSION_KEY("Version");
/// The version given to an archive-form model that records none: the first release that
/// wrote the archive form.
inline constexpr QLatin1StringView ARCHIVE_MODEL_VERSION("7.9");
/// The two top-level sections that hold a model: a model and a library.
inline constexpr QLatin1StringView MODEL_SECTION("Model");
inline constexpr QLatin1StringView MODEL_SECTION_ALT("Library");
/// The top-level section of the charts; kept raw in the document's parameters for now.
inline constexpr QLatin1StringView CHART_SECTION("Stateflow");
/// The three font-defaults sections of a model: blocks (the one with the name placement),
/// annotations and lines.
inline constexpr QLatin1StringView PRIMARY_DEFAULTS_SECTION("BlockDefaults");
inline constexpr QLatin1StringView SECONDARY_DEFAULTS_SECTION("AnnotationDefaults");
inline constexpr QLatin1StringView TERTIARY_DEFAULTS_SECTION("LineDefaults");
/// The section of per-block-type parameter defaults.
inline constexpr QLatin1StringView BLOCK_DEFAULTS_SECTION("BlockParameterDefaults");
/// The system of a model, and the nested system of a block.
inline constexpr QLatin1StringView SYSTEM_SECTION("System");
/// Block paths: "/" separates names, and a "/" inside a name is written doubled.
inline constexpr QLatin1StringView PATH_ESCAPE_PATTERN("//");
inline constexpr QLatin1StringView PATH_SEPARATOR_PATTERN("/");
/// Stands in for an escaped separator while a path is split; a noncharacter, so it never
/// occurs in a name.
inline const QString PATH_PLACEHOLDER = QString(QChar(0xFFFF));

// --- Blocks and ports --------------------------------------------------------------------
/// A block of a system; also a block-type section of the block parameter defaults.
inline constexpr QLatin1StringView BLOCK_SECTION("Block");
/// A line of a system.
inline constexpr QLatin1StringView LINE_SECTION("Line");
/// A text note of a system.
inline constexpr QLatin1StringView ANNOTATION_SECTION("Annotation");
/// The block type that the catalogue looks up; also the key of a block-type defaults section.
inline constexpr QLatin1StringView BLOCK_TYPE_KEY("BlockType");
/// A block's rectangle "[left, top, right, bottom]"; an annotation's point "[x, y]".
inline constexpr QLatin1StringView POSITION_KEY("Position");
/// A block's turn in degrees, clockwise.
inline constexpr QLatin1StringView ANGLE_KEY("BlockRotation");
inline constexpr QLatin1StringView ANGLE_DEFAULT("0");
/// Whether the block's name label is shown.
inline constexpr QLatin1StringView NAME_SHOWN_KEY("ShowName");
inline constexpr QLatin1StringView NAME_SHOWN_DEFAULT("on");
/// Which side of the block its name label takes; also a required key of the block defaults.
inline constexpr QLatin1StringView PLACEMENT_KEY("NamePlacement");
inline constexpr QLatin1StringView PLACEMENT_DEFAULT("normal");
/// The two placement words, the names of LabelPlacement's constants in the format.
inline constexpr QLatin1StringView PLACEMENT_NORMAL_TEXT("normal");
inline constexpr QLatin1StringView PLACEMENT_OPPOSITE_TEXT("alternate");
/// Whether the block is mirrored; handed to the views unchanged.
inline constexpr QLatin1StringView OPTION_KEY("BlockMirror");
inline constexpr QLatin1StringView OPTION_DEFAULT("off");
/// The text shown below a block.
inline constexpr QLatin1StringView EXTRA_TEXT_KEY("AttributesFormatString");
/// A block's key within its system; the archive form's line ends refer to it.
inline constexpr QLatin1StringView BLOCK_KEY_KEY("SID");
/// An annotation with this text shows nothing and is left out.
inline constexpr QLatin1StringView EMPTY_ANNOTATION_NAME("");
/// The name of a port made by its number.
inline constexpr QLatin1StringView DEFAULT_PORT_NAME("");
/// Splits a port name into its two names; as a catalogue label, marks an empty position.
inline constexpr QLatin1StringView PORT_NAME_SEPARATOR("|");
/// Both names of a port given no name.
inline constexpr QLatin1StringView UNNAMED_PORT_TEXT("");

// --- Lines and branches -------------------------------------------------------------------
/// Text form: the name of the block a line starts at, and its output port (digits: a
/// number; other text: a named port).
inline constexpr QLatin1StringView SOURCE_BLOCK_KEY("SrcBlock");
inline constexpr QLatin1StringView SOURCE_PORT_KEY("SrcPort");
/// Text form: the block and the input port a line or branch ends at.
inline constexpr QLatin1StringView DESTINATION_BLOCK_KEY("DstBlock");
inline constexpr QLatin1StringView DESTINATION_PORT_KEY("DstPort");
/// The bend points "[x, y; x, y]".
inline constexpr QLatin1StringView POINTS_KEY("Points");
/// Where a line's label sits "[x, y]".
inline constexpr QLatin1StringView POINT_KEY("Labels");
/// A branch of a line or of a branch.
inline constexpr QLatin1StringView BRANCH_SECTION("Branch");
/// A port text with this inside is a physical connection, not a port of the diagram.
inline constexpr QLatin1StringView NO_PORT_MARK("Conn");
/// Archive form: the two end keys, each valued "<block key>#<port>".
inline constexpr QLatin1StringView FIRST_ENDPOINT_KEY("Src");
inline constexpr QLatin1StringView SECOND_ENDPOINT_KEY("Dst");
inline constexpr QLatin1StringView ENDPOINT_SEPARATOR("#");
/// End key + this is the text form's port key ("SrcPort"); end key + BLOCK_SECTION its
/// block key ("SrcBlock").
inline constexpr QLatin1StringView ENDPOINT_PORT_SUFFIX("Port");
/// Separates the direction word of a numbered end from its number ("out:1").
inline constexpr QLatin1StringView ENDPOINT_PORT_MARK(":");
/// The direction words of numbered ends, with the mark: sources, destinations.
inline constexpr QLatin1StringView SOURCE_PORT_PREFIX("out:");
inline constexpr QLatin1StringView DESTINATION_PORT_PREFIX("in:");
/// Names of lines without a name and of branches: prefix, index, suffix.
inline constexpr QLatin1StringView LINE_NAME_PREFIX("<line ");
inline constexpr QLatin1StringView LINE_NAME_SUFFIX(">");
inline constexpr QLatin1StringView BRANCH_NAME_PREFIX("<branch ");
/// The name given to lines and annotations without one.
inline constexpr QLatin1StringView UNNAMED_DEFAULT("");

// --- Defaults -----------------------------------------------------------------------------
/// The face, size, weight and slant of a font-defaults section.
inline constexpr QLatin1StringView FONT_NAME_KEY("FontName");
inline constexpr QLatin1StringView FONT_SIZE_KEY("FontSize");
inline constexpr QLatin1StringView DETAIL_TEXT_KEY("FontWeight");
inline constexpr QLatin1StringView VARIANT_TEXT_KEY("FontAngle");
/// The format's default face, which desktops seldom have, and the face drawn instead.
inline constexpr QLatin1StringView REPLACED_FACE("Helvetica");
inline constexpr QLatin1StringView REPLACEMENT_FACE("Arial");
/// Follows the block type in the name of a block-type defaults section.
inline constexpr QLatin1StringView TYPE_DEFAULTS_NAME_SUFFIX(" defaults");

// --- Typed values ---------------------------------------------------------------------------
/// The two words of a boolean parameter.
inline constexpr QLatin1StringView FALSE_WORD("off");
inline constexpr QLatin1StringView TRUE_WORD("on");

} // namespace Kelvane::BlockDiagram::ModelFormat
