/*
 * Shows one build in a centred panel over a translucent backdrop that covers the parent widget.
 * The QuickLook model decides everything: its signal leads to follow(), which makes, refreshes or
 * drops the panel and then calls followMesh() to fill the mesh area with a view, a spinner or a
 * message. Closing works the other way round: the close button, Esc and a backdrop press only tell
 * the model, and the overlay hides when follow() next finds no run. The panel's parts are held in
 * guarded pointers because the panel comes and goes while the overlay stays.
 */
#include "App/Stage/QuickLookOverlay.h"

#include "App/Stage/NoteField.h"
#include "App/Stage/PreviewView.h"
#include "App/Stage/QuickLookText.h"
#include "App/Stage/StagePanel.h"
#include "App/Studio/BuildHistory.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/QuickLook.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Studio/StageTools.h"
#include "App/Theme/Spinner.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int panelWidth = 720;
constexpr int meshHeight = 360;

// A separator one pixel high: a panel whose fill and border share a colour, with its corners
// squared.
QWidget *rule(QWidget *parent)
{
    auto *line
        = new StagePanel(Theme::Colors::borderSubtle, Theme::Colors::borderSubtle, {}, 0, parent);
    line->setRadius(0);
    line->setFixedHeight(1);
    return line;
}

// A plain-style button in the small font and the muted text colour.
QToolButton *plainButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::Fonts::sm());
    QPalette colours = button->palette();
    colours.setColor(QPalette::ButtonText, Theme::Colors::textMuted);
    button->setPalette(colours);
    return button;
}

} // namespace

// The models are kept by reference and must outlive the overlay. The parent must not be null,
// since its events and its size are used right away.
QuickLookOverlay::QuickLookOverlay(QuickLook &quickLook, BuildHistory &history,
    const BuildsModel &builds, const StageTools &tools, const ScriptModel &script,
    const ServiceSettings &services, QWidget *parent)
    : QWidget(parent)
    , m_quickLook(quickLook)
    , m_history(history)
    , m_builds(builds)
    , m_tools(tools)
    , m_script(script)
    , m_services(services)
{
    setObjectName(QStringLiteral("quickLook"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Quick Look"));
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    connect(&quickLook, &QuickLook::changed, this, &QuickLookOverlay::follow);
    connect(&builds, &BuildsModel::runsChanged, this, &QuickLookOverlay::follow);
    connect(&builds, &BuildsModel::meshRevisionChanged, this, &QuickLookOverlay::followMesh);
    connect(&builds, &BuildsModel::coloursRevisionChanged, this, &QuickLookOverlay::followMesh);
    // The signals report only later changes, so the state at construction is read here.
    follow();
}

// Follows the parent's size. The event is passed on to the base class and not swallowed, so the
// parent still handles its own resize.
bool QuickLookOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        centre();
    }
    return QWidget::eventFilter(watched, event);
}

// Brings the overlay in line with the model; it may be called at any time and as often as needed.
// No run means no panel and a hidden overlay, a new id means a new panel, and the same id with
// other contents means new texts only.
void QuickLookOverlay::follow()
{
    const std::optional<Run> run = m_quickLook.run();
    if (!run) {
        m_shown.reset();
        dropPanel();
        hide();
        return;
    }
    // Another build gets a new panel, and with it a fresh note field; the same build read again
    // (a note stored, a name given) shows its new texts in place.
    if (!m_shown || m_shown->id != run->id) {
        dropPanel();
        makePanel(*run);
    } else if (run != m_shown) {
        fillTexts(*run);
    }
    // Stored before followMesh(), which takes the view's key from m_shown. The mesh is followed
    // even for an unchanged run, because it can arrive later than the run does.
    m_shown = run;
    followMesh();
    // Focus is taken only when the overlay appears. Taking it on each refresh would pull the
    // cursor out of the note field when a build is read again.
    if (!isVisible()) {
        show();
        raise();
        setFocus();
    }
}

void QuickLookOverlay::dropPanel()
{
    if (!m_panel)
        return;
    // Later: the panel may be what sent the signal that got here (a note submitted).
    m_panel->hide();
    m_panel->deleteLater();
    // deleteLater() leaves the widgets alive until the event loop runs, so the guarded pointers
    // would still be set. Clearing them now keeps followMesh() and a following makePanel() from
    // working on the old panel.
    m_panel = nullptr;
    m_view = nullptr;
    m_meshContent = nullptr;
    m_meshArea = nullptr;
    m_note = nullptr;
    m_coarse = nullptr;
}

