/*
 * Holds chart objects as plain data and turns them into file content on demand. A caller fills the
 * public lists, mostly with objects from the static functions, and may still change any of them by
 * index before asking for output. textForm() and addTo() then go through the lists in a fixed
 * order, and two recursive writers put out each object with its sections. Ids, parents and values
 * are not checked, so a file with errors can be built as easily as a correct one.
 */
#pragma once

// Writes the chart part of a model file in both forms: flat objects in the text form, and in
// the archive form each chart's objects nested in the chart's container, their ids under the
// archive's key. Appended to a ModelBuilder's output by the tests and the benchmarks.

#include <differs/blockdiagram/model/modelformat.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace Kelvane::BlockDiagram::Testing {

/// One chart object or sub-section. `id` below 0: none written.
struct ChartItem
{
    QString section;
    // For the two ends of a transition this is the id of the node the end is joined to, not one of
    // its own.
    int id = -1;
    // A list and not a map: the order is kept in the file, and a key given twice is written twice.
    std::vector<std::pair<QString, QString>> values;
    // Since C++17 std::vector accepts the still incomplete ChartItem here, which lets objects nest
    // by value.
    std::vector<ChartItem> sections;
};

struct ChartSpec
{
    int id = 0;
    // The samples put the model name in front, as in demo/Chart, whereas their links name the
    // block without it, as Chart.
    QString path;
    std::vector<ChartItem> objects;
};

class ChartBuilder
{
public:
    // link() copies this number when it is called, so a change has to come before the first link.
    int rootId = 1;
    QString modelName = QStringLiteral("demo");
    std::vector<ChartItem> links;
    std::vector<ChartSpec> charts;
    /// Objects that lie in no chart (named items of the last kind).
    std::vector<ChartItem> loose;

    /// A link from the block at `path` to the chart `chartId`.
    void link(int id, const QString& path, int chartId)
    {
        // Names both the root and the chart by id. Nothing is looked up, so the chart may be added
        // later.
        links.push_back({QString(ModelFormat::BLOCK_LINK_SECTION),
                         id,
                         {{QString(ModelFormat::PATH_KEY), path},
                          {QString(ModelFormat::CHART_ROOT_SECTION), QString::number(rootId)},
                          {QString(ModelFormat::CHART_ENTRY_SECTION), QString::number(chartId)}},
                         {}});
    }

    // Only records the parent's id; the caller puts the object into the list of a chart. The
    // bounds are written as given, as x, y, width and height.
    static ChartItem element(int id, int parent, const QString& label, const QString& bounds,
                             const QString& kind = QStringLiteral("OR_STATE"))
    {
        return {QString(ModelFormat::CHART_ELEMENT_SECTION),
                id,
                {{QString(ModelFormat::LABEL_KEY), label},
                 {QString(ModelFormat::CHART_POSITION_KEY), bounds},
                 {QString(ModelFormat::PARENT_ID_KEY), QString::number(parent)},
                 {QString(ModelFormat::KIND_KEY), kind}},
                {}};
    }

    // Has no label, so a reader can tell such a node only by its id.
    static ChartItem pointNode(int id, int parent, const QString& position)
    {
        return {QString(ModelFormat::POINT_NODE_SECTION),
                id,
                {{QString(ModelFormat::CHART_POSITION_KEY), position},
                 {QString(ModelFormat::PARENT_ID_KEY), QString::number(parent)},
                 {QString(ModelFormat::KIND_KEY), QString(ModelFormat::POINT_NODE_KIND_TEXT)}},
                {}};
    }

