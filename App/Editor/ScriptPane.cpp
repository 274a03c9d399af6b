/*
 * Builds a pane's widgets once and afterwards only pulls state from the script, builds and library
 * models into them. Text flows the other way in one place: the view's edits go to the script
 * model, and the change signals that come back must not overwrite the view. A model signal runs
 * either the full refresh() or a narrower refresh method, chosen by how often it fires. Each of
 * these can be repeated without harm, because styles, palettes and the view's setters act only on
 * a difference. Conflicts and launches of another editor run beside this, through a sheet and a
 * coroutine.
 */
#include "App/Editor/ScriptPane.h"

#include "App/Editor/ConflictSheet.h"
#include "App/Editor/ExternalEditor.h"
#include "App/Editor/FindBar.h"
#include "App/Editor/FindingsPopup.h"
#include "App/Editor/ScriptTextView.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/ScriptModel.h"
#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Launch/LaunchError.h"
#include "WexaCore/Library/ExportNamer.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Support/NumberText.h"
#include "WexaCore/Support/OffThread.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indexes into m_content, so the values must keep the order in which the constructor adds the
// pages: spinner 0, empty 1, editor 2.
enum Page { spinnerPage, emptyPage, editorPage };

// Style sheets are costly to apply, and the pane refreshes on every keystroke.
void restyle(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

// QColor::name() writes #rrggbb without alpha, so pure red becomes "color: #ff0000;" and a
// translucent colour would come out opaque.
QString colourStyle(const QColor &colour)
{
    return QStringLiteral("color: %1;").arg(colour.name());
}

QToolButton *iconButton(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol));
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    return button;
}

} // namespace

