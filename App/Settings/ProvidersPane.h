#pragma once

#include "App/Settings/AddProviderPopover.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ProviderRow;
class ProvidersModel;
class QCheckBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The Providers pane of the settings window: a row for each provider usable now (the two that
// need no key, and each keyed provider whose key is stored), "Refresh model lists", "Add
// provider" with its popover, and whether lists keep the models that cannot call tools. It shows
// the application's providers model and calls its operations; rows come and go with the
// providers set up. Each time it is shown it has the model read the lists, once per process.
class ProvidersPane : public QWidget
{
    Q_OBJECT

public:
    explicit ProvidersPane(ProvidersModel &providers, QWidget *parent = nullptr);

    const QList<ProviderRow *> &rows() const { return m_rows; }
    QToolButton *refreshButton() const { return m_refresh; }
    QPushButton *addButton() const { return m_add; }
    QCheckBox *showAllModels() const { return m_showAll; }
    // The add-provider popover while it is open.
    AddProviderPopover *popover() const { return m_popover; }
    void openPopover();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // New rows when the providers set up changed; else each row shows the model anew.
    void follow();
    void refreshAll();

    ProvidersModel &m_providers;
    QVBoxLayout *m_list;
    QList<ProviderRow *> m_rows;
    QToolButton *m_refresh;
    QPushButton *m_add;
    QCheckBox *m_showAll;
    QPointer<AddProviderPopover> m_popover;
};