    /// A transition; `source` below 0 has no source node. Bounds at (0, 0) make it invisible.
    static ChartItem transition(int id, int parent, int source, int destination,
                                const QString& label, const QString& bounds)
    {
        const QString geometry = QStringLiteral("[1 0 -1 0 10 20 0 0]");
        ChartItem result {QString(ModelFormat::TRANSITION_SECTION),
                          id,
                          {{QString(ModelFormat::LABEL_KEY), label},
                           {QString(ModelFormat::TRANSITION_BOUNDS_KEY), bounds},
                           {QString(ModelFormat::LABEL_POSITION_KEY), QStringLiteral("[3 4]")},
                           {QString(ModelFormat::PARENT_ID_KEY), QString::number(parent)}},
                          {}};
        // The source end is added first and the destination second, and callers rely on that:
        // sections[0].id changes the source. With a source of -1 the section is still written, but
        // without an id.
        result.sections.push_back({QString(ModelFormat::SOURCE_END_SECTION),
                                   source,
                                   {{QString(ModelFormat::END_GEOMETRY_KEY), geometry}},
                                   {}});
        result.sections.push_back({QString(ModelFormat::DESTINATION_END_SECTION),
                                   destination,
                                   {{QString(ModelFormat::END_GEOMETRY_KEY), geometry}},
                                   {}});
        return result;
    }

    /// Gives the element a chart text.
    static ChartItem withText(ChartItem element, const QString& text)
    {
        // Works on its own copy, so the caller's object changes only if the result is assigned
        // back. The new section goes last and has no id.
        element.sections.push_back({QString(ModelFormat::CHART_TEXT_SECTION),
                                    -1,
                                    {{QString(ModelFormat::CHART_TEXT_KEY), text}},
                                    {}});
        return element;
    }

    // --- Text form -------------------------------------------------------------------------

    QByteArray textForm() const
    {
        // Writes the root, the charts, the links, the objects of each chart and then the loose
        // ones, all side by side. Which chart an object belongs to is told only by its parent id.
        QStringList lines;
        lines << QStringLiteral("Stateflow {");
        writeText({QString(ModelFormat::CHART_ROOT_SECTION),
                   rootId,
                   {{QString(ModelFormat::PATH_KEY), modelName}},
                   {}},
                  QStringLiteral("  "), lines);
        for (const ChartSpec& chart : charts)
            writeText(chartItem(chart), QStringLiteral("  "), lines);
        for (const ChartItem& link : links)
            writeText(link, QStringLiteral("  "), lines);
        for (const ChartSpec& chart : charts) {
            for (const ChartItem& object : chart.objects)
                writeText(object, QStringLiteral("  "), lines);
        }
        for (const ChartItem& object : loose)
            writeText(object, QStringLiteral("  "), lines);
        lines << QStringLiteral("}");
        return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    }

    // --- Archive form ------------------------------------------------------------------------

    QByteArray archiveXml() const
    {
        QString xml = QStringLiteral("<Stateflow>\n<%1 id=\"%2\">\n")
                          .arg(ModelFormat::CHART_ROOT_SECTION)
                          .arg(rootId);
        xml += parameter(ModelFormat::PATH_KEY, modelName);
        xml += QStringLiteral("<%1>\n").arg(ModelFormat::CONTAINER_SECTION);
        for (const ChartSpec& chart : charts) {
            xml += QStringLiteral("<%1 id=\"%2\">\n")
                       .arg(ModelFormat::CHART_ENTRY_SECTION)
                       .arg(chart.id);
            xml += parameter(ModelFormat::PATH_KEY, chart.path);
            xml += QStringLiteral("<%1>\n").arg(ModelFormat::CONTAINER_SECTION);
            for (const ChartItem& object : chart.objects)
                writeArchive(object, ModelFormat::ARCHIVE_ID_KEY, xml);
            xml += QStringLiteral("</%1>\n</%2>\n")
                       .arg(ModelFormat::CONTAINER_SECTION, ModelFormat::CHART_ENTRY_SECTION);
        }
        // The links follow the charts inside the root's container and use the ordinary id key,
        // unlike the objects within the charts.
        for (const ChartItem& link : links)
            writeArchive(link, ModelFormat::ID_KEY, xml);
        xml += QStringLiteral("</%1>\n</%2>\n</Stateflow>\n")
                   .arg(ModelFormat::CONTAINER_SECTION, ModelFormat::CHART_ROOT_SECTION);
        return xml.toUtf8();
    }