// The three models are held by reference and must outlive the pane. The widgets come first, then
// the connections, then the first refresh, since refreshing touches nearly every widget made here.
ScriptPane::ScriptPane(
    ScriptModel &model, const BuildsModel &builds, const LibraryModel &library, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_builds(builds)
    , m_library(library)
{
    // Without this the Window colour that refresh() puts in the palette would not be painted.
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QWidget(this);
    // The header never pushes the panes beside its column out of the window; in a narrow column
    // the script's name gives way instead (fitTitle()).
    m_header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(8);
    m_title = new QLabel(m_header);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::Fonts::mono());
    m_scripts = new QToolButton(m_header);
    m_scripts->setObjectName(QStringLiteral("scripts"));
    m_scripts->setAutoRaise(true);
    m_scripts->setPopupMode(QToolButton::InstantPopup);
    m_scripts->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Right-to-left layout puts the chevron after the name instead of before it.
    m_scripts->setLayoutDirection(Qt::RightToLeft);
    m_scripts->setFont(Theme::Fonts::mono());
    m_scripts->setToolTip(QStringLiteral("Other models in this project"));
    // One menu serves for the pane's lifetime; buildScriptMenu() empties and refills it.
    m_scripts->setMenu(new QMenu(m_scripts));
    // Being a tool button lets fitTitle() drop the words and keep the lock just by switching the
    // button style.
    m_badge = new QToolButton(m_header);
    m_badge->setObjectName(QStringLiteral("readOnly"));
    m_badge->setText(QStringLiteral("read only"));
    m_badge->setIconSize(QSize(12, 12));
    m_badge->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_badge->setAutoRaise(true);
    m_badge->setFocusPolicy(Qt::NoFocus);
    m_badge->setFont(Theme::Fonts::xs());
    m_badge->setToolTip(QStringLiteral("This script cannot be typed into. Change the values to "
                                       "change the model, or click Read only on the stage to "
                                       "edit the text."));
    m_dirty = FindingsPopup::dot(Theme::Colors::warning, m_header);
    m_dirty->setObjectName(QStringLiteral("unsaved"));
    m_dirty->setToolTip(QStringLiteral("Unsaved changes"));
    // The help is left empty because refreshChecks() sets it from the findings.
    m_checks = iconButton(QStringLiteral("checkmark.seal.fill"), {}, m_header);
    m_checks->setObjectName(QStringLiteral("checks"));
    m_foldMenu = iconButton(QStringLiteral("chevron.up.chevron.down"),
        QStringLiteral("Fold or unfold every block"), m_header);
    m_foldMenu->setObjectName(QStringLiteral("foldMenu"));
    m_foldMenu->setPopupMode(QToolButton::InstantPopup);
    auto *foldMenu = new QMenu(m_foldMenu);
    // The lambdas reach m_folds only when chosen, so the menu can be built before the view exists
    // and connectFolds() has installed its functions.
    foldMenu->addAction(QStringLiteral("Fold All"), this, [this] { m_folds.foldAll(); });
    foldMenu->addAction(QStringLiteral("Unfold All"), this, [this] { m_folds.unfoldAll(); });
    m_foldMenu->setMenu(foldMenu);
    m_save = iconButton(QStringLiteral("square.and.arrow.down"),
        QStringLiteral("Save the script (Ctrl+S)"), m_header);
    m_save->setObjectName(QStringLiteral("save"));
    m_openElsewhere = iconButton(
        QStringLiteral("arrow.up.forward.square"), QStringLiteral("Open in your editor"), m_header);
    m_openElsewhere->setObjectName(QStringLiteral("openInEditor"));
    header->addWidget(m_title);
    header->addWidget(m_scripts);
    header->addWidget(m_badge);
    header->addWidget(m_dirty);
    header->addStretch(1);
    header->addWidget(m_checks);
    header->addWidget(m_foldMenu);
    header->addWidget(m_save);
    header->addWidget(m_openElsewhere);
    layout->addWidget(m_header);

    m_hairline = new QFrame(this);
    m_hairline->setFixedHeight(1);
    m_hairline->setAutoFillBackground(true);
    layout->addWidget(m_hairline);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setFont(Theme::Fonts::sm());
    layout->addWidget(m_notice);

    m_content = new QStackedWidget(this);
    auto *spinner = new QWidget(m_content);
    auto *spinnerLayout = new QVBoxLayout(spinner);
    auto *busy = new QProgressBar(spinner);
    // An empty range makes the bar a moving busy indicator, as the time left is unknown.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(64, 6);
    spinnerLayout->addWidget(busy, 0, Qt::AlignCenter);
    m_content->addWidget(spinner);

    auto *empty = new QWidget(m_content);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(16, 16, 16, 16);
    emptyLayout->setSpacing(8);
    emptyLayout->addStretch(1);
    auto *emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(Symbols::icon(QStringLiteral("doc.text")).pixmap(28, 28));
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    m_emptyText = new QLabel(empty);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setFont(Theme::Fonts::sm());
    emptyLayout->addWidget(m_emptyText);
    emptyLayout->addStretch(1);
    m_content->addWidget(empty);

    auto *editor = new QWidget(m_content);
    auto *editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    m_view = new ScriptTextView(editor);
    // The find bar takes the view by reference, so the view is made first although the bar stands
    // above it in the layout.
    m_find = new FindBar(*m_view, editor);
    editorLayout->addWidget(m_find);
    editorLayout->addWidget(m_view, 1);
    m_content->addWidget(editor);
    layout->addWidget(m_content, 1);

    m_view->connectFolds(m_folds);
    connect(m_view, &ScriptTextView::edited, this,
        [this, &model](int position, int removed, const QString &inserted) {
            // One change of the document can arrive as several edited() signals. After the first,
            // the model holds only part of what the view shows, and a refresh that set the view's
            // text then would undo the rest. The flag makes refreshContent() leave the text alone
            // until replaceSource() returns.
            const QScopedValueRollback sending(m_sendingEdit, true);
            model.replaceSource(position, removed, inserted);
        });
    connect(m_save, &QToolButton::clicked, &model, &ScriptModel::saveSource);
    connect(m_openElsewhere, &QToolButton::clicked, this, &ScriptPane::openInEditor);
    connect(m_checks, &QToolButton::clicked, this, &ScriptPane::showFindings);

    // These change what the whole pane shows, including the header's menu and the notice, so they
    // take the full refresh.
    for (const auto signal : {&ScriptModel::scriptChanged, &ScriptModel::sourceErrorChanged,
             &ScriptModel::editingAllowedChanged})
        connect(&model, signal, this, &ScriptPane::refresh);
    // Every keystroke changes the session and, once checked, the findings: those refresh only
    // what they show.
    connect(&model, &ScriptModel::sessionChanged, this, &ScriptPane::refreshSession);
    connect(&model, &ScriptModel::findingsChanged, this, &ScriptPane::refreshFindings);
    connect(&model, &ScriptModel::sourceConflictChanged, this, &ScriptPane::refreshConflict);
    connect(&builds, &BuildsModel::statusChanged, this, &ScriptPane::refresh);
    connect(&builds, &BuildsModel::logChanged, this, &ScriptPane::refresh);
    connect(&library, &LibraryModel::entriesChanged, this, &ScriptPane::refresh);
    // The models may already hold a script or a conflict that no later signal will announce.
    // refresh() does not cover the conflict, hence the second call.
    refresh();
    refreshConflict();
}

