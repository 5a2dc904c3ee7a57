/*
 * Holds a slider's value inside a range that may run either way. The setters clamp at once, while
 * loading writes the members raw through `SliderLoading` and leaves the clamping to `Value`.
 */
#include "engine/ui/slider.hpp"

#include "engine/core/describe.hpp"

#include <algorithm>
#include <cmath>
namespace Engine {

struct SliderLoading {
    static void SetMin(Slider& slider, float value) {
        if (!std::isnan(value)) {
            slider._minValue = value;
        }
    }
    static void SetMax(Slider& slider, float value) {
        if (!std::isnan(value)) {
            slider._maxValue = value;
        }
    }
    static void SetValue(Slider& slider, float value) {
        if (!std::isnan(value)) {
            slider._value = value;
        }
    }
};

BW_DESCRIBE(Slider, Component) {
    d.Accessor<float>("minValue", &Slider::MinValue, &SliderLoading::SetMin)
        .Accessor<float>("maxValue", &Slider::MaxValue, &SliderLoading::SetMax)
        .Accessor<float>("value", &Slider::Value, &SliderLoading::SetValue)
        .Field("fillColor", &Slider::fillColor);
}

float Slider::Clamped(float value) const {
    // `std::clamp` needs its bounds in order, so a reversed range is sorted first: minimum 10,
    // maximum 0 and value 12 give 10.
    const float lo = std::min(_minValue, _maxValue);
    const float hi = std::max(_minValue, _maxValue);
    return std::clamp(value, lo, hi);
}

void Slider::SetMinValue(float minValue) {
    if (std::isnan(minValue)) {
        return;
    }
    _minValue = minValue;
    // The clamped value is stored, so widening the range again does not bring the old one back.
    _value = Clamped(_value);
}

void Slider::SetMaxValue(float maxValue) {
    if (std::isnan(maxValue)) {
        return;
    }
    _maxValue = maxValue;
    _value = Clamped(_value);
}

void Slider::SetValue(float value) {
    if (std::isnan(value)) {
        return;
    }
    _value = Clamped(value);
}

float Slider::NormalizedValue() const {
    const float range = _maxValue - _minValue;
    if (range == 0.0f) {
        return 0.0f;
    }
    // The signed range makes reversed sliders work: minimum 10, maximum 0 and value 7.5 give -2.5
    // / -10 = 0.25.
    return std::clamp((Value() - _minValue) / range, 0.0f, 1.0f);
}

} // namespace Engine