    /// The model's archive XML with the chart part added.
    QByteArray addTo(const QByteArray& modelXml) const
    {
        QByteArray result = modelXml;
        const QByteArray end("</ModelInformation>");
        // Inserted just before the last closing tag, so the chart part becomes the last child
        // there. The XML passed in must contain that tag.
        result.insert(result.lastIndexOf(end), archiveXml());
        return result;
    }

private:
    // Leaves out the chart's objects, because the text form lists them beside the charts and not
    // inside them.
    static ChartItem chartItem(const ChartSpec& chart)
    {
        return {QString(ModelFormat::CHART_ENTRY_SECTION),
                chart.id,
                {{QString(ModelFormat::PATH_KEY), chart.path}},
                {}};
    }

    // Numbers and bracketed lists stand bare in the text form; every other text is quoted.
    static QString textValue(const QString& value)
    {
        // Words in capitals such as OR_STATE match too and stay bare, while go, demo/Chart and an
        // empty text get quotes. The anchors make the whole value count, so 12 is bare but 1.5 is
        // not. Being static, the pattern is built once.
        static const QRegularExpression bare(QStringLiteral("^(-?[0-9]+|\\[.*\\]|[A-Z_]+)$"));
        if (bare.match(value).hasMatch())
            return value;
        return QLatin1Char('"') + value + QLatin1Char('"');
    }

    // Each level is indented by two more spaces. The id comes before the other values.
    static void writeText(const ChartItem& item, const QString& indent, QStringList& lines)
    {
        lines << indent + item.section + QStringLiteral(" {");
        const QString in = indent + QStringLiteral("  ");
        if (item.id >= 0)
            lines << in + QStringLiteral("%1 %2").arg(ModelFormat::ID_KEY).arg(item.id);
        for (const auto& [key, value] : item.values)
            lines << in + key + QLatin1Char(' ') + textValue(value);
        for (const ChartItem& inner : item.sections)
            writeText(inner, in, lines);
        lines << indent + QStringLiteral("}");
    }

    static QString parameter(QLatin1StringView key, const QString& value)
    {
        // Both texts go into a single arg() call, so a %1 inside the value is not taken for a
        // place to fill. Escaping keeps an ampersand or angle bracket in a label from breaking the
        // XML.
        return QStringLiteral("<P Name=\"%1\">%2</P>\n").arg(key, value.toHtmlEscaped());
    }

    static void writeArchive(const ChartItem& item, QLatin1StringView idKey, QString& xml)
    {
        xml += QLatin1Char('<') + item.section;
        // The id of a transition's end refers to another object, so it is written as a parameter
        // inside the end and not as an attribute. A negative id is written in neither way.
        if (item.id >= 0 && item.section != ModelFormat::SOURCE_END_SECTION
            && item.section != ModelFormat::DESTINATION_END_SECTION)
            xml += QStringLiteral(" %1=\"%2\"").arg(idKey).arg(item.id);
        xml += QStringLiteral(">\n");
        if (item.id >= 0
            && (item.section == ModelFormat::SOURCE_END_SECTION
                || item.section == ModelFormat::DESTINATION_END_SECTION))
            xml += parameter(idKey, QString::number(item.id));
        for (const auto& [key, value] : item.values)
            xml += QStringLiteral("<P Name=\"%1\">%2</P>\n").arg(key, value.toHtmlEscaped());
        // The key is passed down unchanged, so the ends of a transition use the same id key as the
        // transition itself.
        for (const ChartItem& inner : item.sections)
            writeArchive(inner, idKey, xml);
        xml += QStringLiteral("</%1>\n").arg(item.section);
    }
};

} // namespace Kelvane::BlockDiagram::Testing