ScriptPane::~ScriptPane() = default;

// Nothing here resets m_popup: the QPointer turns null when the popup is destroyed, so one that
// was merely hidden would still count as open.
QFrame *ScriptPane::findingsPopup() const
{
    return m_popup;
}

ConflictSheet *ScriptPane::conflictSheet() const
{
    return m_sheet;
}

// Loading takes precedence over every other page, so the spinner stays until this is called again
// with false.
void ScriptPane::showLoading(bool loading)
{
    m_loading = loading;
    refresh();
}

void ScriptPane::refresh()
{
    // setPalette() sends a PaletteChange, which changeEvent() answers with another refresh(). That
    // nested call finds the colour in place and sets nothing; without the comparison the two would
    // call each other without end.
    if (palette().color(QPalette::Window) != QColor(Theme::Colors::bg)) {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Theme::Colors::bg);
        setPalette(colours);
    }
    if (m_hairline->palette().color(QPalette::Window) != QColor(Theme::Colors::borderSubtle)) {
        QPalette line = m_hairline->palette();
        line.setColor(QPalette::Window, Theme::Colors::borderSubtle);
        m_hairline->setPalette(line);
    }
    refreshHeader();
    refreshNotice();
    refreshContent();
}

// Without a script the header and its line are hidden and their contents left stale, which is why
// the other methods test for a script before touching them.
void ScriptPane::refreshHeader()
{
    const ScriptModel &model = m_model;
    const std::optional<QString> &script = model.script();
    m_header->setVisible(script.has_value());
    m_hairline->setVisible(script.has_value());
    if (!script)
        return;
    // The name appears in one of two widgets: with one project script it is the plain label, with
    // two or more the menu button.
    const bool menu = m_library.projectScripts().size() >= 2;
    m_title->setVisible(!menu);
    m_scripts->setVisible(menu);
    m_title->setToolTip(QFileInfo(*script).fileName());
    restyle(m_title, colourStyle(Theme::Colors::textMuted));
    m_scripts->setIcon(Symbols::icon(QStringLiteral("chevron.down")));
    m_scripts->setIconSize(QSize(10, 10));
    restyle(m_scripts,
        QStringLiteral("QToolButton { %1 } QToolButton::menu-indicator "
                       "{ image: none; width: 0; }")
            .arg(colourStyle(Theme::Colors::textMuted)));
    if (menu)
        buildScriptMenu();

    m_badge->setVisible(!model.editingAllowed());
    // The lock in the badge's own colour, drawn again when the appearance changes it.
    const QColor lockTint = Theme::Colors::warningText;
    // The property remembers the colour last drawn. Before the first pass it reads as an invalid
    // colour, which differs from any valid tint, so the lock is drawn then too.
    if (m_badge->property("tint").value<QColor>() != lockTint) {
        m_badge->setProperty("tint", lockTint);
        m_badge->setIcon(QIcon(SymbolPixmap::tinted(QStringLiteral("lock.fill"),
            m_badge->iconSize().width(), lockTint, devicePixelRatioF())));
    }
    restyle(m_badge, QStringLiteral("QToolButton { %1 border: none; }").arg(colourStyle(lockTint)));
    m_dirty->setVisible(model.sourceDirty());
    restyle(m_dirty,
        QStringLiteral("background: %1; border-radius: 3px;")
            .arg(QColor(Theme::Colors::warning).name()));
    m_save->setEnabled(model.sourceDirty());
    // Has to follow the visibility changes above, because fitTitle() counts the width of each
    // header item that is not hidden.
    fitTitle();
    refreshChecks();
}