// Needs header() and footer() to have run for the current panel, since it writes to the labels and
// the note field they make. A run without a note empties the field.
void QuickLookOverlay::fillTexts(const Run &run)
{
    m_title->setText(QuickLookText::title(run));
    m_subtitle->setText(QuickLookText::subtitle(run));
    m_values->setText(QuickLookText::values(m_history.changes(run)));
    m_note->setText(run.note.value_or(QString()));
}

// Builds the panel from top to bottom: header, line, mesh area of fixed height, line, footer. The
// mesh area stays empty here; follow() calls followMesh() next to fill it.
void QuickLookOverlay::makePanel(const Run &run)
{
    m_panel = new StagePanel(Theme::Colors::surface, Theme::Colors::border, {}, 0, this);
    m_panel->setObjectName(QStringLiteral("quickLookPanel"));
    m_panel->setRadius(12);
    m_panel->setFixedWidth(panelWidth);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(run));
    column->addWidget(rule(m_panel));
    m_meshArea = new StagePanel(Theme::Colors::bg, Theme::Colors::bg, {}, 0, m_panel);
    static_cast<StagePanel *>(m_meshArea.data())->setRadius(0);
    m_meshArea->setFixedHeight(meshHeight);
    auto *meshLayout = new QVBoxLayout(m_meshArea);
    meshLayout->setContentsMargins(1, 0, 1, 0);
    column->addWidget(m_meshArea);
    column->addWidget(rule(m_panel));
    column->addWidget(footer(run));
    fillTexts(run);
    // The size must be settled before centre(), which computes the position from the panel's width
    // and height.
    m_panel->adjustSize();
    centre();
    m_panel->show();
}

// On an overlay 1000 wide, the 720 wide panel starts at (1000 - 720) / 2 = 140. On one 700 wide it
// starts at -10 and is cut equally on both sides. Without a panel it does nothing, so a resize
// while closed is harmless.
void QuickLookOverlay::centre()
{
    if (m_panel)
        m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
}

QWidget *QuickLookOverlay::header(const Run &run)
{
    auto *header = new QWidget(m_panel);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = new ThemedLabel(Theme::Colors::text, Theme::Headings::h4(), header);
    texts->addWidget(m_title);
    m_subtitle = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), header);
    texts->addWidget(m_subtitle);
    m_values = new ThemedLabel(Theme::Colors::textSubtle, Theme::Fonts::mono(), header);
    m_values->setWordWrap(true);
    // Wrapped values take at most two lines of the mono font, so a build with many changed values
    // can't push the panel taller.
    m_values->setMaximumHeight(2 * QFontMetrics(Theme::Fonts::mono()).lineSpacing());
    texts->addWidget(m_values);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    // The badge is decided once per panel. For other builds m_coarse stays null, as dropPanel()
    // left it.
    if (run.preview || run.imported) {
        auto *badge = new QWidget(header);
        badge->setObjectName(QStringLiteral("coarse"));
        badge->setToolTip(
            QStringLiteral("Built for speed, not for export. Press Build for the final piece."));
        auto *badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(0, 0, 0, 0);
        badgeRow->setSpacing(4);
        badgeRow->addWidget(new SymbolLabel(
            QStringLiteral("bolt.fill"), Theme::Colors::warningText, Theme::Fonts::xs(), badge));
        auto *word = new ThemedLabel(Theme::Colors::warningText, Theme::Fonts::xs(), badge);
        word->setText(QStringLiteral("Coarse"));
        badgeRow->addWidget(word);
        row->addWidget(badge, 0, Qt::AlignTop);
        m_coarse = badge;
    }
    QToolButton *close = plainButton(header);
    close->setObjectName(QStringLiteral("close"));
    const int side = QFontMetrics(Theme::Fonts::sm()).height();
    close->setIcon(SymbolPixmap::tinted(
        QStringLiteral("xmark"), side, Theme::Colors::textMuted, devicePixelRatioF()));
    close->setIconSize(QSize(side, side));
    close->setToolTip(QStringLiteral("Close (Esc)"));
    close->setAccessibleName(QStringLiteral("Close"));
    // Only the model is told; the panel is dropped through follow(), which uses deleteLater()
    // because this button is still inside its click.
    connect(close, &QToolButton::clicked, this, [this] { m_quickLook.close(); });
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget *QuickLookOverlay::footer(const Run &run)
{
    auto *footer = new QWidget(m_panel);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto *hint = new ThemedLabel(Theme::Colors::textSubtle, Theme::Fonts::xs(), footer);
    hint->setText(QStringLiteral("Space or Esc closes"));
    row->addWidget(hint);
    row->addStretch(1);
    m_note = new NoteField(m_history, run, footer);
    row->addWidget(m_note);
    QToolButton *reveal = plainButton(footer);
    reveal->setObjectName(QStringLiteral("reveal"));
    reveal->setText(QStringLiteral("Show in File Manager"));
    reveal->setToolTip(QStringLiteral("Reveal this build's file"));
    // Looked up when the panel is made and captured by value, because the run is only a reference
    // to the caller's object and may be gone by the time of a click.
    const QString path = m_history.revealPath(run);
    connect(reveal, &QToolButton::clicked, this, [this, path] { Q_EMIT revealRequested(path); });
    row->addWidget(reveal);
    return footer;
}

