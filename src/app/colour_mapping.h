#pragma once

#include <QColor>

#include <cstdint>

namespace plendra {

// The screen colour of a stored colour value: a plain $00BBGGRR colour as it is, a system
// colour ($80000000 + n) as the matching colour of the application palette, and clDefault,
// clNone or an unknown system colour as the control's own default.
QColor ScreenColour(std::uint32_t value, const QColor& controlDefault);

}  // namespace plendra
