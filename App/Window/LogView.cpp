#include "App/Window/LogView.h"

#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"

#include "App/Studio/BatchModel.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/OpenSCADLocation.h"

#include "WexaCore/Builds/OpenSCADRelease.h"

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

LogView::LogView(
    BuildsModel &builds, BatchModel &batches, const OpenSCADLocation &openscad, QWidget *parent)
    : QWidget(parent)
    , m_builds(builds)
    , m_batches(batches)
    , m_openscad(openscad)
    , m_failureRow(new QWidget(this))
    , m_failureMark(new QLabel(m_failureRow))
    , m_failure(new QLabel(m_failureRow))
    , m_log(new QPlainTextEdit(this))
    , m_batch(new QWidget(this))
    , m_batchText(new QLabel(m_batch))
    , m_stopBatch(new QPushButton(QStringLiteral("Stop Batch"), m_batch))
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

    auto *batchLayout = new QVBoxLayout(m_batch);
    batchLayout->setContentsMargins(0, 0, 0, 0);
    batchLayout->setSpacing(8);
    batchLayout->addWidget(divider(m_batch));
    auto *batchRow = new QHBoxLayout;
    batchRow->setSpacing(8);
    m_batchText->setTextFormat(Qt::PlainText);
    m_batchText->setFont(Theme::Fonts::sm());
    m_stopBatch->setFont(Theme::Fonts::sm());
    connect(m_stopBatch, &QPushButton::clicked, this, [this] { m_batches.cancel(); });
    batchRow->addWidget(m_batchText);
    batchRow->addStretch(1);
    batchRow->addWidget(m_stopBatch);
    batchLayout->addLayout(batchRow);
    layout->addWidget(m_batch);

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
        [this] { Q_EMIT webPageRequested(OpenSCADRelease::homeURL()); });
    buttons->addWidget(setUp);
    buttons->addWidget(download);
    buttons->addStretch(1);
    setupLayout->addLayout(buttons);
    layout->addWidget(m_setup);

    connect(&m_builds, &BuildsModel::statusChanged, this, &LogView::update);
    connect(&m_builds, &BuildsModel::logChanged, this, &LogView::update);
    connect(&m_batches, &BatchModel::progressChanged, this, &LogView::update);
    paintTokens();
    update();
}

void LogView::update()
{
    const StudioStatus &status = m_builds.status();
    const bool failed = status.is(StudioStatus::Case::failed);
    m_failureRow->setVisible(failed);
    m_failure->setText(failed ? status.message : QString());
    const QString &log = m_builds.log();
    const QString shown = log.isEmpty() ? QStringLiteral("\u2014") : log;
    if (m_log->toPlainText() != shown)
        m_log->setPlainText(shown);
    const std::optional<BatchProgress> &batch = m_batches.progress();
    m_batch->setVisible(batch.has_value());
    if (batch) {
        m_batchText->setText(
            QStringLiteral("Batch: %1 of %2 built").arg(batch->done).arg(batch->total));
        m_stopBatch->setVisible(batch->done < batch->total);
    }
    m_setup->setVisible(failed && m_openscad.missing());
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
    QPalette batchPalette = m_batchText->palette();
    batchPalette.setColor(QPalette::WindowText, Theme::Colors::textMuted);
    m_batchText->setPalette(batchPalette);
}

void LogView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintTokens();
}