void ScriptPane::refreshChecks()
{
    const QList<ScadFinding> &findings = m_model.findings();
    m_checks->setIcon(
        Symbols::icon(findings.isEmpty() ? QStringLiteral("checkmark.seal.fill")
                                         : QStringLiteral("exclamationmark.seal.fill")));
    m_checks->setToolTip(findings.isEmpty()
            ? QStringLiteral("No problems found")
            : NumberText::format(double(findings.size())) + QStringLiteral(" to check"));
    // With no findings the tint is the success colour; otherwise anyError() picks danger over
    // warning for the whole list, however many findings there are.
    const QColor tint = findings.isEmpty() ? QColor(Theme::Colors::success)
        : anyError(findings)               ? QColor(Theme::Colors::danger)
                                           : QColor(Theme::Colors::warning);
    m_checks->setProperty("tint", tint);
    restyle(
        m_checks, QStringLiteral("QToolButton { border-bottom: 2px solid %1; }").arg(tint.name()));
}

// Runs on each keystroke, so it skips the menu, badge and notice. On the first edit of a saved
// script the mark is hidden and dirty is true; the two match, so the mark is shown and the name
// refitted. On the next edit they differ and the name is left alone.
void ScriptPane::refreshSession()
{
    const ScriptModel &model = m_model;
    if (model.script()) {
        const bool dirty = model.sourceDirty();
        m_save->setEnabled(dirty);
        // The unsaved mark takes room from the name only when it comes or goes.
        if (m_dirty->isHidden() == dirty) {
            m_dirty->setVisible(dirty);
            fitTitle();
        }
    }
    refreshContent();
}

void ScriptPane::refreshFindings()
{
    if (m_model.script())
        refreshChecks();
    refreshContent();
}

