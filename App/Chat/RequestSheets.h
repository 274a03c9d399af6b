#pragma once

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class ApprovalSheet;
class QWidget;

// Shows an approval sheet on a window while a request of one kind waits: one sheet per request,
// window-modal and opened with open(). The next request can follow the answered one at once, so
// a sheet is replaced whenever the request shown changes, not only when the first one comes, and
// a request withdrawn by its caller takes its sheet with it. The owner calls follow() whenever
// the request shown changes. Belongs to the window; main thread only.
class RequestSheets : public QObject
{
    Q_OBJECT

public:
    struct Source
    {
        // The request shown now; none while none waits.
        std::function<std::optional<QUuid>()> shown;
        // A sheet for the request shown now, on the window, which owns it.
        std::function<ApprovalSheet *(QWidget *window)> make;
    };

    RequestSheets(QWidget *window, Source source);

    // Sheets of the type for the requests the model's `pending` gives, following its signal
    // `changed`; a sheet is made as Sheet(model, request, window).
    template <typename Sheet, typename Model, typename Request>
    static RequestSheets *of(QWidget *window, Model &model,
        std::optional<Request> (Model::*pending)() const, void (Model::*changed)())
    {
        auto *sheets = new RequestSheets(window,
            {[&model, pending] {
                 const std::optional<Request> request = (model.*pending)();
                 return request ? std::optional(request->id) : std::nullopt;
             },
                [&model, pending](QWidget *on) -> ApprovalSheet * {
                    return new Sheet(model, *(model.*pending)(), on);
                }});
        QObject::connect(&model, changed, sheets, &RequestSheets::follow);
        return sheets;
    }

    ApprovalSheet *sheet() const { return m_sheet; }
    void follow();

private:
    QWidget *m_window;
    Source m_source;
    QPointer<ApprovalSheet> m_sheet;
};
