/*
 * Nests three splitters: the outer one holds the sidebar and the row, the row holds the column,
 * inspector and chat, and the column holds stage, source and strip. updatePanes turns settings and
 * script state into visibility, then runs the three fits, which turn stored sizes and the room at
 * hand into splitter sizes. Each fit also runs when its own splitter reports a resize. Drags go
 * the other way and write the new size to the settings, where the next fit reads it.
 */
#include "App/Window/MainLayout.h"

#include "App/Window/LayoutSettings.h"
#include "App/Window/PaneFit.h"
#include "App/Window/PaneSplitter.h"

#include "App/Studio/ScriptModel.h"

#include <QHBoxLayout>

namespace {

// Fixes the pane to its size range along the splitter's axis, so a drag stops at the bounds;
// a pane whose content needs more keeps its own minimum, and the window grows to hold it.
void limit(QWidget *pane, Qt::Orientation orientation, const PaneSize &size)
{
    // The larger of the explicit minimum and the size hint, taken per axis. A pane needing 300
    // where the range is 200 to 280 gets 300 as both bounds, so the maximum never falls below the
    // minimum.
    const QSize own = pane->minimumSize().expandedTo(pane->minimumSizeHint());
    if (orientation == Qt::Horizontal) {
        pane->setMinimumWidth(std::max(size.minimum, own.width()));
        pane->setMaximumWidth(std::max(size.maximum, own.width()));
    } else {
        pane->setMinimumHeight(std::max(size.minimum, own.height()));
        pane->setMaximumHeight(std::max(size.maximum, own.height()));
    }
}

// The length the panes can share along the splitter's axis. Handle i stands before widget i, so
// counting starts at 1, and a hidden pane takes no handle: 800 pixels with three panes, the last
// hidden, and handles of 1 leave 799.
int room(const PaneSplitter *splitter)
{
    int handles = 0;
    for (int i = 1; i < splitter->count(); ++i) {
        if (!splitter->widget(i)->isHidden())
            handles += splitter->handleWidth();
    }
    const QSize inner = splitter->contentsRect().size();
    return (splitter->orientation() == Qt::Horizontal ? inner.width() : inner.height()) - handles;
}

} // namespace

MainLayout::MainLayout(
    const ScriptModel &script, LayoutSettings &settings, MainPanes panes, QWidget *parent)
    : QWidget(parent)
    , m_script(script)
    , m_settings(settings)
    , m_panes(panes)
    , m_outer(new PaneSplitter(Qt::Horizontal, this))
    , m_row(new PaneSplitter(Qt::Horizontal, m_outer))
    , m_column(new PaneSplitter(Qt::Vertical, m_row))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_outer);

    m_outer->addWidget(m_panes.sidebar);
    m_outer->addWidget(m_row);
    // The row, at index 1, takes the width the window gains; the sidebar keeps its own.
    m_outer->setStretchFactor(1, 1);
    limit(m_panes.sidebar, Qt::Horizontal, PaneSize::sidebar);

    m_row->addWidget(m_column);
    m_row->addWidget(m_panes.inspector);
    m_row->addWidget(m_panes.chat);
    m_row->setStretchFactor(0, 1);
    limit(m_panes.inspector, Qt::Horizontal, PaneSize::params);
    limit(m_panes.chat, Qt::Horizontal, PaneSize::agent);

    m_column->addWidget(m_panes.stage);
    m_column->addWidget(m_panes.source);
    m_column->addWidget(m_panes.strip);
    m_column->setStretchFactor(0, 1);
    // A larger minimum that the stage already has is kept. No maximum is set, as the stage must be
    // able to take all the room left over.
    m_panes.stage->setMinimumSize(stageMinimum.expandedTo(m_panes.stage->minimumSize()));
    limit(m_panes.source, Qt::Vertical, PaneSize::code);
    limit(m_panes.strip, Qt::Vertical, PaneSize::strip);

    connect(m_outer, &PaneSplitter::resized, this, &MainLayout::fitSidebar);
    connect(m_row, &PaneSplitter::resized, this, &MainLayout::fitRow);
    connect(m_column, &PaneSplitter::resized, this, &MainLayout::fitColumn);
    // QSplitter emits splitterMoved for a moved handle but not for setSizes, so the sizes a fit
    // squeezes into a small window don't overwrite the stored ones.
    connect(m_outer, &QSplitter::splitterMoved, this,
        [this] { m_settings.setSize(PaneSize::sidebar, m_panes.sidebar->width()); });
    // A divider stores the size of the pane it stands before; the others keep theirs.
    connect(m_row, &QSplitter::splitterMoved, this, [this](int, int index) {
        // The index is that of the widget after the handle and counts hidden panes too: 1 is the
        // inspector and 2 the chat, even while the inspector is hidden. Changing the order of the
        // addWidget calls would store sizes under the wrong pane.
        m_settings.setSize(
            index == 1 ? PaneSize::params : PaneSize::agent, m_row->widget(index)->width());
    });
    connect(m_column, &QSplitter::splitterMoved, this, [this](int, int index) {
        m_settings.setSize(
            index == 1 ? PaneSize::code : PaneSize::strip, m_column->widget(index)->height());
    });

    connect(&settings, &LayoutSettings::shownChanged, this, &MainLayout::updatePanes);
    connect(&script, &ScriptModel::scriptChanged, this, &MainLayout::updatePanes);
    updatePanes();
}

