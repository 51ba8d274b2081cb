/*
 * Turns an in-memory description of a block diagram into two file forms, so that readers of both
 * can be fed the same model. A caller fills modelName and root, or takes a generated chain, then
 * asks for the bytes or has them written to a path. Both writers walk the specs recursively, with
 * the blocks of a system before its lines and the lines before its annotations. The text form
 * repeats block names at the ends of a line, while the archive form looks them up in a table of
 * numbers that is filled as the blocks are written.
 */
#pragma once

// Writes one model in both forms of the model files: the nested text form as lines, and the
// archive form as inline XML zipped with libzip. Used by the tests and the benchmarks.

#include <differs/blockdiagram/model/modelformat.h>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace Kelvane::BlockDiagram::Testing {

// BlockSpec points to a SystemSpec and SystemSpec holds BlockSpecs, so one of the two has to be
// named before it is defined; a shared_ptr member is content with the bare name.
struct SystemSpec;

// One end of a forking line, or a further fork. The type nests by holding a vector of itself,
// which std::vector allows while its element type is still incomplete.
struct BranchSpec
{
    // Empty: the branch has no end of its own, and both writers leave out its destination and go
    // on with the inner branches.
    QString dstBlock;
    // A number such as "1", or a name. The text form writes either one unquoted; the archive form
    // puts a prefix before a number and leaves a name as it is.
    QString dstPort;
    std::vector<BranchSpec> branches;
};

// generated() fills this by position, and the six strings in a row would still compile if two of
// them changed places here, so keep the order of the fields in step with it.
struct LineSpec
{
    QString name; // empty: none
    // Names a block of the same system. The archive form replaces it by that block's number; a
    // name that no block of the system has becomes 0, which no block gets.
    QString srcBlock;
    QString srcPort;
    QString dstBlock; // empty: none (the branches carry the ends)
    QString dstPort;
    QString points; // "[x, y; x, y]", empty: none
    std::vector<BranchSpec> branches;
};

// Also filled by position in generated(), down to the trailing null for the inside.
struct BlockSpec
{
    QString type;
    QString name;
    int left = 0;
    int top = 0;
    int right = 30;
    int bottom = 30;
    // Null for a plain block. Copies of a BlockSpec share one inside, so a change made through one
    // copy shows in the others.
    std::shared_ptr<SystemSpec> system; // a subsystem's inside
};

struct AnnotationSpec
{
    QString text;
    int x = 0;
    int y = 0;
};

// The order of the blocks matters: a block's SID is its position in this list counted from 1, in
// both forms.
struct SystemSpec
{
    std::vector<BlockSpec> blocks;
    std::vector<LineSpec> lines;
    std::vector<AnnotationSpec> annotations;
};

class ModelBuilder
{
public:
    QString modelName = QStringLiteral("demo");
    // The outermost system. The text form writes modelName as its name; the archive form writes no
    // names for systems.
    SystemSpec root;