void ScriptPane::fitTitle()
{
    const std::optional<QString> &script = m_model.script();
    if (!script)
        return;
    const QString name = QFileInfo(*script).fileName();
    // isHidden() tells whether the widget itself was hidden. isVisible() would also be false while
    // the pane is off screen, and the wrong widget would be measured.
    QWidget *title = m_scripts->isHidden() ? static_cast<QWidget *>(m_title) : m_scripts;
    const QFontMetrics metrics(title->font());
    // The name takes what the row leaves: it is elided first, then the badge drops its words,
    // so the buttons on the right stay whole in the narrowest column.
    const auto room = [&] {
        const auto *row = static_cast<QHBoxLayout *>(m_header->layout());
        const QMargins margins = row->contentsMargins();
        int taken = margins.left() + margins.right();
        for (int index = 0; index < row->count(); ++index) {
            // The stretch is a layout item without a widget, so this is null for it.
            QWidget *widget = row->itemAt(index)->widget();
            if (widget && widget != title && !widget->isHidden())
                taken += widget->sizeHint().width() + row->spacing();
        }
        // The menu button's own parts besides its text: the chevron and its padding.
        if (title == m_scripts)
            taken += m_scripts->sizeHint().width() - metrics.horizontalAdvance(m_scripts->text());
        // With margins of 24, spacing 8 and two other items 24 and 30 wide, taken is 24 + 32 + 38
        // = 94. A pane 300 wide leaves 206, one 500 wide is held to 280, and one 80 wide gives 0
        // rather than -14. For the menu button, its current text is subtracted from its own size
        // hint, so the name shown before does not affect the result.
        return std::clamp(width() - taken, 0, maximumTitleWidth);
    };
    // The words go back before measuring, so a pane that has widened regains them.
    m_badge->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    int left = room();
    // The badge gives up its words once not even the name's first three characters fit; room()
    // then measures again with the narrower badge.
    if (left < metrics.horizontalAdvance(name.left(3)) && !m_badge->isHidden()) {
        m_badge->setToolButtonStyle(Qt::ToolButtonIconOnly);
        left = room();
    }
    // Eliding in the middle keeps the start of the name and its extension. Both widgets get the
    // text, so it is right whichever one is shown.
    const QString elided = metrics.elidedText(name, Qt::ElideMiddle, left);
    m_title->setText(elided);
    m_scripts->setText(elided);
}

void ScriptPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // refreshContent() passes nothing to the view while the pane is hidden. isVisible() is already
    // true here, so this call delivers what was held back.
    refreshContent();
}

void ScriptPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitTitle();
}

void ScriptPane::buildScriptMenu()
{
    QMenu *menu = m_scripts->menu();
    // Clearing deletes the menu's old actions, and their connections go with them.
    menu->clear();
    const std::optional<QString> &script = m_model.script();
    const QString openIdentity = script ? Library::identity(*script) : QString();
    for (const ScriptEntry &entry : m_library.projectScripts()) {
        // Entries are matched by identity, not by comparing path strings. With no script open,
        // openIdentity is empty and the test on script keeps it from matching anything.
        const bool open = script && entry.identity() == openIdentity;
        QAction *action = menu->addAction(ExportNamer::displayName(entry.path));
        action->setData(entry.path);
        action->setEnabled(entry.exists);
        action->setCheckable(true);
        action->setChecked(open);
        if (!open) {
            // The action outlives this loop, so its lambda holds its own copy of the path and not
            // a reference into the library's list.
            const QString path = entry.path;
            connect(
                action, &QAction::triggered, this, [this, path] { Q_EMIT openRequested(path); });
        }
    }
}

void ScriptPane::refreshNotice()
{
    const std::optional<QString> &error = m_model.sourceError();
    // An error from the model hides a launch failure, which shows again if the model's error
    // clears before the next attempt.
    const QString text = error ? *error : m_launchError;
    m_notice->setVisible(!text.isEmpty());
    m_notice->setText(text);
    restyle(m_notice,
        QStringLiteral("QLabel { margin: 8px; padding: 6px 8px; color: %1; "
                       "background: %2; border-radius: 6px; }")
            .arg(QColor(Theme::Colors::dangerText).name(),
                QColor(Theme::Colors::dangerSubtle).name()));
}

void ScriptPane::refreshContent()
{
    const ScriptModel &model = m_model;
    if (m_loading) {
        m_content->setCurrentIndex(spinnerPage);
        return;
    }
    if (!model.script()) {
        // A failed status explains why there is no script; otherwise the page shows the standing
        // hint.
        const StudioStatus &status = m_builds.status();
        m_emptyText->setText(status.is(StudioStatus::Case::failed)
                ? status.message
                : QStringLiteral("Open a model to see its source"));
        restyle(m_emptyText, colourStyle(Theme::Colors::textMuted));
        m_content->setCurrentIndex(emptyPage);
        return;
    }
    // The view lays out what it is given, and a script's long line can take the main thread
    // seconds: a hidden pane hands its view the text once it is shown.
    if (isVisible()) {
        // The text of the view's own edit is already shown; comparing would read all of it.
        if (!m_sendingEdit)
            m_view->setText(model.source());
        // The text goes in first because the failed line and the findings are line numbers, looked
        // up in whatever text the view holds at that moment.
        m_view->setLine(model.failedLine());
        m_view->setFindings(model.findings());
        m_view->setEditable(model.editingAllowed());
    }
    m_content->setCurrentIndex(editorPage);
}

