#pragma once

namespace Engine {

/// Registers the UI widget types (RectTransform, Canvas, CanvasScaler, Image, Text, Button,
/// Toggle, Slider, EventTrigger), their enums and the Font loader, so content can build panels.
/// Safe to call more than once.
void RegisterUiTypes();

}  // namespace Engine