    /// A chain of `count` gain blocks between an inport and an outport, every block joined
    /// to the next by a line, and every tenth block a subsystem holding two blocks.
    static ModelBuilder generated(int count)
    {
        ModelBuilder builder;
        builder.modelName = QStringLiteral("generated");
        // Name of the block made in the round before. It is empty in the first round, so the first
        // block gets no line into it: 5 blocks give 4 lines, and a count of 0 leaves the root
        // empty.
        QString previous;
        for (int i = 0; i < count; ++i) {
            BlockSpec block;
            block.type = QStringLiteral("Gain");
            block.name = QStringLiteral("Block %1").arg(i);
            // Rows of 100 blocks on a grid of 50 by 50, with 20 free between neighbours. Block 123
            // gets left = 50 * 23 = 1150 and top = 50 * 1 = 50, and so right = 1180 and bottom =
            // 80.
            block.left = 50 * (i % 100);
            block.top = 50 * (i / 100);
            block.right = block.left + 30;
            block.bottom = block.top + 30;
            // True for i = 9, 19, 29 and so on, so fewer than ten blocks give no subsystem. The
            // inside has to be attached before the push_back below, since the root stores a copy
            // of block.
            if (i % 10 == 9) {
                block.type = QStringLiteral("SubSystem");
                block.system = std::make_shared<SystemSpec>();
                block.system->blocks.push_back(
                    {QStringLiteral("Inport"), QStringLiteral("In1"), 0, 0, 30, 14, nullptr});
                block.system->blocks.push_back(
                    {QStringLiteral("Outport"), QStringLiteral("Out1"), 100, 0, 130, 14, nullptr});
                // Joins In1 to Out1. These names recur in each subsystem without a clash, because
                // the ends of a line are looked up within their own system.
                block.system->lines.push_back({QString(),
                                               QStringLiteral("In1"),
                                               QStringLiteral("1"),
                                               QStringLiteral("Out1"),
                                               QStringLiteral("1"),
                                               QString(),
                                               {}});
            }
            builder.root.blocks.push_back(block);
            if (!previous.isEmpty()) {
                builder.root.lines.push_back({QString(),
                                              previous,
                                              QStringLiteral("1"),
                                              block.name,
                                              QStringLiteral("1"),
                                              QStringLiteral("[10, 0; 0, 10]"),
                                              {}});
            }
            previous = block.name;
        }
        return builder;
    }

    // --- Text form -------------------------------------------------------------------------

    QByteArray textForm() const
    {
        // The lines are gathered without their breaks, so the helpers simply append to the list
        // and pass the indent along as a string.
        QStringList lines;
        lines << QStringLiteral("Model {");
        lines << QStringLiteral("  Name \"%1\"").arg(modelName);
        lines << QStringLiteral("  Version %1").arg(ModelFormat::ARCHIVE_MODEL_VERSION);
        lines << QStringLiteral("  SavedCharacterEncoding \"UTF-8\"");
        // The same sections in the same order as in archiveXml(), with the pairs taken from
        // defaults() in both. A section added to one loop has to be added to the other, or the two
        // forms no longer carry the same model.
        for (const QLatin1StringView section :
             {ModelFormat::PRIMARY_DEFAULTS_SECTION, ModelFormat::SECONDARY_DEFAULTS_SECTION,
              ModelFormat::TERTIARY_DEFAULTS_SECTION}) {
            lines << QStringLiteral("  %1 {").arg(section);
            // Giving both arguments to one arg call replaces the markers in a single pass, so a
            // value that itself holds text such as %1 is not taken for a marker.
            for (const auto& [key, value] : defaults(section))
                lines << QStringLiteral("    %1 \"%2\"").arg(key, value);
            lines << QStringLiteral("  }");
        }
        // Gain is spelled out because it has two parameters, where typeDefaults() gives one per
        // entry. archiveXml() spells out the same two.
        lines << QStringLiteral("  BlockParameterDefaults {");
        lines << QStringLiteral("    Block {");
        lines << QStringLiteral("      BlockType Gain");
        lines << QStringLiteral("      Gain \"1\"");
        lines << QStringLiteral("      Multiplication \"Element-wise(K.*u)\"");
        lines << QStringLiteral("    }");
        for (const auto& [type, key, value] : typeDefaults()) {
            lines << QStringLiteral("    Block {");
            lines << QStringLiteral("      BlockType %1").arg(type);
            lines << QStringLiteral("      %1 \"%2\"").arg(key, value);
            lines << QStringLiteral("    }");
        }
        lines << QStringLiteral("  }");
        writeTextSystem(root, modelName, QStringLiteral("  "), lines);
        lines << QStringLiteral("}");
        // join puts breaks between the lines and none after the last, so one is added. The bytes
        // are UTF-8, in agreement with the SavedCharacterEncoding line above.
        return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    }

    // --- Archive form ------------------------------------------------------------------------

