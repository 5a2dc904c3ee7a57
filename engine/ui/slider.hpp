#pragma once

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"

namespace Engine {

/// A horizontal bar that shows a value between a minimum and a maximum (the HUD's clock and
/// progress bars). Display only: the pointer does not drag it.
///
/// The value is always kept within the range: setting it outside clamps it, and changing the
/// range clamps the value again. When the minimum is above the maximum the range runs between them
/// the other way round. Authored files may list "minValue", "maxValue" and "value" in any order.
class Slider : public Component {
public:
    /// The colour of the filled part.
    Color fillColor{0.40f, 0.86f, 0.42f, 1.0f};

    float MinValue() const { return _minValue; }
    float MaxValue() const { return _maxValue; }
    /// The value, within the range.
    float Value() const { return Clamped(_value); }

    /// Sets the lower end (default 0; NaN is ignored) and clamps the value into the new range.
    void SetMinValue(float minValue);
    /// Sets the upper end (default 1; NaN is ignored) and clamps the value into the new range.
    void SetMaxValue(float maxValue);
    /// Sets the value, clamped into the range. NaN leaves the value as it is.
    void SetValue(float value);

    /// Where the value sits in the range, 0..1 (0 when the range is empty): the filled fraction.
    float NormalizedValue() const;

private:
    // Loading sets the three members without clamping, so their order in a file does not matter;
    // `Value()` clamps what was loaded.
    friend struct SliderLoading;
    float Clamped(float value) const;

    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    float _value = 0.0f;
};

} // namespace Engine
