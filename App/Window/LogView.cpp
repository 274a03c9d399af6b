#include "App/Window/LogView.h"

#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"

#include "App/Studio/Studio.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

} // namespace

LogView::LogView(Studio &studio, QWidget *parent)
    : QWidget(parent)
    , m_studio(studio)
    , m_failureRow(new QWidget(this))
    , m_failureMark(new QLabel(m_failureRow))
    , m_failure(new QLabel(m_failureRow))
    , m_log(new QPlainTextEdit(this))
    , m_setup(new QWidget(this))
{
    setFixedSize(520, 320);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto *failureLayout = new QHBoxLayout(m_failureRow);
    failureLayout->setContentsMargins(0, 0, 0, 0);
    failureLayout->setSpacing(6);
    m_failureMark->setPixmap(Symbols::icon(QStringLiteral("xmark.octagon.fill")).pixmap(16, 16));
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_failure->setFont(Theme::Fonts::base());
    failureLayout->addWidget(m_failureMark, 0, Qt::AlignTop);
    failureLayout->addWidget(m_failure, 1);
    layout->addWidget(m_failureRow);

    m_log->setObjectName(QStringLiteral("log"));
    m_log->setReadOnly(true);
    m_log->setFont(Theme::Fonts::mono());
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_log, 1);

    auto *setupLayout = new QVBoxLayout(m_setup);
    setupLayout->setContentsMargins(0, 0, 0, 0);
    setupLayout->setSpacing(8);
    setupLayout->addWidget(divider(m_setup));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *setUp = new QPushButton(
        Symbols::icon(QStringLiteral("gearshape")), QStringLiteral("Set up OpenSCAD"), m_setup);
    auto *download = new QPushButton(Symbols::icon(QStringLiteral("arrow.down.circle")),
        QStringLiteral("Download\u2026"), m_setup);
    setUp->setFont(Theme::Fonts::sm());
    download->setFont(Theme::Fonts::sm());
    connect(setUp, &QPushButton::clicked, this, &LogView::settingsRequested);
    connect(download, &QPushButton::clicked, this,
        [] { QDesktopServices::openUrl(QUrl(openscadSite)); });
    buttons->addWidget(setUp);
    buttons->addWidget(download);
    buttons->addStretch(1);
    setupLayout->addLayout(buttons);
    layout->addWidget(m_setup);

    BuildsModel &builds = m_studio.builds();
    connect(&builds, &BuildsModel::statusChanged, this, &LogView::update);
    connect(&builds, &BuildsModel::logChanged, this, &LogView::update);
    paintTokens();
    update();
}

void LogView::update()
{
    const StudioStatus &status = m_studio.builds().status();
    const bool failed = status.is(StudioStatus::Case::failed);
    m_failureRow->setVisible(failed);
    m_failure->setText(failed ? status.message : QString());
    const QString &log = m_studio.builds().log();
    const QString shown = log.isEmpty() ? QStringLiteral("\u2014") : log;
    if (m_log->toPlainText() != shown)
        m_log->setPlainText(shown);
    m_setup->setVisible(failed && m_studio.openscadMissing());
}

void LogView::paintTokens()
{
    QPalette failurePalette = m_failure->palette();
    failurePalette.setColor(QPalette::WindowText, Theme::Colors::dangerText);
    m_failure->setPalette(failurePalette);
    QPalette logPalette = m_log->palette();
    logPalette.setColor(QPalette::Text, Theme::Colors::textMuted);
    logPalette.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_log->setPalette(logPalette);
}

void LogView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintTokens();
}