    QByteArray archiveXml() const
    {
        // modelName does not appear in this XML, unlike in the text form.
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                     "<ModelInformation Version=\"1.0\">\n<Model>\n");
        for (const QLatin1StringView section :
             {ModelFormat::PRIMARY_DEFAULTS_SECTION, ModelFormat::SECONDARY_DEFAULTS_SECTION,
              ModelFormat::TERTIARY_DEFAULTS_SECTION}) {
            xml += QStringLiteral("<%1>\n").arg(section);
            for (const auto& [key, value] : defaults(section))
                xml += parameter(key, value);
            xml += QStringLiteral("</%1>\n").arg(section);
        }
        xml += QStringLiteral("<BlockParameterDefaults>\n<Block BlockType=\"Gain\">\n")
            + parameter(QStringLiteral("Gain"), QStringLiteral("1"))
            + parameter(QStringLiteral("Multiplication"), QStringLiteral("Element-wise(K.*u)"))
            + QStringLiteral("</Block>\n");
        for (const auto& [type, key, value] : typeDefaults())
            xml += QStringLiteral("<Block BlockType=\"%1\">\n").arg(type) + parameter(key, value)
                + QStringLiteral("</Block>\n");
        xml += QStringLiteral("</BlockParameterDefaults>\n");
        int nextKey = 1;
        writeArchiveSystem(root, nextKey, xml);
        xml += QStringLiteral("</Model>\n</ModelInformation>\n");
        return xml.toUtf8();
    }

    /// Writes a zip archive of the entries (name, bytes), deflated.
    static void writeArchive(const QString& path,
                             const std::vector<std::pair<QString, QByteArray>>& entries)
    {
        int code = 0;
        // ZIP_CREATE allows for a path with no file yet, and ZIP_TRUNCATE drops the entries of an
        // archive already there, which would otherwise stay beside the new ones.
        zip_t* archive
            = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!archive)
            throw std::runtime_error("cannot create the archive");
        for (const auto& [name, bytes] : entries) {
            // libzip reads the buffer as late as zip_close, so it gets a copy of its own, and the
            // last argument of zip_source_buffer, 1, has libzip free it. The extra byte keeps the
            // request above zero for an empty entry, as malloc(0) may return null.
            void* copy = std::malloc(std::size_t(bytes.size()) + 1);
            std::memcpy(copy, bytes.constData(), std::size_t(bytes.size()));
            zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
            // After a success the archive owns the source. After a failure it still belongs to the
            // caller, so it is freed here before the archive is discarded.
            if (zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
                zip_source_free(source);
                zip_discard(archive);
                throw std::runtime_error("cannot add an archive entry");
            }
        }
        // The file is written by this call. When it fails the archive stays open, so it still has
        // to be discarded.
        if (zip_close(archive) != 0) {
            zip_discard(archive);
            throw std::runtime_error("cannot write the archive");
        }
    }

    void writeArchive(const QString& path) const
    {
        writeArchive(path, {{QString(ModelFormat::MODEL_ENTRY_NAME), archiveXml()}});
    }

    void writeText(const QString& path) const
    {
        QFile file(path);
        // WriteOnly empties a file already at the path. Closing is left to the destructor of file
        // at the end of the method.
        if (!file.open(QIODevice::WriteOnly) || file.write(textForm()) < 0)
            throw std::runtime_error("cannot write the text form");
    }

