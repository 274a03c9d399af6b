/*
 * Lays out a ruler symbol and two labels with a dot between them in one row. The constructor
 * leaves both labels empty; setPart() fills them through StageText, and the getters return the
 * formatted texts, not the numbers.
 */
#include "App/Stage/SizeBadge.h"

#include "App/Stage/StageText.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/ThemedLabel.h"

#include <QHBoxLayout>

SizeBadge::SizeBadge(QWidget *parent)
    : StagePanel(
        Theme::Colors::surface, Theme::Colors::borderSubtle, QMargins(8, 4, 8, 4), 12, parent)
{
    setObjectName(QStringLiteral("sizeBadge"));
    auto *row = new QHBoxLayout(this);
    // The margins given to the panel above reach the row only through this line.
    row->setContentsMargins(contentMargins());
    row->setSpacing(8);
    const QFont font = Theme::Fonts::sm();
    row->addWidget(new SymbolLabel(QStringLiteral("ruler"), Theme::Colors::textMuted, font, this));
    m_size = new ThemedLabel(Theme::Colors::textMuted, font, this);
    row->addWidget(m_size);
    auto *dot = new ThemedLabel(Theme::Colors::textMuted, font, this);
    dot->setText(QStringLiteral("·"));
    row->addWidget(dot);
    m_triangles = new ThemedLabel(Theme::Colors::textMuted, font, this);
    row->addWidget(m_triangles);
}

void SizeBadge::setPart(const QList<double> &size, qint64 triangles)
{
    m_size->setText(StageText::size(size));
    m_triangles->setText(StageText::triangles(triangles));
    // The new texts may be wider or narrower, so the badge is resized to fit them.
    adjustSize();
}

QString SizeBadge::sizeText() const
{
    return m_size->text();
}

QString SizeBadge::trianglesText() const
{
    return m_triangles->text();
}
