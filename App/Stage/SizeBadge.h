#pragma once

#include "App/Stage/StagePanel.h"

#include <QList>

class ThemedLabel;

// The part's bounding size and triangle count in the stage's bottom left corner.
class SizeBadge : public StagePanel
{
    Q_OBJECT

public:
    explicit SizeBadge(QWidget *parent = nullptr);

    void setPart(const QList<double> &size, qint64 triangles);
    QString sizeText() const;
    QString trianglesText() const;

private:
    ThemedLabel *m_size;
    ThemedLabel *m_triangles;
};
