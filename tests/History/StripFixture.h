#pragma once

// A history strip over a small store of builds the real OpenSCAD made: five box builds, the two
// oldest in one stack, the newest exported, one pinned and set from the script, one noted
// preview. The strip is shown in its own window.

#include "Studio/KeptBuilds.h"
#include "WidgetTest.h"

#include "App/History/CardView.h"
#include "App/History/HistoryCards.h"
#include "App/History/HistoryStrip.h"

#include <QMenu>

namespace StripTest {

struct Strip
{
    StudioTest::Kept kept;
    std::unique_ptr<HistoryStrip> strip;
    // The builds as made, newest first: exported, pinned set, noted preview, stack ×2.
    QList<Run> made;

    bool make(QSize size = QSize(900, 150))
    {
        if (!kept.make({10, 20, 30, 40, 50}))
            return false;
        made = kept.model().runs();
        const RunStore &store = kept.studio->store();
        store.stack(made.at(4), made.at(3));
        Run set = made.at(1);
        set.imported = true;
        set.preview = true;
        store.update(set);
        store.setPinned(set, true);
        Run preview = made.at(2);
        preview.preview = true;
        store.update(preview);
        store.setNote(preview, QStringLiteral("Thin walls"));
        kept.markExported(0);
        made = kept.model().runs();
        strip = std::make_unique<HistoryStrip>(models());
        strip->resize(size);
        return WidgetTest::activate(*strip);
    }

    // The members the strip is given, as the window hands them over.
    HistoryModels models()
    {
        Studio &studio = *kept.studio;
        return {studio.builds(), studio.history(), studio.quickLook(), studio.buildDrag(),
            studio.buildExport(), studio.platesExport(), studio.stagePaint(), studio.store()};
    }
    CardView &view() { return strip->cardView(); }
    HistoryCards &cards() { return view().cards(); }
    QString cardOf(const Run &run)
    {
        const int row = cards().rowHolding(run.id);
        return row < 0 ? QString() : cards().card(row).id;
    }
    // The centre of the card's thumbnail in the viewport.
    QPoint thumbCentre(const QString &cardId)
    {
        return CardDelegate::thumbRect(view().cardRect(cardId), view().side()).center().toPoint();
    }
    // The build as the store on disk holds it; none once it is gone.
    std::optional<Run> stored(const QUuid &id) const
    {
        for (const Run &run : kept.stored()) {
            if (run.id == id)
                return run;
        }
        return std::nullopt;
    }
};

// Opens the context menu of the widget at the point, as a right click does, and returns it.
inline QMenu *menuAt(QWidget *widget, const QPoint &at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(top); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

inline QAction *item(QMenu *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Triggers the menu's item and closes the menu, as a click on the item does.
inline bool choose(QMenu *menu, const QString &text)
{
    QAction *action = item(menu, text);
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    menu->close();
    return true;
}

} // namespace StripTest
