#include "WexaCore/Scripts/ScadFolds.h"

#include "WexaCore/Scripts/ScadSyntax.h"
#include "WexaCore/Scripts/SourceText.h"
#include "WexaCore/Support/PerceivedText.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <vector>

namespace ScadFolds {

namespace {

constexpr int maxStepsBack = 20;
constexpr qsizetype maxLabelLength = 60;

QStringView lineText(qsizetype line, const QList<qsizetype> &starts, const QString &text)
{
    if (line < 1 || line > starts.size())
        return {};
    const qsizetype start = qMin(starts[line - 1], text.size());
    const qsizetype end = line < starts.size() ? qMin(starts[line], text.size()) : text.size();
    QStringView view = QStringView(text).sliced(start, qMax(end - start, qsizetype(0)));
    while (!view.isEmpty() && (view.front() == u'\n' || view.front() == u'\r'))
        view = view.sliced(1);
    while (!view.isEmpty() && (view.back() == u'\n' || view.back() == u'\r'))
        view.chop(1);
    return view;
}

QStringView trimmedOfBlanks(QStringView view)
{
    while (!view.isEmpty() && (view.front() == u' ' || view.front() == u'\t'))
        view = view.sliced(1);
    while (!view.isEmpty() && (view.back() == u' ' || view.back() == u'\t'))
        view.chop(1);
    return view;
}

struct Pair
{
    int openLine;
    int closeLine;
};

} // namespace

TextRange Region::hiddenRange(const QList<qsizetype> &lineStarts, qsizetype textLength) const
{
    if (openLine < 1 || openLine >= closeLine || lineStarts.size() <= openLine)
        return {};
    const qsizetype start = lineStarts[openLine];
    const qsizetype end
        = closeLine - 1 < lineStarts.size() ? lineStarts[closeLine - 1] : textLength;
    if (end <= start)
        return {};
    return {start, end - start};
}

size_t qHash(const Region &region, size_t seed)
{
    return qHashMulti(seed, region.openLine, region.closeLine, region.label, region.key);
}

QString maskCommentsAndStrings(const QString &text)
{
    QString masked = text;
    char16_t *units = reinterpret_cast<char16_t *>(masked.data());
    for (const ScadSyntax::Span &span : ScadSyntax::spans(text)) {
        if (span.kind != ScadSyntax::Kind::string && span.kind != ScadSyntax::Kind::comment)
            continue;
        for (qsizetype at = span.range.location; at < span.range.end(); ++at) {
            if (units[at] != u'\n' && units[at] != u'\r')
                units[at] = u' ';
        }
    }
    return masked;
}

QString label(qsizetype line, const QList<qsizetype> &starts, const QString &text)
{
    QStringView current = lineText(line, starts, text);
    for (int steps = 0;
         trimmedOfBlanks(current).startsWith(u'{') && line >= 2 && steps < maxStepsBack; ++steps) {
        --line;
        current = lineText(line, starts, text);
    }
    current = trimmedOfBlanks(current);
    if (const qsizetype brace = current.indexOf(u'{'); brace >= 0)
        current = trimmedOfBlanks(current.first(brace));
    if (current.isEmpty())
        return QStringLiteral("block");
    return PerceivedText::left(current.toString(), maxLabelLength);
}

QList<Region> regions(const QString &text)
{
    const QList<qsizetype> starts = SourceText::lineStarts(text);
    const QString masked = maskCommentsAndStrings(text);

    // The line of each unit is followed as the walk goes, which gives the same line as a search
    // of the line starts without its cost per brace.
    std::vector<int> open;
    std::vector<Pair> pairs;
    int line = 1;
    for (qsizetype at = 0; at < masked.size(); ++at) {
        while (line < starts.size() && starts[line] <= at)
            ++line;
        const QChar unit = masked[at];
        if (unit == u'{') {
            open.push_back(line);
        } else if (unit == u'}' && !open.empty()) {
            const int openLine = open.back();
            open.pop_back();
            if (openLine < line)
                pairs.push_back({openLine, line});
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(),
        [](const Pair &a, const Pair &b) { return a.openLine < b.openLine; });

    QList<Region> found;
    found.reserve(qsizetype(pairs.size()));
    QHash<QString, int> seen;
    int labelledLine = 0;
    QString name;
    for (const Pair &pair : pairs) {
        // Blocks that open on one line share its label, which is worked out once.
        if (pair.openLine != labelledLine) {
            labelledLine = pair.openLine;
            name = label(pair.openLine, starts, text);
        }
        const int count = ++seen[name];
        const QString key = count == 1 ? name : name + QLatin1Char('#') + QString::number(count);
        found.append(Region {pair.openLine, pair.closeLine, name, key});
    }
    return found;
}

} // namespace ScadFolds

QDebug operator<<(QDebug debug, const ScadFolds::Region &region)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Region(" << region.openLine << '-' << region.closeLine << ", "
                    << region.label << ", " << region.key << ')';
    return debug;
}
