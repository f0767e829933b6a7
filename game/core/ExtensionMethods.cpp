// Conversions.
#include "game/core/ExtensionMethods.h"

// Converts between ratios and percentages without clamping: 1.5 becomes 150.
float ExtensionMethods::ToPercentage(float value) { return value * 100.0f; }

float ExtensionMethods::ToRatio(float value) { return value / 100.0f; }
