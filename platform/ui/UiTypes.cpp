/*
 * Makes the UI's enums, widget components and fonts known to the engine, so that content can refer
 * to them by name. The enums go into Registry first, then the component types, and last a loader
 * goes into Assets that turns a content path into a Font. Nothing is kept here: the results live
 * in those two shared tables.
 */
#include "platform/ui/UiTypes.h"

#include "platform/core/Asset.h"
#include "platform/core/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace Engine {

// Each string is the name that content uses. It is separate from the C++ identifier, so renaming
// an enum value in code leaves existing content readable as long as its string stays.
void RegisterUiTypes() {
    // Enums first: the widgets' field descriptions look their names up.
    Registry::Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                              {"UpperCenter", TextAnchor::UpperCenter},
                                              {"UpperRight", TextAnchor::UpperRight},
                                              {"MiddleLeft", TextAnchor::MiddleLeft},
                                              {"MiddleCenter", TextAnchor::MiddleCenter},
                                              {"MiddleRight", TextAnchor::MiddleRight},
                                              {"LowerLeft", TextAnchor::LowerLeft},
                                              {"LowerCenter", TextAnchor::LowerCenter},
                                              {"LowerRight", TextAnchor::LowerRight}});
    Registry::Enum<ImageType>("ImageType", {{"Simple", ImageType::Simple},
                                            {"FilledHorizontal", ImageType::FilledHorizontal},
                                            {"FilledVertical", ImageType::FilledVertical}});
    Registry::Enum<SliderDirection>("SliderDirection", {{"LeftToRight", SliderDirection::LeftToRight},
                                                        {"RightToLeft", SliderDirection::RightToLeft},
                                                        {"BottomToTop", SliderDirection::BottomToTop},
                                                        {"TopToBottom", SliderDirection::TopToBottom}});
    Registry::Enum<CanvasScaleMode>("CanvasScaleMode",
                                    {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                                     {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});

    Registry::Register<RectTransform>("RectTransform");
    Registry::Register<Canvas>("Canvas");
    Registry::Register<CanvasScaler>("CanvasScaler");
    Registry::Register<Image>("Image");
    Registry::Register<Text>("Text");
    Registry::Register<Button>("Button");
    Registry::Register<Toggle>("Toggle");
    Registry::Register<Slider>("Slider");
    Registry::Register<EventTrigger>("EventTrigger");

    // The loader gets the path as content wrote it. Only the file access goes through ContentPath;
    // the font itself keeps the unresolved path, so it is known by the name it was asked for
    // under.
    Assets::RegisterLoader<Font>([](const std::string& path) -> std::shared_ptr<Asset> {
        auto font = Font::LoadFile(Assets::ContentPath(path));
        // A font that could not be loaded is null. It skips SetPath and is returned as null, so
        // the caller sees the failure.
        if (font) font->SetPath(path);
        return font;
    });
}

}  // namespace Engine
