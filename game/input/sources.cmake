target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BindingsStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputBinding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyBindings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyCapture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlScheme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesktopInputController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesktopInputControllerGN.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MobileInputController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MobileInputControllerGN.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Touchpad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VirtualJoystick.cpp
)
