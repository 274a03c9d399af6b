#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <variant>

// How the view cube reaches the stage view without knowing it: the stage view fills in what an
// action does when it is made, and the cube sends its actions here. An action sent before a
// stage view filled it in, or after that view is gone, does nothing. Main thread only.
class ViewControl : public QObject
{
    Q_OBJECT

public:
    // Show a named view ("top", "front", "right" and the others of NamedView).
    struct Face
    {
        QString view;
        friend bool operator==(const Face &, const Face &) = default;
    };
    // Turn the camera around its target by a horizontal and a vertical amount of pointer travel,
    // in points.
    struct Orbit
    {
        double x = 0;
        double y = 0;
        friend bool operator==(const Orbit &, const Orbit &) = default;
    };
    using Action = std::variant<Face, Orbit>;
    using Perform = std::function<void(const Action &)>;

    explicit ViewControl(QObject *parent = nullptr);

    // What actions do from now on, for as long as `receiver` lives.
    void setPerform(QObject *receiver, Perform perform);
    bool canPerform() const;
    void perform(const Action &action) const;

private:
    QPointer<QObject> m_receiver;
    Perform m_perform;
};
