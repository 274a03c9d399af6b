#include "App/Editor/ScriptTextView.h"

#include "App/Editor/CollapsedLines.h"
#include "App/Editor/LineRuler.h"
#include "App/Editor/ScadHighlighter.h"
#include "App/Editor/SourceFoldController.h"
#include "App/Editor/SourceFont.h"
#include "App/Editor/SourceLayout.h"
#include "App/Editor/TextFolds.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Scripts/ScadFormat.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Whether the document holds the text exactly as given: it turns carriage returns, paragraph
// separators and the two frame marks into block breaks, which read back as "\n".
bool storedAsGiven(const QString &text)
{
    return !text.contains(u'\r') && !text.contains(QChar::ParagraphSeparator)
        && !text.contains(QChar(0xFDD0)) && !text.contains(QChar(0xFDD1));
}

} // namespace

ScriptTextView::ScriptTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // The view's own document, with a layout that repaints only the lines an edit reaches.
    auto *source = new QTextDocument(this);
    source->setDocumentLayout(new SourceLayout(source));
    setDocument(source);
    m_collapsed = std::make_unique<CollapsedLines>(*source);
    m_highlighter = new ScadHighlighter(
        *document(), [this] { return blocksInView(); }, this);
    m_ruler = new LineRuler(*this);
    m_folds = new TextFolds(*this, [this] { return m_refreshTick.isActive(); });
    connect(m_folds, &TextFolds::rulerChanged, m_ruler, [this] { m_ruler->update(); });
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFrameShape(QFrame::NoFrame);
    setFont(SourceFont::regular());
    document()->setDefaultFont(SourceFont::regular());
    document()->setDocumentMargin(8);
    setTabStopDistance(SourceFont::tabWidth(SourceFont::regular()));
    setTextInteractionFlags(Qt::TextEditorInteraction);

    m_refreshTick.setSingleShot(true);
    m_refreshTick.setInterval(refreshDelayMs);
    connect(&m_refreshTick, &QTimer::timeout, this, &ScriptTextView::refreshAfterEdit);
    connect(document(), &QTextDocument::contentsChange, this, &ScriptTextView::followChange);
    connect(this, &QPlainTextEdit::textChanged, this, &ScriptTextView::textEdited);
    connect(this, &QPlainTextEdit::cursorPositionChanged, m_folds, &TextFolds::unfoldAtCaret);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] {
        if (!m_settingText)
            layoutRuler();
    });
    // The ruler's rows stand level with the viewport's, so it repaints the rows the viewport
    // does: a keystroke repaints its own line's number, not the whole ruler.
    // A sideways scroll asks for the whole viewport and leaves the ruler as it was.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        const int across = horizontalScrollBar()->value();
        const bool sideways = across != m_rulerAcross;
        m_rulerAcross = across;
        if (dy != 0)
            m_ruler->scroll(0, dy);
        else if (!sideways || rect != viewport()->rect())
            m_ruler->update(0, rect.y(), m_ruler->width(), rect.height());
    });

    auto *format = new QAction(QStringLiteral("Format Script"), this);
    format->setObjectName(QStringLiteral("formatScript"));
    format->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    format->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(format, &QAction::triggered, this, &ScriptTextView::formatScript);
    addAction(format);

    layoutRuler();
    applyTheme();
}

ScriptTextView::~ScriptTextView() = default;

const QString &ScriptTextView::text() const
{
    settleText();
    return m_text;
}

QString ScriptTextView::textSlice(qsizetype from, qsizetype length) const
{
    return m_unapplied ? m_unapplied->slice(m_text, from, length) : m_text.sliced(from, length);
}

void ScriptTextView::settleText() const
{
    if (!m_unapplied)
        return;
    m_unapplied->makeIn(m_text);
    m_unapplied.reset();
}

