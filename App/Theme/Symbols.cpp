/*
 * Turns the system symbol names used by the views into icons of the current icon theme. A table
 * sorted at compile time maps a symbol to a theme icon name: themeName searches it, icon passes
 * the result to QIcon::fromTheme, and symbols lists its keys. useBundledTheme decides which theme
 * those names are looked up in and takes the appearance from Theme, so it has to run before icons
 * are asked for and again when the appearance changes, as Theme::setAppearance does.
 */
#include "App/Theme/Symbols.h"

#include "App/Theme/Theme.h"

#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <string_view>

namespace Symbols {

namespace {

// Both members point at string literals, which last as long as the program, so a row owns nothing
// and can be built at compile time.
struct Row
{
    std::string_view symbol;
    const char *themeName;
};

// Sorted by symbol, for the binary search below.
constexpr auto table = std::to_array<Row>({
    {"arrow.clockwise", "view-refresh"},
    {"arrow.counterclockwise", "view-refresh"},
    {"arrow.down.circle", "download"},
    {"arrow.down.circle.fill", "download"},
    {"arrow.down.to.line", "go-bottom"},
    {"arrow.triangle.2.circlepath", "view-refresh"},
    {"arrow.up", "go-up"},
    {"arrow.up.and.down.and.arrow.left.and.right", "transform-move"},
    {"arrow.up.arrow.down", "view-sort"},
    {"arrow.up.forward.square", "document-open"},
    {"arrow.up.to.line", "go-top"},
    {"arrow.uturn.backward", "edit-undo"},
    {"bolt", "quickopen"},
    {"bolt.fill", "quickopen"},
    {"books.vertical", "folder-library"},
    {"bubble.left.and.bubble.right", "dialog-messages"},
    {"checkmark", "dialog-ok"},
    {"checkmark.circle.fill", "dialog-ok-apply"},
    {"checkmark.seal", "security-high"},
    {"checkmark.seal.fill", "emblem-success"},
    {"chevron.down", "go-down"},
    {"chevron.left.forwardslash.chevron.right", "format-text-code"},
    {"chevron.right", "go-next"},
    {"chevron.up.chevron.down", "arrow-down-double"},
    {"circle.dotted", "draw-circle"},
    {"circle.grid.cross", "view-grid"},
    {"circle.lefthalf.filled", "color-management"},
    {"clock", "clock"},
    {"cube", "draw-cuboid"},
    {"cube.transparent", "draw-cuboid"},
    {"cylinder", "draw-spiral"},
    {"doc.on.doc", "edit-copy"},
    {"doc.text", "text-x-generic"},
    {"eraser", "draw-eraser"},
    {"exclamationmark.seal.fill", "emblem-important"},
    {"exclamationmark.triangle", "data-warning"},
    {"exclamationmark.triangle.fill", "data-warning"},
    {"eye.slash", "view-hidden"},
    {"folder", "folder"},
    {"gearshape", "configure"},
    {"globe", "globe"},
    {"hammer", "run-build"},
    {"hammer.fill", "run-build"},
    {"hexagon", "draw-polygon"},
    {"hourglass", "chronometer"},
    {"house", "go-home"},
    {"info.circle", "help-about"},
    {"list.bullet", "view-list-details"},
    {"lock.fill", "object-locked"},
    {"lock.open", "object-unlocked"},
    {"minus.circle", "list-remove"},
    {"moon", "brightness-low"},
    {"paintbrush.fill", "draw-brush"},
    {"paintbrush.pointed", "draw-brush"},
    {"paintbrush.pointed.fill", "draw-brush"},
    {"paintpalette", "color-fill"},
    {"paperplane", "document-send"},
    {"pencil", "document-edit"},
    {"photo", "image-x-generic"},
    {"pin", "window-pin"},
    {"pin.fill", "pin"},
    {"plus", "list-add"},
    {"point.3.connected.trianglepath.dotted", "distribute-graph-directed"},
    {"printer", "printer"},
    {"puzzlepiece.extension", "plugins"},
    {"questionmark.folder", "folder-important"},
    {"rectangle.dashed", "select-rectangular"},
    {"rectangle.split.3x3", "draw-rectangle"},
    {"rotate.3d", "object-rotate-left"},
    {"ruler", "measure"},
    {"ruler.fill", "measure"},
    {"scope", "crosshairs"},
    {"slider.horizontal.3", "configure-toolbars"},
    {"sparkles", "draw-star"},
    {"spool", "roll"},
    {"square.and.arrow.down", "edit-download"},
    {"square.and.arrow.up", "document-export"},
    {"square.dashed", "format-border-style"},
    {"square.grid.3x3", "view-grid"},
    {"square.stack.3d.up", "format-line-spacing-double"},
    {"star", "rating-unrated"},
    {"star.fill", "rating"},
    {"stop.fill", "media-playback-stop"},
    {"sun.max", "brightness-high"},
    {"text.bubble.fill", "dialog-messages"},
    {"trash", "edit-delete"},
    {"triangle", "draw-triangle"},
    {"wand.and.stars", "tools-wizard"},
    {"wrench.and.screwdriver", "tools"},
    {"xmark", "edit-delete-remove"},
    {"xmark.circle.fill", "edit-clear"},
    {"xmark.octagon.fill", "dialog-error"},
});

// Fails the build when a row is added out of order, because the binary search would then miss rows
// without an error. The order is by character code, with a shorter name before its extensions:
// "bolt", "bolt.fill", "books.vertical".
static_assert(std::is_sorted(
    table.begin(), table.end(), [](const Row &a, const Row &b) { return a.symbol < b.symbol; }));

} // namespace

void useBundledTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    // The data directories go behind the paths Qt already has, so those keep precedence in a
    // lookup. The contains() test keeps a repeated call from growing the list.
    for (const QString &data :
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!paths.contains(icons))
            paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    // The appearance is read at the time of the call, so a caller that changes it must store the
    // new value first.
    QIcon::setThemeName(Theme::appearance() == Theme::Appearance::dark
            ? QStringLiteral("breeze-dark")
            : QStringLiteral("breeze"));
}

QString themeName(const QString &symbol)
{
    // The bytes need a named variable: the view below points into them and would dangle on a
    // temporary.
    const QByteArray key = symbol.toUtf8();
    const std::string_view wanted(key.constData(), size_t(key.size()));
    // Finds the first row not less than the wanted name, so a miss lands on a neighbour or on the
    // end. "bolt.slash" lands on "books.vertical", which differs, and gives an empty string;
    // "zebra" lands on the end, which must be tested before the row is read.
    const auto row = std::lower_bound(table.begin(), table.end(), wanted,
        [](const Row &r, std::string_view s) { return r.symbol < s; });
    if (row == table.end() || row->symbol != wanted)
        return {};
    return QString::fromLatin1(row->themeName);
}

QStringList symbols()
{
    QStringList all;
    // The length is passed along because a string_view does not promise a terminating null.
    for (const Row &row : table)
        all.append(QString::fromLatin1(row.symbol.data(), qsizetype(row.symbol.size())));
    return all;
}

QIcon icon(const QString &symbol)
{
    const QString name = themeName(symbol);
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

} // namespace Symbols
