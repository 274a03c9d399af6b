#include "App/Inspector/ParamControl.h"

#include "App/Inspector/ChoiceControl.h"
#include "App/Inspector/ColourControl.h"
#include "App/Inspector/NumberControl.h"
#include "App/Inspector/SliderControl.h"
#include "App/Inspector/TextControl.h"
#include "App/Inspector/ToggleControl.h"
#include "App/Inspector/VectorControl.h"

#include "WexaCore/Scripts/Parameter.h"

#include <cmath>

ParamControl *ParamControl::make(const Parameter &parameter, QWidget *parent)
{
    ParamControl *control = nullptr;
    bool titled = true;
    switch (parameter.kind.type()) {
    case ParamKind::Type::slider:
        control = new SliderControl(parameter.kind.range(), parent);
        titled = false;
        break;
    case ParamKind::Type::choice:
        control = new ChoiceControl(parameter.kind.options(), parent);
        break;
    case ParamKind::Type::number:
        control = new NumberControl(parent);
        titled = false;
        break;
    case ParamKind::Type::toggle:
        control = new ToggleControl(parent);
        break;
    case ParamKind::Type::text:
    case ParamKind::Type::font:
        control = new TextControl(parent);
        break;
    case ParamKind::Type::vector:
        control = new VectorControl(parameter.defaultValue.numbers().size(), parent);
        titled = false;
        break;
    case ParamKind::Type::color:
        control = new ColourControl(parent);
        break;
    }
    // The picker, switch, text field and colour well carry the label as their hidden title; the
    // label line above already shows it.
    if (titled && control->focusProxy())
        control->focusProxy()->setAccessibleName(parameter.label());
    return control;
}

double ParamControl::sixDecimals(double value)
{
    return std::round(value * 1e6) / 1e6;
}