void ScriptTextView::setText(const QString &text)
{
    if (text == (m_given ? *m_given : this->text()))
        return;
    m_refreshTick.stop();
    m_changes.clear();
    m_unapplied.reset();
    // The lines in view are laid out once, with their colours: the plain editor would lay them
    // out as the text arrives, the ruler's new width and the colours would each do it again, and
    // a long line takes the main thread most of a second every time.
    auto *layout = static_cast<SourceLayout *>(document()->documentLayout());
    {
        const QScopedValueRollback setting(m_settingText, true);
        const QSignalBlocker quiet(layout);
        const CollapsedLines::Shown shown = CollapsedLines::shownForm(text);
        setPlainText(shown.text);
        m_collapsed->adopt(shown);
        // The document turns some characters into line breaks (a "\r\n" into one), so what
        // edits are applied to is read back from it when the text holds any of them.
        if (storedAsGiven(text)) {
            m_text = text;
            m_given.reset();
        } else {
            // Not toPlainText(), which turns non-breaking spaces into plain ones.
            m_text = m_collapsed->text(0, document()->characterCount() - 1);
            m_given = text;
        }
        m_highlighter->colourInView();
    }
    // The ruler's width for the new line count first, so that the view's width is settled
    // before the lines in view are laid out.
    layoutRuler();
    layout->announceSize();
    viewport()->update();
    m_ruler->update();
    m_folds->textReplaced(m_text);
    paintMarks();
    if (m_line)
        reveal(*m_line);
}

void ScriptTextView::textEdited()
{
    if (m_settingText || m_changes.isEmpty())
        return;
    // The folds are found again once typing pauses, with the marks: a scan of the whole text on
    // every key would keep the pool busy for as long as the burst lasts.
    m_folds->textEdited();
    const QList<Change> changes = std::exchange(m_changes, {});
    if (m_given) {
        // The window model holds the text as it was set, whose positions the document's line
        // breaks no longer match: it is sent the whole text in the document's form, once.
        const int removed = int(m_given->size());
        m_given.reset();
        Q_EMIT edited(0, removed, text());
    } else {
        for (const Change &change : changes)
            Q_EMIT edited(change.position, change.removed, change.inserted);
    }
    m_folds->unfoldAtCaret();
    m_refreshTick.start();
}

void ScriptTextView::refreshAfterEdit()
{
    paintMarks();
    m_folds->rescan();
}

void ScriptTextView::followChange(int position, int removed, int added)
{
    if (m_settingText)
        return;
    // Only the changed range is read from the document, so a keystroke in a long script does not
    // copy out its whole text.
    const qsizetype size = m_unapplied ? m_unapplied->sizeIn(m_text) : m_text.size();
    std::optional<TextSplice> change = m_collapsed->follow(
        position, removed, added,
        [this](qsizetype from, qsizetype length) { return textSlice(from, length); }, size);
    if (!change)
        return;
    // An edit inside or at the ends of what the waiting edit inserted joins it; any other first
    // lets the waiting one change the text.
    if (!m_unapplied || !m_unapplied->join(change->position, change->removed, change->inserted)) {
        settleText();
        m_unapplied = *change;
    }
    m_changes.append({int(change->position), int(change->removed), std::move(change->inserted)});
}

void ScriptTextView::openMarker(int position, bool fromEnd)
{
    QTextCursor caret(document());
    caret.setPosition(m_collapsed->open(position, fromEnd));
    setTextCursor(caret);
    ensureCursorVisible();
}

void ScriptTextView::keyPressEvent(QKeyEvent *event)
{
    // Backspace or Delete beside a marker would take its whole run away unseen.
    const int key = event->key();
    const QTextCursor caret = textCursor();
    const int at = key == Qt::Key_Backspace ? caret.position() - 1 : caret.position();
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && !isReadOnly()
        && !caret.hasSelection() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && m_collapsed->isMarker(at)) {
        openMarker(at, key == Qt::Key_Backspace);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ScriptTextView::mousePressEvent(QMouseEvent *event)
{
    const std::optional<int> marker
        = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier
        ? m_collapsed->markerAt(*this, event->position())
        : std::nullopt;
    if (!marker) {
        QPlainTextEdit::mousePressEvent(event);
        return;
    }
    openMarker(*marker, CollapsedLines::standsBefore(*document(), *marker));
    event->accept();
}

QMimeData *ScriptTextView::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    if (!m_collapsed->anyIn(selection.selectionStart(), selection.selectionEnd()))
        return QPlainTextEdit::createMimeDataFromSelection();
    auto *copied = new QMimeData;
    copied->setText(m_collapsed->text(selection.selectionStart(), selection.selectionEnd()));
    return copied;
}