private:
    /// The defaults of the other types the models use: one parameter each that the block
    /// catalogue reads.
    static std::vector<std::tuple<QString, QString, QString>> typeDefaults()
    {
        // Block type, parameter name and value. Both forms take their blocks from this list, so an
        // entry added here appears in both.
        return {{QStringLiteral("Constant"), QStringLiteral("Value"), QStringLiteral("1")},
                {QStringLiteral("Scope"), QStringLiteral("NumInputPorts"), QStringLiteral("1")}};
    }

    static std::vector<std::pair<QString, QString>> defaults(QLatin1StringView section)
    {
        std::vector<std::pair<QString, QString>> values = {
            {QStringLiteral("FontName"), QStringLiteral("Helvetica")},
            {QStringLiteral("FontSize"), QStringLiteral("10")},
            {QStringLiteral("FontWeight"), QStringLiteral("normal")},
            {QStringLiteral("FontAngle"), QStringLiteral("normal")},
        };
        // The primary section has one pair more than the other two, placed last, so a reader that
        // mixes the sections up can be told from one that does not.
        if (section == ModelFormat::PRIMARY_DEFAULTS_SECTION)
            values.emplace_back(QStringLiteral("NamePlacement"), QStringLiteral("normal"));
        return values;
    }

    static QString parameter(const QString& key, const QString& value)
    {
        // Key and value are both escaped, since either may hold markup characters: a<b becomes
        // a&lt;b, and a quote in the key would otherwise end the attribute early.
        return QStringLiteral("<P Name=\"%1\">%2</P>\n")
            .arg(key.toHtmlEscaped(), value.toHtmlEscaped());
    }

    static QString edges(const BlockSpec& block)
    {
        // Left, top, right, bottom, in that order, for both forms. Chained arg calls do no harm
        // here, as the numbers put in cannot contain a marker.
        return QStringLiteral("[%1, %2, %3, %4]")
            .arg(block.left)
            .arg(block.top)
            .arg(block.right)
            .arg(block.bottom);
    }

    // Calls itself for the inner branches with two more blanks of indent, so the depth of the
    // braces follows the depth of the specs.
    static void writeTextBranch(const BranchSpec& branch, const QString& indent, QStringList& lines)
    {
        lines << indent + QStringLiteral("Branch {");
        if (!branch.dstBlock.isEmpty()) {
            lines << indent + QStringLiteral("  DstBlock \"%1\"").arg(branch.dstBlock);
            lines << indent + QStringLiteral("  DstPort %1").arg(branch.dstPort);
        }
        for (const BranchSpec& inner : branch.branches)
            writeTextBranch(inner, indent + QStringLiteral("  "), lines);
        lines << indent + QStringLiteral("}");
    }

    // Writes one system and, through its blocks, the systems inside it. The name comes from
    // outside because a SystemSpec has none: modelName for the root, the name of the holding block
    // for an inner system.
    static void writeTextSystem(const SystemSpec& system, const QString& name,
                                const QString& indent, QStringList& lines)
    {
        lines << indent + QStringLiteral("System {");
        const QString in = indent + QStringLiteral("  ");
        lines << in + QStringLiteral("Name \"%1\"").arg(name);
        // Local to the call, so the numbers start again at 1 in each system. They identify a block
        // within its system, not within the model.
        int key = 1;
        for (const BlockSpec& block : system.blocks) {
            lines << in + QStringLiteral("Block {");
            lines << in + QStringLiteral("  BlockType %1").arg(block.type);
            lines << in + QStringLiteral("  Name \"%1\"").arg(block.name);
            lines << in + QStringLiteral("  SID \"%1\"").arg(key++);
            lines << in + QStringLiteral("  Position %1").arg(edges(block));
            // The inner system is written before the closing brace of its block, which is what
            // makes it that block's inside.
            if (block.system)
                writeTextSystem(*block.system, block.name, in + QStringLiteral("  "), lines);
            lines << in + QStringLiteral("}");
        }
        for (const LineSpec& line : system.lines) {
            lines << in + QStringLiteral("Line {");
            if (!line.name.isEmpty())
                lines << in + QStringLiteral("  Name \"%1\"").arg(line.name);
            lines << in + QStringLiteral("  SrcBlock \"%1\"").arg(line.srcBlock);
            lines << in + QStringLiteral("  SrcPort %1").arg(line.srcPort);
            if (!line.points.isEmpty())
                lines << in + QStringLiteral("  Points %1").arg(line.points);
            // A line may have an end of its own, branches, or both; the two parts are written
            // independently of each other.
            if (!line.dstBlock.isEmpty()) {
                lines << in + QStringLiteral("  DstBlock \"%1\"").arg(line.dstBlock);
                lines << in + QStringLiteral("  DstPort %1").arg(line.dstPort);
            }
            for (const BranchSpec& branch : line.branches)
                writeTextBranch(branch, in + QStringLiteral("  "), lines);
            lines << in + QStringLiteral("}");
        }
        for (const AnnotationSpec& annotation : system.annotations) {
            lines << in + QStringLiteral("Annotation {");
            lines << in + QStringLiteral("  Name \"%1\"").arg(annotation.text);
            lines << in + QStringLiteral("  Position [%1, %2]").arg(annotation.x).arg(annotation.y);
            lines << in + QStringLiteral("}");
        }
        lines << indent + QStringLiteral("}");
    }

    static QString archivePort(const QString& port, const QLatin1StringView prefix)
    {
        bool numbered = false;
        // The number itself is dropped; the call just tells whether the port is numeric. Port "1"
        // comes back with the prefix in front, while a port with a name, or an empty one, comes
        // back unchanged.
        port.toInt(&numbered);
        return numbered ? prefix + port : port;
    }

    // keys is the table of the system that holds the line, handed down unchanged, so a branch at
    // whatever depth can reach just the blocks of that system.
    static void writeArchiveBranch(const BranchSpec& branch, const QHash<QString, int>& keys,
                                   QString& xml)
    {
        xml += QStringLiteral("<Branch>\n");
        if (!branch.dstBlock.isEmpty()) {
            xml += parameter(
                QStringLiteral("Dst"),
                QStringLiteral("%1#%2")
                    .arg(keys.value(branch.dstBlock))
                    .arg(archivePort(branch.dstPort, ModelFormat::DESTINATION_PORT_PREFIX)));
        }
        for (const BranchSpec& inner : branch.branches)
            writeArchiveBranch(inner, keys, xml);
        xml += QStringLiteral("</Branch>\n");
    }

    static void writeArchiveSystem(const SystemSpec& system, int& nextKey, QString& xml)
    {
        xml += QStringLiteral("<System>\n");
        // Block name to SID for this system. A recursive call makes its own table, so equal names
        // inside and outside a subsystem stay apart. With two equal names in one system the later
        // block takes the entry.
        QHash<QString, int> keys;
        int key = 1;
        for (const BlockSpec& block : system.blocks) {
            // Entered with the same number that is written as the SID below; key is raised after
            // that, so the table and the XML agree.
            keys.insert(block.name, key);
            xml += QStringLiteral("<Block BlockType=\"%1\" Name=\"%2\" SID=\"%3\">\n")
                       .arg(block.type.toHtmlEscaped(), block.name.toHtmlEscaped())
                       .arg(key++);
            xml += parameter(QStringLiteral("Position"), edges(block));
            if (block.system)
                writeArchiveSystem(*block.system, nextKey, xml);
            xml += QStringLiteral("</Block>\n");
        }
        // Has to follow the loop over the blocks: a line may point to a block that comes late in
        // the list, and its number is known once the table is complete.
        for (const LineSpec& line : system.lines) {
            xml += QStringLiteral("<Line>\n");
            if (!line.name.isEmpty())
                xml += parameter(QStringLiteral("Name"), line.name);
            xml += parameter(QStringLiteral("Src"),
                             QStringLiteral("%1#%2")
                                 .arg(keys.value(line.srcBlock))
                                 .arg(archivePort(line.srcPort, ModelFormat::SOURCE_PORT_PREFIX)));
            if (!line.points.isEmpty())
                xml += parameter(QStringLiteral("Points"), line.points);
            if (!line.dstBlock.isEmpty()) {
                xml += parameter(
                    QStringLiteral("Dst"),
                    QStringLiteral("%1#%2")
                        .arg(keys.value(line.dstBlock))
                        .arg(archivePort(line.dstPort, ModelFormat::DESTINATION_PORT_PREFIX)));
            }
            for (const BranchSpec& branch : line.branches)
                writeArchiveBranch(branch, keys, xml);
            xml += QStringLiteral("</Line>\n");
        }
        for (const AnnotationSpec& annotation : system.annotations) {
            xml += QStringLiteral("<Annotation>\n")
                + parameter(QStringLiteral("Name"), annotation.text)
                + parameter(QStringLiteral("Position"),
                            QStringLiteral("[%1, %2]").arg(annotation.x).arg(annotation.y))
                + QStringLiteral("</Annotation>\n");
        }
        xml += QStringLiteral("</System>\n");
    }
};

} // namespace Kelvane::BlockDiagram::Testing
