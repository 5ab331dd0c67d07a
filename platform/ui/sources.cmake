target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventTrigger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Graphic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PadNavigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RectTransform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Selectable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Slider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Toggle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UiCall.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UiDrawList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UiService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UiTypes.cpp
)
target_link_libraries(platform PRIVATE PkgConfig::STB)