// Chooses the content of the mesh area: the view when there is a mesh, else a spinner while it
// loads, else the message. It also runs straight from the builds model's signals, so it must cope
// with having no panel.
void QuickLookOverlay::followMesh()
{
    if (!m_meshArea)
        return;
    const BuildsModel &builds = m_builds;
    QLayout *layout = m_meshArea->layout();
    // Puts the content in place of the old one, which is hidden at once and deleted later. Content
    // that is already shown is left alone, so the view isn't laid out again on each refresh.
    const auto replace = [this, layout](QWidget *content) {
        if (m_meshContent == content)
            return;
        if (m_meshContent) {
            m_meshContent->hide();
            m_meshContent->deleteLater();
        }
        m_meshContent = content;
        layout->addWidget(content);
        layout->setAlignment(content, Qt::AlignCenter);
        content->show();
    };
    if (m_quickLook.mesh()) {
        // A view that exists is used again and only receives a new state.
        if (!m_view) {
            m_view = new PreviewView(m_meshArea);
            m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        }
        replace(m_view);
        // replace() centres its content, which suits the spinner and the message. Clearing the
        // alignment lets the view fill the whole area.
        layout->setAlignment(m_view, {});
        // The state is built afresh each time from the quick look's mesh and colours, while bed,
        // framing and placement come from the models the stage uses too. No tool or picks are set
        // here.
        PreviewState state;
        state.accent = Theme::accent();
        state.mesh = m_quickLook.mesh();
        state.key = m_shown ? std::optional(m_shown->id) : std::nullopt;
        state.revision = builds.meshRevision();
        state.colours = m_quickLook.colours();
        state.colourRevision = builds.coloursRevision();
        state.framing = m_script.script();
        if (const std::optional<Printer> printer = m_services.printers().printer())
            state.bed = printer->bed;
        state.framingRevision = m_tools.framingRevision();
        state.placement = m_tools.placement();
        m_view->setState(state);
    } else if (m_quickLook.loading()) {
        replace(new Spinner(48, m_meshArea));
    } else {
        auto *missing = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::base(), m_meshArea);
        missing->setText(QStringLiteral("This build's mesh is missing."));
        replace(missing);
    }
}

void QuickLookOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor backdrop = Theme::Colors::bg;
    // Three quarters opaque, so the window behind stays faintly visible.
    backdrop.setAlphaF(0.75f);
    painter.fillRect(rect(), backdrop);
}

void QuickLookOverlay::mousePressEvent(QMouseEvent *event)
{
    // Presses on the panel's empty parts come here too; only the backdrop closes.
    if (m_panel && m_panel->geometry().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    m_quickLook.close();
}

// Only Esc is handled here. Other keys, Space included, go to the base class, which ignores them
// and so lets them travel on to the parent.
void QuickLookOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_quickLook.close();
        return;
    }
    QWidget::keyPressEvent(event);
}
