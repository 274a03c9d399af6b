#pragma once

#include "App/Inspector/InspectorGroup.h"

#include <QList>
#include <QWidget>

#include <optional>

class ParamRow;
class QPushButton;
class ScriptParameters;
class SymbolLabel;
class ThemedLabel;

// One collapsible section of the inspector: a header that opens and closes it, with the count
// of the section's values that differ from their defaults, and below it, while open, one row
// per parameter in schema order. Whether it is open belongs to the inspector, which the header
// asks through toggleRequested().
class InspectorSection : public QWidget
{
    Q_OBJECT

public:
    InspectorSection(ScriptParameters &model, InspectorGroup group,
        const std::optional<QString> &script, QWidget *parent = nullptr);

    const QString &name() const { return m_group.name; }
    bool isOpen() const { return m_open; }
    void setOpen(bool open);

    QPushButton *header() const { return m_header; }
    // Empty while the section's values are at their defaults.
    ThemedLabel *count() const { return m_count; }
    const QList<ParamRow *> &rows() const { return m_rows; }

Q_SIGNALS:
    void toggleRequested(const QString &name);

private:
    void follow();

    ScriptParameters &m_model;
    InspectorGroup m_group;
    bool m_open = false;
    QPushButton *m_header;
    SymbolLabel *m_chevron;
    ThemedLabel *m_count;
    QWidget *m_body;
    QList<ParamRow *> m_rows;
};