void ScriptPane::refreshConflict()
{
    const std::optional<SourceConflict> &conflict = m_model.sourceConflict();
    // Drops a sheet whose conflict is gone or has been replaced by one with another id. If
    // conflict 1 gives way to conflict 2, this block removes the old sheet and the next opens a
    // new one; with the same id both are skipped and the sheet stays.
    if (m_sheet && (!conflict || m_sheet->conflict().id() != conflict->id())) {
        m_sheet->hide();
        // Deletion waits for the event loop, as this call may come from one of the sheet's own
        // handlers. The pointer is therefore cleared by hand, or the test below would still see
        // the old sheet and open none for a new conflict.
        m_sheet->deleteLater();
        m_sheet = nullptr;
    }
    if (conflict && !m_sheet) {
        m_sheet = new ConflictSheet(*conflict, m_model, window());
        m_sheet->open();
    }
}

// Works as a toggle: a second call closes the open list.
void ScriptPane::showFindings()
{
    if (m_popup) {
        m_popup->close();
        return;
    }
    auto *popup = new FindingsPopup(m_model.findings(), this);
    connect(popup, &FindingsPopup::lineChosen, this, [this](int line) {
        // The pane may have gone to the spinner or the empty page while the list was open, and
        // then the line has no shown text to lead to.
        if (m_content->currentIndex() == editorPage)
            m_folds.reveal(line);
    });
    connect(popup, &FindingsPopup::fixRequested, this, &ScriptPane::fixRequested);
    m_popup = popup;
    popup->move(m_checks->mapToGlobal(QPoint(0, m_checks->height())));
    popup->show();
}

void ScriptPane::openInEditor()
{
    ScriptModel &model = m_model;
    // Copied, where other methods bind a reference, because saving below calls into the model that
    // owns it.
    const std::optional<QString> script = model.script();
    if (!script)
        return;
    // Each path from here ends in refreshNotice(), which takes the old message off the screen.
    m_launchError.clear();
    // The other editor reads the file, so it must hold what the pane shows; a save that did not
    // go through (a failure, or a conflict now asked about) leaves it where it was.
    if (model.sourceDirty())
        model.saveSource();
    if (model.sourceDirty() || model.sourceConflict() || model.sourceError()) {
        refreshNotice();
        return;
    }
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without being awaited.
    launchInEditor(*script);
}

// The path is taken by value so that the coroutine keeps its own copy; a reference to the caller's
// local would dangle after the first suspension.
QCoro::Task<> ScriptPane::launchInEditor(QString script)
{
    // The pane can be destroyed while the choice is made on another thread. No member may be used
    // after the co_await until this pointer has been tested.
    QPointer<ScriptPane> self(this);
    auto choosing = OffThread::run([script] { return ExternalEditor::choose(script); });
    const std::optional<DesktopEntry> entry = co_await std::move(choosing);
    if (!self)
        co_return;
    try {
        ExternalEditor::open(entry, script);
    } catch (const LaunchError &error) {
        // A failed launch ends here as text for the notice and does not leave the coroutine as an
        // exception.
        m_launchError = error.message();
    }
    refreshNotice();
}

void ScriptPane::changeEvent(QEvent *event)
{
    // The style sheets hold colours as fixed text and do not follow the palette, so a new
    // appearance needs the full refresh below to write them again.
    QWidget::changeEvent(event);
    // Refreshing sets the palette only when the theme's colours differ from it.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        refresh();
}
