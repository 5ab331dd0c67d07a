target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BoughtWeaponPreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LevelPager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocationInformation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocationPreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LockUnlockButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuPreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OptionsStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreviewTurntable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveLoad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsPreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShareManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SliderValueLabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SplashScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SplashScreen1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/levelselectmanager.cpp
)