void ScriptTextView::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    m_collapsed->insert(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

void ScriptTextView::setLine(std::optional<int> line)
{
    if (line == m_line)
        return;
    m_line = line;
    m_ruler->update();
    paintMarks();
    if (m_line)
        reveal(*m_line);
}

void ScriptTextView::setFindings(const QList<ScadFinding> &findings)
{
    if (findings == m_findings)
        return;
    m_findings = findings;
    m_issues.clear();
    for (const ScadFinding &finding : findings) {
        if (!finding.line)
            continue;
        const auto known = m_issues.constFind(*finding.line);
        if (known == m_issues.cend() || finding.severity == ScadFinding::Severity::error)
            m_issues.insert(*finding.line, finding.severity);
    }
    m_ruler->update();
    paintMarks();
}

void ScriptTextView::setEditable(bool editable)
{
    if (editable == !isReadOnly())
        return;
    setReadOnly(!editable);
    // Read-only text stays selectable by mouse and keys, for copying and searching.
    setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                     : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (!editable && hasFocus())
        clearFocus();
}

void ScriptTextView::connectFolds(SourceFoldController &folds)
{
    const QPointer<ScriptTextView> view(this);
    folds.install(
        [view] {
            if (view)
                view->setFoldedEverything(true);
        },
        [view] {
            if (view)
                view->setFoldedEverything(false);
        },
        [view](int line) {
            if (view)
                view->reveal(line);
        });
}

void ScriptTextView::reveal(int line)
{
    QTextBlock block = document()->findBlockByNumber(line - 1);
    if (line < 1 || !block.isValid())
        return;
    m_folds->unfoldAround(line);
    const qreal lineHeight = std::max(QFontMetricsF(font()).lineSpacing(), 1.0);
    const int third = int(viewport()->height() / lineHeight / 3);
    verticalScrollBar()->setValue(std::max(block.firstLineNumber() - third, 0));
    m_ruler->update();
}

void ScriptTextView::formatScript()
{
    if (isReadOnly())
        return;
    const QString formatted = ScadFormat::format(text());
    if (formatted == text())
        return;
    const int caretLine = textCursor().blockNumber();
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    m_collapsed->insert(cursor, formatted);
    QTextCursor caret(
        document()->findBlockByNumber(std::min(caretLine, document()->blockCount() - 1)));
    setTextCursor(caret);
}

void ScriptTextView::paintMarks()
{
    QList<QTextEdit::ExtraSelection> selections;
    QTextDocument *doc = document();
    if (m_line && *m_line >= 1 && *m_line <= doc->blockCount()) {
        QTextEdit::ExtraSelection failure;
        failure.cursor = QTextCursor(doc->findBlockByNumber(*m_line - 1));
        failure.format.setBackground(QColor(Theme::Colors::dangerSubtle));
        failure.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections.append(failure);
    }
    // On a line with several findings the last one's severity colours the underline.
    QHash<int, ScadFinding::Severity> underlined;
    QList<int> order;
    for (const ScadFinding &finding : m_findings) {
        if (!finding.line || *finding.line < 1 || *finding.line > doc->blockCount())
            continue;
        if (!underlined.contains(*finding.line))
            order.append(*finding.line);
        underlined.insert(*finding.line, finding.severity);
    }
    for (const int line : order) {
        const QTextBlock block = doc->findBlockByNumber(line - 1);
        QString text = block.text();
        while (!text.isEmpty() && (text.back() == u'\r' || text.back() == u'\n'))
            text.chop(1);
        if (text.isEmpty())
            continue;
        QTextEdit::ExtraSelection underline;
        underline.cursor = QTextCursor(block);
        underline.cursor.setPosition(block.position() + int(text.size()), QTextCursor::KeepAnchor);
        underline.format.setUnderlineStyle(QTextCharFormat::DotLine);
        underline.format.setUnderlineColor(QColor(
            underlined.value(line) == ScadFinding::Severity::warning ? Theme::Colors::warningText
                                                                     : Theme::Colors::dangerText));
        selections.append(underline);
    }
    setExtraSelections(selections);
}

void ScriptTextView::applyTheme()
{
    const QScopedValueRollback applying(m_applyingTheme, true);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Theme::Colors::bg);
    colours.setColor(QPalette::Window, Theme::Colors::bg);
    // The highlighter colours every character, so the text colour only draws the caret.
    colours.setColor(QPalette::Text, Theme::accent());
    setPalette(colours);
    m_highlighter->rehighlight();
    paintMarks();
    m_ruler->update();
}

