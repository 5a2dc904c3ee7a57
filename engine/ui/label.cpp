/*
 * Describes a label's four fields by name and registers a name for each of its alignment values.
 */
#include "engine/ui/label.hpp"

#include "engine/core/describe.hpp"

namespace Engine {

// Each name is paired with its enumerator explicitly, so a new alignment needs a row here too.
static const EnumRegistration<Label::Alignment> alignmentNames("Label.Alignment",
                                                               {{"Left", Label::Alignment::Left},
                                                                {"Center", Label::Alignment::Center},
                                                                {"Right", Label::Alignment::Right}});

BW_DESCRIBE(Label, Component) {
    d.Field("text", &Label::text)
        .Field("color", &Label::color)
        .Field("fontScale", &Label::fontScale)
        .Field("alignment", &Label::alignment);
}

} // namespace Engine
