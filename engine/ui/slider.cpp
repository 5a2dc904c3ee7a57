#include "engine/ui/slider.hpp"

#include "engine/core/describe.hpp"

#include <algorithm>
#include <cmath>
namespace Engine {

BW_DESCRIBE(Slider, Component) {
    d.Property("minValue", &Slider::MinValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::MaxValue, &Slider::SetMaxValue)
        .Property("value", &Slider::Value, &Slider::SetValue);
}

float Slider::Clamped(float value) const {
    const float lo = std::min(_minValue, _maxValue);
    const float hi = std::max(_minValue, _maxValue);
    return std::clamp(value, lo, hi);
}

void Slider::SetMinValue(float minValue) {
    if (std::isnan(minValue)) {
        return;
    }
    _minValue = minValue;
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
    return std::clamp((_value - _minValue) / range, 0.0f, 1.0f);
}

} // namespace Engine