void ScriptTextView::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    // A window hears of a new appearance or accent through its application palette, a widget
    // inside one through its own palette; applying the theme sets the palette again.
    const QEvent::Type type = event->type();
    if ((type == QEvent::ApplicationPaletteChange || type == QEvent::PaletteChange)
        && !m_applyingTheme)
        applyTheme();
}

void ScriptTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    const QList<QAction *> own = actions();
    for (QAction *action : own) {
        action->setEnabled(!isReadOnly());
        menu->addAction(action);
    }
    menu->popup(event->globalPos());
}

void ScriptTextView::paintEvent(QPaintEvent *event)
{
    m_highlighter->colourInView();
    QPlainTextEdit::paintEvent(event);
}

void ScriptTextView::resizeEvent(QResizeEvent *event)
{
    // Lines never wrap, so a new width leaves every line as it was laid out, where the plain
    // editor would lay out the whole text again: a long line takes most of a second each time.
    // Its one use of the width is the sideways scroll range, which never falls below the width
    // the text was last laid out for: a narrower view has the text laid out again only when no
    // line is wider than that, since a wider line sets the range either way.
    const int before = event->oldSize().width();
    const bool widerLine = document()->documentLayout()->documentSize().width() > m_layoutWidth;
    if (before >= 0 && (event->size().width() > before || widerLine)) {
        QResizeEvent sameWidth(
            event->size(), QSize(event->size().width(), event->oldSize().height()));
        QPlainTextEdit::resizeEvent(&sameWidth);
    } else {
        QPlainTextEdit::resizeEvent(event);
        m_layoutWidth = viewport()->width();
    }
    layoutRuler();
}

void ScriptTextView::layoutRuler()
{
    const int width = m_ruler->preferredWidth();
    setViewportMargins(width, 0, 0, 0);
    const QRect area = contentsRect();
    m_ruler->setGeometry(QRect(area.left(), area.top(), width, area.height()));
}

std::pair<int, int> ScriptTextView::blocksInView() const
{
    const QTextBlock first = firstVisibleBlock();
    const qreal lineHeight = std::max(QFontMetricsF(font()).lineSpacing(), 1.0);
    int lines = int(std::ceil(viewport()->height() / lineHeight)) + 1;
    const int firstNumber = std::max(first.blockNumber(), 0);
    int last = firstNumber;
    for (QTextBlock block = first; block.isValid() && lines > 0; block = block.next(), ++last)
        lines -= block.isVisible() ? 1 : 0;
    return {firstNumber, std::max(last - 1, firstNumber)};
}

QList<ScriptTextView::VisibleLine> ScriptTextView::visibleLines() const
{
    QList<VisibleLine> lines;
    const qreal bottom = viewport()->height();
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QRectF box = blockBoundingGeometry(block).translated(offset);
        if (box.top() > bottom)
            break;
        const QTextLayout *layout = block.layout();
        const qreal baseline = layout && layout->lineCount() > 0
            ? layout->lineAt(0).y() + layout->lineAt(0).ascent()
            : QFontMetricsF(font()).ascent();
        lines.append({block.blockNumber() + 1, box.top(), box.height(), baseline});
    }
    return lines;
}

std::optional<int> ScriptTextView::lineAt(qreal y) const
{
    for (const VisibleLine &visible : visibleLines()) {
        if (y >= visible.top && y < visible.top + visible.height)
            return visible.line;
    }
    return std::nullopt;
}