void MainLayout::updatePanes()
{
    using Toggled = LayoutSettings::Toggled;
    // Visibility is settled before the fits run, because they read it to decide which panes get
    // room.
    const bool script = m_script.script().has_value();
    m_panes.inspector->setVisible(m_settings.shown(Toggled::parameters));
    m_panes.chat->setVisible(m_settings.shown(Toggled::agent));
    m_panes.source->setVisible(script && m_settings.shown(Toggled::code));
    m_panes.strip->setVisible(script);
    fitSidebar();
    fitRow();
    fitColumn();
}

void MainLayout::showSidebar(bool shown)
{
    // Equal states differ here: isHidden() is false when the sidebar is already shown, so asking
    // for true returns early without a new fit.
    if (m_panes.sidebar->isHidden() != shown)
        return;
    m_panes.sidebar->setVisible(shown);
    fitSidebar();
}

QSize MainLayout::comfortableSize() const
{
    // A hidden pane adds neither its size nor its divider. With only an inspector stored at 260
    // and a handle of 1, the width is 640 + 261 = 901. Nothing is bounded by the screen here;
    // MainWindow::firstSize does that.
    const auto shown = [this](const QWidget *pane, const PaneSize &size, int handle) {
        return pane->isHidden() ? 0 : m_settings.size(size) + handle;
    };
    const int width = stageComfort.width()
        + shown(m_panes.sidebar, PaneSize::sidebar, m_outer->handleWidth())
        + shown(m_panes.inspector, PaneSize::params, m_row->handleWidth())
        + shown(m_panes.chat, PaneSize::agent, m_row->handleWidth());
    const int height = stageComfort.height()
        + shown(m_panes.source, PaneSize::code, m_column->handleWidth())
        + shown(m_panes.strip, PaneSize::strip, m_column->handleWidth());
    return {width, height};
}

void MainLayout::fitSidebar()
{
    if (m_panes.sidebar->isHidden()) {
        m_outer->setSizes({0, room(m_outer)});
        return;
    }
    // The row's minimum hint stands for the room to keep beside the sidebar, so it reflects the
    // panes the row currently shows.
    const int width = PaneFit::fit(room(m_outer), m_row->minimumSizeHint().width(),
        {{m_settings.size(PaneSize::sidebar), PaneSize::sidebar.minimum}})
                          .first();
    m_outer->setSizes({width, std::max(0, room(m_outer) - width)});
}

void MainLayout::fitRow()
{
    // isHidden() tells whether a pane was hidden explicitly. isVisible() would be false for all of
    // them until the window itself shows, and the first fit runs in the constructor.
    const bool inspector = !m_panes.inspector->isHidden();
    const bool chat = !m_panes.chat->isHidden();
    QList<PaneFit::Want> wants;
    if (inspector)
        wants.append({m_settings.size(PaneSize::params), PaneSize::params.minimum});
    if (chat)
        wants.append({m_settings.size(PaneSize::agent), PaneSize::agent.minimum});
    const int available = room(m_row);
    const QList<int> fitted = PaneFit::fit(available, stageMinimum.width(), wants);
    // The results come in the order of the wants, so first() is the inspector and last() the chat;
    // with one pane shown both name the same entry. With none the list isn't read. For 1200
    // available and 280 and 360 fitted, the column gets 560.
    const int inspectorWidth = inspector ? fitted.first() : 0;
    const int chatWidth = chat ? fitted.last() : 0;
    m_row->setSizes(
        {std::max(0, available - inspectorWidth - chatWidth), inspectorWidth, chatWidth});
}

void MainLayout::fitColumn()
{
    const bool source = !m_panes.source->isHidden();
    const bool strip = !m_panes.strip->isHidden();
    QList<PaneFit::Want> wants;
    if (source)
        wants.append({m_settings.size(PaneSize::code), PaneSize::code.minimum});
    if (strip)
        wants.append({m_settings.size(PaneSize::strip), PaneSize::strip.minimum});
    const int available = room(m_column);
    const QList<int> fitted = PaneFit::fit(available, stageMinimum.height(), wants);
    // As in fitRow, the source was appended first and the strip last, so the two ends of the list
    // belong to them.
    const int sourceHeight = source ? fitted.first() : 0;
    const int stripHeight = strip ? fitted.last() : 0;
    m_column->setSizes(
        {std::max(0, available - sourceHeight - stripHeight), sourceHeight, stripHeight});
}
